// Track outlines: both forms load to the same points; the text form is centred and
// scaled; damaged files are refused; the view morphs from what it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrontEndTestMachine.h"
#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/outline/fe_TrackOutline.h"
#include "tools/frontend/FrontEndDataWriter.h"

namespace {

// Builds 17 tracks of n points each. On track t, x alternates 10 + t and 30 + t (a span of 20), y
// is 0.37 × (i·t mod 7), and z falls 5.5 per point plus t/8.
std::vector<fedata::Outline> Sample(int n) {
  std::vector<fedata::Outline> out;
  for (int t = 0; t < 17; ++t) {
    fedata::Outline o;
    for (int i = 0; i < n; ++i)
      o.push_back({10.0f + 20.0f * static_cast<float>(i % 2) + t, 0.37f * static_cast<float>(i * t % 7),
                   -5.5f * static_cast<float>(i) + 0.125f * t});
    out.push_back(o);
  }
  return out;
}

int ReadBinary(const fedata::Bytes& bytes) {
  // One spare byte is allocated. Nothing frees the buffer here: after a good read the track
  // pointers point into it, as the offset check below shows.
  auto* buffer = static_cast<u8*>(Mem_Alloc(static_cast<int>(bytes.size()) + 1));
  std::memcpy(buffer, bytes.data(), bytes.size());
  return fe_ReadOutlineBinary(buffer, static_cast<int>(bytes.size()));
}

TEST(TrackOutlines, BothFormsLoadToTheSamePoints) {
  RunFrontEnd([] {
    const std::vector<fedata::Outline> outlines = Sample(5);
    const std::string text = fedata::OutlineTextBytes(outlines);
    ASSERT_EQ(fe_ReadOutlineText(text.data(), static_cast<int>(text.size())), 1);
    std::vector<float> fromText;
    // 15 floats are five points of three coordinates each.
    for (float* points : g_TrackOutlines) fromText.insert(fromText.end(), points, points + 15);
    // x spans 10 to 30 on track 0: centred and scaled to -3 .. 3; on track 15 to -2 .. 2.
    EXPECT_EQ(g_TrackOutlines[0][0], -3.0f);
    EXPECT_EQ(g_TrackOutlines[0][3], 3.0f);
    EXPECT_EQ(g_TrackOutlines[15][0], -2.0f);
    // The binary writer is given outlines already centred and scaled, so both reads can be
    // compared float for float.
    ASSERT_EQ(ReadBinary(fedata::OutlineBinaryBytes(fedata::CentreAndScale(outlines))), 1);
    EXPECT_NE(g_OutlineFile, nullptr);
    std::vector<float> fromBinary;
    for (float* points : g_TrackOutlines) fromBinary.insert(fromBinary.end(), points, points + 15);
    EXPECT_EQ(fromText, fromBinary);
    // One point a track: blocks of 16 bytes, track k at 8 + 16 k.
    ASSERT_EQ(ReadBinary(fedata::OutlineBinaryBytes(Sample(1))), 1);
    EXPECT_EQ(reinterpret_cast<u8*>(g_TrackOutlines[3]) - g_OutlineFile, 8 + 16 * 3);
    fe_ReleaseTrackOutlines();
  });
}

TEST(TrackOutlines, DamagedFilesAreRefused) {
  RunFrontEnd([] {
    fedata::Bytes good = fedata::OutlineBinaryBytes(Sample(5));
    struct Case {
      const char* what;
      u32 n;
      std::size_t size;
    };
    const Case binary[] = {
        {"count past the file", 6, good.size()}, {"12 n + 15 overflows", 0xFFFFFFFFu, good.size()},
        {"no points", 0, good.size()},           {"cut short", 5, good.size() - 1},
        {"no header", 5, 6},
    };
    for (const Case& c : binary) {
      fedata::Bytes bad = good;
      // The first four bytes hold the point count, overwritten here before the size is cut.
      std::memcpy(bad.data(), &c.n, 4);
      bad.resize(c.size);
      EXPECT_EQ(ReadBinary(bad), 0) << c.what;
      // A refused read leaves no points loaded.
      EXPECT_EQ(g_OutlinePoints, 0) << c.what;
    }
    std::vector<fedata::Outline> differing = Sample(5);
    // Track 7 has four points while the rest have five.
    differing[7].pop_back();
    const std::string texts[] = {
        fedata::OutlineTextBytes(differing),
        fedata::OutlineTextBytes(Sample(5)).substr(0, 200),
        "x\n" + fedata::OutlineTextBytes(Sample(5)),
        "",
    };
    for (const std::string& t : texts) {
      EXPECT_EQ(fe_ReadOutlineText(t.data(), static_cast<int>(t.size())), 0);
      // A refused text read leaves the track pointers null.
      EXPECT_EQ(g_TrackOutlines[0], nullptr);
    }
  });
}

TEST(TrackOutlines, MorphsStartFromTheShapeShown) {
  RunFrontEnd([] {
    const std::string text = fedata::OutlineTextBytes(Sample(4));
    ASSERT_EQ(fe_ReadOutlineText(text.data(), static_cast<int>(text.size())), 1);
    fe_Gadget* view = fe_NewCallbackGadget(nullptr, fe_DrawTrackOutline);
    view->x = 256;
    view->y = 230;
    view->width = 300;
    fe_OutlineShow(0);
    // Starts a morph from track 0 towards track 5. Each draw below advances it one frame.
    fe_OutlineMorphTo(5);
    InFrame([&] { fe_SendMessage(view, FE_MSG_DRAW); });  // t = 0: still track 0
    InFrame([&] { fe_SendMessage(view, FE_MSG_DRAW); });  // t = 0.01
    const float* shown = fe_OutlineShownPoints();
    const float midway = shown[0];
    // At t = 0.01 the shown x is track 0's plus one hundredth of the gap to track 5.
    EXPECT_FLOAT_EQ(midway, g_TrackOutlines[0][0] + (g_TrackOutlines[5][0] - g_TrackOutlines[0][0]) * 0.01f);
    fe_OutlineMorphTo(9);  // a quick step: from the shape shown, not from track 5
    InFrame([&] { fe_SendMessage(view, FE_MSG_DRAW); });
    // The new morph's first draw is at t = 0, so the shape stays where the last one left it.
    EXPECT_FLOAT_EQ(shown[0], midway);
    for (int i = 0; i < 20; ++i) InFrame([&] { fe_SendMessage(view, FE_MSG_DRAW); });
    EXPECT_EQ(shown[0], g_TrackOutlines[9][0]);
    // With four points a track, index 12 is a fifth point that repeats the first.
    EXPECT_EQ(shown[3 * 4], shown[0]);  // the loop is closed
    fe_SendMessage(view, FE_MSG_DESTROY);
    fe_ReleaseTrackOutlines();
  });
}

}  // namespace
