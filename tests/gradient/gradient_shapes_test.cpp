/*
 * Tests GradientShapes, which turns gradient settings and a size into a list of shapes, together
 * with its helpers ScaleStep and GradientColor. The Picture helper paints only the fill rectangles
 * onto a buffer prefilled with kUnpainted. A row or column that is mixed or left unpainted
 * therefore reads as kUnpainted. The tests pin band edges, colours and shape counts for each style
 * with worked numbers. They also cover zero or negative steps, pictures too small for the centre
 * styles, and the sunken frame added by ctl3D.
 */
#include "gradient/gradient_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace wendrix::gradient {
namespace {

// Colours keep red in the low byte and blue in bits 16 to 23, so 0xFF0000 is full blue.
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kBlack = 0x000000;
constexpr TColor kRed = 0x0000FF;
// Differs from every colour the tests paint, so an unpainted pixel never passes for a painted one.
constexpr TColor kUnpainted = 0xDEADBEEF;

using Kind = TGradientShape::Kind;

// Applies the filled rectangles to a picture the way the control's bitmap receives them:
// later shapes over earlier ones, everything outside the picture dropped.
class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), kUnpainted) {}

  void Apply(const std::vector<TGradientShape>& shapes) {
    for (const TGradientShape& s : shapes) {
      // A failing ASSERT returns from Apply, so the shapes after a non-rectangle are not painted.
      ASSERT_EQ(s.kind, Kind::kFillRect) << "only rectangles can be rasterised here";
      // Shapes are clipped to the picture. Right and bottom are exclusive, so a band whose top
      // equals its bottom paints no row.
      for (int y = std::max(0, s.top); y < std::min(height_, s.bottom); ++y)
        for (int x = std::max(0, s.left); x < std::min(width_, s.right); ++x) pixels_[Index(x, y)] = s.color;
    }
  }
  TColor At(int x, int y) const { return pixels_[Index(x, y)]; }
  // The colour of a whole row, or kUnpainted when the row is not one colour.
  TColor Row(int y) const {
    // Every pixel is compared with the first, so a picture one pixel wide always has one-colour
    // rows.
    for (int x = 1; x < width_; ++x)
      if (At(x, y) != At(0, y)) return kUnpainted;
    return At(0, y);
  }
  TColor Column(int x) const {
    for (int y = 1; y < height_; ++y)
      if (At(x, y) != At(x, 0)) return kUnpainted;
    return At(x, 0);
  }

 private:
  // Row-major: y rows of width_ pixels come before row y.
  size_t Index(int x, int y) const { return static_cast<size_t>(y * width_ + x); }
  int width_;
  int height_;
  std::vector<TColor> pixels_;
};

Picture Paint(const TGradientSettings& settings, int width, int height) {
  Picture picture(width, height);
  picture.Apply(GradientShapes(settings, width, height));
  return picture;
}

// Blue to black in 100 steps, vertical. The tests below use it at 536 x 348 and 1024 x 768.
TGradientSettings Background() {
  return {.beginColor = kBlue, .endColor = kBlack, .style = TGradientStyle::gsVertical, .steps = 100};
}

TGradientSettings WizardSide() {
  return {.beginColor = kBlack, .endColor = kBlue, .style = TGradientStyle::gsVertical, .steps = 255};
}

// Puts the value in the blue byte, e.g. 253 becomes 0xFD0000.
TColor BlueOnly(int blue) { return static_cast<TColor>(blue) << 16; }

// ScaleStep(a, b, c) is a * b / c truncated toward zero. For example, -255 / 100 gives -2, not the
// floor -3. The last case multiplies to 10^10, which only fits in 64 bits.
TEST(ScaleStep, TruncatesTowardZeroWithA64BitProduct) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {1, -255, 100, -2},             // -2.55
      {2, -255, 100, -5},             // -5.1
      {1, 255, 100, 2},               // 2.55
      {-3, 7, 2, -10},                // -10.5
      {100, 348, 101, 344},           // the last band's top on a 348-pixel form
      {100000, 100000, 10, 1000000000},  // product beyond 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleStep(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Each channel is begin + ScaleStep(t, end - begin, n). For blue from 255 to 0 at t = 1, n = 100,
