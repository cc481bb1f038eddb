/*
 * Writes and reads recordings of play as text with one JSON document per line: a header, one line
 * per frame, then an end line with the frame count and a hash. A Recorder is fed by calling Input
 * once per frame and closed with Finish. ReadRecording turns such a file back into a Recording,
 * and PushRecordedInput feeds one of its frames to the engine's input. The JSON readers report bad
 * data by throwing, and ReadRecording turns that into an error text with the line number. Writer
 * and reader share the field names, so a change to one side needs the same change on the other.
 */
#include "game/bot/Recording.h"

#include <stdexcept>

#include "engine/core/Screen.h"
#include "engine/data/Json.h"
#include "game/bot/StateHash.h"

using engine::Json;
using engine::KeyCode;
using engine::PointerInputEvent;

namespace {

constexpr const char* kFormat = "beltway-recording";
constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);

Json HeaderJson(const RecordingHeader& h) {
  Json files = Json::array();
  for (const RecordingHeader::LevelFile& f : h.levelFiles) files.push_back({{"name", f.name}, {"hash", HexHash(f.hash)}});
  // A braced list whose items are all pairs led by a string becomes a JSON object, any other
  // becomes an array. That is why the two screen numbers come out as [width, height], the shape
  // ReadHeader checks for.
  Json header = {{"format", kFormat},        {"version", RecordingHeader::kVersion},
                 {"seed", h.seed},           {"level", h.level},
                 {"levels", h.levels},       {"screen", {h.screenWidth, h.screenHeight}},
                 {"levelFiles", files}};
  // Left out when no skill is set; ReadHeader takes a missing field as none.
  if (h.skill) header["skill"] = SkillPresetJson(*h.skill);
  return header;
}

// Reads a field of the expected kind, or throws a message naming it.
template <class T>
T Get(const Json& object, const char* key) {
  // Presence is tested first, so the at() in the catch block below cannot throw in its turn, and
  // the message can tell a missing field from one of the wrong kind.
  if (!object.is_object() || !object.contains(key)) throw std::runtime_error(std::string("no \"") + key + "\"");
  try {
    return object.at(key).get<T>();
  } catch (const std::exception&) {
    throw std::runtime_error(std::string("\"") + key + "\" is " + engine::DescribeJson(object.at(key)));
  }
}

void ReadHeader(const Json& j, RecordingHeader& h) {
  // Format and version are settled before any other field is read, so a file of another version is
  // refused for its version and not for some field that differs.
  if (!j.is_object() || !j.contains("format") || j["format"] != kFormat)
    throw std::runtime_error("not a beltway recording (no \"format\": \"" + std::string(kFormat) + "\")");
  const int version = Get<int>(j, "version");
  if (version != RecordingHeader::kVersion)
    throw std::runtime_error("recording format version " + std::to_string(version) + " is not the version " +
                             std::to_string(RecordingHeader::kVersion) + " this build plays");
  h.seed = Get<uint32_t>(j, "seed");
  h.level = Get<int>(j, "level");
  h.levels = Get<int>(j, "levels");
  const auto screen = Get<std::vector<int>>(j, "screen");
  if (screen.size() != 2 || screen[0] <= 0 || screen[1] <= 0) throw std::runtime_error("\"screen\" is not [width, height]");
  h.screenWidth = screen[0];
  h.screenHeight = screen[1];
  if (h.level < 1 || h.levels < 1) throw std::runtime_error("\"level\" and \"levels\" must be 1 or more");
  const Json files = Get<Json>(j, "levelFiles");
  if (!files.is_array()) throw std::runtime_error("\"levelFiles\" is not a list");
  for (const Json& f : files) {
    RecordingHeader::LevelFile file;
    file.name = Get<std::string>(f, "name");
    if (!ParseHexHash(Get<std::string>(f, "hash"), file.hash))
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

RecordedFrame ReadFrame(const Json& j) {
  RecordedFrame frame;
  frame.dt = Get<float>(j, "dt");
  // The negated test also refuses NaN, for which every comparison is false. Both 0 and 10 are
  // accepted.
  if (!(frame.dt >= 0.f) || frame.dt > 10.f) throw std::runtime_error("\"dt\" is out of range");
  if (j.contains("pointers")) {
    for (const Json& p : Get<Json>(j, "pointers")) {
      if (!p.is_array() || p.size() != 4) throw std::runtime_error("a pointer event is not [kind, id, x, y]");
      const int kind = p[0].get<int>();
      // Checked before the cast below, so that only kinds 0 to 3 become a PointerInputEvent::Kind.
      if (kind < 0 || kind > 3) throw std::runtime_error("unknown pointer event kind " + std::to_string(kind));
      frame.pointers.push_back({static_cast<PointerInputEvent::Kind>(kind), p[1].get<int>(),
                                {p[2].get<float>(), p[3].get<float>()}});
    }
  }
  if (j.contains("keys")) {
    for (const Json& k : Get<Json>(j, "keys")) {
      if (!k.is_array() || k.size() != 2) throw std::runtime_error("a key event is not [code, down]");
      const int code = k[0].get<int>();
      // Code 0 is refused as well as anything from kKeyCount up; Recorder::Input starts its key
      // loop at 1 to match.
      if (code <= 0 || code >= static_cast<int>(kKeyCount)) throw std::runtime_error("unknown key code " + std::to_string(code));
      frame.keys.push_back({static_cast<KeyCode>(code), k[1].get<bool>()});
    }
  }
  return frame;
}

}  // namespace

// Clears `out` first and fills it as the lines are read, so after a failure it may hold the part
// before the bad line. Use it only when the result is true.
bool ReadRecording(const std::filesystem::path& file, Recording& out, std::string& error) {
  out = {};
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the recording " + file.string();
    return false;
  }
  std::string line;
  size_t number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      // Blank lines are skipped but still counted, which keeps the line number in an error true to
      // the file.
      if (line.empty()) continue;
      if (out.ended) throw std::runtime_error("a line after the end line");
      Json j;
      std::string why;
      if (!engine::ParseJson(line, j, why)) throw std::runtime_error(why);
      // The header is known by its position alone, while the end line is known by its "end" key;
      // every other line must be a frame.
      if (number == 1) {
        ReadHeader(j, out.header);
      } else if (j.is_object() && j.contains("end")) {
        out.ended = true;
        out.endFrames = Get<uint64_t>(j, "frames");
        if (!ParseHexHash(Get<std::string>(j, "hash"), out.endHash))
          throw std::runtime_error("the end hash is not 16 hexadecimal digits");
      } else {
        out.frames.push_back(ReadFrame(j));
      }
    }
  } catch (const std::exception& e) {
    error = file.string() + ", line " + std::to_string(number) + ": " + e.what();
    return false;
  }
  if (number == 0) {
    error = file.string() + " is empty";
    return false;
  }
  // A file without an end line is still accepted, with `ended` left false. When the line is there
  // the counts must agree: an end line saying 120 over 119 frame lines is refused.
  if (out.ended && out.endFrames != out.frames.size()) {
    error = file.string() + ": the end line counts " + std::to_string(out.endFrames) + " frames, the file holds " +
            std::to_string(out.frames.size());
    return false;
  }
  return true;
}

