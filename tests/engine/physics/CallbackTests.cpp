// Trigger and collision callbacks: which pairs report, once per pair, on whom, and what a callback
// may do to the world.

#include <gtest/gtest.h>

#include "engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

enum class Kind { Static, Dynamic, Kinematic };

struct Side {
  Kind kind;
  bool trigger;
};

std::string Describe(Side s) {
  const char* k = s.kind == Kind::Static ? "static" : s.kind == Kind::Dynamic ? "dynamic" : "kinematic";
  return std::string(k) + (s.trigger ? " trigger" : " solid");
}

TEST_F(PhysicsTest, WhichOverlappingPairsReport) {
  struct Case {
    Side a, b;
    const char* event;  // nullptr: no callback at all
  };
  const Case cases[] = {
      {{Kind::Static, true}, {Kind::Dynamic, false}, "Trigger"},
      {{Kind::Static, true}, {Kind::Kinematic, false}, "Trigger"},  // Bullet alone skips this one
      {{Kind::Static, true}, {Kind::Static, false}, nullptr},
      {{Kind::Static, true}, {Kind::Static, true}, nullptr},
      {{Kind::Kinematic, true}, {Kind::Static, false}, "Trigger"},
      {{Kind::Kinematic, true}, {Kind::Kinematic, true}, "Trigger"},
      {{Kind::Dynamic, true}, {Kind::Dynamic, false}, "Trigger"},
      {{Kind::Dynamic, false}, {Kind::Static, false}, "Collision"},
      {{Kind::Dynamic, false}, {Kind::Kinematic, false}, "Collision"},
      {{Kind::Dynamic, false}, {Kind::Dynamic, false}, "Collision"},
      {{Kind::Kinematic, false}, {Kind::Static, false}, nullptr},
      {{Kind::Kinematic, false}, {Kind::Kinematic, false}, nullptr},
  };
  for (const Case& c : cases) {
    log.clear();
    SceneObject* objects[2];
    const Side sides[2] = {c.a, c.b};
    for (int i = 0; i < 2; ++i) {
      SceneObject& o = Object(i == 0 ? "A" : "B", {0.3f * static_cast<float>(i), 0.f, 0.f});
      Box(o, {1.f, 1.f, 1.f}, sides[i].trigger);
      if (sides[i].kind != Kind::Static) Body(o, sides[i].kind == Kind::Kinematic, /*gravity=*/false);
      Record(o);
      objects[i] = &o;
    }
    Steps(2);
    std::string what = Describe(c.a) + " x " + Describe(c.b);
    if (c.event) {
      std::string enter = std::string(c.event) + "Enter";
      EXPECT_EQ(Count("A:" + enter + ":B"), 1) << what;
      EXPECT_EQ(Count("B:" + enter + ":A"), 1) << what;
      EXPECT_EQ(log.size(), 2u) << what;
    } else {
      EXPECT_TRUE(log.empty()) << what;
    }
    DestroyImmediate(objects[0]);
    DestroyImmediate(objects[1]);
    Steps(1);
    EXPECT_TRUE(log.size() <= 2u) << what;  // no exit for a pair that ended by destruction
    EXPECT_EQ(world().pairCount(), 0u) << what;
  }
}

// Pushes its body through a trigger at x = 0: by velocity (dynamic) or by MovePosition (kinematic).
class Traveller : public Component {
 public:
  RigidBody* body = nullptr;
  void FixedUpdate() override {
    if (body->isKinematic) body->MovePosition(body->position() + Vector3(0.1f, 0.f, 0.f));
  }
};

