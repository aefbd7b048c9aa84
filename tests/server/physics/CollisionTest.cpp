// Collision volumes, the pair set, the sweep-and-prune broadphase and the collision
// response: the boxes' edge cases, the broadphase's pair set against a brute-force
// overlap test through a pile-up that sheds and clears pieces, and the response's cases
// in one table.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/maths/crt_Random.h"
#include "server/physics/col_Box.h"
#include "server/physics/col_OrientedBox.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/col_SweepAndPrune.h"
#include "server/physics/sv_Piece.h"
#include "tests/server/physics/SurfaceFixture.h"

namespace {

Vec4 V(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

// A piece that notes the hits its collision handling is told of.
class Body : public sv_Piece {
 public:
  Body(const Vec4& position, const Vec4& half) {
    Position() = position;
    SetHalfExtents(half);
    UpdateDerived();
  }
  void OnCollision(int corner, sv_Entity* other, float normalSpeed) override {
    hits.push_back(corner);
    speeds.push_back(normalSpeed);
  }
  void Enter() {
    InsertIntoBroadphase();
    UpdateDerived();
  }
  void MoveTo(const Vec4& p) {
    Position() = p;
    UpdateDerived();
  }
  std::vector<int> hits;
  std::vector<float> speeds;
};

class CollisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    col_TrackSurface::ForgetMachine();  // an earlier test's machine may have left one
    col_PairSet::Clear();
    col_SweepAndPrune::Reset();
  }
  void TearDown() override { col_TrackSurface::Destroy(); }
};

// Every pair of bodies in the broadphase whose world boxes overlap.
std::set<std::pair<const sv_Entity*, const sv_Entity*>> BruteForcePairs(const std::vector<Body*>& bodies) {
  std::set<std::pair<const sv_Entity*, const sv_Entity*>> out;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    for (std::size_t j = i + 1; j < bodies.size(); ++j) {
      const Body* a = bodies[i];
      const Body* b = bodies[j];
      if (!a->InBroadphase() || !b->InBroadphase()) continue;
      if (!col_Box::Overlaps(a->WorldBox(), b->WorldBox())) continue;
      out.insert(a->BodyNumber() < b->BodyNumber() ? std::make_pair<const sv_Entity*, const sv_Entity*>(a, b)
                                                   : std::make_pair<const sv_Entity*, const sv_Entity*>(b, a));
    }
  }
  return out;
}

std::set<std::pair<const sv_Entity*, const sv_Entity*>> SetPairs() {
  std::set<std::pair<const sv_Entity*, const sv_Entity*>> out;
  col_Pair pair;
  for (bool more = col_PairSet::First(pair); more; more = col_PairSet::Next(pair)) out.insert({pair.first, pair.second});
  return out;
}

TEST_F(CollisionTest, BoxesTouchingFacesOverlapAndTheEmptyBoxMergesAway) {
  col_Box a;
  a.FromCorners(V(0, 0, 0), V(2, 2, 2));
  col_Box b;
  b.FromCorners(V(2, 0, 0), V(3, 1, 1));  // touches a's +x face
  EXPECT_TRUE(col_Box::Overlaps(a, b));
  b.FromCorners(V(2.001f, 0, 0), V(3, 1, 1));
  EXPECT_FALSE(col_Box::Overlaps(a, b));

  col_Box empty;
  empty.MakeEmpty();
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(empty.AxisMin(axis), FLT_MAX);
    EXPECT_EQ(empty.AxisMax(axis), -FLT_MAX);
  }
  col_Box merged;
  merged.Merge(empty, a);
  EXPECT_EQ(merged.AxisMin(0), 0.0f);
  EXPECT_EQ(merged.AxisMax(2), 2.0f);
  merged.Merge(empty, empty);
  EXPECT_EQ(merged.AxisMin(1), FLT_MAX);

  col_Box grown;
  grown.MakeEmpty();
  grown.Extend(V(1, -2, 3));
  grown.Extend(V(-1, 4, 3));
  EXPECT_EQ(grown.AxisMin(1), -2.0f);
  EXPECT_EQ(grown.AxisMax(1), 4.0f);
  EXPECT_EQ(grown.LargestHalfExtent(), 3.0f);
}

