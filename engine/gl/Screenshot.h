#pragma once
// Screenshots: an RGBA image with its rows top first, its PNG encoding and its file. The renderer
// reads the back buffer into one (GL's rows run bottom first; ReadBackBuffer flips them).
// No GL here.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::gl {

struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes, rows top first

  bool empty() const { return width <= 0 || height <= 0; }
  // The pixel at column x, row y (0 at the top) as 0xRRGGBBAA.
  uint32_t At(int x, int y) const;
};

// Reverses the row order (bottom-first rows to top-first and back).
void FlipRows(PixelImage& image);
// The PNG file's bytes; empty when the image is empty or encoding fails.
std::string EncodePng(const PixelImage& image);
// Writes the PNG atomically (engine/core/Files.h). Answers false, with the reason in `error`.
bool SavePng(const std::filesystem::path& path, const PixelImage& image, std::string& error);
// The number of distinct colours, counting no further than `limit`: a blank frame has one.
int CountColors(const PixelImage& image, int limit = 1 << 16);

}  // namespace engine::gl
