// The sky's prebuilt geometry: the dome's haze over a low track, the cloud mesh's shape
// and its buffers, and the rain streaks' alpha bytes.
#include "world/sky/sky_Dome.h"

#include <gtest/gtest.h>

#include "core/maths/Vector.h"
#include "tests/world/WorldTestMachine.h"
#include "world/sky/sky_Rain.h"

namespace {

TEST(SkyDome, ALowTrackGetsItsHazeAt115AndTheMeshRunsFromTheCentreUpToTheCorners) {
  RunWorldMachine([] {
    sky_Dome* dome = sky_Dome::Get();
    dome->Build(Vec4{-500.0f, -8.0f, -500.0f, 1.0f}, Vec4{500.0f, 99.0f, 500.0f, 1.0f});
    EXPECT_FLOAT_EQ(dome->GetHazeTop(), 115.0f);
    EXPECT_FLOAT_EQ(dome->GetHazeBottom(), -28.0f);
    dome->Build(Vec4{-500.0f, 0.0f, -500.0f, 1.0f}, Vec4{500.0f, 100.0f, 500.0f, 1.0f});
    EXPECT_FLOAT_EQ(dome->GetHazeTop(), 155.0f);
    const sky_CloudMesh* mesh = dome->GetCloudMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_NEAR(sky_CloudMesh::HalfWidth(), 195.959f, 1e-3f);
    // Row 7, column 7 is the centre; vertex 0 a corner.
    EXPECT_NEAR(mesh->Vertex(7 * 15 + 7)[1], -149.09f, 0.01f);
    EXPECT_NEAR(mesh->Vertex(0)[1], 200.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mesh->Vertex(0)[3], 0.0f);
    EXPECT_FLOAT_EQ(mesh->Vertex(14)[3], 2.5f);
    EXPECT_FLOAT_EQ(mesh->Vertex(0)[4], 2.5f);
    // Each update flips the buffers the packets are patched in.
    const int index = dome->GetBufferIndex();
    dome->Update(0.0f);
    EXPECT_EQ(dome->GetBufferIndex(), index ^ 1);
  });
}

TEST(SkyRain, StreakAlphasAreFixedPointAndClampedByDepth) {
  // (1 + clamp((z - 1.25) / 150, 0, 1) x 38.25) x 16 for heads, (1 + clamp((z + 1.25) /
  // 150, 0, 1) x 89.25) x 16 for tails, each cut to its low 8 bits.
  struct Case {
    float z;
    int head, tail;
  } cases[] = {{-5.0f, 16, 16}, {1.25f, 16, 39}, {3.25f, 24, 58}, {151.25f, 628 & 255, 1444 & 255}, {400.0f, 628 & 255, 1444 & 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(sky_RainDrops::HeadAlpha(c.z), c.head) << c.z;
    EXPECT_EQ(sky_RainDrops::TailAlpha(c.z), c.tail) << c.z;
  }
}

}  // namespace