TEST_F(PhysicsTest, BodyPassingThroughStaticTriggerEntersAndExitsOnceOnBothSides) {
  for (bool kinematic : {false, true}) {
    log.clear();
    SceneObject& gate = Object("Gate", {0.f, 0.f, 0.f});
    Box(gate, {1.f, 3.f, 3.f}, /*trigger=*/true);
    Record(gate);
    SceneObject& ball = Object("Ball", {-3.f, 0.f, 0.f});
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    RigidBody& body = Body(ball, kinematic, /*gravity=*/false);
    Record(ball);
    ball.AddComponent<Traveller>().body = &body;
    if (!kinematic) body.SetVelocity({5.f, 0.f, 0.f});
    Steps(80);  // 6 m at 5 m/s: through and well past

    std::string what = kinematic ? "kinematic" : "dynamic";
    EXPECT_GT(ball.transform().position().x, 2.f) << what;
    EXPECT_EQ(log.size(), 4u) << what;
    EXPECT_EQ(Count("Gate:TriggerEnter:Ball"), 1) << what;
    EXPECT_EQ(Count("Ball:TriggerEnter:Gate"), 1) << what;
    EXPECT_EQ(Count("Gate:TriggerExit:Ball"), 1) << what;
    EXPECT_EQ(Count("Ball:TriggerExit:Gate"), 1) << what;
    EXPECT_LT(IndexOf("Ball:TriggerEnter:Gate"), IndexOf("Ball:TriggerExit:Gate")) << what;
    EXPECT_LT(IndexOf("Gate:TriggerEnter:Ball"), IndexOf("Ball:TriggerEnter:Gate")) << what;  // trigger side first
    EXPECT_EQ(world().pairCount(), 0u) << what;
    DestroyImmediate(&gate);
    DestroyImmediate(&ball);
  }
}

TEST_F(PhysicsTest, KinematicCarrierBumpingRestingBagReachesBothSidesWithTheBagRoot) {
  Floor();
  // The bag's collider sits on a child; the body on the root.
  SceneObject& bag = Object("Bag", {0.f, 0.25f, 0.f});
  RigidBody& bagBody = Body(bag);
  Record(bag);
  SceneObject& model = Object("Model", {0.f, 0.25f, 0.f}, &bag.transform());
  BoxCollider& bagCollider = Box(model, {0.5f, 0.5f, 0.5f});
  Record(model);
  SceneObject& carrier = Object("Carrier", {-3.f, 0.5f, 0.f});
  carrier.AddComponent<CapsuleCollider>().height = 1.f;
  RigidBody& carrierBody = Body(carrier, /*kinematic=*/true);
  Record(carrier);
  auto& walk = carrier.AddComponent<Traveller>();
  walk.body = &carrierBody;
  walk.SetEnabled(false);
  Steps(100);  // the bag settles and sleeps
  EXPECT_EQ(bagCollider.attachedRigidBody(), &bagBody);
  EXPECT_NEAR(bag.transform().position().y, 0.25f, 0.02f);
  EXPECT_EQ(Count("Bag:CollisionEnter:Floor"), 1);
  EXPECT_EQ(Count("Model:CollisionEnter:Floor"), 1);
  log.clear();

  walk.SetEnabled(true);
  Steps(30);
  EXPECT_EQ(Count("Carrier:CollisionEnter:Bag"), 1);
  EXPECT_EQ(Count("Bag:CollisionEnter:Carrier"), 1);
  EXPECT_EQ(Count("Model:CollisionEnter:Carrier"), 1);
  EXPECT_GT(bag.transform().position().x, 0.5f);  // pushed away

  const Collision& seen = carrier.GetComponent<Recorder>()->lastEnter;
  EXPECT_EQ(seen.sceneObject.get(), &bag);
  EXPECT_EQ(seen.collider.get(), &bagCollider);
  EXPECT_EQ(seen.rigidBody.get(), &bagBody);
  EXPECT_EQ(seen.transform(), &bag.transform());
  ASSERT_GT(seen.contactCount, 0);
  EXPECT_LT(seen.contacts[0].normal.x, -0.5f);  // from the bag toward the carrier
  const Collision& felt = bag.GetComponent<Recorder>()->lastEnter;
  EXPECT_EQ(felt.sceneObject.get(), &carrier);
  EXPECT_EQ(felt.thisCollider.get(), &bagCollider);
  EXPECT_GT(felt.relativeVelocity.x, 4.f);  // the carrier came at 5 m/s
}

