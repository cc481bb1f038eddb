/*
 * Gathers the frame's canvas graphics and GUI commands into one ordered list of shapes and texts,
 * then replays it into an ImGui draw list. Gathering comes first because it tells the FontLibrary
 * which faces and sizes are needed; the atlas is then rebuilt and uploaded before ImGui's frame
 * begins, and only after that is text measured and drawn. Paint drives these steps, all within the
 * painter's own ImGui context.
 */
#include "engine/gl/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/gl/ImGuiContextScope.h"
#include "engine/gui/Gui.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::gl {

namespace {

ImU32 ToImColor(Color c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// A canvas rectangle (pixels, y up, maybe negative sizes) in GUI space.
Rect FlipToGui(Rect r, float screenHeight) {
  // Sorting the edges first makes negative sizes harmless to the flip. On a screen 600 high, y
  // from 100 to 150 becomes 450 to 500: the upper edge turns into the smaller y.
  float x0 = std::min(r.xMin(), r.xMax()), x1 = std::max(r.xMin(), r.xMax());
  float y0 = std::min(r.yMin(), r.yMax()), y1 = std::max(r.yMin(), r.yMax());
  return Rect::MinMaxRect(x0, screenHeight - y1, x1, screenHeight - y0);
}

std::vector<TextSpan> Spans(const std::vector<TextRun>& runs, FontStyle style) {
  std::vector<TextSpan> spans;
  spans.reserve(runs.size());
  for (const TextRun& run : runs) spans.push_back({run.text, FaceFor(style, run.bold)});
  return spans;
}

using ContextScope = ImGuiContextScope;

}  // namespace

UiPainter::UiPainter(const std::filesystem::path& fontFolder) {
  // The caller's context is remembered and put back at the end, so that building a painter does
  // not redirect anyone else's ImGui calls.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no settings file: no ImGui windows are used
  io.LogFilename = nullptr;
#ifndef __EMSCRIPTEN__
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // WebGL2 has no base vertex: 32-bit indices there
#endif
  io.Fonts->Flags |= ImFontAtlasFlags_NoMouseCursors;
  fonts_ = std::make_unique<FontLibrary>(*io.Fonts);
  fonts_->LoadFaces(fontFolder);
  ImGui::SetCurrentContext(previous);
}

UiPainter::~UiPainter() {
  // The library was built on the atlas inside this context, so it has to go before the context
  // does.
  fonts_.reset();
  ImGui::DestroyContext(context_);
}

void UiPainter::AddWords(Words words) {
  // Written as a negated comparison so that a NaN size is rejected along with zero and negative
  // ones.
  if (words.spans.empty() || !(words.em > 0.f)) return;
  // Requests must be made before Paint calls Rebuild, and before the spans are moved away below.
  for (const TextSpan& span : words.spans) fonts_->Request(span.face, words.em);
  items_.emplace_back(std::move(words));
}

void UiPainter::CollectCanvas(float screenHeight) {
  std::vector<Graphic*> graphics;
  Canvas::CollectAllGraphics(graphics);
  for (Graphic* g : graphics) {
    const RectTransform* rt = g->rectTransform();
    const Rect box = FlipToGui(rt->screenRect(), screenHeight);
    // Converts canvas units to pixels: a font size of 14 at scale 1.5 is requested as 21. Corner
    // radii scale the same way.
    const float scale = rt->scaleFactor();
    if (const auto* image = dynamic_cast<const Image*>(g)) {
      items_.emplace_back(Shape{box, image->color, image->shape, image->cornerRadius * scale});
    } else if (const auto* text = dynamic_cast<const Text*>(g)) {
      AddWords({box, Spans(text->Runs(), text->fontStyle), text->color,
                static_cast<float>(text->fontSize) * scale, text->alignment, true});
    }
  }
}

void UiPainter::CollectGui() {
  for (const GuiDrawCommand& cmd : Gui::drawList()) {
    const GuiStyle& style = cmd.style;
    if (cmd.kind == GuiDrawKind::Texture) {
      // The texture is read through the pointer stored by the GUI call, so it must still be alive
      // when Paint runs.
      if (cmd.texture) items_.emplace_back(Shape{cmd.rect, cmd.texture->fill});
      continue;
    }
    if (style.background.a > 0.f) {
      // The corner radius is half the smaller of the left and top borders: 12 and 8 give 4 pixels.
      // A zero border gives square corners.
      const float rounding = 0.5f * static_cast<float>(std::min(style.border.left, style.border.top));
      items_.emplace_back(Shape{style.overflow.Add(cmd.rect), style.background,
                                rounding > 0.f ? ImageShape::RoundedRectangle : ImageShape::Rectangle,
                                rounding});
    }
    if (cmd.text.empty()) continue;
    std::vector<TextRun> runs =
        style.richText ? Text::ParseRichText(cmd.text) : std::vector<TextRun>{{cmd.text, false}};
    AddWords({style.padding.Remove(cmd.rect), Spans(runs, style.fontStyle), style.textColor,
              static_cast<float>(style.resolvedFontSize()), style.alignment, style.wordWrap});
  }
}

void UiPainter::DrawShape(ImDrawList& list, const Shape& s) const {
  if (s.color.a <= 0.f || s.box.width <= 0.f || s.box.height <= 0.f) return;
  const ImU32 color = ToImColor(s.color);
  const ImVec2 min(s.box.xMin(), s.box.yMin()), max(s.box.xMax(), s.box.yMax());
  switch (s.shape) {
    case ImageShape::Rectangle:
      list.AddRectFilled(min, max, color);
      break;
    case ImageShape::RoundedRectangle: {
      // A radius beyond half the shorter side would make the corners overlap; a 40 x 20 box limits
      // 15 to 10.
      const float rounding = std::clamp(s.rounding, 0.f, 0.5f * std::min(s.box.width, s.box.height));
      list.AddRectFilled(min, max, color, rounding);
      break;
    }
    case ImageShape::Circle: {
      const Vector2 c = s.box.center();
      const float rx = s.box.width * 0.5f, ry = s.box.height * 0.5f;
      if (std::fabs(rx - ry) < 0.5f) {
        list.AddCircleFilled(ImVec2(c.x, c.y), rx, color);
        break;
      }
      // An ellipse: enough points that no segment is longer than about 4 pixels.
      const int points = std::clamp(static_cast<int>(Mathf::PI * (rx + ry) / 4.f), 24, 256);
      // The point count follows the perimeter: radii 60 and 40 give 78 points, while the clamp
      // keeps small ellipses round and bounds the cost of huge ones.
      list.PathClear();
      // The loop stops one step short of a full turn because the fill closes the path itself. With
      // y down, growing angles run clockwise, the winding ImGui's anti-aliased fill expects.
      for (int i = 0; i < points; ++i) {
        float a = 2.f * Mathf::PI * static_cast<float>(i) / static_cast<float>(points);
        list.PathLineTo(ImVec2(c.x + rx * std::cos(a), c.y + ry * std::sin(a)));
      }
      list.PathFillConvex(color);
      break;
    }
  }
}

void UiPainter::DrawWords(ImDrawList& list, const Words& w) const {
  if (w.color.a <= 0.f) return;
  // Measuring uses the same face and size lookup as the drawing below, so that advances match the
  // glyphs drawn. ImGui gets no width limit, since LayoutText does the wrapping.
  auto measure = [&](std::string_view text, int face) {
    FontLibrary::SizedFont f = fonts_->Get(face, w.em);
    return f.font ? f.font->CalcTextSizeA(f.size, FLT_MAX, 0.f, text.data(), text.data() + text.size()).x
                  : 0.f;
  };
  TextBox box{w.box.width, w.box.height, fonts_->LineHeight(w.em), w.alignment, w.wrap};
  const TextLayout layout = LayoutText(w.spans, box, measure);
  const ImU32 color = ToImColor(w.color);
  for (const PlacedText& piece : layout.pieces) {
    FontLibrary::SizedFont f = fonts_->Get(piece.face, w.em);
    if (!f.font) continue;
    // Whole pixels keep the baked glyphs crisp.
    ImVec2 at(std::round(w.box.x + piece.x), std::round(w.box.y + piece.y));
    list.AddText(f.font, f.size, at, color, piece.text.data(), piece.text.data() + piece.text.size());
  }
}

const ImDrawData& UiPainter::Paint(int width, int height) {
  ContextScope scope(context_);
  items_.clear();
  // Without an engine the list stays empty, but a frame is still produced, so the caller gets draw
  // data either way.
  if (Engine::HasCurrent()) {
    CollectCanvas(static_cast<float>(height));
    CollectGui();
  }
  ImGuiIO& io = ImGui::GetIO();
  // Rebuild runs on every frame. The second test covers a missing texture id, as when the uploader
  // is set only after the first Paint.
  if (fonts_->Rebuild() || !atlasTexture_) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    if (uploader_) atlasTexture_ = uploader_(pixels, w, h);
    // Draw commands carry the texture id current when they are recorded, so it has to be set
    // before NewFrame.
    io.Fonts->SetTexID(atlasTexture_);
  }
  io.DisplaySize = ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
  // NewFrame wants a positive time step; nothing drawn here animates, so a constant will do.
  io.DeltaTime = 1.f / 60.f;
  ImGui::NewFrame();
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  // Later items cover earlier ones, which keeps the GUI above the canvases.
  for (const Item& item : items_) {
    if (const Shape* s = std::get_if<Shape>(&item))
      DrawShape(list, *s);
    else
      DrawWords(list, std::get<Words>(item));
  }
  ImGui::Render();
  return *ImGui::GetDrawData();
}

}  // namespace engine::gl