// that is 255 + (-2) = 253. The 0x000081 case is 255 + 3 * -255 / 2 = -127, whose low byte is
// 0x81.
TEST(GradientColor, StepsBetweenTheColoursChannelByChannel) {
  struct Case {
    TColor begin, end;
    int t, n;
    TColor expected;
  } cases[] = {
      {kBlue, kBlack, 0, 100, kBlue},
      {kBlue, kBlack, 1, 100, BlueOnly(253)},  // 255 - 2.55 truncated to 255 - 2
      {kBlue, kBlack, 2, 100, BlueOnly(250)},
      {kBlue, kBlack, 100, 100, kBlack},
      {kBlack, kBlue, 1, 255, BlueOnly(1)},
      {0x102030, 0x302010, 1, 2, 0x202020},  // channels move in both directions at once
      {0x0000FF, 0x000000, 3, 2, 0x000081},  // beyond the end: kept to the low 8 bits (255 - 382)
      // A system colour constant is a plain number: the flag byte is dropped, the index is red.
      {0x8000000F, 0x8000000F, 0, 1, 0x00000F},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GradientColor(c.begin, c.end, c.t, c.n), c.expected)
        << std::hex << c.begin << "->" << c.end << " step " << std::dec << c.t << "/" << c.n;
}

TEST(VerticalGradient, BackgroundFormBandsOnItsDesignHeight) {
  const std::vector<TGradientShape> shapes = GradientShapes(Background(), 536, 348);
  // 100 steps give 101 bands. Band i runs from i * 348 / 101 to (i + 1) * 348 / 101, truncated:
  // band 2 from 6.9 to 10.3, i.e. 6 to 10.
  ASSERT_EQ(shapes.size(), 101u);
  struct Band {
    int index, top, bottom;
    TColor color;
  } bands[] = {
      {0, 0, 3, kBlue},
      {1, 3, 6, BlueOnly(253)},
      {2, 6, 10, BlueOnly(250)},
      {100, 344, 348, kBlack},
  };
  for (const Band& band : bands) {
    const TGradientShape& s = shapes[static_cast<size_t>(band.index)];
    EXPECT_EQ(s.kind, Kind::kFillRect);
    EXPECT_EQ(s.top, band.top) << "band " << band.index;
    EXPECT_EQ(s.bottom, band.bottom) << "band " << band.index;
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, 536);
    EXPECT_EQ(s.color, band.color) << "band " << band.index;
  }
}

TEST(VerticalGradient, FullScreenBackgroundCoversEveryRowFromBlueToBlack) {
  const Picture picture = Paint(Background(), 1024, 768);
  // 768 rows in 101 bands: band 1 starts at 768 / 101 = 7.6 -> 7, band 2 at 15.2 -> 15,
  // band 100 at 760.4 -> 760.
  struct Row {
    int y;
    TColor color;
  } rows[] = {{0, kBlue}, {6, kBlue}, {7, BlueOnly(253)}, {14, BlueOnly(253)}, {15, BlueOnly(250)},
              {759, BlueOnly(3)}, {760, kBlack}, {767, kBlack}};
  for (const Row& row : rows) EXPECT_EQ(picture.Row(row.y), row.color) << "row " << row.y;
  // Every row checked catches any gap between one band's bottom and the next band's top.
  for (int y = 0; y < 768; ++y) ASSERT_NE(picture.Row(y), kUnpainted) << "row " << y;
}

TEST(VerticalGradient, WizardSideStartsOneStepIn) {
  // 255 rows in 256 bands put band i's top at i * 255 / 256 truncated, i.e. i - 1. Band 0 then
  // spans 0 to 0, so the begin colour black never shows.
  const std::vector<TGradientShape> shapes = GradientShapes(WizardSide(), 118, 255);
  ASSERT_EQ(shapes.size(), 256u);
  EXPECT_EQ(shapes[0].top, 0);
  EXPECT_EQ(shapes[0].bottom, 0);  // band 0 covers no row
  for (int i = 1; i <= 255; ++i) {
    EXPECT_EQ(shapes[static_cast<size_t>(i)].top, i - 1);
    EXPECT_EQ(shapes[static_cast<size_t>(i)].bottom, i);
  }
  const Picture picture = Paint(WizardSide(), 118, 255);
  // Row 0 gets band 1: 0 + 1 * 255 / 255 = 1.
  EXPECT_EQ(picture.Row(0), BlueOnly(1));
  EXPECT_EQ(picture.Row(254), kBlue);
}

TEST(HorizontalGradient, BandsRunFromLeftToRight) {
  TGradientSettings s{.beginColor = kBlack, .endColor = kRed, .style = TGradientStyle::gsHorizontal, .steps = 3};
  const Picture picture = Paint(s, 8, 2);
  // Four bands of two columns. Red rises by 255 / 3 = 85 (0x55) a band: 0, 85, 170, 255.
  const TColor expected[] = {0x00, 0x00, 0x55, 0x55, 0xAA, 0xAA, 0xFF, 0xFF};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(picture.Column(x), expected[x]) << "column " << x;
}

