// Lights and light files: what the ".lit" reader makes of a file (and of a damaged
// one), finding lights by name, and each light's shading.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "render/light/PointLight.h"
#include "render/light/light_Ambient.h"
#include "render/light/light_Infinite.h"
#include "render/light/light_List.h"
#include "render/light/light_SoftImageSpot.h"
#include "tests/render/RenderTestUtil.h"
#include "tools/model/LitWriter.h"

namespace {

using model::Light;

int Parse(light_List* list, std::vector<std::uint8_t> bytes) {
  io_MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
  return list->Parse(&stream);
}

Light Make(Light::Kind kind, const char* name) {
  Light l;
  l.kind = kind;
  l.name = name;
  l.colour = {0.5f, 0.25f, 1.0f, 0.0f};
  l.direction = {0.0f, -2.0f, 0.0f};
  l.position = {1.0f, 2.0f, 3.0f};
  l.innerRadius = 2.0f;
  l.outerRadius = 6.0f;
  l.innerAngle = 20.0f;
  l.outerAngle = 40.0f;
  return l;
}

void Append(std::vector<std::uint8_t>& out, const char* bytes, std::size_t n) { out.insert(out.end(), bytes, bytes + n); }

TEST(Lights, LightFilesAreReadInOrder) {
  render_test::RunOk([] {
    light_List* list = light_List::Get();
    const std::vector<std::uint8_t> file = model::LitFileBytes(
        {Make(Light::kAmbient, "amb"), Make(Light::kInfinite, "sun"), Make(Light::kPoint, ""),
         Make(Light::kSpot, "startlight01"), Make(Light::kInfinite, "Sun")});
    ASSERT_EQ(Parse(list, file), 1);
    ASSERT_EQ(list->Count(), 5);
    std::vector<int> kinds;
    for (const light_List::Node* n = list->First(); n; n = list->Next(n)) kinds.push_back(n->light->m_Kind);
    EXPECT_EQ(kinds, (std::vector<int>{4, 2, 0, 1, 2}));
    // The reader appends directly: the list's ambient light is not set.
    float ambient[4];
    list->GetAmbientColour(ambient);
    EXPECT_EQ(ambient[0], 1.0f);
    EXPECT_EQ(ambient[3], 0.0f);
    // Names without regard to case, the first of two; an unnamed light has its class's.
    light_Base* sun = list->Find("SUN");
    ASSERT_NE(sun, nullptr);
    EXPECT_STREQ(sun->GetName(), "sun");
    EXPECT_EQ(list->Find("nothing"), nullptr);
    const light_List::Node* point = list->Next(list->Next(list->First()));
    EXPECT_STREQ(point->light->GetName(), "<unnamed PointLight>");
    // Values as stored; working direction and position at their defaults.
    auto* infinite = static_cast<light_Infinite*>(sun);
    EXPECT_EQ(infinite->m_Direction[1], -2.0f);
    EXPECT_EQ(infinite->m_WorkingDirection[0], 1.0f);
    auto* spot = static_cast<light_SoftImageSpot*>(list->Find("startlight01"));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->m_Position[2], 3.0f);
    EXPECT_EQ(spot->m_WorkingPosition[2], 0.0f);
    EXPECT_EQ(spot->m_OuterSquared, 36.0f);
    EXPECT_EQ(spot->m_InverseRange, 0.25f);
    EXPECT_GT(spot->m_CosInner, spot->m_CosOuter);

    // An unknown tag costs exactly four bytes; "LLST" one word and no light.
    std::vector<std::uint8_t> odd = {1, 0, 0, 0};
    Append(odd, "XXXXLLST\0\0\0\0", 12);
    const std::vector<std::uint8_t> one = model::LitFileBytes({Make(Light::kPoint, "lamp")});
    for (std::size_t i = 4; i < one.size(); ++i) odd.push_back(one[i]);  // GCC 12 misreads an insert here
    ASSERT_EQ(Parse(list, odd), 1);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_STREQ(list->First()->light->GetName(), "lamp");

    // Damaged files leave the list as it was.
    std::vector<std::vector<std::uint8_t>> damaged;
    damaged.push_back(std::vector<std::uint8_t>(file.begin(), file.end() - 4));  // no "LLEN"
    damaged.push_back(std::vector<std::uint8_t>(file.begin(), file.begin() + 30));  // cut in a body
    std::vector<std::uint8_t> longName = file;
    std::memset(&longName[12], 0x7f, 4);  // the first name's length
    damaged.push_back(longName);
    for (const auto& bytes : damaged) {
      EXPECT_EQ(Parse(list, bytes), 0);
      ASSERT_EQ(list->Count(), 1);
      EXPECT_STREQ(list->First()->light->GetName(), "lamp");
    }
    // A header and "LLEN" alone empty the list.
    std::vector<std::uint8_t> empty = {1, 0, 0, 0};
    Append(empty, "LLEN", 4);
    ASSERT_EQ(Parse(list, empty), 1);
    EXPECT_EQ(list->Count(), 0);
    light_List::Destroy();
  });
}

