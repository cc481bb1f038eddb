#include "play/HeadlessPlay.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <sstream>

#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "play/Autopilot.h"
#include "play/Recording.h"
#include "play/StateHash.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Element.h"
#include "game/hall/Ground.h"

namespace {

constexpr const char* kGameScene = "scenes/Game";
// Game seconds a won level may take to give way to the next one before the run gives up.
constexpr double kNextLevelSeconds = 30.0;

// A temporary data folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("beltway-play-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool ReadFileBytes(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The levels the loaded scene lists, as asset names.
std::vector<std::string> ListedLevels(LevelManager& levels) {
  std::vector<std::string> names;
  for (const engine::Ref<LevelObject>& level : levels.levels)
    names.push_back(level ? LevelFileName(*level) : std::string("(missing level)"));
  return names;
}

// The level files a run from `firstLevel` over `count` levels may play, with their hashes.
bool HashLevelFiles(const std::filesystem::path& assets, const std::vector<std::string>& authored, int firstLevel,
                    int count, std::vector<RecordingHeader::LevelFile>& out, std::string& error) {
  const int n = static_cast<int>(authored.size());
  int from = std::clamp(firstLevel - 1, 0, n), to = firstLevel - 1 + count;
  if (to > n) from = 0, to = n;  // the shuffled phase may bring any of them
  for (int i = from; i < to; ++i) {
    std::string bytes;
    if (!ReadFileBytes(assets / (authored[static_cast<size_t>(i)] + ".json"), bytes)) {
      error = "cannot read the level file " + authored[static_cast<size_t>(i)] + ".json in " + assets.string();
      return false;
    }
    out.push_back({authored[static_cast<size_t>(i)], HashBytes(bytes)});
  }
  return true;
}

// The one line a run refused by the start-up check ends with.
std::string StartUpRefusal(const LevelCheckResult& check, const std::filesystem::path& assets) {
  return "cannot play a level: " + check.problems.front() + " (assets folder " + assets.string() + ")";
}

// One level as the harness follows it.
struct LevelWatch {
  int hubId = 0;
  LevelResult result;
  double startedAt = 0.0;
  uint64_t startFrame = 0;
  int passengers = 0;  // at the level's load
  int bags = 0;
  bool over = false;
  std::map<int, float> freeAt;  // z of the bags free in the last frame, by instance id

  void Begin(GameManager& hub, long long level, double now, uint64_t frame) {
    *this = {};
    hubId = hub.GetInstanceID();
    result.level = level;
    startedAt = now;
    startFrame = frame;
    passengers = static_cast<int>(hub.passengers.size());
    bags = static_cast<int>(hub.elements.size() + hub.activeElements.size());
  }
  void Observe(GameManager& hub, double now, uint64_t frame) {
    const Human* carrier = hub.human.get();
    const int carried = carrier ? static_cast<int>(carrier->elements.size()) : 0;
    const int free = static_cast<int>(hub.activeElements.size());
    const int released = bags - static_cast<int>(hub.elements.size());
    const int delivered = passengers - static_cast<int>(hub.passengers.size());
    const int lost = std::max(0, released - free - carried - delivered);
    if (lost > result.lost) result.closestCall = result.closestCall < 0 ? free : std::min(result.closestCall, free);
    result.lost = lost;
    result.delivered = delivered;
    result.largestStack = std::max(result.largestStack, carried);
    // Bags caught since the last frame: how much belt they had left then.
    const Ground* belt = hub.ground.get();
    const double beltPerSecond = belt ? std::abs(belt->speed) / engine::Time::fixedDeltaTime() : 0.0;
    const std::optional<float> end = BeltEndZ();
    if (carrier && end && beltPerSecond > 0.0) {
      for (const engine::Ref<Element>& ref : carrier->elements) {
        const Element* bag = ref.get();
        auto it = bag ? freeAt.find(bag->GetInstanceID()) : freeAt.end();
        if (it == freeAt.end()) continue;
        const double left = std::max(0.0, (it->second - *end) / beltPerSecond);
        result.tightestCatch = result.tightestCatch < 0.0 ? left : std::min(result.tightestCatch, left);
      }
    }
    freeAt.clear();
    for (const engine::Ref<Element>& ref : hub.activeElements)
      if (const Element* bag = ref.get()) freeAt[bag->GetInstanceID()] = bag->transform().position().z;
    result.gameTime = now - startedAt;
    result.frames = frame - startFrame;
  }
};

}  // namespace