TEST_F(PhysicsTest, BagWhoseColliderIsSwitchedOffFallsThroughTheFloorWithoutExit) {
  SceneObject& floor = Floor();
  Record(floor);
  SceneObject& bag = Object("Bag", {0.f, 0.25f, 0.f});
  BoxCollider& col = Box(bag, {0.5f, 0.5f, 0.5f});
  RigidBody& body = Body(bag);
  Record(bag);
  Steps(150);
  EXPECT_TRUE(body.IsSleeping());
  EXPECT_EQ(Count("Floor:CollisionEnter:Bag"), 1);
  EXPECT_EQ(world().pairCount(), 1u);

  col.SetEnabled(false);
  EXPECT_EQ(world().pairCount(), 1u);  // settled after the next step, silently
  Steps(30);
  EXPECT_LT(bag.transform().position().y, -1.f);
  EXPECT_EQ(Count("Floor:CollisionExit:Bag"), 0);
  EXPECT_EQ(Count("Bag:CollisionExit:Floor"), 0);
  EXPECT_EQ(world().pairCount(), 0u);
  EXPECT_EQ(col.attachedRigidBody(), nullptr);

  // Switched on again it is a new pair: a fresh enter when it meets something.
  bag.transform().SetPosition({0.f, 0.3f, 0.f});
  body.SetVelocity(Vector3::zero());
  col.SetEnabled(true);
  Steps(10);
  EXPECT_EQ(Count("Floor:CollisionEnter:Bag"), 2);
}

TEST_F(PhysicsTest, FloorSwitchedOffWakesWhatSleepsOnIt) {
  SceneObject& floor = Floor();
  SceneObject& bag = Object("Bag", {0.f, 0.25f, 0.f});
  Box(bag, {0.5f, 0.5f, 0.5f});
  RigidBody& body = Body(bag);
  Steps(150);
  ASSERT_TRUE(body.IsSleeping());
  floor.GetComponent<BoxCollider>()->SetEnabled(false);
  Steps(20);
  EXPECT_LT(bag.transform().position().y, -0.5f);
}

TEST_F(PhysicsTest, PickupInsideCallbackEndsThePairsSilently) {
  // What the carrier does on collision: the bag turns kinematic, its collider goes off, and it is
  // parented under the carrier. The bag also rests in a trigger whose pair must vanish quietly.
  Floor();
  SceneObject& zone = Object("Zone", {0.f, 0.f, 0.f});
  Box(zone, {4.f, 2.f, 4.f}, /*trigger=*/true);
  Record(zone);
  SceneObject& bag = Object("Bag", {0.f, 0.25f, 0.f});
  BoxCollider& bagCol = Box(bag, {0.5f, 0.5f, 0.5f});
  RigidBody& bagBody = Body(bag);
  Record(bag);
  SceneObject& carrier = Object("Carrier", {-2.f, 0.5f, 0.f});
  Box(carrier, {1.f, 1.f, 1.f});
  RigidBody& carrierBody = Body(carrier, true);
  Recorder& hands = Record(carrier);
  hands.onEvent = [&](const std::string& event, Collider*, const Collision* c) {
    if (event != "CollisionEnter" || !c->rigidBody) return;
    c->rigidBody->isKinematic = true;
    c->collider->SetEnabled(false);
    c->sceneObject->transform().SetParent(&carrier.transform());
  };
  Steps(60);
  log.clear();
  for (int i = 0; i < 20; ++i) {
    carrierBody.MovePosition(carrierBody.position() + Vector3(0.1f, 0.f, 0.f));
    Steps(1);
  }
  EXPECT_EQ(Count("Carrier:CollisionEnter:Bag"), 1);
  EXPECT_EQ(Count("Bag:CollisionEnter:Carrier"), 1);  // the older collider's side came first
  EXPECT_EQ(Count("Zone:TriggerExit:Bag"), 0);
  EXPECT_EQ(Count("Bag:TriggerExit:Zone"), 0);
  EXPECT_EQ(Count("Carrier:CollisionExit:Bag"), 0);
  EXPECT_EQ(bag.transform().parent(), &carrier.transform());
  EXPECT_FALSE(bagCol.enabled());
  EXPECT_EQ(bagBody.velocity(), Vector3::zero());
  // Carried along by its parent's moves, the bag's pose stays where the carrier puts it.
  Vector3 local = bag.transform().localPosition();
  Steps(5);
  EXPECT_EQ(bag.transform().localPosition(), local);
}

