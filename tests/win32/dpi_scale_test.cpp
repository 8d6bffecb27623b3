#include "win32/core/dpi_scale.h"

#include <gtest/gtest.h>

#include "win32/layout_scale.h"

namespace wendrix::win {
namespace {

struct DpiCase {
  int value;
  int dpi;
  int expected;
};

// The dialog font's 11 pixels and the caption's 48 at the DPIs of 100% to 200%; halves go
// away from zero as MulDiv rounds them, so a font and a layout scaled apart agree.
TEST(ScaleToDpi, RoundsAsMulDiv) {
  const DpiCase cases[] = {
      {11, 96, 11},  {11, 120, 14},  {11, 144, 17},  {11, 192, 22},  {48, 120, 60}, {48, 144, 72},
      {2, 120, 3},   {-2, 120, -3},  {-11, 144, -17}, {0, 192, 0},   {3, 72, 2},    {1, 144, 2},
  };
  for (const DpiCase& c : cases) EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
}

TEST(ScaleToDpi, DpiThatIsNotPositiveLeavesTheValue) {
  EXPECT_EQ(ScaleToDpi(11, 0), 11);
  EXPECT_EQ(ScaleToDpi(11, -144), 11);
  EXPECT_EQ(ScaleBetweenDpi(11, 144, 0), 11);
}

TEST(ScaleBetweenDpi, MovesBetweenMonitorsBothWays) {
  EXPECT_EQ(ScaleBetweenDpi(48, 96, 144), 32);
  EXPECT_EQ(ScaleBetweenDpi(32, 144, 96), 48);
  EXPECT_EQ(ScaleBetweenDpi(100, 120, 192), 63);  // 62.5
}

// Pixels laid out at one DPI follow the window to another, smaller as well as larger, unlike
// the font-metric scale that never shrinks a stored form.
TEST(LayoutScaleBetweenDpi, ScalesPixelsBothWays) {
  const TLayoutScale up = TLayoutScale::BetweenDpi(144, 96);
  EXPECT_EQ(up.X(16), 24);
  EXPECT_EQ(up.Y(16), 24);
  EXPECT_EQ(up.Width(12, 365), 548);
  EXPECT_FALSE(up.Identity());
  const TLayoutScale down = TLayoutScale::BetweenDpi(96, 144);
  EXPECT_EQ(down.X(24), 16);
  EXPECT_EQ(down.Height(30, 75), 50);
  EXPECT_TRUE(TLayoutScale::BetweenDpi(120, 120).Identity());
  EXPECT_TRUE(TLayoutScale::BetweenDpi(0, 96).Identity());
}

// Controls that touch at one DPI still touch at another: sizes go through their edges.
TEST(LayoutScaleBetweenDpi, TouchingControlsStayTouching) {
  for (int dpi : {96, 120, 144, 168, 192, 72}) {
    const TLayoutScale scale = TLayoutScale::BetweenDpi(dpi, 96);
    for (int left = 0; left < 40; ++left) {
      const int width = 7 + left % 5;
      EXPECT_EQ(scale.X(left) + scale.Width(left, width), scale.X(left + width)) << dpi << " " << left;
    }
  }
}

}  // namespace
}  // namespace wendrix::win