TEST_F(CollisionTest, OrientedBoxesNameTheFirstSeparatingAxis) {
  col_OrientedBox a{};
  a.axes = Matrix44::kIdentity;
  a.centre = V(0, 0, 0);
  a.half[0] = a.half[1] = a.half[2] = 1.0f;
  col_OrientedBox b = a;
  EXPECT_EQ(col_OrientedBox::Separates(a, b), 0);
  b.centre = V(3, 0, 0);
  EXPECT_EQ(col_OrientedBox::Separates(a, b), 1);
  b.centre = V(0, 0, 3);
  EXPECT_EQ(col_OrientedBox::Separates(a, b), 4);
  // b turned 45 degrees about z reaches 1.41 above and below its centre: 2.6 above a's
  // centre they are apart on a's axis 1 (y), 2.3 above they overlap.
  const float s = std::sqrt(0.5f);
  b.axes.m[0][0] = s, b.axes.m[0][1] = s, b.axes.m[1][0] = -s, b.axes.m[1][1] = s;
  b.centre = V(0, 2.6f, 0);
  EXPECT_EQ(col_OrientedBox::Separates(a, b), 3);
  b.centre = V(0, 2.3f, 0);
  EXPECT_EQ(col_OrientedBox::Separates(a, b), 0);
}

TEST_F(CollisionTest, PairsAreKeptOnceInBodyOrder) {
  Body a(V(0, 0, 0), V(1, 1, 1));
  Body b(V(0, 0, 0), V(1, 1, 1));
  col_PairSet::Add(&b, &a);
  col_PairSet::Add(&a, &b);
  EXPECT_EQ(col_PairSet::Count(), 1);
  col_Pair pair;
  ASSERT_TRUE(col_PairSet::First(pair));
  EXPECT_EQ(pair.first, &a);  // made first, so the lower body number
  EXPECT_EQ(col_PairSet::Remove(&b, &a), 1);
  EXPECT_EQ(col_PairSet::Remove(&b, &a), 0);
  EXPECT_EQ(col_PairSet::Count(), 0);
}

// The broadphase's edge cases at coinciding values, its own endpoints, insertion while
// overlapping, removal and the reset.
TEST_F(CollisionTest, SweepAndPruneKeepsMinimaBeforeMaximaAtEqualValues) {
  Body a(V(0, 0, 0), V(1, 1, 1));  // x from -1 to 1
  Body b(V(5, 0, 0), V(1, 1, 1));  // x from 4 to 6
  a.Enter();
  b.Enter();
  EXPECT_EQ(col_PairSet::Count(), 0);

  // b's minimum comes down exactly onto a's maximum: it passes it, and the boxes touch.
  b.MoveTo(V(2, 0, 0));
  EXPECT_TRUE(col_PairSet::Contains(&a, &b));
  // a's maximum moves down onto b's minimum value: it stays above it, the pair stays.
  a.MoveTo(V(0, 0, 0));
  EXPECT_TRUE(col_PairSet::Contains(&a, &b));
  // Apart, and a's maximum moving up onto b's minimum passes it and adds the pair.
  b.MoveTo(V(4, 0, 0));
  EXPECT_EQ(col_PairSet::Count(), 0);
  a.MoveTo(V(2, 0, 0));
  EXPECT_TRUE(col_PairSet::Contains(&a, &b));
  // A move to the present value changes nothing; a body's own endpoints never pair.
  a.MoveTo(V(2, 0, 0));
  EXPECT_EQ(col_PairSet::Count(), 1);

  // A body entering where it overlaps gets its pairs on its first moves.
  Body c(V(2.5f, 0, 0), V(0.2f, 0.2f, 0.2f));
  c.Enter();
  EXPECT_TRUE(col_PairSet::Contains(&a, &c));
  EXPECT_TRUE(col_PairSet::Contains(&b, &c));

  // Leaving takes the body's pairs with it; the others stay.
  c.RemoveFromBroadphase();
  EXPECT_FALSE(col_PairSet::Contains(&a, &c));
  EXPECT_FALSE(col_PairSet::Contains(&b, &c));
  EXPECT_TRUE(col_PairSet::Contains(&a, &b));

  // Reset empties the lists and leaves the endpoints as they were.
  const float before = a.Endpoint(0).value;
  col_SweepAndPrune::Reset();
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(col_SweepAndPrune::Head(axis).next, &col_SweepAndPrune::Tail(axis));
  EXPECT_EQ(a.Endpoint(0).value, before);
}

