// The gradient control: a windowless control that fills its area with a two-colour gradient in
// one of eight styles. The picture is drawn into an off-screen bitmap only when the size or a
// property changed; every other paint is one copy of that bitmap.
#pragma once
#include "gradient/gradient_picture.h"
#include "gradient/gradient_shapes.h"
#include "win32/control.h"
#include "win32/handles.h"

namespace wendrix {

using gradient::TGradientStyle;

struct TVuziZadedaraArgs {
  win::TControlBase base{.at = {0, 0, 75, 75}};
  gradient::TGradientSettings settings{};
};

class TVuziZadedara : public win::TGraphicControl {
 public:
  TVuziZadedara(win::TWinControl& parent, const TVuziZadedaraArgs& args);

  // Each setter stores a new value, marks the picture for redrawing and invalidates the
  // control; a value equal to the current one changes nothing. No range test.
  gradient::TColor BeginColor() const { return picture_.Settings().beginColor; }
  void SetBeginColor(gradient::TColor color);
  gradient::TColor EndColor() const { return picture_.Settings().endColor; }
  void SetEndColor(gradient::TColor color);
  TGradientStyle GradientStyle() const { return picture_.Settings().style; }
  void SetGradientStyle(TGradientStyle style);
  int Steps() const { return picture_.Settings().steps; }
  void SetSteps(int steps);
  bool Ctl3D() const { return picture_.Settings().ctl3D; }
  void SetCtl3D(bool ctl3D);
  int StartAngle() const { return picture_.Settings().startAngle; }
  void SetStartAngle(int startAngle);

  // True until the next paint redraws the picture.
  bool RedrawPending() const { return picture_.RedrawPending(); }

  void Paint(HDC dc, const RECT& client) override;
  // Covers its whole area: the parent paints nothing beneath it, so it does not flicker.
  bool Opaque() const override { return true; }

 private:
  void Changed(bool changed);
  void DrawPicture(HDC bufferDC, int width, int height);

  gradient::TGradientPicture picture_;
  win::TBitmapHandle buffer_;
  int bufferWidth_ = 0;
  int bufferHeight_ = 0;
};

}  // namespace wendrix
