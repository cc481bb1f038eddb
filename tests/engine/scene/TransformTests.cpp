// Transform: sibling order, points between spaces, the world scale, and re-parenting with and
// without keeping the world pose.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

using TransformTest = testsupport::EngineTest;

::testing::AssertionResult Near(Vector3 actual, Vector3 expected) {
  // The tolerance is one absolute distance over all three axes. A NaN coordinate makes the
  // comparison false, so it is reported as a failure rather than slipping through.
  if (Vector3::Distance(actual, expected) < 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// A local pose as the tables write it. Members left out of the braces take their defaults, and
// scale defaults to one rather than zero, so {{1, 2, 3}} is a pure translation and {} changes
// nothing.
struct Pose {
  Vector3 position;
  Vector3 euler;
  Vector3 scale = Vector3::one();
};

// Creates the object under its parent first and sets the pose afterwards, so the numbers are
// always relative to that parent. With no parent the object is a root, and its local pose is its
// world pose.
Transform& Make(const std::string& name, const Pose& local, Transform* parent = nullptr) {
  Transform& t = SceneObject::Create(name, parent).transform();
  t.SetLocalPosition(local.position);
  t.SetLocalEulerAngles(local.euler);
  t.SetLocalScale(local.scale);
  return t;
}

// Joins the children's names in sibling order without a separator. That reads back unambiguously
// only while each name is a single letter, as in "BAC".
std::string Order(const Transform& parent) {
  std::string names;
  for (const Transform* child : parent.children()) names += child->sceneObject().name();
  return names;
}

// The index given is the position after the move, not a gap in the old list. Moving A to 1 in ABC
// first leaves BC, and putting A in at 1 gives BAC. Indexes beyond either end settle on the
// nearest end.
TEST_F(TransformTest, SiblingIndexMovesWithinTheParentAndClampsOutOfRangeIndexes) {
  struct Case {
    const char* what;
    const char* moved;
    int index;  // -100: SetAsLastSibling, -200: SetAsFirstSibling
    const char* order;
  };
  const Case cases[] = {
      {"to the front", "C", 0, "CAB"},    {"into the middle", "A", 1, "BAC"}, {"past the end", "A", 99, "BCA"},
      {"before the start", "C", -5, "CAB"}, {"as last", "A", -100, "BCA"},    {"as first", "B", -200, "BAC"},
      {"onto itself", "B", 1, "ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty scene. References from the previous case must not be used
    // after this, which is why everything is made again.
    engine().ResetScene();
    Transform& parent = Make("P", {});
    for (const char* name : {"A", "B", "C"}) Make(name, {}, &parent);
    // The result is dereferenced unchecked, so a case may only name one of the three children made
    // above.
    Transform& moved = *parent.Find(c.moved);
    if (c.index == -100)
      moved.SetAsLastSibling();
    else if (c.index == -200)
      moved.SetAsFirstSibling();
    else
      moved.SetSiblingIndex(c.index);
    EXPECT_EQ(Order(parent), c.order);
    // The parent's list and the index each child reports have to agree after the move, not just
    // the order of the names.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(parent.GetChild(static_cast<size_t>(i)).GetSiblingIndex(), i);
  }
  // Roots are siblings of one another in the scene.
  engine().ResetScene();
  Transform& first = Make("First", {});
  Transform& second = Make("Second", {});
  // Neither object has a parent, so the order changed here is that of the scene's top level.
  second.SetAsFirstSibling();
  EXPECT_EQ(second.GetSiblingIndex(), 0);
  EXPECT_EQ(first.GetSiblingIndex(), 1);
}

TEST_F(TransformTest, PointsGoBetweenWorldAndLocalSpaceThroughTheWholeChain) {
  struct Case {
    const char* what;
    Pose parent, child;
    Vector3 world;     // a world point ...
    Vector3 expected;  // ... in the child's space
  };
  // "All at once", traced from the world inwards: (5, 0, 0) less the parent's position is (4, 0,
  // 0), undoing the quarter turn gives (0, 0, 4), and halving gives (0, 0, 2). Less the child's
  // position that is (0, 0, 1), and dividing z by 0.5 gives (0, 0, 2).
  const Case cases[] = {
      {"translated", {{1, 2, 3}}, {{0, 1, 0}}, {2, 3, 3}, {1, 0, 0}},
      {"scaled parent", {{0, 0, 0}, {}, {2, 4, 8}}, {{1, 1, 1}}, {4, 8, 16}, {1, 1, 1}},
      {"turned parent", {{0, 0, 0}, {0, 90, 0}}, {}, {1, 0, 0}, {0, 0, 1}},  // a quarter turn about y takes z to x
      {"scaled child", {{0, 0, 0}}, {{0, 0, 0}, {}, {0.5f, 1, 1}}, {1, 1, 1}, {2, 1, 1}},
      {"all at once", {{1, 0, 0}, {0, 90, 0}, {2, 2, 2}}, {{0, 0, 1}, {0, 0, 0}, {1, 1, 0.5f}}, {5, 0, 0}, {0, 0, 2}},
      {"zero scale does not divide by zero", {}, {{0, 0, 0}, {}, {0, 1, 1}}, {5, 1, 1}, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine().ResetScene();
    Transform& parent = Make("P", c.parent);
    Transform& child = Make("C", c.child, &parent);
    EXPECT_TRUE(Near(child.InverseTransformPoint(c.world), c.expected));
    // A zero x scale flattens every x to the same value, so x = 5 cannot be recovered from the
    // local 0 and the way back is left out. Only x is tested, so a new case with zero y or z scale
    // would need this condition widened.
    if (c.child.scale.x != 0.f) {
      EXPECT_TRUE(Near(child.TransformPoint(c.expected), c.world)) << "round trip";
    }
  }
}

TEST_F(TransformTest, LossyScaleIsEachLocalAxisLengthInTheWorld) {
  struct Case {
    const char* what;
    Pose parent, child;
    Vector3 expected;
  };
  // In the second case the child's quarter turn lays its z axis along the parent's x, which is
  // stretched by 2, so the result is (1, 1, 2) and not the parent's (2, 1, 1). The mirrored case
  // shows that the sign survives: -1 times 2 gives -2, where a bare length would give 2.
  const Case cases[] = {
      {"aligned: the product", {{}, {}, {2, 3, 4}}, {{}, {}, {0.5f, 1, 2}}, {1, 3, 8}},
      {"turned child of an uneven parent", {{}, {}, {2, 1, 1}}, {{}, {0, 90, 0}}, {1, 1, 2}},
      {"turned uneven parent, aligned child", {{}, {0, 90, 0}, {2, 1, 1}}, {{}, {}, {1, 3, 1}}, {2, 3, 1}},
      {"uniform parent, any turn", {{}, {}, {3, 3, 3}}, {{}, {10, 45, 70}}, {3, 3, 3}},
      {"mirrored parent", {{}, {}, {-1, 1, 1}}, {{}, {}, {2, 2, 2}}, {-2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine().ResetScene();
    Transform& child = Make("C", c.child, &Make("P", c.parent));
    EXPECT_TRUE(Near(child.lossyScale(), c.expected));
    EXPECT_TRUE(Near(child.worldPose().scale, c.expected));
  }
}

// The kept world pose answers what the single reads answer, through a deep, turned, unevenly and
// mirrored chain, and follows a change anywhere up the chain and a re-parenting.
TEST_F(TransformTest, WorldPoseMatchesTheSingleReadsAndFollowsTheChain) {
  // Three levels with turns, uneven scales and a negative one, so that a pose composed in the
  // wrong order or from the wrong level would differ from the single reads.
  Transform& root = Make("R", {{1, 2, 3}, {0, 30, 0}, {2, 1, 1}});
  Transform& mid = Make("M", {{0, 1, 0}, {20, 0, 45}, {1, -1, 3}}, &root);
  Transform& leaf = Make("L", {{0.5f, 0, 2}, {0, 0, 90}, {1, 2, 0.5f}}, &mid);
  Transform& other = Make("O", {{-4, 0, 0}, {0, 0, 0}, {1, 1, 1}});
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const Transform::WorldPose pose = leaf.worldPose();
    EXPECT_TRUE(Near(pose.position, leaf.position()));
    EXPECT_TRUE(Near(pose.scale, leaf.lossyScale()));
    // A quaternion and its negative are the same rotation, so the dot product of two equal unit
    // rotations may be 1 or -1; the absolute value accepts both.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(pose.rotation, leaf.rotation())), 1.f, 1e-5f);
  };
  check("first read");
  check("kept");
  // Changes the object two levels above the leaf: a pose kept by the leaf has to notice more than
  // its direct parent.
  root.SetLocalEulerAngles({0, -60, 10});
  check("the root turned");
  mid.SetLocalScale({-2, 1, 1});
  check("the middle rescaled");
  // With false the local values stay, so the leaf's world pose moves to wherever the new parent
  // puts it.
  leaf.SetParent(&other, false);
  check("re-parented");
  // The leaf must now follow this parent and no longer the old chain.
  other.SetPosition({7, 7, 7});
  check("the new parent moved");
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
  struct Case {
    const char* what;
    Pose newParent;
    bool worldPositionStays;
    bool toRoot;  // re-parent from the new parent back to the top of the scene
  };
  const Case cases[] = {
      {"world pose stays", {{1, 1, 1}, {0, 90, 0}, {2, 2, 2}}, true, false},
      {"local pose stays", {{1, 1, 1}, {0, 90, 0}, {2, 2, 2}}, false, false},
      {"uneven parent, world pose stays", {{0, 2, 0}, {}, {2, 1, 1}}, true, false},
      {"back to the top, world pose stays", {{1, 1, 1}, {0, 90, 0}, {2, 2, 2}}, true, true},
      {"back to the top, local pose stays", {{1, 1, 1}, {0, 90, 0}, {2, 2, 2}}, false, true},
  };
  // The turn is exactly a quarter, which matters for the uneven parent of scale (2, 1, 1): the
  // child's z axis lies along the stretched x, so a local z scale of 0.5 restores world scale one.
  // At a slanted angle the result would be sheared, and no three scale factors could restore it.
  const Pose start{{5, 0, 0}, {0, 90, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine().ResetScene();
    Transform& parent = Make("P", c.newParent);
    // When the child goes back to the top, start is relative to the parent; otherwise the child
    // begins as a root and start is also its world pose.
    Transform& child = Make("C", start, c.toRoot ? &parent : nullptr);
    const Vector3 worldPosition = child.position();
    const Quaternion worldRotation = child.rotation();
    const Vector3 worldScale = child.lossyScale();
    const Vector3 localPosition = child.localPosition();
    const Vector3 localScale = child.localScale();
    child.SetParent(c.toRoot ? nullptr : &parent, c.worldPositionStays);
    EXPECT_EQ(child.parent(), c.toRoot ? nullptr : &parent);
    if (c.worldPositionStays) {
      EXPECT_TRUE(Near(child.position(), worldPosition));
      EXPECT_TRUE(Quaternion::Approximately(child.rotation(), worldRotation));
      EXPECT_TRUE(Near(child.lossyScale(), worldScale));
    } else {
      EXPECT_TRUE(Near(child.localPosition(), localPosition));
      EXPECT_TRUE(Near(child.localScale(), localScale));
      // For the turned parent of scale 2 at (1, 1, 1), local (5, 0, 0) becomes (10, 0, 0), then
      // (0, 0, -10) after the turn, and ends at (1, 1, -9). At the top of the scene the local
      // position is itself the world position.
      EXPECT_TRUE(Near(child.position(), c.toRoot ? localPosition : parent.TransformPoint(localPosition)));
    }
  }
}

}  // namespace
