/*
 * Writes a run as text, one JSON object a line, and reads such a file back with each value
 * range-checked. A file is a header line, one line per frame with its time step and input events,
 * then an end line with the frame count and a hash. Recorder's Input adds a frame line per call,
 * the first call writing the header before it, and Finish writes the end line and closes the file.
 * ReadRecording turns the file back into a Recording, and PushRecordedInput feeds one of its
 * frames to the engine's input state. The writing and reading halves share key names and value
 * order, so a change to one needs the same change in the other.
 */
#include "play/Recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/Screen.h"
#include "engine/data/Json.h"
#include "play/StateHash.h"

using engine::Json;
using engine::KeyCode;
using engine::PointerInputEvent;

namespace {

constexpr const char* kFormat = "beltway-recording";
// Bounds both the key codes ReadFrame accepts and the ones Input polls, so the two agree on the
// range 1 to kKeyCount - 1.
constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);

Json HeaderJson(const RecordingHeader& h) {
  // Starts as an explicit empty array: with no level files a plain Json would be written as null,
  // which ReadHeader refuses as not a list.
  Json files = Json::array();
  for (const RecordingHeader::LevelFile& f : h.levelFiles) files.push_back({{"name", f.name}, {"hash", HexHash(f.hash)}});
  Json header = {{"format", kFormat},        {"version", RecordingHeader::kVersion},
                 {"seed", h.seed},           {"level", h.level},
                 {"levels", h.levels},       {"screen", {h.screenWidth, h.screenHeight}},
                 {"levelFiles", files}};
  // Written just when a skill is set; ReadHeader leaves `skill` unset when the key is absent.
  if (h.skill) header["skill"] = SkillPresetJson(*h.skill);
  return header;
}

// The member `key` of a line's object, or throws a message naming it.
const Json& Field(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) throw std::runtime_error(std::string("no \"") + key + "\"");
  return object.at(key);
}

std::string TextOf(const Json& object, const char* key) {
  const Json& value = Field(object, key);
  if (!value.is_string())
    throw std::runtime_error(std::string("\"") + key + "\" is " + engine::DescribeJson(value) +
                             ", not a text");
  return value.get<std::string>();
}

// A JSON number as a whole number of type T in [low, high]. The value is compared as the 64-bit
// integer the parser made of it, so nothing outside T is ever converted: 1e300, 2.5 and
// 4294967297 for a 32-bit field are refused, not cast.
template <class T>
T WholeNumber(const Json& value, const std::string& what, T low = std::numeric_limits<T>::min(),
              T high = std::numeric_limits<T>::max()) {
  // std::in_range compares by value across signedness, so -1 is outside an unsigned T instead of
  // wrapping to a large number. It stands first because the casts after it keep the value just
  // when it holds.
  const auto inside = [&](auto n) {
    return std::in_range<T>(n) && static_cast<T>(n) >= low && static_cast<T>(n) <= high;
  };
  // Unsigned is tested first because is_number_integer also answers true for unsigned values, and
  // one above the int64_t maximum would be misread by the signed branch. A fraction such as 2.5
  // matches neither branch and falls to the throw.
  if (value.is_number_unsigned()) {
    if (const uint64_t n = value.get<uint64_t>(); inside(n)) return static_cast<T>(n);
  } else if (value.is_number_integer()) {
    if (const int64_t n = value.get<int64_t>(); inside(n)) return static_cast<T>(n);
  }
  throw std::runtime_error(what + " is " + engine::DescribeJson(value) + ", not a whole number in [" +
                           std::to_string(low) + ", " + std::to_string(high) + "]");
}

template <class T>
T WholeNumberOf(const Json& object, const char* key, T low = std::numeric_limits<T>::min(),
                T high = std::numeric_limits<T>::max()) {
  return WholeNumber<T>(Field(object, key), std::string("\"") + key + "\"", low, high);
}

// A JSON number as a float in [low, high] (NaN and the infinities are in no range); the double
// is compared before it is narrowed, so the cast never overflows.
float FloatNumber(const Json& value, const std::string& what, double low, double high, const char* range) {
  if (value.is_number()) {
    const double d = value.get<double>();
    // Written as two positive comparisons so that NaN, for which both are false, ends in the
    // throw.
    if (d >= low && d <= high) return static_cast<float>(d);
  }
  throw std::runtime_error(what + " is " + engine::DescribeJson(value) + ", not a number in " + range);
}

// Held as a double, which represents the largest float exactly, so both it and its negative
// survive the narrowing in FloatNumber.
constexpr double kFloatMax = std::numeric_limits<float>::max();

