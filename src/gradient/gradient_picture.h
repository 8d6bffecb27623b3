// When the gradient's off-screen picture must be drawn again: after a change of a property to a
// different value or of the picture's size, and never otherwise, so that every other paint is
// one copy of the picture.
#pragma once
#include "gradient/gradient_shapes.h"

namespace wendrix::gradient {

class TGradientPicture {
 public:
  explicit TGradientPicture(const TGradientSettings& settings = {}) : settings_(settings) {}

  const TGradientSettings& Settings() const { return settings_; }

  // Each setter stores a different value, marks the picture for redrawing and returns true (the
  // caller then invalidates the control); an equal value changes nothing and returns false.
  bool SetBeginColor(TColor color) { return Change(settings_.beginColor, color); }
  bool SetEndColor(TColor color) { return Change(settings_.endColor, color); }
  bool SetStyle(TGradientStyle style) { return Change(settings_.style, style); }
  bool SetSteps(int steps) { return Change(settings_.steps, steps); }
  bool SetCtl3D(bool ctl3D) { return Change(settings_.ctl3D, ctl3D); }
  bool SetStartAngle(int startAngle) { return Change(settings_.startAngle, startAngle); }

  bool RedrawPending() const { return redraw_; }
  // True when a paint at this size must draw the picture rather than copy the last one.
  bool NeedsRedraw(int width, int height) const { return redraw_ || width != width_ || height != height_; }
  // Records that the picture now shows the settings at this size.
  void Redrawn(int width, int height) {
    redraw_ = false;
    width_ = width;
    height_ = height;
  }

 private:
  template <class T>
  bool Change(T& field, T value) {
    if (field == value) return false;
    field = value;
    redraw_ = true;
    return true;
  }

  TGradientSettings settings_;
  bool redraw_ = true;
  int width_ = -1;
  int height_ = -1;
};

}  // namespace wendrix::gradient
