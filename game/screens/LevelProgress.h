#pragma once
// LevelProgress: where the player stands in the level, on the screen from the first frame.
//   - the level number the player sees ("Level 3") on every text of `levelTexts`, written when the
//     scene has loaded, before its first frame (the tap-to-play panel and the gameplay panel);
//   - the bar of passengers served: `servedFill`'s right anchor is served / all passengers the
//     level made (0 with none), followed every frame;
//   - the remaining-bag count written when the scene has loaded too, so the gameplay panel never
//     shows the authored placeholder before the spawner's first count.
// It reads the hub's roster and writes nothing of the game. Main thread only.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class RectTransform;
class Text;
class TypeRegistry;
}  // namespace engine

class LevelProgress : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Text>> levelTexts;
  engine::Ref<engine::RectTransform> servedFill;  ///< anchored left; its anchorMax.x is the share

  void PrepareForPlay() override;
  void Update() override;

  // "Level {n}" with the level number the player sees.
  static void LevelText(char* out, size_t size);
  // Passengers served out of the level's total, in [0, 1].
  float servedShare() const;

  static void Register(engine::TypeRegistry& types);

 private:
  size_t total_ = 0;  ///< passengers the level made, counted once the scene has loaded
  float shown_ = -1.f;
};
