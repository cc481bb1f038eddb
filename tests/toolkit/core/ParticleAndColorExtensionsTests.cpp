/*
 * Exercises the particle, colour and log helpers on live scene objects. One factory method builds
 * a predictable effect, a single burst of 5 long-lived particles, so that particle counts reveal
 * whether something played, stopped or was cleared. The copy test then steps the engine frame by
 * frame to see the spawned copies disappear on time. Messages are read back from the fixture's
 * log, both to check their wording and to prove that the quiet paths write nothing.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "support/EngineFixture.h"
#include "toolkit/core/ColorExtensions.h"
#include "toolkit/core/DebugExtensions.h"
#include "toolkit/core/ParticleData.h"
#include "toolkit/core/ParticleSystemExtensions.h"

using namespace engine;
using namespace EngineExtensions;

namespace {

class ParticleExtensionsTest : public testsupport::EngineTest {
 protected:
  // The object is inactive while the component is added and set up, so the effect does not become
  // active before playOnAwake is off and the burst is in place. With a rate of 0 the burst is the
  // sole source, which makes 5 the exact count after a play.
  ParticleSystem& MakeEffect(const char* name = "Confetti", Transform* parent = nullptr) {
    SceneObject& o = SceneObject::Create(name, parent);
    o.SetActive(false);
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.burstCount = 5;
    ps.rateOverTime = 0.f;
    ps.startLifetime = 10.f;
    o.SetActive(true);
    return ps;
  }
};

TEST_F(ParticleExtensionsTest, SafePlayAndStop) {
  ParticleSystem& ps = MakeEffect();
  ParticleSystem& child = MakeEffect("Child", &ps.transform());
  // Passing false leaves the child system alone; the default includes it, as the next call shows.
  ParticleSystemExtensions::SafePlay(&ps, false);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FALSE(child.isPlaying());
  ParticleSystemExtensions::SafePlay(&ps);
  EXPECT_TRUE(child.isPlaying());

  // StopEmitting ends playback but keeps the 5 living particles, whereas the default stop below
  // removes them from parent and child.
  ParticleSystemExtensions::SafeStop(&ps, true, ParticleSystemStopBehavior::StopEmitting);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 5);
  ParticleSystemExtensions::SafePlay(&ps);
  ParticleSystemExtensions::SafeStop(&ps);  // clears by default
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_EQ(child.particleCount(), 0);

  // The Ref outlives its object here, so the helpers are tried with a destroyed target as well as
  // with a plain null. Both must do nothing and log nothing.
  Ref<ParticleSystem> gone(&child);
  DestroyImmediate(&child.sceneObject());
  ParticleSystemExtensions::SafePlay(gone);
  ParticleSystemExtensions::SafeStop(gone);
  ParticleSystemExtensions::SafePlay(nullptr);
  ParticleSystemExtensions::SafeStop(nullptr, false, ParticleSystemStopBehavior::StopEmitting);
  EXPECT_TRUE(log_.Texts().empty());
}

// The four expected errors are three calls with no effect assigned and one Play after the assigned
// effect was destroyed. The creating calls also answer with an empty Ref.
TEST_F(ParticleExtensionsTest, MissingEffectIsReported) {
  ExpectErrorLines();
  ParticleData data;
  data.Play();
  EXPECT_FALSE(data.CreateAndPlay({1.f, 2.f, 3.f}, Quaternion::identity()));
  EXPECT_FALSE(data.CreateAndPlay());

  data.effect = &MakeEffect();
  DestroyImmediate(&data.effect->sceneObject());
  data.Play();
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>(4, "Particle effect has not been assigned"));
}

TEST_F(ParticleExtensionsTest, PlayPlaysTheEffectInPlace) {
  ParticleData data;
  data.effect = &MakeEffect();
  data.Play();
  EXPECT_TRUE(data.effect->isPlaying());
  EXPECT_EQ(data.effect->particleCount(), 5);
}

TEST_F(ParticleExtensionsTest, CopiesPlayAndVanishAfterTheirLifetime) {
  ParticleData data;
  data.effect = &MakeEffect();
  data.effect->transform().SetPosition({0.f, 3.f, 0.f});
  data.lifeTime = 0.5f;
  SceneObject& holder = SceneObject::Create("Holder");
  holder.transform().SetPosition({10.f, 0.f, 0.f});

  // An explicit position is a world position even under a parent, so the holder's x of 10 is not
  // added. Without one, the effect's own (0, 3, 0) is taken relative to the holder and gives (10,
  // 3, 0).
  Ref<ParticleSystem> placed =
      data.CreateAndPlay({1.f, 2.f, 3.f}, Quaternion::identity(), &holder.transform());
  Ref<ParticleSystem> kept = data.CreateAndPlay(&holder.transform());
  Ref<ParticleSystem> free = data.CreateAndPlay();
  ASSERT_TRUE(placed && kept && free);
  EXPECT_EQ(placed->transform().parent(), &holder.transform());
  EXPECT_TRUE(Vector3::Approximately(placed->transform().position(), {1.f, 2.f, 3.f}));
  EXPECT_TRUE(Vector3::Approximately(kept->transform().position(), {10.f, 3.f, 0.f}));
  EXPECT_TRUE(Vector3::Approximately(free->transform().position(), {0.f, 3.f, 0.f}));
  for (const Ref<ParticleSystem>& copy : {placed, kept, free}) {
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(copy->particleCount(), 5);
  }
  // Only the copies play; the effect they were made from stays untouched.
  EXPECT_FALSE(data.effect->isPlaying());

  // 29 frames make 0.483 s and the 30th reaches 0.5 s. The particles live 10 s, so the removal
  // must come from lifeTime and not from the effect running out.
  Frames(29, 1.f / 60.f);  // just short of 0.5 s
  EXPECT_TRUE(placed && kept && free);
  EXPECT_EQ(placed->particleCount(), 5);  // still alive: lifetime 10 s
  Frames(1, 1.f / 60.f);
  EXPECT_FALSE(placed);
  EXPECT_FALSE(kept);
  EXPECT_FALSE(free);
  EXPECT_TRUE(data.effect);
}

TEST_F(ParticleExtensionsTest, TryGetColorUsesTheEnginesParser) {
  ParticleSystem& anchor = MakeEffect();
  Color c;
  EXPECT_TRUE(ColorExtensions::TryGetColor(anchor, "#FF8000", c));
  EXPECT_EQ(c, Color(1.f, 128.f / 255.f, 0.f, 1.f));
  EXPECT_TRUE(ColorExtensions::TryGetColor(anchor, "navy", c));
  EXPECT_EQ(c, Color(0.f, 0.f, 128.f / 255.f, 1.f));
  // Five hex digits are no valid colour. The parse fails and the output keeps navy from the call
  // before.
  EXPECT_FALSE(ColorExtensions::TryGetColor(anchor, "#12345", c));
  EXPECT_EQ(c, Color(0.f, 0.f, 128.f / 255.f, 1.f));
}

TEST_F(ParticleExtensionsTest, DebugLogWritesRichTextAtInformationLevel) {
  struct Case {
    Color color;
    const char* line;
  };
  const Case cases[] = {
      {{1.f, 0.5f, 0.f}, "<color=#FF8000>hello</color>"},  // 127.5 rounds to 128
      {Color::red(), "<color=#FF0000>hello</color>"},
      {{0.f, 1.f, 1.f, 0.f}, "<color=#00FFFF>hello</color>"},         // alpha ignored
      {{1.5f, -0.5f, 2.5f / 255.f}, "<color=#FF0002>hello</color>"},  // limited; 2.5 to even
  };
  ParticleSystem& object = MakeEffect();
  const int anyValue = 7;
  // Three overloads, with a scene object, a plain value or no context at all, must write the same
  // line, hence three equal entries per colour. Channels are limited to 0..1 before scaling, so
  // 1.5 becomes FF and -0.5 becomes 00; half values go to the even neighbour, 127.5 to 128 and 2.5
  // to 2.
  for (const Case& c : cases) {
    log_.Clear();
    DebugExtensions::Log(object, "hello", c.color);
    DebugExtensions::Log(anyValue, "hello", c.color);
    DebugExtensions::Log("hello", c.color);
    EXPECT_EQ(log_.Texts(LogLevel::Info), std::vector<std::string>(3, c.line));
    EXPECT_EQ(log_.Count(), 3u);
  }
}

}  // namespace
