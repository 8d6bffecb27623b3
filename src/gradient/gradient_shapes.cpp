/*
 * Turns gradient settings and a picture size into an ordered list of shapes, without drawing
 * anything. GradientShapes picks a painter by style, and each painter pushes rectangles, ellipses
 * or pies through a ShapeList. The ShapeList holds the settings and the output vector by reference
 * and gives each step's colour through GradientColor. Later shapes overlap earlier ones, so the
 * order of the list is the order of drawing. Frame polylines for ctl3D come last.
 */
#include "gradient/gradient_shapes.h"

#include <cmath>
#include <numbers>

namespace wendrix::gradient {

namespace {

// The elliptic style ignores `steps`: its colour runs over 155 intervals, so ellipse 0 has the
// begin colour and ellipse 155 the end colour.
constexpr int kEllipseCount = 156;     // ellipses 0..155
constexpr int kEllipseDivisor = 155;
constexpr int kRadialWedgeDegrees = 2;
constexpr TColor kFrameOuterTop = 0x808080;     // grey
constexpr TColor kFrameOuterBottom = 0xFFFFFF;  // white
constexpr TColor kFrameInnerTop = 0x000000;     // black
constexpr TColor kFrameInnerBottom = 0xC0C0C0;  // silver

int Red(TColor c) { return static_cast<int>(c & 0xFF); }
int Green(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

// Appends to a caller's vector and keeps references to it and to the settings, so it must not
// outlive either.
class ShapeList {
 public:
  ShapeList(const TGradientSettings& s, std::vector<TGradientShape>& out) : s_(s), out_(out) {}

  TColor Step(int t, int n) const { return GradientColor(s_.beginColor, s_.endColor, t, n); }

  void Fill(TColor color, int left, int top, int right, int bottom) {
    TGradientShape shape;
    shape.kind = TGradientShape::Kind::kFillRect;
    shape.color = color;
    shape.left = left, shape.top = top, shape.right = right, shape.bottom = bottom;
    out_.push_back(shape);
  }
  void Ellipse(TColor color, int left, int top, int right, int bottom) {
    Fill(color, left, top, right, bottom);
    out_.back().kind = TGradientShape::Kind::kEllipse;
  }
  void Pie(TColor color, int left, int top, int right, int bottom, TPoint from, TPoint to) {
    Fill(color, left, top, right, bottom);
    out_.back().kind = TGradientShape::Kind::kPie;
    out_.back().from = from;
    out_.back().to = to;
  }
  void Line(TColor color, TPoint a, TPoint b, TPoint c) {
    TGradientShape shape;
    shape.kind = TGradientShape::Kind::kPolyline;
    shape.color = color;
    shape.points[0] = a, shape.points[1] = b, shape.points[2] = c;
    shape.pointCount = 3;
    out_.push_back(shape);
  }

 private:
  const TGradientSettings& s_;
  std::vector<TGradientShape>& out_;
};

// A picture whose bands would divide by zero shows the start of the gradient.
void FillWithBeginColor(ShapeList& shapes, const TGradientSettings& s, int w, int h) {
  shapes.Fill(s.beginColor, 0, 0, w, h);
}

// steps + 1 bands of equal width; for example steps = 3 and w = 100 give bands 0-25, 25-50, 50-75
// and 75-100, coloured Step(0..3, 3) from the begin colour to the end colour.
void PaintHorizontal(ShapeList& shapes, int steps, int w, int h) {
  for (int i = 0; i <= steps; ++i)
    shapes.Fill(shapes.Step(i, steps), ScaleStep(i, w, steps + 1), 0, ScaleStep(i + 1, w, steps + 1), h);
}

void PaintVertical(ShapeList& shapes, int steps, int w, int h) {
  for (int i = 0; i <= steps; ++i)
    shapes.Fill(shapes.Step(i, steps), 0, ScaleStep(i, h, steps + 1), w, ScaleStep(i + 1, h, steps + 1));
}

void PaintElliptic(ShapeList& shapes, int w, int h) {
  // The start box reaches a quarter of the size past each edge, plus 4 on the far side. Each step
  // pulls every side in by three quarters of the size over 155, and the sides move before each
  // ellipse. For w = 200: x runs from -50 to 254 with dx ≈ 0.968, so ellipse 0 spans -49 to 253
  // and ellipse 155 spans 100 to 103.
  double x1 = -w / 4.0, x2 = w + w / 4.0 + 4, y1 = -h / 4.0, y2 = h + h / 4.0 + 4;
  const double dx = (w / 4.0 + w / 2.0) / kEllipseDivisor;
  const double dy = (h / 4.0 + h / 2.0) / kEllipseDivisor;
  for (int i = 0; i < kEllipseCount; ++i) {
    x1 += dx, x2 -= dx, y1 += dy, y2 -= dy;
    shapes.Ellipse(shapes.Step(i, kEllipseDivisor), static_cast<int>(std::trunc(x1)), static_cast<int>(std::trunc(y1)),
                   static_cast<int>(std::trunc(x2)), static_cast<int>(std::trunc(y2)));
  }
}

void PaintRectangle(ShapeList& shapes, int steps, int w, int h) {
  // Each rectangle is dx, dy smaller on every side than the last and is painted over it, so the
  // colour moves toward the centre; sides move before each fill.
  double left = 0, top = 0, right = w + 2, bottom = h + 2;
  const double dx = (w / 2.0) / steps;
  const double dy = (h / 2.0) / steps;
  for (int i = 0; i <= steps; ++i) {
    left += dx, right -= dx, top += dy, bottom -= dy;
    shapes.Fill(shapes.Step(i, steps), static_cast<int>(std::trunc(left)), static_cast<int>(std::trunc(top)),
                static_cast<int>(std::trunc(right)), static_cast<int>(std::trunc(bottom)));
  }
}

// One row (or column) per step from each edge toward the middle. The far edge's bands are the
// single lines h - i, so for i = 0 that line lies just outside the picture.
void PaintVertCenter(ShapeList& shapes, int w, int h) {
  // ScaleStep(i, half, half) is just i, so each step paints one row from the top and one from the
  // bottom. For h = 10, rows 0-5 and rows 10 down to 5 get Step(i, 5), and row 5 gets the end
  // colour twice.
  const int half = h / 2;
  for (int i = 0; i <= half; ++i) {
    const TColor color = shapes.Step(i, half);
    shapes.Fill(color, 0, ScaleStep(i, half, half), w, ScaleStep(i + 1, half, half));
    shapes.Fill(color, 0, h - i, w, h - i + 1);
  }
}

void PaintHorizCenter(ShapeList& shapes, int w, int h) {
  const int half = w / 2;
  for (int i = 0; i <= half; ++i) {
    const TColor color = shapes.Step(i, half);
    shapes.Fill(color, ScaleStep(i, half, half), 0, ScaleStep(i + 1, half, half), h);
    shapes.Fill(color, w - i, 0, w - i + 1, h);
  }
}

struct RadialGeometry {
  int x1, y1, x2, y2;  // pie box, larger than the picture
  int cx, cy, radius;

  // The pie box reaches a quarter of the width and height beyond the picture. The radius is the
  // larger half-size and only places the points that give Pie its radial directions.
  RadialGeometry(int w, int h)
      : x1(-(w / 4)), y1(-(h / 4)), x2(w + w / 4), y2(h + h / 4), cx(w / 2), cy(h / 2), radius(w > h ? w / 2 : h / 2) {}

  // Degrees clockwise from straight up; halves round to the even neighbour.
  TPoint PointAt(int degrees) const {
    // 0 degrees gives (cx, cy - radius); 90 gives (cx + radius, cy). Because y grows downward,
    // rising angles turn clockwise on screen.
    const double radians = degrees * std::numbers::pi / 180.0;
    return {static_cast<int>(std::nearbyint(std::sin(radians) * radius)) + cx,
            cy - static_cast<int>(std::nearbyint(std::cos(radians) * radius))};
  }

  void Wedge(ShapeList& shapes, TColor color, int degrees) const {
    // Pie runs counterclockwise from the first radial to the second. Going from degrees + 2 back
    // to degrees therefore fills the 2-degree wedge clockwise from degrees, and wedges 1 degree
    // apart overlap by half.
    shapes.Pie(color, x1, y1, x2, y2, PointAt(degrees + kRadialWedgeDegrees), PointAt(degrees));
  }
};

void PaintRadial1(ShapeList& shapes, int start, int w, int h) {
  const RadialGeometry g(w, h);
  // Half a turn goes from the begin colour toward the end colour, then back: start + 180 gets
  // Step(179, 180) and start + 359 gets Step(0, 180).
  for (int a = start; a <= start + 179; ++a) g.Wedge(shapes, shapes.Step(a - start, 180), a);
  for (int a = start + 180; a <= start + 359; ++a) g.Wedge(shapes, shapes.Step(start + 359 - a, 180), a);
}

void PaintRadial2(ShapeList& shapes, int start, int w, int h) {
  const RadialGeometry g(w, h);
  // Four quarter turns of 90 steps each, outward in the first and third and back in the second and
  // fourth, so opposite quarters match.
  for (int a = start; a <= start + 89; ++a) g.Wedge(shapes, shapes.Step(a - start, 90), a);
  for (int a = start + 90; a <= start + 179; ++a) g.Wedge(shapes, shapes.Step(start + 179 - a, 90), a);
  for (int a = start + 180; a <= start + 269; ++a) g.Wedge(shapes, shapes.Step(a - start - 180, 90), a);
  for (int a = start + 270; a <= start + 359; ++a) g.Wedge(shapes, shapes.Step(start + 359 - a, 90), a);
}

struct FrameRect {
  int left, top, right, bottom;
};

// `width` nested lines, top and left in one colour, bottom and right in the other.
void Frame3D(ShapeList& shapes, FrameRect& r, TColor topColor, TColor bottomColor, int width) {
  // Rectangles exclude their right column and bottom row, so the lines sit one pixel inside. A
  // polyline's last point is not drawn, so the bottom line ends at left - 1 to still reach the
  // left column.
  --r.right, --r.bottom;
  for (int pass = 0; pass < width; ++pass) {
    shapes.Line(topColor, {r.left, r.bottom}, {r.left, r.top}, {r.right, r.top});
    shapes.Line(bottomColor, {r.right, r.top}, {r.right, r.bottom}, {r.left - 1, r.bottom});
    ++r.left, ++r.top, --r.right, --r.bottom;
  }
  ++r.right, ++r.bottom;
}

void PaintSunkenFrame(ShapeList& shapes, int w, int h) {
  FrameRect r{0, 0, w, h};
  Frame3D(shapes, r, kFrameOuterTop, kFrameOuterBottom, 2);
  // Step back out one pixel, so the single black and silver pass lands on the ring the second
  // outer pass drew (1 to w - 2). This leaves grey and white only on the outermost ring.
  --r.left, --r.top, ++r.right, ++r.bottom;
  Frame3D(shapes, r, kFrameInnerTop, kFrameInnerBottom, 1);
}

}  // namespace

int ScaleStep(int a, int b, int c) {
  return static_cast<int>(static_cast<std::int64_t>(a) * b / c);
}

TColor GradientColor(TColor begin, TColor end, int t, int n) {
  // For example, blue 128 to 255 at t = 128, n = 255 gives 128 + 128 * 127 / 255 = 191. A falling
  // channel truncates toward zero: red 255 to 0 at t = 1, n = 100 gives 253.
  const int red = Red(begin) + ScaleStep(t, Red(end) - Red(begin), n);
  const int green = Green(begin) + ScaleStep(t, Green(end) - Green(begin), n);
  const int blue = Blue(begin) + ScaleStep(t, Blue(end) - Blue(begin), n);
  return static_cast<TColor>(red & 0xFF) | static_cast<TColor>(green & 0xFF) << 8 |
         static_cast<TColor>(blue & 0xFF) << 16;
}

std::vector<TGradientShape> GradientShapes(const TGradientSettings& settings, int width, int height) {
  std::vector<TGradientShape> result;
  ShapeList shapes(settings, result);
  const int steps = settings.steps;
  switch (settings.style) {
    case TGradientStyle::gsHorizontal:
    case TGradientStyle::gsVertical:
    case TGradientStyle::gsRectangle:
      // Negative steps add no style shapes, but the frame is still appended.
      if (steps < 0) break;
      if (steps == 0) {
        FillWithBeginColor(shapes, settings, width, height);
      } else if (settings.style == TGradientStyle::gsHorizontal) {
        PaintHorizontal(shapes, steps, width, height);
      } else if (settings.style == TGradientStyle::gsVertical) {
        PaintVertical(shapes, steps, width, height);
      } else {
        PaintRectangle(shapes, steps, width, height);
      }
      break;
    case TGradientStyle::gsElliptic:
      PaintElliptic(shapes, width, height);
      break;
    case TGradientStyle::gsVertCenter:
      // A height of 0 or 1 makes half 0, which ScaleStep and Step would divide by.
      if (height / 2 == 0)
        FillWithBeginColor(shapes, settings, width, height);
      else
        PaintVertCenter(shapes, width, height);
      break;
    case TGradientStyle::gsHorizCenter:
      if (width / 2 == 0)
        FillWithBeginColor(shapes, settings, width, height);
      else
        PaintHorizCenter(shapes, width, height);
      break;
    case TGradientStyle::gsRadial1:
      PaintRadial1(shapes, settings.startAngle, width, height);
      break;
    case TGradientStyle::gsRadial2:
      PaintRadial2(shapes, settings.startAngle, width, height);
      break;
  }
  if (settings.ctl3D) PaintSunkenFrame(shapes, width, height);
  return result;
}

}  // namespace wendrix::gradient