// Fills `h` field by field and throws at the first bad one, so after an exception `h` may be
// partly filled; ReadRecording then returns false. The format name is tested before the version,
// so a foreign file is reported as no recording, not as a wrong version.
void ReadHeader(const Json& j, RecordingHeader& h) {
  if (!j.is_object() || !j.contains("format") || j["format"] != kFormat)
    throw std::runtime_error("not a beltway recording (no \"format\": \"" + std::string(kFormat) + "\")");
  // Exactly the integer this build writes: 1.0, 4294967297 (1 in 32 bits) or 1e300 are other formats.
  const Json& version = Field(j, "version");
  const bool current =
      (version.is_number_unsigned() && version.get<uint64_t>() == RecordingHeader::kVersion) ||
      (version.is_number_integer() && !version.is_number_unsigned() &&
       version.get<int64_t>() == RecordingHeader::kVersion);
  if (!current)
    throw std::runtime_error("recording format version " + engine::DescribeJson(version) +
                             " is not the version " + std::to_string(RecordingHeader::kVersion) +
                             " this build plays");
  h.seed = WholeNumberOf<uint32_t>(j, "seed");
  h.level = WholeNumberOf<int>(j, "level", 1, RecordingHeader::kMaxLevel);
  h.levels = WholeNumberOf<int>(j, "levels", 1, RecordingHeader::kMaxLevel);
  const Json& screen = Field(j, "screen");
  if (!screen.is_array() || screen.size() != 2) throw std::runtime_error("\"screen\" is not [width, height]");
  h.screenWidth = WholeNumber<int>(screen[0], "the screen's width", 1, RecordingHeader::kMaxScreenSide);
  h.screenHeight = WholeNumber<int>(screen[1], "the screen's height", 1, RecordingHeader::kMaxScreenSide);
  const Json& files = Field(j, "levelFiles");
  if (!files.is_array()) throw std::runtime_error("\"levelFiles\" is not a list");
  for (const Json& f : files) {
    RecordingHeader::LevelFile file;
    file.name = TextOf(f, "name");
    // The hash travels as text of 16 hexadecimal digits, as HexHash wrote it in HeaderJson.
    if (!ParseHexHash(TextOf(f, "hash"), file.hash))
      throw std::runtime_error("level file hash of " + file.name + " is not 16 hexadecimal digits");
    h.levelFiles.push_back(file);
  }
  if (j.contains("skill")) {
    SkillPreset skill;
    std::string why;
    if (!ReadSkillPreset(j["skill"], skill, why)) throw std::runtime_error("\"skill\": " + why);
    h.skill = skill;
  }
}

// The list member `key` of a frame line; an absent one is an empty list.
const Json* ListOf(const Json& j, const char* key) {
  if (!j.contains(key)) return nullptr;
  const Json& list = j.at(key);
  if (!list.is_array())
    throw std::runtime_error(std::string("\"") + key + "\" is " + engine::DescribeJson(list) +
                             ", not a list");
  return &list;
}

// Needs `dt`, while `pointers` and `keys` may be absent, as Input leaves them out when empty.
// Events keep their order in the line, which matters for a key that goes up and down within one
// frame.
RecordedFrame ReadFrame(const Json& j) {
  RecordedFrame frame;
  frame.dt = FloatNumber(Field(j, "dt"), "\"dt\"", 0.0, 10.0, "[0, 10]");
  if (const Json* pointers = ListOf(j, "pointers")) {
    for (const Json& p : *pointers) {
      if (!p.is_array() || p.size() != 4) throw std::runtime_error("a pointer event is not [kind, id, x, y]");
      // The range is checked before the cast to the enum below, so a number outside 0 to 3 does
      // not become a Kind.
      const int kind = WholeNumber<int>(p[0], "a pointer event's kind", 0, 3);
      const int id = WholeNumber<int>(p[1], "a pointer event's id");
      const float x = FloatNumber(p[2], "a pointer event's x", -kFloatMax, kFloatMax, "the finite floats");
      const float y = FloatNumber(p[3], "a pointer event's y", -kFloatMax, kFloatMax, "the finite floats");
      frame.pointers.push_back({static_cast<PointerInputEvent::Kind>(kind), id, {x, y}});
    }
  }
  if (const Json* keys = ListOf(j, "keys")) {
    for (const Json& k : *keys) {
      if (!k.is_array() || k.size() != 2 || !k[1].is_boolean())
        throw std::runtime_error("a key event is not [code, down]");
      // Code 0 is refused, matching Input, whose loop starts at 1; the upper bound leaves out
      // KeyCode::Count itself.
      const int code = WholeNumber<int>(k[0], "a key code", 1, static_cast<int>(kKeyCount) - 1);
      frame.keys.push_back({static_cast<KeyCode>(code), k[1].get<bool>()});
    }
  }
  return frame;
}

