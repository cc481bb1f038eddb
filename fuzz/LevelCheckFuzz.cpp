// Fuzz target level_check: a level file (levels/Fuzz.json in a copy of the assets folder) loaded and
// checked as the game checks every level at start. Whatever the file holds, the check answers
// ok or its problems, never crashes or throws; a level it passes has a LevelObject at its root;
// every problem line names the file.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/scene/Ref.h"
#include "fuzz/FuzzSupport.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Passenger.h"

namespace {

using namespace engine;

// A copy of the assets folder, where the input is the level file levels/Fuzz.json.
const std::filesystem::path& AssetsCopy() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path copy = fuzzsupport::Scratch() / "assets";
    std::filesystem::copy(BELTWAY_ASSETS_DIR, copy, std::filesystem::copy_options::recursive);
    return copy;
  }();
  return folder;
}

// The passenger templates, as the game's hub lists them; loaded once, from the real assets.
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
  const std::vector<Ref<Passenger>>& passengers = Passengers();
  fuzzsupport::WriteFile(AssetsCopy() / "levels" / "Fuzz.json", fuzzsupport::Text(data, size));
  AssetStore store(AssetsCopy());  // a fresh one each time: stores keep what they loaded
  const LevelCheckResult result = CheckLevelAsset("levels/Fuzz", passengers, &store);
  if (result.ok != result.problems.empty()) fuzzsupport::Fail("the check's answer and its problems disagree");
  if (result.ok) {
    SceneObject* root = store.LoadTemplate("levels/Fuzz");
    if (!root || !root->GetComponent<LevelObject>()) fuzzsupport::Fail("a level passed the check without a LevelObject");
  }
  for (const std::string& problem : result.problems)
    if (problem.rfind("levels/Fuzz", 0) != 0) fuzzsupport::Fail("a problem does not name the level file: " + problem);
  return 0;
}
