// How a stored form's placements become pixels when the dialog font at run time is not the
// one the form was laid out with: x follows the font's average character width and y its text
// height, both relative to the design font, the way dialog units work. A font that is no wider
// or taller than the design font leaves the stored layout as it is, pixel for pixel.
// Plain arithmetic, no window calls.
#pragma once

namespace wendrix::win {

// The forms were laid out with "MS Sans Serif" at a character height of 10 or 11 pixels: the
// 8-point face, whose dialog base units are 6 x 13 pixels.
inline constexpr int kDesignCharWidth = 6;
inline constexpr int kDesignTextHeight = 13;

// A font's dialog base units: the average width of the 52 letters of the alphabet, rounded
// ((extent / 26 + 1) / 2), and the text height (tmHeight).
struct TDialogUnits {
  int charWidth = kDesignCharWidth;
  int textHeight = kDesignTextHeight;
};

class TLayoutScale {
 public:
  // No scaling.
  constexpr TLayoutScale() = default;
  // Scales by runTime / design on each axis, never below 1: a narrower or shorter font fits
  // the stored room already.
  constexpr TLayoutScale(TDialogUnits runTime, TDialogUnits design) {
    if (runTime.charWidth > design.charWidth && design.charWidth > 0) {
      xNum_ = runTime.charWidth;
      xDen_ = design.charWidth;
    }
    if (runTime.textHeight > design.textHeight && design.textHeight > 0) {
      yNum_ = runTime.textHeight;
      yDen_ = design.textHeight;
    }
  }

  // Pixels laid out at `fromDpi`, shown at `toDpi`: both axes by toDpi / fromDpi, smaller too.
  static constexpr TLayoutScale BetweenDpi(int toDpi, int fromDpi) {
    TLayoutScale scale;
    if (toDpi > 0 && fromDpi > 0) {
      scale.xNum_ = scale.yNum_ = toDpi;
      scale.xDen_ = scale.yDen_ = fromDpi;
    }
    return scale;
  }

  constexpr bool Identity() const { return xNum_ == xDen_ && yNum_ == yDen_; }

  // A coordinate, rounded to the nearest pixel (halves away from zero).
  constexpr int X(int x) const { return Scale(x, xNum_, xDen_); }
  constexpr int Y(int y) const { return Scale(y, yNum_, yDen_); }
  // Sizes go through their edges, so that controls that touch in the stored layout still touch.
  constexpr int Width(int left, int width) const { return X(left + width) - X(left); }
  constexpr int Height(int top, int height) const { return Y(top + height) - Y(top); }

 private:
  static constexpr int Scale(int value, int num, int den) {
    const long long product = static_cast<long long>(value) * num;
    const long long half = den / 2;
    return static_cast<int>(product >= 0 ? (product + half) / den : -((-product + half) / den));
  }

  int xNum_ = 1;
  int xDen_ = 1;
  int yNum_ = 1;
  int yDen_ = 1;
};

}  // namespace wendrix::win
