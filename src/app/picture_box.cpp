/*
 * Paints by copying a cached, already resampled picture, centred, into the client area. The cache
 * is rebuilt only when the client's width, height or parent colour differs from the values it was
 * made for, so repeated paints of the same size only copy pixels.
 */
#include "app/picture_box.h"

namespace wendrix {

TPictureBox::TPictureBox(win::TWinControl& parent, const TPictureBoxArgs& args)
    : win::TGraphicControl(parent, args.base), pictures_(args.pictures) {}

void TPictureBox::Paint(HDC dc, const RECT& client) {
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0 || !pictures_ || pictures_->empty()) return;
  const COLORREF back = win::ColorToRGB(Parent()->Color());
  // COLORREF keeps red in its low byte; this reorders it to 0xRRGGBB, the form OnBackground takes
  // and the cache key compares.
  const uint32_t rgb = static_cast<uint32_t>(GetRValue(back)) << 16 | GetGValue(back) << 8 | GetBValue(back);
  if (shown_.pixels.empty() || shownForWidth_ != width || shownForHeight_ != height || shownOnColor_ != rgb) {
    const TPicture& source = NearestPicture(*pictures_, width, height);
    const TPictureSize size = FitInside(source, width, height);
    shown_ = ScalePicture(OnBackground(source, rgb), size.width, size.height);
    shownForWidth_ = width;
    shownForHeight_ = height;
    shownOnColor_ = rgb;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shown_.width;
  info.bmiHeader.biHeight = -shown_.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Centring: a 300-pixel-wide client and a 200-pixel-wide picture give a left offset of (300 -
  // 200) / 2 = 50.
  SetDIBitsToDevice(dc, client.left + (width - shown_.width) / 2, client.top + (height - shown_.height) / 2,
                    static_cast<DWORD>(shown_.width), static_cast<DWORD>(shown_.height), 0, 0, 0,
                    static_cast<UINT>(shown_.height), shown_.pixels.data(), &info, DIB_RGB_COLORS);
}

}  // namespace wendrix
