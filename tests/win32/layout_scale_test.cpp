#include "win32/layout_scale.h"

#include <gtest/gtest.h>

namespace wendrix::win {
namespace {

constexpr TDialogUnits kDesign{kDesignCharWidth, kDesignTextHeight};

struct Placement {
  int left, top, width, height;
};

Placement Scaled(const TLayoutScale& scale, Placement at) {
  return {scale.X(at.left), scale.Y(at.top), scale.Width(at.left, at.width), scale.Height(at.top, at.height)};
}

struct ScaleCase {
  const char* name;
  TDialogUnits runTime;
  Placement stored;
  Placement expected;
};

class LayoutScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(LayoutScaleTest, ScalesPlacement) {
  const ScaleCase& c = GetParam();
  const Placement got = Scaled(TLayoutScale(c.runTime, kDesign), c.stored);
  EXPECT_EQ(got.left, c.expected.left);
  EXPECT_EQ(got.top, c.expected.top);
  EXPECT_EQ(got.width, c.expected.width);
  EXPECT_EQ(got.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutScaleTest,
    ::testing::Values(
        // The design font: the stored layout, pixel for pixel.
        ScaleCase{"DesignFont", {6, 13}, {304, 8, 73, 25}, {304, 8, 73, 25}},
        // Narrower and shorter fonts never shrink the layout.
        ScaleCase{"SmallerFont", {5, 11}, {16, 160, 153, 13}, {16, 160, 153, 13}},
        // 7/6 wider: 16 -> 18.67 -> 19; the right edge 169 -> 197.17 -> 197.
        ScaleCase{"WiderFont", {7, 13}, {16, 160, 153, 13}, {19, 160, 178, 13}},
        // Half a pixel rounds up: 3 * 7/6 = 3.5 -> 4; 9 * 7/6 = 10.5 -> 11.
        ScaleCase{"HalfRoundsUp", {7, 13}, {3, 0, 6, 0}, {4, 0, 7, 0}},
        // Each axis on its own: 16/13 taller, as wide.
        ScaleCase{"TallerFont", {6, 16}, {16, 72, 305, 41}, {16, 89, 305, 50}},
        // Negative places (above or left of the parent) round away from zero as well.
        ScaleCase{"NegativePlace", {7, 13}, {-3, -13, 6, 13}, {-4, -13, 8, 13}}),
    [](const ::testing::TestParamInfo<ScaleCase>& param) { return param.param.name; });

// Neighbours that touch as stored still touch: a size is the difference of its scaled edges.
TEST(LayoutScale, TouchingControlsStayTouching) {
  const TLayoutScale scale({7, 15}, kDesign);
  for (int left = 0; left < 50; ++left) {
    for (int width = 1; width < 20; ++width) {
      EXPECT_EQ(scale.X(left) + scale.Width(left, width), scale.X(left + width)) << left << " " << width;
      EXPECT_EQ(scale.Y(left) + scale.Height(left, width), scale.Y(left + width)) << left << " " << width;
    }
  }
}

TEST(LayoutScale, IdentityOnlyWhenNeitherAxisGrows) {
  EXPECT_TRUE(TLayoutScale().Identity());
  EXPECT_TRUE(TLayoutScale({6, 13}, kDesign).Identity());
  EXPECT_TRUE(TLayoutScale({4, 10}, kDesign).Identity());
  EXPECT_FALSE(TLayoutScale({7, 13}, kDesign).Identity());
  EXPECT_FALSE(TLayoutScale({6, 14}, kDesign).Identity());
}

}  // namespace
}  // namespace wendrix::win