// A line as a message quotes it: at most 80 bytes of it.
std::string Clip(std::string_view line) {
  constexpr size_t kShown = 80;
  return line.size() <= kShown ? std::string(line) : std::string(line.substr(0, kShown)) + "...";
}

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string Reason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// The bytes of `file`, read only when it is a regular file of at most kMaxRecordingBytes.
bool ReadRecordingBytes(const std::filesystem::path& file, std::string& out, std::string& error) {
  // Shared by the check on the path before opening and the check on the descriptor after it, so
  // both give the same message.
  const auto refuse = [&](mode_t mode) {
    error = file.string() + " is " + KindOfFile(mode) + ", not a recording file: refused without reading it";
    return false;
  };
  // Anything but a regular file is refused before it is opened (opening a device may act on it);
  // the open cannot block (a FIFO swapped in since waits for no writer), and fstat checks again
  // what was opened before anything is read.
  struct stat status {};
  // A failing stat is not reported here: control goes on to open, whose own error then names the
  // reason, such as a missing file.
  if (::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return refuse(status.st_mode);
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the recording " + file.string() + " (" + Reason(errno) + ")";
    return false;
  }
  // Closes the descriptor on every return below, the refusals and read errors included.
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close{fd};
  if (::fstat(fd, &status) != 0) {
    error = "cannot read the recording " + file.string() + " (" + Reason(errno) + ")";
    return false;
  }
  if (!S_ISREG(status.st_mode)) return refuse(status.st_mode);
  const auto tooLarge = [&](uint64_t bytes, const char* how) {
    error = file.string() + " holds " + how + std::to_string(bytes) + " bytes, more than the " +
            std::to_string(kMaxRecordingBytes) + " (16 MiB) a recording may hold";
    return false;
  };
  // Comes before the reserve, so a huge file is refused without asking for memory of its size.
  if (static_cast<uint64_t>(status.st_size) > kMaxRecordingBytes)
    return tooLarge(static_cast<uint64_t>(status.st_size), "");
  out.clear();
  out.reserve(static_cast<size_t>(status.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any byte arrived; trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the recording " + file.string() + " (" + Reason(errno) + ")";
      return false;
    }
    if (n == 0) return true;
    // The file may grow after fstat gave its size, so the limit is checked again before each
    // append and `out` stays within it. The total is reported as "at least" because reading stops
    // here.
    if (out.size() + static_cast<size_t>(n) > kMaxRecordingBytes)
      return tooLarge(out.size() + static_cast<size_t>(n), "at least ");
    out.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

// Clears `out` first and fills it as lines are read, so on false it may hold a part of the
// recording and should not be used. The failures found here and the exceptions of the helpers both
// come back as false with `error` naming the file, and the line where one is at fault.
bool ReadRecording(const std::filesystem::path& file, Recording& out, std::string& error) {
  out = {};
  std::string bytes;
  if (!ReadRecordingBytes(file, bytes, error)) return false;
  if (bytes.find_first_not_of('\n') == std::string::npos) {
    error = file.string() + " is empty";
    return false;
  }
  const std::string_view text = bytes;
  std::string_view line, last;                         // the line being read, the last one that was not empty
  size_t number = 0, firstNumber = 0, lastNumber = 0;  // firstNumber: the header's line
  bool lineEnded = true;                               // the line being read has its newline
  try {
    // Cuts the text at newlines without copying. For "a\nb" the first pass takes "a" and moves
    // `at` to 2; the second finds no newline, takes "b", clears `lineEnded` and sets `at` to 3,
    // which ends the loop.
    for (size_t at = 0; at < text.size();) {
      const size_t newline = text.find('\n', at);
      lineEnded = newline != std::string_view::npos;
      line = text.substr(at, lineEnded ? newline - at : std::string_view::npos);
      at = lineEnded ? newline + 1 : text.size();
      ++number;
      // Blank lines are skipped after being counted, so the number in a message is the line's real
      // place in the file.
      if (line.empty()) continue;
      if (firstNumber == 0) firstNumber = number;
      last = line;
      lastNumber = number;
      if (out.ended) throw std::runtime_error("a line after the end line");
      Json j;
      std::string why;
      if (!engine::ParseJson(line, j, why)) {
        // Bad JSON in a last line without its newline is what an interrupted write leaves, so it
        // is reported as a cut. Bad JSON in a line that has its newline is reported as a parse
        // error instead.
        if (!lineEnded) {
          error = file.string() + " is cut short in line " + std::to_string(number) +
                  ", the last line read (" + Clip(line) + "): a recording ends with its end line";
          return false;
        }
        throw std::runtime_error(why);
      }
      // Equal just for the first line that is not empty, which has to be the header; later lines
      // are told apart by whether they have an "end" key.
      if (lastNumber == firstNumber) {
        ReadHeader(j, out.header);
      } else if (j.is_object() && j.contains("end")) {
        // Set before the other fields are read; if one of those is bad the exception makes the
        // whole read fail anyway.
        out.ended = true;
        out.endFrames = WholeNumberOf<uint64_t>(j, "frames");
        if (!ParseHexHash(TextOf(j, "hash"), out.endHash))
          throw std::runtime_error("the end hash is not 16 hexadecimal digits");
      } else {
        out.frames.push_back(ReadFrame(j));
      }
    }
  } catch (const std::exception& e) {
    error = file.string() + ", line " + std::to_string(number) + ": " + e.what();
    return false;
  }
  if (!out.ended) {
    // A run stopped before its end (a kill, a full disk): what is there would replay a part of
    // the run and pass for the whole.
    error = file.string() + " is cut short after line " + std::to_string(lastNumber) +
            ", the last line read (" + (lastNumber == firstNumber ? std::string("its header") : Clip(last)) +
            "): a recording ends with its end line";
    return false;
  }
  // Catches whole frame lines lost or added in the middle, which parse well line by line. The end
  // hash is just handed on in `endHash`, not compared here.
  if (out.endFrames != out.frames.size()) {
    error = file.string() + ": the end line counts " + std::to_string(out.endFrames) + " frames, the file holds " +
            std::to_string(out.frames.size());
    return false;
  }
  return true;
}

// Pushes the pointer events first, then the keys, each list in recorded order. The frame's `dt` is
// not applied here; that is left to the caller.
void PushRecordedInput(const RecordedFrame& frame) {
  engine::InputState& input = engine::InputState::Ensure(engine::Engine::Current());
  for (const PointerInputEvent& e : frame.pointers) input.PushPointer(e);
  for (const RecordedFrame::Key& k : frame.keys) input.PushKey(k.key, k.down);
}

// Empties an existing file at once but writes nothing yet: the header waits for the first Input,
// or for Finish when there were no frames.
Recorder::Recorder(const std::filesystem::path& file, const RecordingHeader& header)
    : path_(file), out_(file, std::ios::binary | std::ios::trunc), header_(header) {
  if (!out_) throw std::runtime_error("cannot write the recording " + file.string());
}

// Takes the time step and input as the engine holds them at the moment of the call, so it has to
// be called once for each frame to be replayed. After Finish the stream is closed and a call does
// nothing.
void Recorder::Input() {
  if (!out_.is_open()) return;
  if (frames_ == 0) {
    // The screen size is taken at the first frame and replaces what the constructor's header held.
    header_.screenWidth = engine::Screen::width();
    header_.screenHeight = engine::Screen::height();
    out_ << HeaderJson(header_).dump() << '\n';
  }
  ++frames_;
  Json frame = {{"dt", engine::FloatToJson(engine::Engine::Current().clock().unscaledDeltaTime)}};
  const engine::InputState* input = engine::InputState::Find();
  if (input) {
    Json pointers = Json::array();
    for (const PointerInputEvent& e : input->framePointerEvents())
      pointers.push_back({static_cast<int>(e.kind), e.pointerId, engine::FloatToJson(e.position.x),
                          engine::FloatToJson(e.position.y)});
    if (!pointers.empty()) frame["pointers"] = pointers;
    Json keys = Json::array();
    // Keys are polled for changes, not copied from an event list, so they are written in order of
    // code, not of pressing. A key merely held down adds nothing to the line.
    for (size_t i = 1; i < kKeyCount; ++i) {
      const auto key = static_cast<KeyCode>(i);
      const bool down = input->GetKeyDown(key), up = input->GetKeyUp(key), held = input->GetKey(key);
      // Two events are written so that replay ends in the same state. Key 5 held now gives
      // [5,false] then [5,true]; not held now, it was pressed and let go, giving [5,true] then
      // [5,false].
      if (down && up) {
        // Both in one frame: held now means it was let go and pressed again.
        keys.push_back({i, !held});
        keys.push_back({i, held});
      } else if (down || up) {
        // Just one of the two is true here, so `down` alone tells a press from a release.
        keys.push_back({i, down});
      }
    }
    if (!keys.empty()) frame["keys"] = keys;
  }
  out_ << frame.dump() << '\n';
}

// A second call returns at once, as the first closed the stream. Without it the file has no end
// line and ReadRecording refuses it as cut short.
void Recorder::Finish(uint64_t hash) {
  if (!out_.is_open()) return;
  // With no frames the header was not yet written; it goes out now with the screen size given to
  // the constructor, so the file still starts with a header.
  if (frames_ == 0) out_ << HeaderJson(header_).dump() << '\n';
  out_ << Json{{"end", true}, {"frames", frames_}, {"hash", HexHash(hash)}}.dump() << '\n';
  out_.close();
  // Tested after the close, which flushes what was buffered. The stream keeps its error state, so
  // a write that failed in an earlier frame, on a full disk for example, also shows up here.
  if (!out_) throw std::runtime_error("cannot finish the recording " + path_.string());
}
