// Lengths of the design, laid out at 96 dots per inch, at another DPI. Plain arithmetic, no
// window calls.
#pragma once

namespace wendrix::win {

inline constexpr int kDesignDpi = 96;

// `value` at `toDpi` for a length meant at `fromDpi`, rounded to the nearest pixel (halves away
// from zero, as MulDiv rounds); a DPI that is not positive leaves the value as it is.
constexpr int ScaleBetweenDpi(int value, int toDpi, int fromDpi) {
  if (toDpi <= 0 || fromDpi <= 0) return value;
  const long long product = static_cast<long long>(value) * toDpi;
  const long long half = fromDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / fromDpi : -((-product + half) / fromDpi));
}

// A length of the design (96 DPI) at `dpi`.
constexpr int ScaleToDpi(int value, int dpi) { return ScaleBetweenDpi(value, dpi, kDesignDpi); }

}  // namespace wendrix::win
