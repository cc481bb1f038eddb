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
#include "game/bot/HeadlessPlay.h"
#include "game/flow/LevelCheck.h"
#include "game/hall/Passenger.h"

namespace {

using namespace engine;

const std::filesystem::path& AssetsCopy() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path copy = fuzzsupport::Scratch() / "build-assets";
    std::filesystem::copy(BELTWAY_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
    return copy;
  }();
  return folder;
}

const std::vector<Ref<Passenger>>& Passengers() {
  static AssetStore& store = fuzzsupport::Engine().AddSubsystem<AssetStore>(BELTWAY_ASSETS_DIR);
  static const std::vector<Ref<Passenger>> passengers = [] {
    std::vector<Ref<Passenger>> list;
    for (const char* name : {"templates/PassengerHat", "templates/PassengerStout", "templates/PassengerTall"}) {
      Passenger* passenger = store.LoadTemplate<Passenger>(name);
      if (!passenger) fuzzsupport::Fail(std::string("the passenger template ") + name + " does not load");
      list.emplace_back(passenger);
    }
    return list;
  }();
  return passengers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Ref<Passenger>>& passengers = Passengers();  // and the game's types registered
  fuzzsupport::WriteFile(AssetsCopy() / "levels" / "Level01.json", fuzzsupport::Text(data, size));
  bool checked = false;
  {
    AssetStore store(AssetsCopy());
    checked = CheckLevelAsset("levels/Level01", passengers, &store).ok;
  }
  PlayOptions options;
  options.assetsFolder = AssetsCopy();
  options.frameTime = 1.f / 20.f;
  options.timeoutSeconds = 5.0;  // a few seconds of play: the build and the first releases
  const PlayResult run = PlayHeadless(options);
  if (checked && !run.error.empty()) fuzzsupport::Fail("a level the check passes was refused at the start: " + run.error);
  if (!checked && run.error.empty()) fuzzsupport::Fail("a level the check refuses was built and played");
  if (run.error.empty() && run.levels.size() != 1) fuzzsupport::Fail("a level that was built did not play once");
  return 0;
}
