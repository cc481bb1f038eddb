// The recording reader takes a recording as the recorder writes it and refuses anything else with
// one message naming the file: numbers outside their field's range (never converted), another
// format version, a file cut short, a file too large, and anything that is not a regular file
// (refused without reading from it).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "play/HeadlessPlay.h"
#include "play/Recording.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    R"({"format":"beltway-recording","version":1,"seed":3,"level":2,"levels":2,"screen":[1080,1920],)"
    R"("levelFiles":[{"name":"levels/Level02","hash":"0f8f56b080321952"}]})";
const std::string kPointerFrame = R"({"dt":0.016666668,"pointers":[[0,7,540.5,1200.25]],"keys":[[3,true]]})";
const std::string kQuietFrame = R"({"dt":0.033333335})";
const std::string kEnd = R"({"end":true,"frames":2,"hash":"0123456789abcdef"})";

// `text` with its first `from` replaced by `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " is not in " << text;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class RecordingReaderTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& text) {
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
    return file_;
  }
  // The reader's error for `file`; empty when it was read.
  std::string ErrorOf(const fs::path& file) {
    Recording recording;
    std::string error;
    const bool read = ReadRecording(file, recording, error);
    EXPECT_EQ(read, error.empty()) << error;
    return error;
  }

  testsupport::TempFolder folder_;
  const fs::path file_ = folder_.path() / "run.jsonl";
};

TEST_F(RecordingReaderTest, ReadsWhatTheRecorderWrites) {
  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecording(Write(Lines({kHeader, kPointerFrame, kQuietFrame, kEnd})), recording, error))
      << error;
  EXPECT_EQ(recording.header.seed, 3u);
  EXPECT_EQ(recording.header.level, 2);
  EXPECT_EQ(recording.header.levels, 2);
  EXPECT_EQ(recording.header.screenWidth, 1080);
  ASSERT_EQ(recording.header.levelFiles.size(), 1u);
  EXPECT_EQ(recording.header.levelFiles[0].hash, 0x0f8f56b080321952u);
  ASSERT_EQ(recording.frames.size(), 2u);
  const RecordedFrame& first = recording.frames[0];
  EXPECT_EQ(first.dt, 0.016666668f);
  ASSERT_EQ(first.pointers.size(), 1u);
  EXPECT_EQ(first.pointers[0].kind, engine::PointerInputEvent::Kind::Down);
  EXPECT_EQ(first.pointers[0].pointerId, 7);
  EXPECT_EQ(first.pointers[0].position.y, 1200.25f);
  ASSERT_EQ(first.keys.size(), 1u);
  EXPECT_TRUE(first.keys[0].down);
  EXPECT_EQ(recording.frames[1].dt, 0.033333335f);
  EXPECT_TRUE(recording.ended);
  EXPECT_EQ(recording.endHash, 0x0123456789abcdefu);
}

