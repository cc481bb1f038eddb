/*
 * Takes a hall point through the main camera to the screen and from there to the canvas, writing
 * the result only on success.
 */
#include "game/screens/WorldToCanvas.h"

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

bool WorldToCanvas(Vector3 world, const RectTransform& element, Vector2& canvasPoint) {
  const Camera* camera = Camera::main();
  if (!camera) return false;
  const Vector3 screen = camera->WorldToScreenPoint(world);
  // Depth zero, level with the camera itself, is refused too.
  if (screen.z <= 0.f) return false;
  canvasPoint = element.ScreenToCanvasPoint(Vector2(screen.x, screen.y));
  return true;
}
