/*
 * Encodes a small known image to PNG and decodes it again with stb_image, an independent reader,
 * to show that no pixel moves or changes. The same Sample image serves the row flip, the saving to
 * disk and the colour count. Decode returns an empty image on failure, so a broken PNG shows up as
 * a mismatch in the comparisons.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/core/Files.h"
#include "engine/gl/Screenshot.h"
#include "support/EngineFixture.h"

using namespace engine::gl;

namespace {

// 3 x 2: every pixel distinct, so any swapped row, column or channel shows.
PixelImage Sample() {
  PixelImage image{3, 2, {}};
  // The largest values, at i = 5, are 200, 255, 5 and 205, so all channels fit in a byte. Red and
  // green run in opposite directions.
  for (int i = 0; i < 6; ++i)
    image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(40 * i), static_cast<uint8_t>(255 - 40 * i),
                                         static_cast<uint8_t>(i), static_cast<uint8_t>(200 + i)});
  return image;
}

PixelImage Decode(const std::string& png) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb return RGBA whatever the file stores, so the size computed below holds.
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                static_cast<int>(png.size()), &w, &h, &n, 4);
  PixelImage out;
  if (!pixels) return out;
  // The pixels are copied out before stb's own buffer is freed.
  out = {w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  return out;
}

TEST(Screenshot, PngKeepsEveryPixelWithTheTopRowFirst) {
  const PixelImage image = Sample();
  const PixelImage back = Decode(EncodePng(image));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, image.rgba);
  EXPECT_EQ(back.At(0, 0), image.At(0, 0));
  // At packs red into the highest byte: C8 is 200, 37 is 55, 05 is 5 and CD is 205. Pixel (2, 1)
  // is the last one, i = 5.
  EXPECT_EQ(image.At(2, 1), 0xC83705CDu);  // r 200, g 55, b 5, a 205
}

TEST(Screenshot, FlipRowsTurnsGlOrderIntoFileOrder) {
  PixelImage image = Sample();
  FlipRows(image);
  // With two rows a flip swaps them and leaves the column alone.
  EXPECT_EQ(image.At(1, 0), Sample().At(1, 1));
  EXPECT_EQ(image.At(1, 1), Sample().At(1, 0));
  FlipRows(image);
  EXPECT_EQ(image.rgba, Sample().rgba);
}

TEST(Screenshot, SavesIntoNewFoldersAndRefusesEmptyImages) {
  testsupport::TempFolder folder;
  std::string error;
  // The folder "shots" does not exist yet, so SavePng has to create it.
  const auto path = folder.path() / "shots" / "frame.png";
  ASSERT_TRUE(SavePng(path, Sample(), error)) << error;
  EXPECT_EQ(Decode(engine::files::ReadAll(path)).rgba, Sample().rgba);

  EXPECT_TRUE(EncodePng(PixelImage{}).empty());
  EXPECT_TRUE(EncodePng(PixelImage{2, 2, std::vector<uint8_t>(3)}).empty());  // too few bytes
  EXPECT_FALSE(SavePng(folder.path() / "empty.png", PixelImage{}, error));
  EXPECT_FALSE(error.empty());
  // A refused image must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "empty.png"));
}

TEST(Screenshot, CountsColoursUpToALimit) {
  // 4 x 4 pixels of 4 bytes make 64, all 7, hence a single colour.
  PixelImage blank{4, 4, std::vector<uint8_t>(64, 7)};
  EXPECT_EQ(CountColors(blank), 1);
  EXPECT_EQ(CountColors(Sample()), 6);
  // Sample has six colours, so a result of 4 shows that counting stops at the limit.
  EXPECT_EQ(CountColors(Sample(), 4), 4);
}

}  // namespace
