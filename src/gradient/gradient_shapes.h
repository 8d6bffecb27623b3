// The arithmetic of the gradient control, free of any window system: the colour of each step
// and the list of filled shapes (and frame lines) each style paints, in painting order. The
// control only hands these shapes to GDI.
#pragma once
#include <cstdint>
#include <vector>

namespace wendrix::gradient {

// $00BBGGRR; the top byte is ignored, so system colour constants count as plain numbers.
using TColor = std::uint32_t;

enum class TGradientStyle : std::uint8_t {
  gsHorizontal,
  gsVertical,
  gsElliptic,
  gsRectangle,
  gsVertCenter,
  gsHorizCenter,
  gsRadial1,
  gsRadial2,
};

// a * b / c with the product in 64 bits and the quotient truncated toward zero (-2.55 -> -2).
// c must not be 0.
int ScaleStep(int a, int b, int c);

// The colour of step t of n (n != 0) between two colours: each channel begin + ScaleStep(t,
// end - begin, n), kept to its low 8 bits. Step 0 is `begin`, step n is `end`.
TColor GradientColor(TColor begin, TColor end, int t, int n);

struct TGradientSettings {
  TColor beginColor = 0x800000;
  TColor endColor = 0xFFFF00;
  TGradientStyle style = TGradientStyle::gsVertical;
  int steps = 255;
  bool ctl3D = false;
  int startAngle = 0;  // degrees, clockwise from straight up; radial styles only
};

struct TPoint {
  int x;
  int y;
};

// One drawing operation on the picture. Rectangles are (left, top, right, bottom) with the
// right column and bottom row excluded.
struct TGradientShape {
  enum class Kind {
    kFillRect,  // fill `box` with `color`
    kEllipse,   // filled ellipse in `box`, no outline
    kPie,       // filled pie in `box`, counterclockwise from the radial through `from` to `to`
    kPolyline,  // 1-pixel pen line through points[0..pointCount), last point excluded
  };
  Kind kind = Kind::kFillRect;
  TColor color = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  TPoint from{0, 0};
  TPoint to{0, 0};
  TPoint points[3]{};
  int pointCount = 0;
};

// Everything the control paints on a width x height picture, in order: the style's shapes,
// then the sunken frame when ctl3D is set. Styles that use `steps` paint nothing for negative
// steps; steps = 0 (and, for the centre styles, a picture under 2 pixels across the bands)
// would divide by zero, so the picture is filled with the begin colour instead. An unknown
// style paints no shapes.
std::vector<TGradientShape> GradientShapes(const TGradientSettings& settings, int width, int height);

}  // namespace wendrix::gradient