TEST_F(PhysicsTest, CallbacksSurviveDestructionOfEitherSide) {
  // Several balls enter one trigger in the same step; the trigger destroys each at once.
  SceneObject& pit = Object("Pit", {0.f, 0.f, 0.f});
  Box(pit, {10.f, 1.f, 10.f}, /*trigger=*/true);
  Recorder& eater = Record(pit);
  eater.onEvent = [&](const std::string& event, Collider* other, const Collision*) {
    if (event == "TriggerEnter") DestroyImmediate(&other->sceneObject());
  };
  for (int i = 0; i < 5; ++i) {
    SceneObject& ball = Object("Ball", {2.f * static_cast<float>(i) - 4.f, 0.f, 0.f});
    ball.AddComponent<SphereCollider>();
    Body(ball, false, false);
    Record(ball);
    Record(ball);
  }
  Steps(3);
  EXPECT_EQ(Count("Pit:TriggerEnter:Ball"), 5);
  EXPECT_EQ(Count("Ball:TriggerEnter:Pit"), 0);  // gone before their turn
  EXPECT_EQ(world().bodyCount(), 0u);
  EXPECT_EQ(world().pairCount(), 0u);

  // And the other way round: the entering side destroys the trigger it enters.
  log.clear();
  SceneObject& bomb = Object("Bomb", {0.f, 0.f, 0.f});
  bomb.AddComponent<SphereCollider>();
  Body(bomb, false, false);
  Recorder& fuse = Record(bomb);
  fuse.onEvent = [&](const std::string& event, Collider* other, const Collision*) {
    if (event == "TriggerEnter") DestroyImmediate(&other->sceneObject());
  };
  Record(bomb);
  eater.onEvent = nullptr;
  Steps(2);
  EXPECT_EQ(Count("Pit:TriggerEnter:Bomb"), 1);
  EXPECT_EQ(Count("Bomb:TriggerEnter:Pit"), 1);  // the second recorder came too late
  EXPECT_EQ(world().colliderCount(), 1u);
  EXPECT_EQ(world().pairCount(), 0u);
}

TEST_F(PhysicsTest, ChildCollidersJoinTheNearestBodyWhateverTheOrder) {
  // The body is added after its colliders: it takes them over from the static world.
  SceneObject& root = Object("Root", {0.f, 5.f, 0.f});
  SceneObject& part = Object("Part", {1.f, 5.f, 0.f}, &root.transform());
  BoxCollider& own = Box(root, {1.f, 1.f, 1.f});
  BoxCollider& child = Box(part, {1.f, 1.f, 1.f});
  Steps(1);
  EXPECT_EQ(child.attachedRigidBody(), nullptr);
  RigidBody& body = Body(root);
  EXPECT_EQ(own.attachedRigidBody(), &body);
  EXPECT_EQ(child.attachedRigidBody(), &body);
  Steps(10);
  EXPECT_LT(root.transform().position().y, 5.f);
  EXPECT_NEAR(part.transform().position().x - root.transform().position().x, 1.f, 1e-4f);

  // A body on the part takes that collider; removing it gives the collider back to the root.
  RigidBody& inner = Body(part);
  EXPECT_EQ(child.attachedRigidBody(), &inner);
  DestroyImmediate(&inner);
  EXPECT_EQ(child.attachedRigidBody(), &body);

  // Re-parented elsewhere, the collider turns static.
  part.transform().SetParent(nullptr);
  Steps(1);
  EXPECT_EQ(child.attachedRigidBody(), nullptr);
  EXPECT_EQ(world().colliderCount(), 2u);
  EXPECT_EQ(world().bodyCount(), 1u);
}

