#pragma once
// Graphic: what the screen canvas draws and what the event system hits — images and texts.
//
// A graphic is drawn, and can catch the pointer, while its component is enabled and its object is
// active in hierarchy under an enabled canvas. It needs a RectTransform on its object for its place;
// without one it is neither drawn nor hit. Draw order is the canvas's hierarchy order (later
// siblings on top). Each kind keeps its own plain `color` and `raycastTarget` fields (scene data);
// this base only reads them.

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class TypeRegistry;

class RectTransform;

class Graphic : public Component {
 public:
  Graphic() { SetLiveKind(LiveKind::Graphic); }

  virtual Color GetColor() const = 0;
  virtual void SetColor(Color color) = 0;
  // Whether it catches pointer events; when off, they pass to what lies below.
  virtual bool IsRaycastTarget() const = 0;

  // The first RectTransform of its object, or nullptr. Remembered while it lives: the canvas asks
  // for it of every graphic at every hit test and every drawn frame.
  RectTransform* rectTransform() const;

  // Registered without fields, so that data may name "Graphic" (a reference to any image or text);
  // each kind registers its own fields after the base's.
  static void Register(TypeRegistry& types);

 private:
  mutable Ref<RectTransform> rectTransform_;
};

}  // namespace engine
