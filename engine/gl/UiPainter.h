#pragma once
// UiPainter: turns the frame's 2D layers into one Dear ImGui draw list, back to front: every
// graphic of the screen canvases (Canvas::CollectAllGraphics order), then the immediate-mode
// GUI's draw list. ImGui is only the rasteriser here (anti-aliased shapes, baked glyphs); its
// windows and input are unused.
//
// Output space: pixels of the whole screen with the origin at the top-left and y down (ImGui's and
// the GUI's). Canvas rectangles (y up) are flipped on the way. Each image draws its shape —
// rectangle, rounded rectangle (cornerRadius in canvas units), or the ellipse inscribed in its
// rectangle — in its colour, alpha included; each text lays out in its rectangle (TextLayout.h)
// with fontSize canvas units, its colour, alignment and bold runs, wrapping at the box's width.
// GUI controls draw their style's background (grown by `overflow`) and their text inside the
// padding, with the style's font size, colour, alignment, wrap and rich text; textures draw as
// their plain fill colour.
// No GL: the renderer uploads the atlas when AtlasChanged says so and draws the data. Main thread.

#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/gl/FontLibrary.h"
#include "engine/gl/TextLayout.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/Image.h"

struct ImDrawData;
struct ImDrawList;
struct ImGuiContext;

namespace engine::gl {

class UiPainter {
 public:
  // Makes the painter's own ImGui context and loads the faces from `fontFolder` (empty: the
  // default folder).
  explicit UiPainter(const std::filesystem::path& fontFolder = {});
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // Called with the atlas's single-channel pixels whenever they change; answers the texture id
  // the draw commands should carry.
  using AtlasUploader = std::function<void*(const unsigned char* pixels, int width, int height)>;
  void SetAtlasUploader(AtlasUploader uploader) { uploader_ = std::move(uploader); }

  // This frame's 2D layers for a screen of width x height pixels. Valid until the next Paint.
  const ImDrawData& Paint(int width, int height);

  FontLibrary& fonts() { return *fonts_; }

 private:
  struct Shape {
    Rect box;  // GUI space
    Color color;
    ImageShape shape = ImageShape::Rectangle;
    float rounding = 0.f;
  };
  struct Words {
    Rect box;  // GUI space
    std::vector<TextSpan> spans;
    Color color;
    float em = 0.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
  };
  using Item = std::variant<Shape, Words>;

  void CollectCanvas(float screenHeight);
  void CollectGui();
  void AddWords(Words words);
  void DrawShape(ImDrawList& list, const Shape& shape) const;
  void DrawWords(ImDrawList& list, const Words& words) const;

  ImGuiContext* context_ = nullptr;
  std::unique_ptr<FontLibrary> fonts_;
  AtlasUploader uploader_;
  void* atlasTexture_ = nullptr;
  std::vector<Item> items_;
};

}  // namespace engine::gl
