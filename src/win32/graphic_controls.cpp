/*
 * Paints the windowless label, bevel, progress gauge and path label. Each Paint override gets the
 * parent's device context and the control's client rectangle, and uses three local helpers that
 * create a pen or brush per call and release it, and undo its selection, when the helper returns.
 * TLabel measures its text with the same DrawTextW flags it paints with, so an autosized label's
 * bounds fit what Paint draws; it measures again on construction, on a caption change and on a DPI
 * change. TGauge derives both the fill width and the printed number from PercentDone, so bar and
 * text agree, and its setters, like the others, repaint only on a change.
 */
#include "win32/graphic_controls.h"

#include <algorithm>

#include "win32/application.h"
#include "win32/wide_text.h"

namespace wendrix::win {

namespace {

// LineTo leaves out its end point, so Line(dc, 0, 0, w, 0, c) colours pixels 0 to w-1 of a row.
void Line(HDC dc, int x1, int y1, int x2, int y2, TColor color) {
  TPen pen(CreatePen(PS_SOLID, 1, ColorToRGB(color)));
  TSelectObject select(dc, pen.Get());
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// Top and left in one colour, bottom and right in the other; the right and bottom edges of
// `r` are drawn (inclusive).
void BevelRect(HDC dc, const RECT& r, TColor topLeft, TColor bottomRight) {
  {
    TPen pen(CreatePen(PS_SOLID, 1, ColorToRGB(topLeft)));
    // Declared after the pen, the selection is undone before the pen is deleted, so the object is
    // never deleted while still selected.
    TSelectObject select(dc, pen.Get());
    POINT points[] = {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}};
    Polyline(dc, points, 3);
  }
  TPen pen(CreatePen(PS_SOLID, 1, ColorToRGB(bottomRight)));
  TSelectObject select(dc, pen.Get());
  // Polyline also leaves out its last point: the second stroke starts at the top-right corner the
  // first left out and stops short of the bottom-left corner the first drew, so each corner gets
  // exactly one colour.
  POINT points[] = {{r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  Polyline(dc, points, 3);
}

void FillColor(HDC dc, const RECT& r, TColor color) {
  TBrush brush(CreateSolidBrush(ColorToRGB(color)));
  FillRect(dc, &r, brush.Get());
}

}  // namespace

// --- TLabel -----------------------------------------------------------------------------------

TLabel::TLabel(TWinControl& parent, const TLabelArgs& args)
    : TGraphicControl(parent, args.base),
      caption_(args.caption),
      autoSize_(args.autoSize),
      wordWrap_(args.wordWrap),
      transparent_(args.transparent),
      color_(args.color),
      showAccelChar_(args.showAccelChar) {
  // Sizing here gives an autosized label its bounds before the first paint; the given width still
  // matters with wordWrap, as the wrap width.
  if (autoSize_) AdjustSize();
}

// AdjustSize and Paint share these flags so that measured and drawn text agree; without
// DT_NOPREFIX the "&" is hidden and the next letter underlined.
UINT TLabel::DrawFlags() const {
  // In a right-to-left program the mirrored form puts the left edge on the right; the text
  // reads from there too.
  return DT_LEFT | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | (showAccelChar_ ? 0 : DT_NOPREFIX) |
         (Application().RightToLeft() ? DT_RTLREADING : 0);
}

void TLabel::AdjustSize() {
  // The label has no window of its own, so it measures on the screen's device context with its own
  // font selected.
  TWindowDC screen(nullptr);
  TSelectObject font(screen.Get(), FontHandle());
  // With wordWrap the width stays and DT_CALCRECT finds the height; with right at 0 and no
  // wrapping, DT_CALCRECT widens the rectangle to the text.
  RECT r{0, 0, wordWrap_ ? Width() : 0, 0};
  // An empty label keeps the height of one line.
  const std::string text = caption_.empty() ? std::string(" ") : caption_;
  const std::wstring wide = Wide(text);
  DrawTextW(screen.Get(), wide.c_str(), -1, &r, DrawFlags() | DT_CALCRECT);
  // An italic last letter leans out beyond its advance; the label keeps room for it.
  ABC last{};
  if (Font().italic && !wordWrap_ && !wide.empty() &&
      GetCharABCWidthsW(screen.Get(), wide.back(), wide.back(), &last) && last.abcC < 0)
    r.right -= last.abcC;
  // Only the size changes; the label keeps its position.
  SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
}

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (autoSize_) AdjustSize();
  Invalidate();
}

void TLabel::Paint(HDC dc, const RECT& client) {
  // Background: the label's own colour, else the parent's, else clBtnFace when there is no parent.
  if (!transparent_) FillColor(dc, client, color_ != clDefault ? color_ : (Parent() ? Parent()->Color() : clBtnFace));
  TSelectObject font(dc, FontHandle());
  // Text must not paint its own background over the fill, or over what lies beneath a transparent
  // label.
  SetBkMode(dc, TRANSPARENT);
  RECT r = client;
  // The highlight copy goes one pixel down and right first; the shadow copy drawn last covers it,
  // so only its lower-right edge shows.
  if (!Enabled()) {
    // Disabled text: embossed, as the system draws it.
    OffsetRect(&r, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextW(dc, Wide(caption_).c_str(), -1, &r, DrawFlags());
    OffsetRect(&r, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  } else {
    SetTextColor(dc, ColorToRGB(Font().color));
  }
  DrawTextW(dc, Wide(caption_).c_str(), -1, &r, DrawFlags());
}

// --- TBevel -----------------------------------------------------------------------------------

TBevel::TBevel(TWinControl& parent, const TBevelArgs& args)
    : TGraphicControl(parent, args.base), shape_(args.shape), style_(args.style) {}

void TBevel::Paint(HDC dc, const RECT& client) {
  TColor first = clBtnShadow;
  TColor second = clBtnHighlight;
  // Lowered puts the shadow top-left and the highlight bottom-right; raised swaps them.
  if (style_ == TBevelStyle::bsRaised) std::swap(first, second);
  // Drawing is relative to 0,0, so the client rectangle's right and bottom serve as width and
  // height.
  const int w = client.right, h = client.bottom;
  switch (shape_) {
    case TBevelShape::bsBox:
      // BevelRect draws its right and bottom edges, so w-1 and h-1 are the last column and row;
      // with w = 10 the box spans columns 0 to 9.
      BevelRect(dc, RECT{0, 0, w - 1, h - 1}, first, second);
      break;
    case TBevelShape::bsFrame:
      // An etched line: the light copy one pixel inside the dark one.
      BevelRect(dc, RECT{1, 1, w - 1, h - 1}, second, second);
      // With w = 10 the light box spans columns 1 to 9 and the dark one 0 to 8; drawn second, the
      // dark one wins where they overlap.
      BevelRect(dc, RECT{0, 0, w - 2, h - 2}, first, first);
      break;
    case TBevelShape::bsTopLine:
      Line(dc, 0, 0, w, 0, first);
      Line(dc, 0, 1, w, 1, second);
      break;
    case TBevelShape::bsBottomLine:
      // The two last rows of the control, dark above light for a lowered bevel.
      Line(dc, 0, h - 2, w, h - 2, first);
      Line(dc, 0, h - 1, w, h - 1, second);
      break;
    case TBevelShape::bsLeftLine:
      Line(dc, 0, 0, 0, h, first);
      Line(dc, 1, 0, 1, h, second);
      break;
    case TBevelShape::bsRightLine:
      Line(dc, w - 2, 0, w - 2, h, first);
      Line(dc, w - 1, 0, w - 1, h, second);
      break;
  }
}

// --- TGauge -----------------------------------------------------------------------------------

TGauge::TGauge(TWinControl& parent, const TGaugeArgs& args)
    : TGraphicControl(parent, args.base),
      minValue_(args.minValue),
      maxValue_(std::max(args.minValue, args.maxValue)),
      progress_(std::clamp(args.progress, minValue_, maxValue_)),
      border_(args.border),
      foreColor_(args.foreColor),
      backColor_(args.backColor) {}

void TGauge::SetProgress(int progress) {
  // Clamping before the comparison means that with range 0..100 and progress 100, SetProgress(150)
  // becomes 100 and does not repaint.
  progress = std::clamp(progress, minValue_, maxValue_);
  if (progress == progress_) return;
  progress_ = progress;
  Invalidate();
}

int TGauge::PercentDone() const {
  // The constructor keeps maxValue_ at or above minValue_, so apart from this equal case the
  // divisor is positive.
  if (maxValue_ == minValue_) return 0;
  // The 64-bit product cannot overflow, and the division truncates: range 0..3 with progress 2
  // gives 200 / 3 = 66.
  return static_cast<int>(static_cast<long long>(progress_ - minValue_) * 100 / (maxValue_ - minValue_));
}

void TGauge::Paint(HDC dc, const RECT& client) {
  RECT inner = client;
  if (border_) {
    FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&inner, -1, -1);
  }
  // The fill follows the whole percentage, not the raw progress: an inner width of 200 at 37
  // percent gives 74 pixels.
  const int doneWidth = static_cast<int>((inner.right - inner.left) * static_cast<long long>(PercentDone()) / 100);
  const RECT done{inner.left, inner.top, inner.left + doneWidth, inner.bottom};
  const RECT rest{inner.left + doneWidth, inner.top, inner.right, inner.bottom};
  FillColor(dc, done, foreColor_);
  FillColor(dc, rest, backColor_);

  const std::string text = std::to_string(PercentDone()) + "%";
  TSelectObject font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  // The text in the opposite colour of what lies beneath each part of it.
  for (const auto& [part, color] : {std::pair{done, backColor_}, std::pair{rest, foreColor_}}) {
    // At 0 or 100 percent one part is empty and its pass is skipped.
    if (part.right <= part.left) continue;
    // Restoring the device context after each pass drops that pass's clip region before the next.
    TSavedDC saved(dc);
    IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
    SetTextColor(dc, ColorToRGB(color));
    RECT r = inner;
    DrawTextW(dc, Wide(text).c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// --- TDirLabel --------------------------------------------------------------------------------

TDirLabel::TDirLabel(TWinControl& parent, const TDirLabelArgs& args)
    : TGraphicControl(parent, args.base), dirName_(args.dirName) {}

void TDirLabel::SetDirName(const std::string& dirName) {
  if (dirName == dirName_) return;
  dirName_ = dirName;
  Invalidate();
}

void TDirLabel::Paint(HDC dc, const RECT& client) {
  // Always painted opaque in the parent's colour, clBtnFace without a parent.
  FillColor(dc, client, Parent() ? Parent()->Color() : clBtnFace);
  TSelectObject font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font().color));
  RECT r = client;
  // DT_PATH_ELLIPSIS only changes what is drawn, never dirName_.
  DrawTextW(dc, Wide(dirName_).c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
}

}  // namespace wendrix::win