bool PlayResult::allWon() const {
  if (!error.empty() || levels.empty()) return false;
  return std::all_of(levels.begin(), levels.end(), [](const LevelResult& l) { return l.won; });
}

std::string FormatLevelLine(const LevelResult& r) {
  char line[160];
  std::snprintf(line, sizeof line, "level %lld %s time %.2f delivered %d lost %d frames %llu", r.level,
                r.won ? "won" : "lost", r.gameTime, r.delivered, r.lost,
                static_cast<unsigned long long>(r.frames));
  return line;
}

std::vector<std::string> AuthoredLevels(const std::filesystem::path& assetsFolder, std::string& error) {
  PlayOptions options;
  options.assetsFolder = assetsFolder;
  engine::EngineOptions engineOptions;
  engineOptions.persistSettings = false;
  ScratchFolder data;
  engineOptions.dataFolder = data.path();
  engine::Engine engine(engineOptions);
  engine.AddSubsystem<engine::AssetStore>(assetsFolder);
  engine.LoadSceneNow(engine::RegisterSceneAsset(engine, kGameScene));
  // The start-up check of every way of playing, before a report or a bench plays any level.
  if (const LevelCheckResult check = CheckGameScene(engine.scene(), std::string(kGameScene) + ".json"); !check.ok) {
    error = StartUpRefusal(check, assetsFolder);
    return {};
  }
  return ListedLevels(*engine.scene().FindObjectOfType<LevelManager>());
}

bool DescribeRun(LevelManager& levels, const std::filesystem::path& assetsFolder, uint32_t seed, int firstLevel,
                 int count, RecordingHeader& out, std::string& error) {
  out = {};
  out.seed = seed;
  out.level = firstLevel;
  out.levels = count;
  return HashLevelFiles(assetsFolder, ListedLevels(levels), firstLevel, count, out.levelFiles, error);
}

