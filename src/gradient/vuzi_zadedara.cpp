/*
 * Paints the gradient control from a cached off-screen bitmap. Each setter passes the picture's
 * changed result to Changed, which invalidates only on a real change. Paint redraws the bitmap
 * from GradientShapes only when there is no bitmap or the picture reports it needs a redraw for
 * this size, then tells the picture through Redrawn. Every paint ends by copying the bitmap to the
 * screen.
 */
#include "gradient/vuzi_zadedara.h"

namespace wendrix {

TVuziZadedara::TVuziZadedara(win::TWinControl& parent, const TVuziZadedaraArgs& args)
    : win::TGraphicControl(parent, args.base), picture_(args.settings) {}

void TVuziZadedara::Changed(bool changed) {
  if (changed) Invalidate();
}

void TVuziZadedara::SetBeginColor(gradient::TColor color) { Changed(picture_.SetBeginColor(color)); }
void TVuziZadedara::SetEndColor(gradient::TColor color) { Changed(picture_.SetEndColor(color)); }
void TVuziZadedara::SetGradientStyle(TGradientStyle style) { Changed(picture_.SetStyle(style)); }
void TVuziZadedara::SetSteps(int steps) { Changed(picture_.SetSteps(steps)); }
void TVuziZadedara::SetCtl3D(bool ctl3D) { Changed(picture_.SetCtl3D(ctl3D)); }
void TVuziZadedara::SetStartAngle(int startAngle) { Changed(picture_.SetStartAngle(startAngle)); }

void TVuziZadedara::DrawPicture(HDC bufferDC, int width, int height) {
  // The stock null pen stays selected for the filled shapes, so ellipses and pies get no outline;
  // only polylines select a pen of their own.
  win::TSelectObject noOutline(bufferDC, GetStockObject(NULL_PEN));
  for (const gradient::TGradientShape& shape : gradient::GradientShapes(picture_.Settings(), width, height)) {
    // The top byte is no system colour flag here: colours are taken as plain numbers.
    const COLORREF rgb = shape.color & 0xFFFFFF;
    switch (shape.kind) {
      case gradient::TGradientShape::Kind::kFillRect: {
        win::TBrush brush(CreateSolidBrush(rgb));
        RECT box{shape.left, shape.top, shape.right, shape.bottom};
        // FillRect takes the brush as an argument, while Ellipse and Pie fill with the brush
        // selected into the DC, hence the selection in those cases.
        FillRect(bufferDC, &box, brush.Get());
        break;
      }
      case gradient::TGradientShape::Kind::kEllipse: {
        win::TBrush brush(CreateSolidBrush(rgb));
        win::TSelectObject select(bufferDC, brush.Get());
        Ellipse(bufferDC, shape.left, shape.top, shape.right, shape.bottom);
        break;
      }
      case gradient::TGradientShape::Kind::kPie: {
        win::TBrush brush(CreateSolidBrush(rgb));
        win::TSelectObject select(bufferDC, brush.Get());
        Pie(bufferDC, shape.left, shape.top, shape.right, shape.bottom, shape.from.x, shape.from.y, shape.to.x,
            shape.to.y);
        break;
      }
      case gradient::TGradientShape::Kind::kPolyline: {
        win::TPen pen(CreatePen(PS_SOLID, 1, rgb));
        win::TSelectObject select(bufferDC, pen.Get());
        MoveToEx(bufferDC, shape.points[0].x, shape.points[0].y, nullptr);
        for (int i = 1; i < shape.pointCount; ++i) LineTo(bufferDC, shape.points[i].x, shape.points[i].y);
        break;
      }
    }
  }
}

void TVuziZadedara::Paint(HDC dc, const RECT& client) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A client area with no width or height has nothing to show and would ask for an empty bitmap.
  if (width <= 0 || height <= 0) return;
  win::TMemoryDC bufferDC(dc);
  if (!buffer_ || picture_.NeedsRedraw(width, height)) {
    // The bitmap is recreated only when the size changed; a property change alone redraws into the
    // existing bitmap.
    if (!buffer_ || bufferWidth_ != width || bufferHeight_ != height) {
      // The bitmap is made compatible with the window's DC, not the memory DC, so it takes the
      // screen's colour format instead of one bit per pixel.
      buffer_.Reset(CreateCompatibleBitmap(dc, width, height));
      bufferWidth_ = width;
      bufferHeight_ = height;
    }
    win::TSelectObject select(bufferDC.Get(), buffer_.Get());
    DrawPicture(bufferDC.Get(), width, height);
    picture_.Redrawn(width, height);
  }
  win::TSelectObject select(bufferDC.Get(), buffer_.Get());
  BitBlt(dc, client.left, client.top, width, height, bufferDC.Get(), 0, 0, SRCCOPY);
}

}  // namespace wendrix