// A pile-up: 24 bodies dropped into a pit from a seeded scatter bounce off the ground
// and each other through the simulator's sub-step (pre-step, the pair walk both ways,
// contact, integration). Some enter late, as pieces coming off; some leave, as lost
// pieces cleared. After every sub-step the pair set holds exactly the overlapping
// boxes of the bodies in the broadphase.
TEST_F(CollisionTest, PairSetMatchesBruteForceThroughAPileUp) {
  ASSERT_TRUE(surfacetest::ReadSurface(track::SurfaceFileBytes(surfacetest::Grid(6, 6))));
  crt::srand(7);
  auto unit = [] { return static_cast<float>(crt::rand()) / 2147483648.0f; };
  std::vector<std::unique_ptr<Body>> owned;
  std::vector<Body*> bodies;
  for (int i = 0; i < 24; ++i) {
    const Vec4 at = V(8.0f + 8.0f * unit(), 8.0f + 6.0f * unit(), 8.0f + 8.0f * unit());
    owned.push_back(std::make_unique<Body>(at, V(0.3f + 0.5f * unit(), 0.2f + 0.3f * unit(), 0.3f + 0.6f * unit())));
    Body* b = owned.back().get();
    const Vec4 corners[4] = {V(-0.3f, -0.2f, -0.3f), V(0.3f, -0.2f, -0.3f), V(0.3f, -0.2f, 0.3f), V(-0.3f, -0.2f, 0.3f)};
    b->SetContactPoints(corners, 4);
    b->Velocity() = Vec4{4.0f * (unit() - 0.5f), -2.0f * unit(), 4.0f * (unit() - 0.5f), 0.0f};
    b->AngularVelocity() = Vec4{unit() - 0.5f, unit() - 0.5f, unit() - 0.5f, 0.0f};
    bodies.push_back(b);
    if (i < 16) b->Enter();
  }
  int collided = 0;
  for (int step = 0; step < 360; ++step) {
    if (step % 20 == 0 && step / 20 < 8) bodies[static_cast<std::size_t>(16 + step / 20)]->Enter();
    if (step == 200 || step == 260) bodies[static_cast<std::size_t>(step / 20 - 10)]->RemoveFromBroadphase();
    for (Body* b : bodies) b->PreStep();
    col_Pair pair;
    for (bool more = col_PairSet::First(pair); more; more = col_PairSet::Next(pair)) {
      collided += sv_Entity::Collide(*pair.first, *pair.second);
      collided += sv_Entity::Collide(*pair.second, *pair.first);
    }
    for (Body* b : bodies) b->ContactStep();
    for (Body* b : bodies) {
      if (b->InBroadphase()) b->Integrate();
    }
    ASSERT_EQ(SetPairs(), BruteForcePairs(bodies)) << "after sub-step " << step;
  }
  EXPECT_GT(collided, 20);
  EXPECT_GT(col_PairSet::AddCount(), 20u);
  EXPECT_GT(col_PairSet::RemoveCount(), 10u);
}

// The collision response, b's corners against a's box. Both bodies unit mass, a at the
// origin; each row places b and sets its velocity.
struct ResponseCase {
  const char* name;
  Vec4 aHalf;
  Vec4 bPosition;
  Vec4 bHalf;
  Vec4 bVelocity;
  int result;      // Collide's answer
  int hits;        // corners reported to a; -1 for some
  bool exact;      // the moves below are exact; otherwise only their signs count
  float bMoveX;    // how far b's centre of mass moves along x (the push)
  float bMoveY;    // and along y
  bool aMoves;     // whether a's centre of mass moves
  bool bStopsFalling;  // b's vertical speed is not negative afterwards
};