PlayResult PlayHeadless(const PlayOptions& given) {
  PlayOptions options = given;
  PlayResult out;
  if (options.replay) {
    const RecordingHeader& h = options.replay->header;
    options.seed = h.seed;
    options.firstLevel = h.level;
    options.levelCount = h.levels;
    options.screenWidth = h.screenWidth;
    options.screenHeight = h.screenHeight;
    options.autoplay = false;
  }
  if (options.firstLevel < 1 || options.levelCount < 1 || options.firstLevel > RecordingHeader::kMaxLevel ||
      options.levelCount > RecordingHeader::kMaxLevel) {
    out.error = "the first level and the number of levels must be in [1, " +
                std::to_string(RecordingHeader::kMaxLevel) + "]";
    return out;
  }

  std::unique_ptr<ScratchFolder> scratch;
  if (options.dataFolder.empty() || !options.playInDataFolder) scratch = std::make_unique<ScratchFolder>();
  if (scratch && !options.dataFolder.empty()) {
    // The player's files as they are (a folder that is not there yet is an empty one).
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(options.dataFolder, ec))
      if (entry.is_regular_file(ec))
        std::filesystem::copy_file(entry.path(), scratch->path() / entry.path().filename(), ec);
  }
  engine::EngineOptions engineOptions;
  engineOptions.dataFolder = scratch ? scratch->path() : options.dataFolder;
  engineOptions.randomSeed = options.seed;
  engine::Screen::SetSize(options.screenWidth, options.screenHeight);
  engine::Engine engine(engineOptions);
  engine.AddSubsystem<engine::AssetStore>(options.assetsFolder);
  engine.AddSubsystem<engine::EventSystem>();
  StateHasher& hasher = engine.AddSubsystem<StateHasher>();
  hasher.onStep = options.onStep;
  if (options.autoplay) {
    Autopilot& autopilot = engine.AddSubsystem<Autopilot>();
    if (options.skill) autopilot.SetSkill(*options.skill, options.seed);
    autopilot.standStill = options.standStill;
  }
  if (options.prepare) options.prepare(engine);

  engine.settings().SetInt(std::string(LevelManager::PrefsLevelKey), options.firstLevel - 1);
  engine.settings().DeleteKey(LevelManager::PrefsLevelWonKey);
  // Written now, as a player's stored level would be before the game starts: the first frame then
  // saves nothing that the run itself did not change.
  engine.settings().Save();
  engine.LoadSceneNow(engine::RegisterSceneAsset(engine, kGameScene));
  // The same start-up check as the window's: every listed level, before the first frame.
  if (const LevelCheckResult check = CheckGameScene(engine.scene(), std::string(kGameScene) + ".json"); !check.ok) {
    out.error = StartUpRefusal(check, options.assetsFolder);
    return out;
  }
  LevelManager* levels = engine.scene().FindObjectOfType<LevelManager>();

  RecordingHeader header;
  if (!DescribeRun(*levels, options.assetsFolder, options.seed, options.firstLevel, options.levelCount, header,
                   out.error))
    return out;
  if (options.autoplay) header.skill = options.skill;
  if (options.replay) {
    // The recording holds only inputs: played on other levels it would mean nothing.
    const auto& recorded = options.replay->header.levelFiles;
    for (const RecordingHeader::LevelFile& now : header.levelFiles) {
      auto it = std::find_if(recorded.begin(), recorded.end(),
                             [&](const RecordingHeader::LevelFile& f) { return f.name == now.name; });
      if (it == recorded.end()) {
        out.error = "the recording does not know the level file " + now.name + ".json: refused";
        return out;
      }
      if (it->hash != now.hash) {
        out.error = "the level file " + now.name + ".json has changed since the recording (hash " + HexHash(it->hash) +
                    " then, " + HexHash(now.hash) + " now): refused";
        return out;
      }
    }
    if (recorded.size() != header.levelFiles.size()) {
      out.error = "the recording was made with other level files than this build lists: refused";
      return out;
    }
  }
  Recorder* recorder = nullptr;
  if (!options.recordTo.empty()) {
    try {
      recorder = &engine.AddSubsystem<Recorder>(options.recordTo, header);
    } catch (const std::exception& e) {
      out.error = e.what();
      return out;
    }
  }

  // One result per level: room for them all up front, so a long run's memory holds still while it
  // plays (a replay's count comes from its file, so it grows as it goes).
  if (!options.replay) out.levels.reserve(static_cast<size_t>(options.levelCount));
  LevelWatch watch;
  double endedAt = -1.0;
  for (size_t frame = 0;; ++frame) {
    float dt = options.frameTime;
    if (options.replay) {
      if (frame >= options.replay->frames.size()) break;
      PushRecordedInput(options.replay->frames[frame]);
      dt = options.replay->frames[frame].dt;
    }
    engine.Step(dt);
    ++out.frames;
    if (options.onFrame) options.onFrame();
    const double now = engine::Time::timeAsDouble();
    GameManager* hub = engine.scene().FindObjectOfType<GameManager>();
    if (!hub) {
      out.error = "the game scene lost its GameManager";
      break;
    }
    if (hub->GetInstanceID() != watch.hubId) {
      if (watch.hubId != 0 && !watch.over) {  // reloaded before its end: counts as not won
        watch.result.won = false;
        out.levels.push_back(watch.result);
      }
      // The level as the player sees it (a retry plays the same again).
      watch.Begin(*hub, LevelManager::ShownLevel(), now - engine.clock().deltaTime, out.frames - 1);
      endedAt = -1.0;
      if (options.onLevelLoaded) options.onLevelLoaded(watch.result.level);
    }
    if (watch.over) {
      if (!options.replay && now - endedAt > kNextLevelSeconds) {
        out.error = "the next level did not load after level " + std::to_string(watch.result.level) + " was won";
        break;
      }
      continue;
    }
    watch.Observe(*hub, now, out.frames);
    const bool ended = hub->levelEnded();
    const bool timedOut = !ended && watch.result.gameTime >= options.timeoutSeconds;
    if (!ended && !timedOut) continue;
    watch.over = true;
    watch.result.won = ended && hub->passengers.empty();
    watch.result.timedOut = timedOut;
    out.levels.push_back(watch.result);
    endedAt = now;
    if (options.replay) continue;
    if (!watch.result.won || static_cast<int>(out.levels.size()) >= options.levelCount) break;
  }
  out.finalHash = HashGameState();
  if (recorder) {
    try {
      recorder->Finish(out.finalHash);
    } catch (const std::exception& e) {
      out.error = e.what();
    }
  }
  return out;
}
