// Fuzz target recording: a recording file as `beltway --replay` reads it. Whatever the file holds,
// the reader answers a recording or one error naming the file, never crashes, throws or converts
// a number outside its field (the sanitizers report a float cast that overflows). A recording it
// takes holds only what the recorder can write: its header within the bounds headless play
// accepts, as many frames as its end line counts, each with a time, pointer events and keys in
// range; and its first frames go into an engine's input as a replay pushes them.

#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "fuzz/FuzzSupport.h"
#include "play/Recording.h"

namespace {

// The frames whose input a run pushes into the engine (all of a long recording would be slow).
constexpr size_t kFramesPlayed = 32;

void CheckTaken(const Recording& r) {
  const RecordingHeader& h = r.header;
  if (h.level < 1 || h.level > RecordingHeader::kMaxLevel || h.levels < 1 || h.levels > RecordingHeader::kMaxLevel)
    fuzzsupport::Fail("a recording was taken with its levels out of bounds");
  if (h.screenWidth < 1 || h.screenHeight < 1 || h.screenWidth > RecordingHeader::kMaxScreenSide ||
      h.screenHeight > RecordingHeader::kMaxScreenSide)
    fuzzsupport::Fail("a recording was taken with its screen out of bounds");
  if (!r.ended || r.endFrames != r.frames.size()) fuzzsupport::Fail("a recording was taken without its end line");
  for (const RecordedFrame& frame : r.frames) {
    if (!(frame.dt >= 0.f && frame.dt <= 10.f)) fuzzsupport::Fail("a frame was taken with its time out of range");
    for (const engine::PointerInputEvent& e : frame.pointers) {
      const int kind = static_cast<int>(e.kind);
      if (kind < 0 || kind > 3 || !std::isfinite(e.position.x) || !std::isfinite(e.position.y))
        fuzzsupport::Fail("a pointer event was taken out of range");
    }
    for (const RecordedFrame::Key& k : frame.keys) {
      const int code = static_cast<int>(k.key);
      if (code <= 0 || code >= static_cast<int>(engine::KeyCode::Count)) fuzzsupport::Fail("a key was taken out of range");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Engine& engine = fuzzsupport::Engine();
  const std::filesystem::path file = fuzzsupport::Scratch() / "run.jsonl";
  fuzzsupport::WriteFile(file, fuzzsupport::Text(data, size));

  Recording recording;
  std::string error;
  const bool taken = ReadRecording(file, recording, error);
  if (taken != error.empty()) fuzzsupport::Fail("the reader's answer and its error disagree: " + error);
  if (!taken) {
    if (error.find(file.string()) == std::string::npos) fuzzsupport::Fail("an error does not name the file: " + error);
    return 0;
  }
  CheckTaken(recording);
  for (size_t i = 0; i < recording.frames.size() && i < kFramesPlayed; ++i) {
    PushRecordedInput(recording.frames[i]);
    engine.Step(recording.frames[i].dt);
  }
  return 0;
}
