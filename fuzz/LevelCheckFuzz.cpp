// Fuzz target level_check: a level file (levels/Fuzz.json in a copy of the assets folder) loaded and
// checked as the game checks every level at start. Whatever the file holds, the check answers
// ok or its problems, never crashes or throws; a level it passes has a LevelObject at its root;
// every problem line names the file.

#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/scene/Ref.h"
#include "fuzz/FuzzSupport.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Passenger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<engine::Ref<Passenger>>& passengers = fuzzsupport::PassengerTemplates();
  fuzzsupport::WriteFile(fuzzsupport::AssetsCopy() / "levels" / "Fuzz.json", fuzzsupport::Text(data, size));
  engine::AssetStore store(fuzzsupport::AssetsCopy());  // a fresh one each time: stores keep what they loaded
  const LevelCheckResult result = CheckLevelAsset("levels/Fuzz", passengers, &store);
  if (result.ok != result.problems.empty()) fuzzsupport::Fail("the check's answer and its problems disagree");
  if (result.ok) {
    engine::SceneObject* root = store.LoadTemplate("levels/Fuzz");
    if (!root || !root->GetComponent<LevelObject>()) fuzzsupport::Fail("a level passed the check without a LevelObject");
  }
  for (const std::string& problem : result.problems)
    if (problem.rfind("levels/Fuzz", 0) != 0) fuzzsupport::Fail("a problem does not name the level file: " + problem);
  return 0;
}