// Each number beyond its field, in the line that holds it; the message names the file, the line
// and the field, and no out-of-range value is converted on the way (the sanitize preset reports
// a float cast that overflows).
TEST_F(RecordingReaderTest, RefusesEveryNumberOutsideItsField) {
  struct Case {
    const char* name;
    int line;  ///< 1 header, 2 the pointer frame, 4 the end
    std::string from, to;
    const char* message;
  };
  const Case cases[] = {
      {"version huge", 1, R"("version":1)", R"("version":1e300)",
       "recording format version 1e+300 is not the version 1"},
      {"version 1 in 32 bits", 1, R"("version":1)", R"("version":4294967297)",
       "recording format version 4294967297 is not the version 1"},
      {"version as a fraction", 1, R"("version":1)", R"("version":1.0)",
       "is not the version 1 this build plays"},
      {"seed huge", 1, R"("seed":3)", R"("seed":1e300)",
       R"("seed" is 1e+300, not a whole number in [0, 4294967295])"},
      {"seed negative", 1, R"("seed":3)", R"("seed":-1)",
       R"("seed" is -1, not a whole number in [0, 4294967295])"},
      {"seed beyond 32 bits", 1, R"("seed":3)", R"("seed":4294967296)",
       R"("seed" is 4294967296, not a whole number)"},
      {"level huge", 1, R"("level":2)", R"("level":1e300)",
       R"("level" is 1e+300, not a whole number in [1, 100000])"},
      {"level at the int limit", 1, R"("level":2)", R"("level":2147483647)", R"("level" is 2147483647, not)"},
      {"levels at the int limit", 1, R"("levels":2)", R"("levels":2147483647)",
       R"("levels" is 2147483647, not)"},
      {"level zero", 1, R"("level":2)", R"("level":0)", R"("level" is 0, not a whole number in [1, 100000])"},
      {"screen huge", 1, "[1080,1920]", "[1e300,1920]",
       "the screen's width is 1e+300, not a whole number in [1, 16384]"},
      {"dt huge", 2, R"("dt":0.016666668)", R"("dt":1e300)", R"("dt" is 1e+300, not a number in [0, 10])"},
      {"dt as text", 2, R"("dt":0.016666668)", R"("dt":"NaN")", R"("dt" is "NaN", not a number in [0, 10])"},
      {"pointer kind huge", 2, "[0,7,", "[1e300,7,",
       "a pointer event's kind is 1e+300, not a whole number in [0, 3]"},
      {"pointer kind unknown", 2, "[0,7,", "[4,7,",
       "a pointer event's kind is 4, not a whole number in [0, 3]"},
      {"pointer id huge", 2, "[0,7,", "[0,1e300,", "a pointer event's id is 1e+300, not a whole number"},
      {"pointer id beyond int", 2, "[0,7,", "[0,2147483648,",
       "a pointer event's id is 2147483648, not a whole number"},
      {"pointer x huge", 2, "540.5", "1e300",
       "a pointer event's x is 1e+300, not a number in the finite floats"},
      {"pointers not a list", 2, R"([[0,7,540.5,1200.25]])", "{}", R"("pointers" is an object, not a list)"},
      {"key code huge", 2, "[3,true]", "[1e300,true]", "a key code is 1e+300, not a whole number in [1, "},
      {"key code negative", 2, "[3,true]", "[-3,true]", "a key code is -3, not a whole number in [1, "},
      {"end frames huge", 4, R"("frames":2)", R"("frames":1e300)",
       R"("frames" is 1e+300, not a whole number in [0, )"},
      {"end frames negative", 4, R"("frames":2)", R"("frames":-1)",
       R"("frames" is -1, not a whole number in [0, )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {kHeader, kPointerFrame, kQuietFrame, kEnd};
    std::string& line = lines[static_cast<size_t>(c.line - 1)];
    line = Edited(line, c.from, c.to);
    const std::string error = ErrorOf(Write(Lines(lines)));
    EXPECT_EQ(error.rfind(file_.string() + ", line " + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// A run that stopped before its end line (a kill, a full disk) would replay a part of the run as
// if it were the whole: refused, with the last line read.
TEST_F(RecordingReaderTest, RefusesAFileCutShortNamingTheLastLineRead) {
  const std::string whole = Lines({kHeader, kPointerFrame, kQuietFrame, kEnd});
  const std::string kLongFrame =
      R"({"dt":0.016666668,"pointers":[[0,7,540.5,1200.25],[1,7,541.5,1201.25],[2,7,542.5,1202.25]]})";
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", file_.string() + " is empty"},
      {"blank lines only", "\n\n", file_.string() + " is empty"},
      {"after the header", Lines({kHeader}),
       file_.string() + " is cut short after line 1, the last line read (its header)"},
      {"after a long frame, shown in part", Lines({kHeader, kLongFrame}),
       file_.string() + " is cut short after line 2, the last line read (" + kLongFrame.substr(0, 80) +
           "...)"},
      {"after a frame, with blank lines", Lines({kHeader, kQuietFrame, "", ""}),
       file_.string() + " is cut short after line 2, the last line read (" + kQuietFrame + ")"},
      {"inside a line", whole.substr(0, whole.find(kQuietFrame) + 6),
       file_.string() + " is cut short in line 3, the last line read (" + kQuietFrame.substr(0, 6) + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = ErrorOf(Write(c.text));
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
  // The end line's own newline is all that may be missing.
  EXPECT_EQ(ErrorOf(Write(whole.substr(0, whole.size() - 1))), "");
}

TEST_F(RecordingReaderTest, OpensOnlyARegularFileOfAtMostTheSizeLimit) {
  const fs::path fifo = folder_.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path large = folder_.path() / "large.jsonl";
  std::ofstream(large) << kHeader << "\n";
  fs::resize_file(large, kMaxRecordingBytes + 1);  // sparse: no disk is spent
  std::ofstream(folder_.path() / "limit.jsonl") << Lines({kHeader, kPointerFrame, kQuietFrame, kEnd});
  fs::resize_file(folder_.path() / "limit.jsonl",
                  kMaxRecordingBytes);  // the end line is then followed by NULs

  struct Case {
    fs::path file;
    std::string message;
  };
  const Case cases[] = {
      // Without a writer, an open that waits for one would never return.
      {fifo, fifo.string() + " is a FIFO, not a recording file: refused without reading it"},
      {"/dev/zero", "/dev/zero is a character device, not a recording file: refused without reading it"},
      {folder_.path(), folder_.path().string() + " is a folder, not a recording file"},
      {large, large.string() + " holds 16777217 bytes, more than the 16777216 (16 MiB) a recording may hold"},
      {folder_.path() / "missing.jsonl",
       "cannot open the recording " + (folder_.path() / "missing.jsonl").string()},
      {folder_.path() / "limit.jsonl", (folder_.path() / "limit.jsonl").string() + ", line 5: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    const std::string error = ErrorOf(c.file);
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

}  // namespace