TEST(Lights, ShadeAddsEachLightsContribution) {
  render_test::RunOk([] {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    const float above[3] = {0.0f, 4.0f, 0.0f};
    light_Infinite sun("sun", white, down);
    PointLight lamp("lamp", white, above, 2.0f, 6.0f);
    light_SoftImageSpot spot("spot", white, down, above, 2.0f, 6.0f, 30.0f, 60.0f);
    light_Ambient ambient("amb", white);
    struct Case {
      const char* what;
      const light_Base* light;
      Vec4 p, n;
      float expected;
    };
    const Case cases[] = {
        {"sun on a face turned up", &sun, {0, 0, 0, 1}, {0, 1, 0, 0}, 1.0f},
        {"sun on a face turned down", &sun, {0, 0, 0, 1}, {0, -1, 0, 0}, 0.0f},
        {"sun at 60 degrees", &sun, {0, 0, 0, 1}, {0, 0.5f, 0.8660254f, 0}, 0.5f},
        {"lamp within its inner radius", &lamp, {0, 2.5f, 0, 1}, {0, 1, 0, 0}, 1.0f},
        {"lamp halfway out", &lamp, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.5f},
        {"lamp beyond its outer radius", &lamp, {0, -3, 0, 1}, {0, 1, 0, 0}, 0.0f},
        {"lamp behind the face", &lamp, {0, 0, 0, 1}, {0, -1, 0, 0}, 0.0f},
        {"spot on its axis", &spot, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.5f},
        {"spot outside its cone", &spot, {3.9f, 3.0f, 0, 1}, {0, 1, 0, 0}, 0.0f},
        {"ambient", &ambient, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f},
    };
    // The working values of lights made from values are the given ones.
    for (const Case& c : cases) {
      Vec4 a{0.0f, 0.0f, 0.0f, 0.0f};
      c.light->Shade(a, c.p, c.n, Vec4{0.5f, 1.0f, 1.0f, 1.0f});
      EXPECT_NEAR(a.x, 0.5f * c.expected, 1e-6f) << c.what;
      EXPECT_NEAR(a.y, c.expected, 1e-6f) << c.what;
    }
    // Reach: ambient none, infinite everything, a point light its outer radius.
    EXPECT_FALSE(ambient.Affects(Vec4{0, 0, 0, 1}, 100.0f));
    EXPECT_TRUE(sun.Affects(Vec4{1000, 0, 0, 1}, 0.0f));
    EXPECT_TRUE(lamp.Affects(Vec4{0, -2.9f, 0, 1}, 1.0f));
    EXPECT_FALSE(lamp.Affects(Vec4{0, -3.1f, 0, 1}, 1.0f));
    // A clone joins the global list; the filtered selection keeps what reaches.
    light_List* global = light_List::Get();
    light_Base* copy = lamp.Clone();
    EXPECT_EQ(global->Count(), 1);
    global->m_Filter = 1;
    light_List near;
    global->Select(Vec4{0, 0, 0, 1}, 1.0f, &near);
    EXPECT_EQ(near.Count(), 1);
    global->Select(Vec4{50, 0, 0, 1}, 1.0f, &near);
    EXPECT_EQ(near.Count(), 0);
    delete copy;
    EXPECT_EQ(global->Count(), 0);
  });
}

}  // namespace
