/*
 * Runs the immediate-mode GUI: each control call records a draw command, and buttons answer at
 * once whether they were clicked. The state lives in a GuiContext attached to the current engine,
 * and the first call that reaches it through Get in a new frame clears the previous frame's
 * commands and groups. GuiLayout controls first take a rectangle from the innermost group on a
 * stack, then draw much as the Gui ones do. Begin and end calls therefore have to pair up within
 * one pass.
 */
#include "engine/gui/Gui.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gui/GuiContext.h"
#include "engine/input/Input.h"

namespace engine {

// ---- context ------------------------------------------------------------------------------------

GuiContext& GuiContext::Get() {
  Engine& engine = Engine::Current();
  GuiContext* context = engine.GetSubsystem<GuiContext>();
  if (!context) context = &engine.AddSubsystem<GuiContext>();
  // Later calls in the same frame find the counts equal and go on adding to the same list.
  if (context->frame_ != engine.clock().frameCount) context->BeginPass();
  return *context;
}

// Unlike Get, this neither creates a context nor starts a pass, so looking at the draw list does
// not alter it.
GuiContext* GuiContext::Find() {
  return Engine::HasCurrent() ? Engine::Current().GetSubsystem<GuiContext>() : nullptr;
}

// The skin is left alone, so a skin set once lasts across frames.
void GuiContext::BeginPass() {
  drawList.clear();
  groups_.clear();
  groups_.push_back({});  // the root: vertical, from the top-left corner
  frame_ = Engine::HasCurrent() ? Engine::Current().clock().frameCount : 0;
}

void GuiContext::EndPass() {
  if (groups_.size() > 1) {
    Log::Error("A GUI layout group was left open at the end of the GUI pass");
    // Drops the unclosed groups and keeps the root, the one that any later layout call in this
    // pass needs.
    groups_.resize(1);
  }
}

bool GuiContext::Clicked(Rect position) const {
  const InputState* input = InputState::Find();
  if (!input) return false;
  for (const PointerRelease& r : input->frameReleases()) {
    if (r.cancelled || Input::ButtonOf(r.pointerId) != PointerButton::Left) continue;
    // Both ends of the gesture must lie inside: pressing on a button and letting go elsewhere is
    // no click. Pointer positions have y up, so they are flipped before the test.
    if (position.Contains(Gui::ScreenToGuiPoint(r.pressPosition)) && position.Contains(Gui::ScreenToGuiPoint(r.position)))
      return true;
  }
  return false;
}

void GuiContext::Draw(GuiDrawKind kind, Rect rect, std::string_view text, const Texture2D* texture,
                      const GuiStyle& style) {
  // The text is copied, so the caller's view may expire after the call. The texture is kept as a
  // pointer and must live until the list has been painted.
  drawList.push_back({kind, rect, std::string(text), texture, style});
}

void GuiContext::Place(Group& g, Vector2 size, const RectOffset& margin, Rect& out) {
  const float lead = static_cast<float>(g.horizontal ? margin.left : margin.top);
  // Neighbouring margins overlap instead of adding up. In a vertical group, a control 20 high with
  // margins of 4 lands at y 4 and leaves used at 24; if the next has a top margin of 6, the gap is
  // max(4, 6) and it lands at 30.
  const float gap = g.empty ? lead : std::max(static_cast<float>(g.lastMargin), lead);
  const float along = g.used + gap;
  if (g.horizontal) {
    out = Rect(g.origin.x + along, g.origin.y + static_cast<float>(margin.top), size.x, size.y);
    g.used = along + size.x;
    g.lastMargin = margin.right;
    g.cross = std::max(g.cross, static_cast<float>(margin.vertical()) + size.y);
  } else {
    out = Rect(g.origin.x + static_cast<float>(margin.left), g.origin.y + along, size.x, size.y);
    g.used = along + size.y;
    // The trailing margin is held back from used, because the next control may absorb it.
    g.lastMargin = margin.bottom;
    g.cross = std::max(g.cross, static_cast<float>(margin.horizontal()) + size.x);
  }
  g.empty = false;
}

namespace {
Vector2 ApplyOptions(Vector2 size, const GuiLayoutOptions& options) {
  // When an option is repeated, the last one wins.
  for (const GuiLayoutOption& o : options) {
    if (o.type == GuiLayoutOption::Type::FixedWidth) size.x = o.value;
    if (o.type == GuiLayoutOption::Type::FixedHeight) size.y = o.value;
  }
  return size;
}
}  // namespace

Rect GuiContext::LayoutRect(Vector2 contentSize, const RectOffset& margin, const GuiLayoutOptions& options) {
  Rect out;
  Place(groups_.back(), ApplyOptions(contentSize, options), margin, out);
  return out;
}

void GuiContext::AddSpace(float pixels) {
  Group& g = groups_.back();
  // Space adds to the pending margin rather than overlapping it: with used 24, a margin of 4 and a
  // space of 10, used becomes 38. Clearing the margin then lets the next control's leading margin
  // count in full.
  g.used += (g.empty ? 0.f : static_cast<float>(g.lastMargin)) + pixels;
  g.lastMargin = 0;
  g.empty = false;
}

void GuiContext::BeginGroup(bool horizontal, const GuiLayoutOptions& options) {
  const Group& parent = groups_.back();
  // This must agree with the position Place will give the finished group in EndGroup, where a zero
  // margin makes the gap equal to the parent's last margin. The parent itself advances only then.
  const float along = parent.used + (parent.empty ? 0.f : static_cast<float>(parent.lastMargin));
  Group g;
  g.horizontal = horizontal;
  g.origin = parent.horizontal ? Vector2(parent.origin.x + along, parent.origin.y)
                               : Vector2(parent.origin.x, parent.origin.y + along);
  g.options = options;
  // Pushing may move the stack's storage, so the parent reference must not be used after this.
  groups_.push_back(std::move(g));
}

void GuiContext::EndGroup(bool horizontal) {
  // The root is never popped, so there is a group to place into even after a stray end call.
  if (groups_.size() <= 1) {
    Log::Error(horizontal ? "GuiLayout::EndHorizontal without a matching BeginHorizontal"
                          : "GuiLayout::EndVertical without a matching BeginVertical");
    return;
  }
  // A mismatch is only logged: the innermost group still closes, measured along its own direction.
  if (groups_.back().horizontal != horizontal)
    Log::Error(horizontal ? "GuiLayout::EndHorizontal closes a vertical group"
                          : "GuiLayout::EndVertical closes a horizontal group");
  Group g = std::move(groups_.back());
  groups_.pop_back();
  // The last margin joins the extent here, as no further control can absorb it: used 50 and a
  // margin of 4 give 54.
  const float extent = g.empty ? 0.f : g.used + static_cast<float>(g.lastMargin);
  // Fixed sizes change only the room the group takes in its parent; the controls inside already
  // have their rectangles.
  const Vector2 size = ApplyOptions(g.horizontal ? Vector2(extent, g.cross) : Vector2(g.cross, extent), g.options);
  Rect ignored;
  Place(groups_.back(), size, RectOffset{}, ignored);
}

// ---- Gui ----------------------------------------------------------------------------------------

namespace Gui {

bool Button(Rect position, const GuiContent& content) { return Button(position, content, skin().button); }

bool Button(Rect position, const GuiContent& content, const GuiStyle& style) {
  GuiContext& c = GuiContext::Get();
  c.Draw(GuiDrawKind::Button, position, content.text, content.image, style);
  return c.Clicked(position);
}

void Label(Rect position, std::string_view text) { Label(position, text, skin().label); }

void Label(Rect position, std::string_view text, const GuiStyle& style) {
  GuiContext::Get().Draw(GuiDrawKind::Label, position, text, nullptr, style);
}

void Box(Rect position, const GuiContent& content) {
  GuiContext& c = GuiContext::Get();
  c.Draw(GuiDrawKind::Box, position, content.text, content.image, c.skin.box);
}

void DrawTexture(Rect position, const Texture2D& texture) {
  GuiContext& c = GuiContext::Get();
  // A default style is enough, since the painter reads only the rectangle and the texture for this
  // kind.
  c.Draw(GuiDrawKind::Texture, position, {}, &texture, GuiStyle{});
}

GuiSkin& skin() { return GuiContext::Get().skin; }
void SetSkin(const GuiSkin& value) { GuiContext::Get().skin = value; }

// The span looks straight into the context's vector, so any further control call can invalidate
// it.
std::span<const GuiDrawCommand> drawList() {
  const GuiContext* c = GuiContext::Find();
  return c ? std::span<const GuiDrawCommand>(c->drawList) : std::span<const GuiDrawCommand>();
}

Vector2 ScreenToGuiPoint(Vector2 screenPoint) {
  // On a screen 600 high, y 100 becomes 500. The same formula converts back.
  return {screenPoint.x, static_cast<float>(Screen::height()) - screenPoint.y};
}

}  // namespace Gui

// ---- GuiLayout ----------------------------------------------------------------------------------

namespace GuiLayout {

GuiLayoutOption Width(float width) { return {GuiLayoutOption::Type::FixedWidth, width}; }
GuiLayoutOption Height(float height) { return {GuiLayoutOption::Type::FixedHeight, height}; }

void BeginHorizontal(const GuiLayoutOptions& options) { GuiContext::Get().BeginGroup(true, options); }
void EndHorizontal() { GuiContext::Get().EndGroup(true); }
void BeginVertical(const GuiLayoutOptions& options) { GuiContext::Get().BeginGroup(false, options); }
void EndVertical() { GuiContext::Get().EndGroup(false); }

void Space(float pixels) { GuiContext::Get().AddSpace(pixels); }

void Label(std::string_view text, const GuiLayoutOptions& options) { Label(text, Gui::skin().label, options); }

void Label(std::string_view text, const GuiStyle& style, const GuiLayoutOptions& options) {
  GuiContext& c = GuiContext::Get();
  // The margin is passed separately because the returned rectangle leaves it out.
  const Rect r = c.LayoutRect(style.CalcSize(text), style.margin, options);
  c.Draw(GuiDrawKind::Label, r, text, nullptr, style);
}

bool Button(const GuiContent& content, const GuiLayoutOptions& options) {
  return Button(content, Gui::skin().button, options);
}

bool Button(const GuiContent& content, const GuiStyle& style, const GuiLayoutOptions& options) {
  GuiContext& c = GuiContext::Get();
  Vector2 size = style.CalcSize(content.text);
  // Text and image share the same area, so the larger of the two decides each side: an image 32
  // wide with 12 of padding needs 44, even if the text needs only 30.
  if (content.image)
    size = {std::max(size.x, static_cast<float>(content.image->width + style.padding.horizontal())),
            std::max(size.y, static_cast<float>(content.image->height + style.padding.vertical()))};
  // One rectangle serves both the drawing and the click test, so the area that reacts is the area
  // shown.
  const Rect r = c.LayoutRect(size, style.margin, options);
  c.Draw(GuiDrawKind::Button, r, content.text, content.image, style);
  return c.Clicked(r);
}

}  // namespace GuiLayout

}  // namespace engine
