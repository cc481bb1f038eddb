#pragma once
// The animation pass (internal to engine/animation): each frame, in the tween phase (frame phase 5),
// it advances every live Animator and then lets every live PoseRig apply its pose.
// Animators and rigs join while enabled on an active object. Main thread only.

#include <vector>

#include "engine/scene/Engine.h"

namespace engine {

class Animator;
class PoseRig;

class AnimationSystem final : public Subsystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}
  ~AnimationSystem() override;

  // The animation pass of `engine`, added on first use; Find does not add it.
  static AnimationSystem& Of(Engine& engine);
  static AnimationSystem* Find();

  void Add(Animator& animator);
  void Remove(Animator& animator);
  void Add(PoseRig& rig);
  void Remove(PoseRig& rig);

  void TweenPass(float dt) override;
  SubsystemRank rank() const override { return SubsystemRank::Animation; }

 private:
  Engine& engine_;
  std::vector<Animator*> animators_;
  std::vector<PoseRig*> rigs_;
};

}  // namespace engine
