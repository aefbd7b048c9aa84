// The racing-line display: its shading by corner speed (defined on a straight too), the
// shading's lead, the strip's texture coordinates, and its place in the scene.
#include "server/physics/RacingLineRenderable.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/scene/scn_Scene.h"
#include "server/physics/crv_Curve.h"
#include "server/race/Server_StartUp.h"

namespace {

// n points on a circle of radius r, by rotating a vector step by step.
crv_Curve Circle(int n, float r) {
  crv_Curve c("circle");
  const double step = 2.0 * 3.14159265358979323846 / n;
  // cos and sin of the step from their series (a few terms are exact for small steps).
  const double cs = 1.0 - step * step / 2 + step * step * step * step / 24;
  const double sn = step - step * step * step / 6 + step * step * step * step * step / 120;
  double x = r, z = 0.0;
  for (int i = 0; i < n; ++i) {
    c.Points().push_back(Vec4{static_cast<float>(x), 0.0f, static_cast<float>(z), 1.0f});
    const double nx = x * cs - z * sn;
    z = x * sn + z * cs;
    x = nx;
  }
  return c;
}

TEST(RacingLineRenderable, ShadesByCornerSpeedAndAStraightAtFullSpeed) {
  // A straight: three points in a line have no sagitta.
  crv_Curve straight("straight");
  straight.Points() = {Vec4{0, 0, 0, 1}, Vec4{0, 0, 1, 1}, Vec4{0, 0, 2, 1}};
  EXPECT_TRUE(std::isinf(crv_RacingLineDisplay::CornerRadius(straight, 1)));
  EXPECT_EQ(crv_RacingLineDisplay::CornerSpeed(crv_RacingLineDisplay::CornerRadius(straight, 1)), 250.0f);
  crv_Curve still("still");
  still.Points() = {Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}};
  EXPECT_FLOAT_EQ(crv_RacingLineDisplay::Shade(crv_RacingLineDisplay::CornerSpeed(
                      crv_RacingLineDisplay::CornerRadius(still, 0))),
                  0.4f);

  EXPECT_FLOAT_EQ(crv_RacingLineDisplay::Shade(250.0f), 0.4f);
  EXPECT_FLOAT_EQ(crv_RacingLineDisplay::Shade(0.0f), 0.85f);
  const crv_Curve circle = Circle(360, 50.0f);
  EXPECT_NEAR(crv_RacingLineDisplay::CornerRadius(circle, 0), 50.0f, 0.01f);  // closed: from the last point
  EXPECT_NEAR(crv_RacingLineDisplay::CornerSpeed(50.0f), std::sqrt(38.64f * 50.0f) * 2.237f, 1e-3f);
  EXPECT_EQ(crv_RacingLineDisplay::CornerSpeed(1e6f), 250.0f);
}

// Each point takes the shade computed ten points further on, so the colour changes
// before the corner.
TEST(RacingLineRenderable, ShadesLeadTheCornerByTenPoints) {
  crv_Curve line("line");
  for (int i = 0; i < 40; ++i) line.Points().push_back(Vec4{0, 0, static_cast<float>(i), 1});
  line.Point(25).x = 0.5f;  // a kink at 25
  std::vector<float> shades;
  crv_RacingLineDisplay::ComputeShades(line, shades);
  ASSERT_EQ(shades.size(), 40u);
  // Corners: the kink's three points, and points 39 and 0, where the open line is
  // closed back on itself; each is shown ten points earlier.
  for (int i = 0; i < 40; ++i) {
    const bool corner = (i >= 14 && i <= 16) || i == 29 || i == 30;
    if (corner) {
      EXPECT_GT(shades[static_cast<std::size_t>(i)], 0.4f) << i;
    } else {
      EXPECT_FLOAT_EQ(shades[static_cast<std::size_t>(i)], 0.4f) << i;
    }
  }
}

TEST(RacingLineRenderable, TextureCoordinatesRunUpAndDownInPairs) {
  std::vector<RacingLineVertex> records(64);
  crv_RacingLineDisplay::LayOutTextureCoordinates(records);
  for (std::size_t i = 0; i < records.size(); i += 2) {
    EXPECT_EQ(records[i].u, 0.0f);
    EXPECT_EQ(records[i + 1].u, 1.0f);
    EXPECT_EQ(records[i].v, records[i + 1].v);
  }
  const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f,
                            0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 0.1f};
  for (std::size_t p = 0; p < std::size(expected); ++p) EXPECT_NEAR(records[2 * p].v, expected[p], 1e-5f) << p;
  for (const RacingLineVertex& r : records) {
    EXPECT_GE(r.v, -1e-6f);
    EXPECT_LT(r.v, 1.0f);
  }
}

TEST(RacingLineRenderable, TheDisplaysStripsLieInTheRacingLineLayer) {
  host::RunResult r = host::RunMachine(host::MachineOptions{}, [] {
    Sys_StartUp();
    Render_StartUp();
    Server_StartUp();
    crv_RacingLineDisplay* display = crv_RacingLineDisplay::Get();
    EXPECT_EQ(crv_RacingLineDisplay::Get(), display);
    for (int i = 0; i < crv_RacingLineDisplay::kStripCount; ++i) {
      EXPECT_EQ(display->Strip(i)->GetLayer(), LAYER_RACINGLINE);
      EXPECT_STREQ(scn_Scene::Get()->GetLayerName(display->Strip(i)), "RacingLine");
      display->Strip(i)->Draw();
    }
    crv_RacingLineDisplay::Destroy();
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