TEST_F(CollisionTest, ResponseCases) {
  const ResponseCase cases[] = {
      // A long bar through a's middle: the boxes cross, but no corner of b lies inside a.
      {"edge to edge", V(1, 1, 1), V(0, 0, 0), V(5, 0.2f, 0.2f), V(-1, 0, 0), 0, 0, true, 0.0f, 0.0f, false, false},
      // b's centre of mass on a's: no face can be chosen, so no response.
      {"no face", V(1, 1, 1), V(0, 0, 0), V(0.1f, 0.1f, 0.1f), V(-1, 0, 0), 1, 0, true, 0.0f, 0.0f, false, false},
      // One corner inside, b moving away: neither pushed nor reported.
      {"separating", V(10, 10, 10), V(18, 18, 18), V(12, 12, 12), V(1, 1, 1), 1, 0, true, 0.0f, 0.0f, false, false},
      // One corner 4 deep, closing: the push is held at 1.0. The corner meets a's top
      // face among others, so it is a vertical contact: b, the upper body, is pushed.
      {"deep corner", V(10, 10, 10), V(18, 18, 18), V(12, 12, 12), V(-1, -1, -1), 1, 1, true, 1.0f, 0.0f, false, true},
      // A box sinking into a slab below it: pushed up, no downward speed left; the slab
      // (a, the lower body) is not moved.
      {"vertical", V(10, 1, 10), V(0, 1.5f, 0), V(1, 1, 1), V(0, -5, 0), 1, -1, false, 0.0f, 1.0f, false, true},
      // Side by side, closing along x: each body takes half the push, b away along +x.
      {"side", V(1, 1, 1), V(1.8f, 0, 0), V(1, 0.5f, 0.5f), V(-2, 0, 0), 1, -1, false, 1.0f, 0.0f, true, false},
  };
  for (const ResponseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Body a(V(0, 0, 0), c.aHalf);
    Body b(c.bPosition, c.bHalf);
    b.Velocity() = c.bVelocity;
    const Vec4 bBefore = b.Position();
    EXPECT_EQ(sv_Entity::Collide(a, b), c.result);
    if (c.hits >= 0) {
      EXPECT_EQ(static_cast<int>(a.hits.size()), c.hits);
    } else {
      EXPECT_FALSE(a.hits.empty());
    }
    for (float s : a.speeds) EXPECT_LT(s, 0.0f);
    const float dx = b.Position().x - bBefore.x;
    const float dy = b.Position().y - bBefore.y;
    if (c.exact) {
      EXPECT_NEAR(dx, c.bMoveX, 1e-5f);
      EXPECT_NEAR(dy, c.bMoveY, 1e-5f);
    } else {
      EXPECT_EQ(dx > 0.0f, c.bMoveX > 0.0f) << dx;
      EXPECT_EQ(dy > 0.0f, c.bMoveY > 0.0f) << dy;
      EXPECT_LE(std::fabs(dx) + std::fabs(dy), 4.0f);  // at most 1.0 per corner
    }
    EXPECT_EQ(a.Position().x != 0.0f || a.Position().y != 0.0f || a.Position().z != 0.0f, c.aMoves);
    if (c.bStopsFalling) {
      EXPECT_GE(b.Velocity().y, 0.0f);
    }
    if (c.hits == 0) {
      EXPECT_EQ(b.Velocity().x, c.bVelocity.x);
      EXPECT_EQ(b.Velocity().y, c.bVelocity.y);
    }
  }
}

// A piece whose contact points are all above the surface falls freely under gravity.
TEST_F(CollisionTest, APieceAboveTheGroundFallsFreely) {
  ASSERT_TRUE(surfacetest::ReadSurface(track::SurfaceFileBytes(surfacetest::Grid(4, 4))));
  Body piece(V(8, 50, 8), V(0.3f, 0.3f, 0.3f));
  const Vec4 points[2] = {V(-0.3f, -0.3f, 0), V(0.3f, -0.3f, 0)};
  piece.SetContactPoints(points, 2);
  for (int i = 0; i < 180; ++i) {
    piece.PreStep();
    piece.ContactStep();
    piece.Integrate();
  }
  EXPECT_NEAR(piece.Velocity().y, -10.0f, 1e-3f);
  EXPECT_EQ(piece.Velocity().x, 0.0f);
  // And one dropped onto the ground comes to rest on it, with no speed into it.
  Body lying(V(8, surfacetest::Ground(8, 8) + 0.5f, 8), V(0.3f, 0.3f, 0.3f));
  lying.SetContactPoints(points, 2);
  for (int i = 0; i < 540; ++i) {
    lying.PreStep();
    lying.ContactStep();
    lying.Integrate();
  }
  EXPECT_NEAR(lying.Position().y - 0.3f, surfacetest::Ground(8, 8), 0.05f);
  EXPECT_LT(std::fabs(lying.Velocity().y), 0.2f);
}

}  // namespace
