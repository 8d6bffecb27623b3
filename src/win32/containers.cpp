/*
 * Paints the panel's bevels and the group box's etched frame and caption over the base background.
 * Both also shrink ClientArea inside that frame, so Realign keeps aligned children clear of it.
 */
#include "win32/containers.h"

#include "win32/application.h"
#include "win32/wide_text.h"

namespace wendrix::win {

namespace {

constexpr wchar_t kPanelClass[] = L"WendrixPanel";
constexpr wchar_t kGroupBoxClass[] = L"WendrixGroupBox";
constexpr int kGroupCaptionIndent = 8;

// One line of bevel: shadow at the top and left when lowered, highlight when raised.
void DrawBevel(HDC dc, RECT& r, TBevelCut cut) {
  // bvNone draws nothing and leaves r unchanged, which matches the 0 that BevelWidth counts for
  // it.
  if (cut == TBevelCut::bvNone) return;
  DrawEdge(dc, &r, cut == TBevelCut::bvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  // Each bevel takes one pixel, so the inner bevel is drawn inside the outer one; with both set
  // the border is 2 pixels, as BevelWidth reports.
  InflateRect(&r, -1, -1);
}

}  // namespace

TPanel::TPanel(TWinControl& parent, const TPanelArgs& args)
    : TWinControl(&parent, args.base), bevelOuter_(args.bevelOuter), bevelInner_(args.bevelInner) {
  if (args.color != clDefault) SetColor(args.color);
  // WS_EX_CONTROLPARENT lets the dialog manager tab into the panel's children.
  CreateOwnWindow(kPanelClass, "", WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT);
}

int TPanel::BevelWidth() const {
  return (bevelOuter_ != TBevelCut::bvNone ? 1 : 0) + (bevelInner_ != TBevelCut::bvNone ? 1 : 0);
}

RECT TPanel::ClientArea() const {
  RECT r = TWinControl::ClientArea();
  InflateRect(&r, -BevelWidth(), -BevelWidth());
  return r;
}

void TPanel::PaintBackground(HDC dc, const RECT& update) {
  TWinControl::PaintBackground(dc, update);
  // The base ClientArea, not the override, so the bevels sit at the window's edge.
  RECT r = TWinControl::ClientArea();
  DrawBevel(dc, r, bevelOuter_);
  DrawBevel(dc, r, bevelInner_);
}

TGroupBox::TGroupBox(TWinControl& parent, const TGroupBoxArgs& args) : TWinControl(&parent, args.base) {
  if (args.color != clDefault) SetColor(args.color);
  CreateOwnWindow(kGroupBoxClass, args.caption, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT);
}

RECT TGroupBox::ClientArea() const {
  RECT r = TWinControl::ClientArea();
  // The top reserves the caption's font height at this control's dpi plus 2, and then 2 more
  // pixels come off every side for the frame.
  r.top += ScaleToDpi(Font().height, Dpi()) + 2;
  InflateRect(&r, -2, -2);
  return r;
}

void TGroupBox::PaintBackground(HDC dc, const RECT& update) {
  TWinControl::PaintBackground(dc, update);
  TSelectObject font(dc, FontHandle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT frame = TWinControl::ClientArea();
  // The frame's top line runs through the middle of the caption's line, so the caption sits on it.
  frame.top += metrics.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::string caption = Caption();
  if (caption.empty()) return;
  // The caption interrupts the top line.
  RECT text{kGroupCaptionIndent, 0, 0, 0};
  // DT_CALCRECT only measures the text and sets the rectangle's right and bottom from the indent;
  // nothing is drawn.
  DrawTextW(dc, Wide(caption).c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
  // The opaque background in the box's colour blanks the frame line behind the text.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, ColorToRGB(Color()));
  SetTextColor(dc, ColorToRGB(Enabled() ? Font().color : clBtnShadow));
  DrawTextW(dc, Wide(caption).c_str(), -1, &text, DT_SINGLELINE);
}

LRESULT TGroupBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = TWinControl::WndProc(message, wParam, lParam);
  // The caption is drawn by PaintBackground, not by the system, so a new caption needs a repaint.
  if (message == WM_SETTEXT) Invalidate();
  return result;
}

}  // namespace wendrix::win