// Pushes the events in their recorded order, pointers before keys. The frame's dt is not applied
// here; it is left to the caller.
void PushRecordedInput(const RecordedFrame& frame) {
  engine::InputState& input = engine::InputState::Ensure(engine::Engine::Current());
  for (const PointerInputEvent& e : frame.pointers) input.PushPointer(e);
  for (const RecordedFrame::Key& k : frame.keys) input.PushKey(k.key, k.down);
}

Recorder::Recorder(const std::filesystem::path& file, const RecordingHeader& header)
    : path_(file), out_(file, std::ios::binary | std::ios::trunc), header_(header) {
  if (!out_) throw std::runtime_error("cannot write the recording " + file.string());
}

void Recorder::Input() {
  if (!out_.is_open()) return;
  // The header waits for the first frame so that it carries the screen size in force then,
  // replacing the one given to the constructor.
  if (frames_ == 0) {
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
    // Empty lists are not written, and ReadFrame reads a missing one as no events.
    if (!pointers.empty()) frame["pointers"] = pointers;
    Json keys = Json::array();
    // Keys are gathered from the frame's state, not from an event list, so they are written in
    // order of key code and not in the order they were pressed.
    for (size_t i = 1; i < kKeyCount; ++i) {
      const auto key = static_cast<KeyCode>(i);
      const bool down = input->GetKeyDown(key), up = input->GetKeyUp(key), held = input->GetKey(key);
      if (down && up) {
        // Both in one frame: held now means it was let go and pressed again.
        keys.push_back({i, !held});
        // The second event leaves the key as it stands now. Held: [i, false], [i, true]. Not held:
        // [i, true], [i, false].
        keys.push_back({i, held});
      } else if (down || up) {
        keys.push_back({i, down});
      }
    }
    if (!keys.empty()) frame["keys"] = keys;
  }
  out_ << frame.dump() << '\n';
}

// Writes the end line and closes the file; after that, further calls of Input or Finish do
// nothing.
void Recorder::Finish(uint64_t hash) {
  if (!out_.is_open()) return;
  if (frames_ == 0) out_ << HeaderJson(header_).dump() << '\n';
  out_ << Json{{"end", true}, {"frames", frames_}, {"hash", HexHash(hash)}}.dump() << '\n';
  out_.close();
  // Tested after close, which flushes what is still buffered. An earlier failed write also shows
  // up here, because the stream keeps its error state.
  if (!out_) throw std::runtime_error("cannot finish the recording " + path_.string());
}
