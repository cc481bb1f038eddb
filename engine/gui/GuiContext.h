#pragma once
// Internal to engine/gui: the per-engine state of the immediate-mode GUI (skin, draw list, layout
// stack) and its pass boundaries. Use Gui.h.

#include <vector>

#include "engine/gui/Gui.h"
#include "engine/scene/Engine.h"

namespace engine {

class GuiContext : public Subsystem {
 public:
  // The current engine's context, added on first use.
  static GuiContext& Get();
  static GuiContext* Find();

  GuiContext() { BeginPass(); }

  void Input() override { BeginPass(); }
  void GuiPass() override { EndPass(); }
  SubsystemRank rank() const override { return SubsystemRank::Gui; }

  GuiSkin skin = GuiSkin::Default();
  std::vector<GuiDrawCommand> drawList;

  bool Clicked(Rect position) const;
  void Draw(GuiDrawKind kind, Rect rect, std::string_view text, const Texture2D* texture, const GuiStyle& style);

  // ---- automatic layout ----
  Rect LayoutRect(Vector2 contentSize, const RectOffset& margin, const GuiLayoutOptions& options);
  void BeginGroup(bool horizontal, const GuiLayoutOptions& options);
  void EndGroup(bool horizontal);
  // Room along the current group's axis, with no margins of its own.
  void AddSpace(float pixels);

 private:
  struct Group {
    bool horizontal = false;
    Vector2 origin;
    float used = 0.f;        ///< along the axis, up to the last control's far edge
    float cross = 0.f;       ///< across the axis, margins included
    int lastMargin = 0;      ///< far margin of the last control
    bool empty = true;
    GuiLayoutOptions options;
  };

  void BeginPass();
  void EndPass();
  void Place(Group& g, Vector2 size, const RectOffset& margin, Rect& out);

  std::vector<Group> groups_;
  uint64_t frame_ = 0;
};

}  // namespace engine
