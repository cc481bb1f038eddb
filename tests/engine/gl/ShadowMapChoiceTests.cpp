// The shadow map a picture gets: its side follows the picture's height as drawn (so a page's render
// scale moves it), within the light's resolution and the GPU's limit, and the light's soft filter
// is kept only where a texel is wide enough on screen to show its steps.

#include <gtest/gtest.h>

#include "engine/gl/GlRenderer.h"

namespace {

using engine::gl::GlRenderer;

struct ShadowCase {
  int pictureHeight, lightResolution;
  bool lightSoft;
  int maxTextureSize;
  int side;
  bool soft;
};

TEST(ShadowMapChoice, FollowsThePicturesHeightWithinTheLightAndTheGpu) {
  const ShadowCase cases[] = {
      {960, 2048, true, 16384, 512, true},     // the desktop window: a texel about two pixels, filtered
      {640, 2048, true, 16384, 512, false},    // a phone page at ratio 1: the floor of 512, a texel 1.25 pixels
      {1266, 2048, true, 16384, 512, true},    // a phone page at ratio 1.5
      {1920, 2048, true, 16384, 1024, true},   // a tall desktop window
      {8000, 2048, true, 16384, 2048, true},   // never more than the light asks for
      {1920, 2048, true, 1024, 1024, true},    // nor than the GPU holds
      {1920, 2048, false, 16384, 1024, false}, // a hard light stays hard
      {960, 256, true, 16384, 256, true},      // a light that asks for less than the floor gets it
      {0, 2048, true, 16384, 512, false},      // no picture yet
  };
  for (const ShadowCase& c : cases) {
    const GlRenderer::ShadowMapChoice choice =
        GlRenderer::ChooseShadowMap(c.pictureHeight, c.lightResolution, c.lightSoft, c.maxTextureSize);
    EXPECT_EQ(choice.side, c.side) << c.pictureHeight << " px, light " << c.lightResolution;
    EXPECT_EQ(choice.soft, c.soft) << c.pictureHeight << " px, light " << c.lightResolution;
  }
}

}  // namespace
