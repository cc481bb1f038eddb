#pragma once
// The immediate-mode GUI, for components' OnGui: each call draws a control now and answers what the
// pointer did to it in this frame. Nothing is kept between frames but the skin.
//
// Space: GUI units are screen pixels with the origin at the top-left corner and y down (pointer
// positions and the screen canvas have y up; see engine/input/Input.h).
// One pass per frame, the engine's OnGui phase. The pass begins in the frame's Input phase: the
// draw list empties and the automatic layout starts again at the top-left corner. Every OnGui of a
// frame continues the same layout flow, in the order the components run.
// Draw list: every control appends what it draws, in call order, for the tests to read and the
// window to render.
//
// Buttons report a click in the frame in which a press that began inside the button's rectangle is
// released inside it: once per press and release, also when press and release fall between the
// same two frames. A press that began outside never clicks. Only touches and the left mouse button
// click. Overlapping buttons all report the click.
//
// Automatic layout (GuiLayout): controls flow down from the top-left corner in a vertical group; a
// horizontal group lays its controls side by side and then takes, in its parent, the room of all
// of them. Between two neighbours of a group the larger of their facing margins is kept; the first
// and last keep their own outer margin inside the group. Without a fixed width or height option a
// control takes its style's CalcSize of its content. Groups close in the pass that opened them; an
// unmatched End, or a group still open when the pass ends, is logged as an error and repaired.
//
// Call these from OnGui only: the first call adds the GUI's state to the engine.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/GuiStyle.h"
#include "engine/gui/Texture2D.h"
#include "engine/math/Rect.h"

namespace engine {

// What a control shows: a text, an image, or both.
struct GuiContent {
  std::string text;
  const Texture2D* image = nullptr;

  GuiContent() = default;
  GuiContent(std::string t) : text(std::move(t)) {}
  GuiContent(const char* t) : text(t ? t : "") {}
  GuiContent(const Texture2D& texture) : image(&texture) {}
};

struct GuiLayoutOption {
  enum class Type : uint8_t { FixedWidth, FixedHeight };
  Type type = Type::FixedWidth;
  float value = 0.f;  ///< GUI units
  bool operator==(const GuiLayoutOption&) const = default;
};
using GuiLayoutOptions = std::vector<GuiLayoutOption>;

enum class GuiDrawKind : uint8_t { Box, Label, Button, Texture };

// One drawn control: its rectangle, what it shows and the style it was drawn with.
struct GuiDrawCommand {
  GuiDrawKind kind = GuiDrawKind::Label;
  Rect rect;  ///< GUI space
  std::string text;
  const Texture2D* texture = nullptr;
  GuiStyle style;
};

namespace Gui {
bool Button(Rect position, const GuiContent& content);
bool Button(Rect position, const GuiContent& content, const GuiStyle& style);
void Label(Rect position, std::string_view text);
void Label(Rect position, std::string_view text, const GuiStyle& style);
void Box(Rect position, const GuiContent& content);
void DrawTexture(Rect position, const Texture2D& texture);

// The skin the controls draw with; a change lasts for the engine's life.
GuiSkin& skin();
void SetSkin(const GuiSkin& skin);

// What this frame's pass has drawn so far (empty when nothing drew). Safe to read from anywhere.
std::span<const GuiDrawCommand> drawList();

// A pointer position (screen pixels, y up) in GUI space.
Vector2 ScreenToGuiPoint(Vector2 screenPoint);
}  // namespace Gui

namespace GuiLayout {
GuiLayoutOption Width(float width);
GuiLayoutOption Height(float height);

void BeginHorizontal(const GuiLayoutOptions& options = {});
void EndHorizontal();
void BeginVertical(const GuiLayoutOptions& options = {});
void EndVertical();
void Space(float pixels);

void Label(std::string_view text, const GuiLayoutOptions& options = {});
void Label(std::string_view text, const GuiStyle& style, const GuiLayoutOptions& options = {});
bool Button(const GuiContent& content, const GuiLayoutOptions& options = {});
bool Button(const GuiContent& content, const GuiStyle& style, const GuiLayoutOptions& options = {});
}  // namespace GuiLayout

}  // namespace engine
