#pragma once
// Light: the scene's directional light (sun-like: parallel rays, no fall-off), drawn by the window.
//
// Conventions:
//   - The light shines along its transform's forward (+z); its position does not matter.
//   - `color` times `intensity` is the light a surface facing it receives; surfaces turned away
//     get only the ambient, a blend from `groundAmbient` (facing down) to `skyAmbient` (facing up).
//   - With `shadows` other than None, everything the window draws opaque casts a shadow onto
//     everything else: within the part of the camera's view nearer than `shadowDistance` world
//     units, from a depth map of at most `shadowResolution` squared texels: the window sizes it to
//     its picture (GlRenderer::ChooseShadowMap). Soft shadows filter the map (percentage-closer
//     over 4 x 4 texels) where its texels are wide enough on screen to show their steps; hard
//     ones, and soft ones elsewhere, take a single bilinear comparison.
//     `shadowStrength` 0..1 is how much of the light a shadow takes away (1: only ambient remains).
//   - The first enabled light on an active object, in hierarchy order, lights the scene (main());
//     without one the window uses a fixed light without shadows.
// Main thread only.

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

enum class LightShadows : uint8_t { None, Hard, Soft };

class Light : public Component {
 public:
  Light() { SetLiveKind(LiveKind::Light); }

  Color color = Color(1.f, 0.96f, 0.9f, 1.f);                ///< linear 0..1; alpha unused
  float intensity = 0.75f;                                   ///< >= 0, multiplies `color`
  Color skyAmbient = Color(0.5f, 0.52f, 0.56f, 1.f);         ///< ambient on upward faces
  Color groundAmbient = Color(0.3f, 0.29f, 0.29f, 1.f);      ///< ambient on downward faces
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.8f;   ///< 0..1
  float shadowDistance = 40.f;   ///< world units from the camera that get shadows
  int shadowResolution = 2048;   ///< texels per side of the depth map, 256..4096
  float shadowBias = 0.05f;      ///< world units a receiver is moved towards the light (acne guard)
  float shadowNormalBias = 1.5f; ///< shadow-map texels a receiver is moved along its normal

  // The light that lights the scene, or nullptr.
  static Light* main();

  static void Register(TypeRegistry& types);
};

}  // namespace engine
