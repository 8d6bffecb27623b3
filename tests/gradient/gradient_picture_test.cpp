/*
 * Tests the redraw bookkeeping of TGradientPicture. A fixture draws once at 100 x 50 and marks it
 * with Redrawn. Each test then checks two things: a setter returns true and makes NeedsRedraw true
 * only when the value really differs, and a change of size alone asks for a redraw without setting
 * RedrawPending. NeedsRedraw falls back to false only after Redrawn is called with the size drawn.
 */
#include "gradient/gradient_picture.h"

#include <gtest/gtest.h>

namespace wendrix::gradient {
namespace {

// A picture that has just been drawn at 100 x 50 with the control's defaults.
class DrawnPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh picture has never been drawn, so it needs a redraw before the first Redrawn.
    ASSERT_TRUE(picture.NeedsRedraw(100, 50));  // nothing drawn yet
    picture.Redrawn(100, 50);
    ASSERT_FALSE(picture.NeedsRedraw(100, 50));
  }
  TGradientPicture picture;
};

TEST_F(DrawnPicture, SettingTheCurrentValueChangesNothing) {
  const TGradientSettings defaults;
  EXPECT_FALSE(picture.SetBeginColor(defaults.beginColor));
  EXPECT_FALSE(picture.SetEndColor(defaults.endColor));
  EXPECT_FALSE(picture.SetStyle(defaults.style));
  EXPECT_FALSE(picture.SetSteps(defaults.steps));
  EXPECT_FALSE(picture.SetCtl3D(defaults.ctl3D));
  EXPECT_FALSE(picture.SetStartAngle(defaults.startAngle));
  EXPECT_FALSE(picture.RedrawPending());
  EXPECT_FALSE(picture.NeedsRedraw(100, 50));
}

TEST_F(DrawnPicture, EachDifferentValueForcesOneRedraw) {
  struct Change {
    const char* name;
    bool (*apply)(TGradientPicture&);
  } changes[] = {
      {"BeginColor", [](TGradientPicture& p) { return p.SetBeginColor(0xFF0000); }},
      {"EndColor", [](TGradientPicture& p) { return p.SetEndColor(0x000000); }},
      {"GradientStyle", [](TGradientPicture& p) { return p.SetStyle(TGradientStyle::gsRadial2); }},
      {"Steps", [](TGradientPicture& p) { return p.SetSteps(100); }},
      {"Ctl3D", [](TGradientPicture& p) { return p.SetCtl3D(true); }},
      {"StartAngle", [](TGradientPicture& p) { return p.SetStartAngle(90); }},
  };
  // The changes build up on one picture. Redrawn after each one keeps an earlier change from
  // making the next check pass.
  for (const Change& change : changes) {
    EXPECT_TRUE(change.apply(picture)) << change.name;
    EXPECT_TRUE(picture.NeedsRedraw(100, 50)) << change.name;
    picture.Redrawn(100, 50);
    // The same value again is no change any more.
    EXPECT_FALSE(change.apply(picture)) << change.name;
    EXPECT_FALSE(picture.NeedsRedraw(100, 50)) << change.name;
  }
  EXPECT_EQ(picture.Settings().steps, 100);
  EXPECT_EQ(picture.Settings().startAngle, 90);
}

TEST_F(DrawnPicture, ResizingForcesARedrawWithoutAPropertyChange) {
  // The size is compared with the one given to Redrawn, so one pixel more in either direction is
  // enough.
  EXPECT_TRUE(picture.NeedsRedraw(101, 50));
  EXPECT_TRUE(picture.NeedsRedraw(100, 49));
  EXPECT_FALSE(picture.RedrawPending());
  picture.Redrawn(101, 50);
  EXPECT_FALSE(picture.NeedsRedraw(101, 50));
  // Redrawn recorded 101 x 50, so the former size now counts as a change.
  EXPECT_TRUE(picture.NeedsRedraw(100, 50));
}

}  // namespace
}  // namespace wendrix::gradient
