// Fuzz target level_build: a level file (levels/Level01.json in a copy of the assets folder) built
// into the game's scene and played headless for a few seconds, as a player's first start would.
// Whatever the file holds, the run either refuses it at the start-up check with an error, or
// builds and plays it, never crashing or throwing; the start-up check and the level check agree
// on it.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/scene/Ref.h"
#include "fuzz/FuzzSupport.h"
#include "play/HeadlessPlay.h"
#include "game/flow/LevelCheck.h"
#include "game/hall/Passenger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The passenger templates, and with them the game's types registered.
  const std::vector<engine::Ref<Passenger>>& passengers = fuzzsupport::PassengerTemplates();
  fuzzsupport::WriteFile(fuzzsupport::AssetsCopy() / "levels" / "Level01.json", fuzzsupport::Text(data, size));
  bool checked = false;
  {
    engine::AssetStore store(fuzzsupport::AssetsCopy());
    checked = CheckLevelAsset("levels/Level01", passengers, &store).ok;
  }
  PlayOptions options;
  options.assetsFolder = fuzzsupport::AssetsCopy();
  options.frameTime = 1.f / 20.f;
  options.timeoutSeconds = 5.0;  // a few seconds of play: the build and the first releases
  const PlayResult run = PlayHeadless(options);
  if (checked && !run.error.empty()) fuzzsupport::Fail("a level the check passes was refused at the start: " + run.error);
  if (!checked && run.error.empty()) fuzzsupport::Fail("a level the check refuses was built and played");
  if (run.error.empty() && run.levels.size() != 1) fuzzsupport::Fail("a level that was built did not play once");
  return 0;
}
