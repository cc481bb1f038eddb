#pragma once
// A recording of one headless or windowed run, for deterministic replay: JSON lines.
//
//   line 1  {"format": "beltway-recording", "version": 1, "seed": 3, "level": 1, "levels": 2,
//            "screen": [1080, 1920], "levelFiles": [{"name": "levels/Level01", "hash": "<16 hex>"}, ...],
//            "skill": {"name": "casual", ...}}
//           ("skill", the autopilot's player model with every field, only in a run it played with
//           one; a recording without it reads as before)
//   then one line per frame, in order:
//           {"dt": 0.016666668, "pointers": [[kind, id, x, y], ...], "keys": [[code, down], ...]}
//           (kind 0 down, 1 move, 2 up, 3 cancel; key codes are engine::KeyCode values; empty lists
//           are left out)
//   last    {"end": true, "frames": 1234, "hash": "<16 hex>"}
// `dt` is the frame's unscaled time as given to the engine; the events are those the frame's input
// phase consumed, in order. Floats are written so that they read back bit for bit. `levelFiles`
// hashes (FNV-1a 64 of the file bytes) the level templates the run could play: the authored ones
// from `level` on, all of them once the run reaches the shuffled phase.
//
// Recorder is the subsystem that writes it: add it after the event system, so that its input pass
// runs after the input state has taken the frame's events. Keys are read back from the input
// state's per-frame flags, which keep everything a replay needs: a key that went down and up in
// one frame is written as both, in the order that leaves its held state as it was seen.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "play/SkillModel.h"

struct RecordingHeader {
  static constexpr int kVersion = 1;
  // The bounds a reader holds the header to: the command line's for --level, --levels and --screen.
  static constexpr int kMaxLevel = 100000;
  static constexpr int kMaxScreenSide = 16384;
  uint32_t seed = 0;
  int level = 1;   ///< first level, as the player sees it (1 = first), at most kMaxLevel
  int levels = 1;  ///< how many levels the run plays, at most kMaxLevel
  int screenWidth = 1080, screenHeight = 1920;
  struct LevelFile {
    std::string name;  ///< asset name, "levels/Level01"
    uint64_t hash = 0;
  };
  std::vector<LevelFile> levelFiles;
  std::optional<SkillPreset> skill;  ///< the preset the autopilot played as, if it had one
};

struct RecordedFrame {
  float dt = 0.f;
  std::vector<engine::PointerInputEvent> pointers;
  struct Key {
    engine::KeyCode key;
    bool down;
  };
  std::vector<Key> keys;
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordedFrame> frames;
  bool ended = false;  ///< the end line was there
  uint64_t endFrames = 0;
  uint64_t endHash = 0;
};

// The largest recording file a reader takes: 16 MiB, some 200 levels of play (12 levels at 1/60 s
// frames take about 0.9 MB). Its frames then take at most about 100 MB of memory.
inline constexpr uint64_t kMaxRecordingBytes = 16ull << 20;

// Reads a recording; answers false with `error` naming the file (and the line, for a bad line)
// when the file is missing, not a regular file (a FIFO or a device is refused without reading
// from it), larger than kMaxRecordingBytes, of an unknown format or version, malformed, or cut
// short (no end line). Every number is checked against its field's range before it is converted:
// integers as whole numbers of the field's width, floats as finite values of the field's range.
bool ReadRecording(const std::filesystem::path& file, Recording& out, std::string& error);

// Pushes a recorded frame's events into the current engine's input, for the next Step.
void PushRecordedInput(const RecordedFrame& frame);

class Recorder : public engine::Subsystem {
 public:
  // Opens `file` for writing; throws std::runtime_error naming the file when it cannot be written.
  // The header goes out with the first frame, with the screen size the engine has then (a window
  // sets it when it opens).
  Recorder(const std::filesystem::path& file, const RecordingHeader& header);

  void Input() override;
  // Writes the end line (the frames written, `hash`) and closes the file; throws
  // std::runtime_error naming the file when it could not be written.
  void Finish(uint64_t hash);
  uint64_t frames() const { return frames_; }

 private:
  std::filesystem::path path_;
  std::ofstream out_;
  RecordingHeader header_;
  uint64_t frames_ = 0;
};
