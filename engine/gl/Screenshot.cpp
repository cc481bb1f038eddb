/*
 * Turns a top-first RGBA image into PNG bytes and then into a file, with helpers that reverse the
 * row order and count colours. SavePng builds on EncodePng and reads an empty string as its
 * failure signal. No state is shared; each function works only on what it is given.
 */
#include "engine/gl/Screenshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/Files.h"

namespace engine::gl {

// The caller keeps x and y inside the image. With width 10, pixel (3, 2) starts at byte (2 * 10 +
// 3) * 4 = 92.
uint32_t PixelImage::At(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return (uint32_t{rgba[i]} << 24) | (uint32_t{rgba[i + 1]} << 16) | (uint32_t{rgba[i + 2]} << 8) |
         rgba[i + 3];
}

void FlipRows(PixelImage& image) {
  if (image.empty()) return;
  const size_t stride = static_cast<size_t>(image.width) * 4;
  // An odd middle row stays put: of 5 rows, 0 swaps with 4 and 1 with 3. The empty() test above
  // keeps height - 1 from wrapping round.
  for (size_t top = 0, bottom = static_cast<size_t>(image.height) - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(top * stride),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * stride),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>(bottom * stride));
}

std::string EncodePng(const PixelImage& image) {
  // The encoder reads through a raw pointer, so the buffer must hold exactly the bytes the
  // dimensions promise.
  if (image.empty() ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    return {};
  std::string out;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    return {};
  return out;
}

bool SavePng(const std::filesystem::path& path, const PixelImage& image, std::string& error) {
  std::string png = EncodePng(image);
  if (png.empty()) {
    error = "the image is empty or could not be encoded";
    return false;
  }
  try {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    files::WriteAtomically(path, png);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

int CountColors(const PixelImage& image, int limit) {
  std::unordered_set<uint32_t> seen;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      seen.insert(image.At(x, y));
      // Stops early: with limit 2, the first pixel that differs ends the scan.
      if (static_cast<int>(seen.size()) >= limit) return limit;
    }
  return static_cast<int>(seen.size());
}

}  // namespace engine::gl
