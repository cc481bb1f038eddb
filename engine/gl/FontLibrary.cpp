/*
 * Loads up to four text faces and bakes them into an ImGui atlas at the sizes that are asked for.
 * LoadFaces comes first, Request records a face and size, and Rebuild bakes the recorded set when
 * it has changed. Get then picks the closest font already baked, so a new size is served by a
 * substitute until the next Rebuild. Rebuild clears the atlas, so fonts obtained earlier must not
 * be used after it.
 */
#include "engine/gl/FontLibrary.h"

#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {

// The position is the face number, so the order must agree with the bits FaceFor combines.
constexpr const char* kFaceFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};
constexpr int kDefaultBake = 28;  // the GUI's default size: there is always one font in the atlas

// Latin-1, general punctuation (dashes, quotes, ellipsis), the euro sign and arrows.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC, 0x2190, 0x2193, 0};

// An unreadable file and an empty one both give an empty vector, which LoadFaces treats as a
// missing face.
std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Line height for an em of one pixel; 0 when the bytes are not a usable font. Descent is normally
// negative, so subtracting it adds: 1900 and -500 at 2048 units per em give about 1.17.
float HeightPerEm(const std::vector<unsigned char>& bytes) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) return 0.f;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  return static_cast<float>(ascent - descent) * stbtt_ScaleForMappingEmToPixels(&info, 1.f);
}

}  // namespace

int FaceFor(FontStyle style, bool boldRun) {
  const bool bold = boldRun || style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
  const bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
  return (bold ? kBoldFace : 0) | (italic ? kItalicFace : 0);
}

FontLibrary::FontLibrary(ImFontAtlas& atlas) : atlas_(atlas) {}

std::filesystem::path FontLibrary::DefaultFolder() {
  if (const char* env = std::getenv("BELTWAY_FONT_DIR"); env && *env) return env;
#ifdef BELTWAY_FONT_DIR
  return BELTWAY_FONT_DIR;
#else
  return {};
#endif
}

bool FontLibrary::LoadFaces(const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? DefaultFolder() : folder;
  for (int f = 0; f < 4; ++f) {
    Face& face = faces_[f];
    face = {};
    if (dir.empty()) continue;
    face.bytes = ReadFile(dir / kFaceFiles[f]);
    if (face.bytes.empty()) continue;
    face.heightPerEm = HeightPerEm(face.bytes);
    face.loaded = face.heightPerEm > 0.f;
  }
  if (!faces_[kRegularFace].loaded)
    Log::Warning("No text font found in '" + dir.string() +
                 "' (set BELTWAY_FONT_DIR); using the built-in bitmap font");
  // Sizes requested earlier are forgotten and must be requested again; only the default one is
  // queued here.
  bakes_.clear();
  dirty_ = true;
  Request(kRegularFace, kDefaultBake);
  return faces_[kRegularFace].loaded;
}

// Larger sizes share coarser steps to limit the number of bakes: 30 stays 30, 43 becomes 44, and
// 85 becomes 88.
int FontLibrary::BakedSize(float emPixels) {
  int px = static_cast<int>(std::lround(std::clamp(emPixels, 6.f, 128.f)));
  if (px > 80) return (px + 4) / 8 * 8;
  if (px > 40) return (px + 2) / 4 * 4;
  return px;
}

int FontLibrary::Resolve(int face) const {
  if (face < 0 || face > 3) return kRegularFace;
  if (faces_[face].loaded) return face;
  // Bold italic falls back to bold before regular; a missing italic goes straight to regular.
  if ((face & kBoldFace) && faces_[kBoldFace].loaded) return kBoldFace;
  return kRegularFace;
}

void FontLibrary::Request(int face, float emPixels) {
  // Normalised exactly as in Get, so that a later lookup finds this bake.
  face = hasFaces() ? Resolve(face) : kRegularFace;
  const int size = hasFaces() ? BakedSize(emPixels) : kDefaultBake;
  for (const Bake& b : bakes_)
    if (b.face == face && b.size == size) return;
  bakes_.push_back({face, size});
  dirty_ = true;
}

bool FontLibrary::Rebuild() {
  if (!dirty_) return false;
  dirty_ = false;
  atlas_.Clear();
  std::sort(bakes_.begin(), bakes_.end(), [](const Bake& a, const Bake& b) {
    return a.face != b.face ? a.face < b.face : a.size < b.size;
  });
  for (Bake& b : bakes_) {
    if (!hasFaces()) {
      b.font = atlas_.AddFontDefault();
      continue;
    }
    Face& face = faces_[b.face];
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;       // the library keeps the bytes
    config.OversampleH = b.size < 48 ? 2 : 1;  // sub-pixel placement matters for small text only
    config.OversampleV = 1;
    b.font =
        atlas_.AddFontFromMemoryTTF(face.bytes.data(), static_cast<int>(face.bytes.size()),
                                    static_cast<float>(b.size) * face.heightPerEm, &config, kGlyphRanges);
  }
  if (!atlas_.Build()) Log::Error("The text font atlas could not be built");
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas_.GetTexDataAsAlpha8(&pixels, &width, &height);
  return true;
}

FontLibrary::SizedFont FontLibrary::Get(int face, float emPixels) const {
  face = hasFaces() ? Resolve(face) : kRegularFace;
  const int size = hasFaces() ? BakedSize(emPixels) : kDefaultBake;
  const Bake* best = nullptr;
  for (const Bake& b : bakes_) {
    if (!b.font) continue;
    if (b.face == face && b.size == size) {
      best = &b;
      break;
    }
    // A font of the wanted face replaces one of another face; within the face the nearer size
    // wins. With 28 and 36 baked, a request for 30 gets 28.
    if (!best ||
        (b.face == face && (best->face != face || std::abs(b.size - size) < std::abs(best->size - size))))
      best = &b;
  }
  if (!best) return {};
  // The bake's line height, scaled from its em size to the one wanted.
  return {best->font, best->font->FontSize * emPixels / static_cast<float>(best->size)};
}

// Measures by the regular face whatever the style, so bold text does not change line spacing.
float FontLibrary::LineHeight(float emPixels) const {
  return hasFaces() ? emPixels * faces_[kRegularFace].heightPerEm : emPixels * 1.2f;
}

}  // namespace engine::gl
