#include "gradient/vuzi_zadedara.h"

namespace wendrix {

TVuziZadedara::TVuziZadedara(win::TWinControl& parent, const TVuziZadedaraArgs& args)
    : win::TGraphicControl(parent, args.base), settings_(args.settings) {}

template <class T>
void TVuziZadedara::Change(T& field, T value) {
  if (field == value) return;
  field = value;
  redraw_ = true;
  Invalidate();
}

void TVuziZadedara::SetBeginColor(gradient::TColor color) { Change(settings_.beginColor, color); }
void TVuziZadedara::SetEndColor(gradient::TColor color) { Change(settings_.endColor, color); }
void TVuziZadedara::SetGradientStyle(TGradientStyle style) { Change(settings_.style, style); }
void TVuziZadedara::SetSteps(int steps) { Change(settings_.steps, steps); }
void TVuziZadedara::SetCtl3D(bool ctl3D) { Change(settings_.ctl3D, ctl3D); }
void TVuziZadedara::SetStartAngle(int startAngle) { Change(settings_.startAngle, startAngle); }

void TVuziZadedara::DrawPicture(HDC bufferDC, int width, int height) {
  win::TSelectObject noOutline(bufferDC, GetStockObject(NULL_PEN));
  for (const gradient::TGradientShape& shape : gradient::GradientShapes(settings_, width, height)) {
    // The top byte is no system colour flag here: colours are taken as plain numbers.
    const COLORREF rgb = shape.color & 0xFFFFFF;
    switch (shape.kind) {
      case gradient::TGradientShape::Kind::kFillRect: {
        win::TBrush brush(CreateSolidBrush(rgb));
        RECT box{shape.left, shape.top, shape.right, shape.bottom};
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
  if (width <= 0 || height <= 0) return;
  win::TMemoryDC bufferDC(dc);
  if (redraw_ || !buffer_ || bufferWidth_ != width || bufferHeight_ != height) {
    if (!buffer_ || bufferWidth_ != width || bufferHeight_ != height) {
      buffer_.Reset(CreateCompatibleBitmap(dc, width, height));
      bufferWidth_ = width;
      bufferHeight_ = height;
    }
    win::TSelectObject select(bufferDC.Get(), buffer_.Get());
    DrawPicture(bufferDC.Get(), width, height);
    redraw_ = false;
  }
  win::TSelectObject select(bufferDC.Get(), buffer_.Get());
  BitBlt(dc, client.left, client.top, width, height, bufferDC.Get(), 0, 0, SRCCOPY);
}

}  // namespace wendrix