TEST_F(PhysicsTest, TriggerOnABodyMovesWithItAndIgnoresItsOwnColliders) {
  Floor();
  SceneObject& zone = Object("Zone", {5.f, 0.5f, 0.f});
  Box(zone, {1.f, 1.f, 1.f});  // a static solid: only the carrier's trigger may notice it
  SceneObject& carrier = Object("Carrier", {0.f, 0.5f, 0.f});
  Box(carrier, {1.f, 1.f, 1.f});
  SceneObject& reach = Object("Reach", {0.f, 0.5f, 0.f}, &carrier.transform());
  Box(reach, {3.f, 1.f, 3.f}, /*trigger=*/true);
  RigidBody& body = Body(carrier, true);
  Record(carrier);
  Record(reach);
  Steps(2);
  EXPECT_EQ(Count("Reach:TriggerEnter:Floor"), 1);
  EXPECT_EQ(Count("Carrier:TriggerEnter:Floor"), 1);  // the body's object hears its triggers
  EXPECT_EQ(Count("Reach:TriggerEnter:Carrier"), 0);
  for (int i = 0; i < 40; ++i) {
    body.MovePosition(body.position() + Vector3(0.1f, 0.f, 0.f));
    Steps(1);
  }
  EXPECT_EQ(Count("Reach:TriggerEnter:Zone"), 1);
  EXPECT_EQ(Count("Zone:TriggerEnter:Reach"), 0);  // nothing listens there
}

TEST_F(PhysicsTest, SceneReloadLeavesNothingBehind) {
  int scene = engine().RegisterScene("Hall", [&](Scene&) {
    Floor();
    for (int i = 0; i < 10; ++i) {
      SceneObject& bag = Object("Bag", {0.f, 0.5f + static_cast<float>(i), 0.f});
      Box(bag, {0.5f, 0.5f, 0.5f});
      Body(bag);
    }
    SceneObject& gate = Object("Gate", {0.f, 2.f, 0.f});
    Box(gate, {3.f, 3.f, 3.f}, true);
  });
  engine().LoadSceneNow(scene);
  Steps(30);
  EXPECT_EQ(world().bodyCount(), 10u);
  EXPECT_GT(world().pairCount(), 0u);
  size_t alive = liveness::AliveCount();
  engine().LoadSceneNow(scene);
  EXPECT_EQ(world().pairCount(), 0u);
  Steps(30);
  EXPECT_EQ(liveness::AliveCount(), alive);
  engine().ResetScene();
  Steps(1);
  EXPECT_EQ(world().bodyCount(), 0u);
  EXPECT_EQ(world().colliderCount(), 0u);
  EXPECT_EQ(world().pairCount(), 0u);
}

}  // namespace
TEST_F(PhysicsTest, DeactivatedBodyLeavesContactsAndComesBackWhereItWas) {
  // A deactivated body stays parked in Bullet's world: nothing may meet it, and on its return it
  // must find its overlaps again (here the floor it rests on and the bag stacked on it).
  Floor();
  SceneObject& under = Object("Under", {0.f, 0.5f, 0.f});
  Box(under, {1.f, 1.f, 1.f});
  Body(under);
  Record(under);
  SceneObject& over = Object("Over", {0.f, 1.5f, 0.f});
  Box(over, {1.f, 1.f, 1.f});
  RigidBody& overBody = Body(over);
  Steps(30);
  EXPECT_EQ(Count("Under:CollisionEnter:Over"), 1);
  EXPECT_NEAR(over.transform().position().y, 1.5f, 0.05f);

  under.SetActive(false);
  EXPECT_EQ(world().bodyCount(), 1u);
  Steps(40);  // the bag on top falls through where it stood, to the floor
  EXPECT_NEAR(over.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(Count("Under:CollisionExit:Over"), 0);  // a pair that ends by leaving gives no exit

  // Back in the air above the bag: it falls, lands on it and is heard again.
  under.transform().SetPosition({0.f, 3.f, 0.f});
  under.SetActive(true);
  EXPECT_EQ(world().bodyCount(), 2u);
  Steps(60);
  EXPECT_EQ(Count("Under:CollisionEnter:Over"), 2);
  EXPECT_NEAR(under.transform().position().y, 1.5f, 0.05f);
  EXPECT_NEAR(overBody.position().y, 0.5f, 0.05f);

  // Parked bodies leave with the scene like any other.
  under.SetActive(false);
  engine().ResetScene();
  Steps(1);
  EXPECT_EQ(world().bodyCount(), 0u);
  EXPECT_EQ(world().pairCount(), 0u);
}

}  // namespace physicstest