// Steps 0 and pictures too small for the centre styles would divide by zero: they show the
// begin colour over the whole area instead.
TEST(DegenerateGradients, PaintTheBeginColourInsteadOfDividingByZero) {
  struct Case {
    TGradientStyle style;
    int steps, width, height;
  } cases[] = {
      {TGradientStyle::gsHorizontal, 0, 20, 10},  {TGradientStyle::gsVertical, 0, 20, 10},
      {TGradientStyle::gsRectangle, 0, 20, 10},   {TGradientStyle::gsVertCenter, 255, 20, 1},
      {TGradientStyle::gsHorizCenter, 255, 1, 10},
  };
  for (const Case& c : cases) {
    TGradientSettings s{.beginColor = kRed, .endColor = kBlue, .style = c.style, .steps = c.steps};
    const Picture picture = Paint(s, c.width, c.height);
    // Row checks that every pixel of the row is the begin colour, so the whole area is covered.
    for (int y = 0; y < c.height; ++y)
      EXPECT_EQ(picture.Row(y), kRed) << "style " << static_cast<int>(c.style) << " row " << y;
  }
}

TEST(DegenerateGradients, NegativeStepsAndUnknownStylesPaintNothing) {
  // A negative step count or an unknown style gives an empty list, not a filled area.
  for (TGradientStyle style : {TGradientStyle::gsHorizontal, TGradientStyle::gsVertical, TGradientStyle::gsRectangle})
    EXPECT_TRUE(GradientShapes({.style = style, .steps = -1}, 30, 30).empty()) << static_cast<int>(style);
  // An empty list here means no shape at all, not even the begin colour.
  EXPECT_TRUE(GradientShapes({.style = static_cast<TGradientStyle>(8)}, 30, 30).empty());
}

TEST(CentreGradients, RowsMeetInTheMiddleAndTheBottomRowShowsStepOne) {
  TGradientSettings s{.beginColor = kBlack, .endColor = BlueOnly(250), .style = TGradientStyle::gsVertCenter};
  const Picture rows = Paint(s, 3, 10);
  // Steps count from each edge to the middle row, with n = 10 / 2 = 5. The bottom row shows step
  // 1, not 0, so only the top row has the begin colour.
  const int stepOfRow[] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
  for (int y = 0; y < 10; ++y) EXPECT_EQ(rows.Row(y), GradientColor(kBlack, BlueOnly(250), stepOfRow[y], 5)) << y;

  s.style = TGradientStyle::gsHorizCenter;
  const Picture columns = Paint(s, 7, 2);  // odd: the two middle columns both get the end colour
  // n = 7 / 2 = 3, truncated.
  const int stepOfColumn[] = {0, 1, 2, 3, 3, 2, 1};
  for (int x = 0; x < 7; ++x)
    EXPECT_EQ(columns.Column(x), GradientColor(kBlack, BlueOnly(250), stepOfColumn[x], 3)) << x;
}

TEST(RectangleGradient, FirstRectangleIsAlreadyOneStepInside) {
  TGradientSettings s{.beginColor = kBlack, .endColor = kRed, .style = TGradientStyle::gsRectangle, .steps = 4};
  const std::vector<TGradientShape> shapes = GradientShapes(s, 8, 16);
  // 4 steps give 5 rectangles. The insets grow by 1 horizontally and 2 vertically each time, from
  // 1, 2 on the first to 5, 10 on the fifth.
  ASSERT_EQ(shapes.size(), 5u);
  const TGradientShape& first = shapes.front();
  EXPECT_EQ(first.left, 1);
  EXPECT_EQ(first.top, 2);
  EXPECT_EQ(first.right, 9);
  EXPECT_EQ(first.bottom, 16);
  EXPECT_EQ(first.color, kBlack);
  EXPECT_EQ(shapes.back().color, kRed);
  EXPECT_EQ(shapes.back().left, 5);
  EXPECT_EQ(shapes.back().top, 10);
}

TEST(EllipticGradient, ConcentricEllipsesFromBeyondTheEdges) {
  TGradientSettings s{.beginColor = kBlack, .endColor = kRed, .style = TGradientStyle::gsElliptic, .steps = 0};
  const std::vector<TGradientShape> shapes = GradientShapes(s, 124, 62);
  // Steps 0 still yields 156 ellipses here, unlike the rectangle styles, which fall back to one
  // begin-coloured area.
  ASSERT_EQ(shapes.size(), 156u);
  EXPECT_EQ(shapes[0].kind, Kind::kEllipse);
  // x: -31 + 0.6, 124 + 31 + 4 - 0.6; y: -15.5 + 0.3, 62 + 15.5 + 4 - 0.3, truncated toward zero.
  EXPECT_EQ(shapes[0].left, -30);
  EXPECT_EQ(shapes[0].right, 158);
  EXPECT_EQ(shapes[0].top, -15);
  EXPECT_EQ(shapes[0].bottom, 81);
  EXPECT_EQ(shapes[0].color, kBlack);
  EXPECT_EQ(shapes[155].color, kRed);
}

