#pragma once
// FontLibrary: the faces texts are drawn with, baked by Dear ImGui's atlas at the pixel sizes the
// frame needs, so glyphs are rasterised at (close to) the size they appear and stay crisp.
//
// Sizes are em sizes in pixels (what a text's fontSize times its canvas scale gives). They are
// baked at BakedSize(em): exact up to 40 px, in steps of 4 up to 80, of 8 up to 128, and capped
// there; a size between steps draws its nearest bake slightly scaled. Request every size a frame
// needs, then Rebuild (outside ImGui's frame), then Get.
// Faces: DejaVu Sans regular, bold, oblique and bold oblique, from `folder` or the system's font
// folder found at build time (BELTWAY_FONT_DIR overrides it at run time). A missing style falls
// back to the regular face; without any, ImGui's built-in bitmap font stands in (logged once).
// Internal to the window layer; main thread only.

#include <filesystem>
#include <vector>

#include "engine/ui/TextOptions.h"

struct ImFont;
struct ImFontAtlas;

namespace engine::gl {

enum FontFace : int { kRegularFace = 0, kBoldFace = 1, kItalicFace = 2, kBoldItalicFace = 3 };
// The face for a text style, with a bold run on top.
int FaceFor(FontStyle style, bool boldRun);

class FontLibrary {
 public:
  explicit FontLibrary(ImFontAtlas& atlas);

  // Loads the faces; answers whether the regular face was found.
  bool LoadFaces(const std::filesystem::path& folder = {});
  // The folder searched when none is given.
  static std::filesystem::path DefaultFolder();

  static int BakedSize(float emPixels);

  void Request(int face, float emPixels);
  // Bakes the requested sizes that are new. Answers true when the atlas's pixels changed (the
  // renderer then uploads them again).
  bool Rebuild();

  struct SizedFont {
    ImFont* font = nullptr;
    float size = 0.f;  ///< the size to draw and measure with (ImGui's line height in pixels)
  };
  SizedFont Get(int face, float emPixels) const;
  // Distance between two lines of a text of that em size, in pixels.
  float LineHeight(float emPixels) const;
  bool hasFaces() const { return faces_[kRegularFace].loaded; }

 private:
  struct Face {
    std::vector<unsigned char> bytes;
    float heightPerEm = 1.f;  // ascent minus descent, in ems
    bool loaded = false;
  };
  struct Bake {
    int face;
    int size;  // em pixels
    ImFont* font = nullptr;
  };
  int Resolve(int face) const;

  ImFontAtlas& atlas_;
  Face faces_[4];
  std::vector<Bake> bakes_;
  bool dirty_ = true;
};

}  // namespace engine::gl