TEST(RadialGradients, WedgesStartAtTheStartAngleAndTurnBack) {
  TGradientSettings s{.beginColor = kBlack, .endColor = kRed, .style = TGradientStyle::gsRadial1, .startAngle = 90};
  const std::vector<TGradientShape> one = GradientShapes(s, 100, 60);
  // Radial1 has 360 one-degree wedges. The step rises to 179 over the first half and falls back,
  // so wedges 179 and 180 match and wedge 359 is the begin colour again.
  ASSERT_EQ(one.size(), 360u);
  // Box from a quarter outside each edge; radius from the larger side; the first wedge ends at 3 o'clock.
  EXPECT_EQ(one[0].kind, Kind::kPie);
  // A quarter of the width (25) and of the height (15) outside each edge.
  EXPECT_EQ(one[0].left, -25);
  EXPECT_EQ(one[0].top, -15);
  EXPECT_EQ(one[0].right, 125);
  EXPECT_EQ(one[0].bottom, 75);
  EXPECT_EQ(one[0].to.x, 100);
  EXPECT_EQ(one[0].to.y, 30);
  EXPECT_EQ(one[0].from.x, 50 + 50);  // 92 degrees: sin * 50 = 49.97
  EXPECT_EQ(one[0].from.y, 30 + 2);   // -cos(92) * 50 = 1.74
  EXPECT_EQ(one[0].color, kBlack);
  EXPECT_EQ(one[179].color, GradientColor(kBlack, kRed, 179, 180));
  EXPECT_EQ(one[180].color, GradientColor(kBlack, kRed, 179, 180));
  EXPECT_EQ(one[359].color, kBlack);

  s.style = TGradientStyle::gsRadial2;
  const std::vector<TGradientShape> two = GradientShapes(s, 100, 60);
  ASSERT_EQ(two.size(), 360u);
  // Radial2 repeats the rise and fall twice with n = 90. Each pair of neighbouring wedges at a
  // turn, such as 89 and 90, shares one step.
  const std::pair<int, int> stepAt[] = {{0, 0}, {89, 89}, {90, 89}, {179, 0}, {180, 0}, {269, 89}, {270, 89}, {359, 0}};
  for (auto [wedge, step] : stepAt)
    EXPECT_EQ(two[static_cast<size_t>(wedge)].color, GradientColor(kBlack, kRed, step, 90)) << "wedge " << wedge;
}

TEST(SunkenFrame, GreyAndWhiteOutsideBlackAndSilverInside) {
  TGradientSettings s{.style = TGradientStyle::gsVertical, .steps = 1, .ctl3D = true};
  const std::vector<TGradientShape> shapes = GradientShapes(s, 20, 10);
  // One step gives two bands, then six three-point polylines for the frame.
  ASSERT_EQ(shapes.size(), 2u + 6u);
  struct Line {
    TColor color;
    TPoint a, b, c;
  } lines[] = {
      {0x808080, {0, 9}, {0, 0}, {19, 0}},   {0xFFFFFF, {19, 0}, {19, 9}, {-1, 9}},
      {0x808080, {1, 8}, {1, 1}, {18, 1}},   {0xFFFFFF, {18, 1}, {18, 8}, {0, 8}},
      {0x000000, {1, 8}, {1, 1}, {18, 1}},   {0xC0C0C0, {18, 1}, {18, 8}, {0, 8}},
  };
  for (size_t i = 0; i < 6; ++i) {
    const TGradientShape& shape = shapes[2 + i];
    const Line& line = lines[i];
    EXPECT_EQ(shape.kind, Kind::kPolyline);
    EXPECT_EQ(shape.color, line.color) << "line " << i;
    ASSERT_EQ(shape.pointCount, 3);
    const TPoint expected[] = {line.a, line.b, line.c};
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(shape.points[p].x, expected[p].x) << "line " << i << " point " << p;
      EXPECT_EQ(shape.points[p].y, expected[p].y) << "line " << i << " point " << p;
    }
  }
  // Also drawn for an unknown style, which paints nothing else.
  s.style = static_cast<TGradientStyle>(200);
  // Only the six frame lines remain, with no bands.
  EXPECT_EQ(GradientShapes(s, 20, 10).size(), 6u);
}

}  // namespace
}  // namespace wendrix::gradient
