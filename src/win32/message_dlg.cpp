/*
 * Builds and runs a message box from the program's own form and controls. It measures the text
 * with the dialog font at the active window's DPI, turns fixed dialog-unit margins and button
 * sizes into pixels, sizes the client area to fit the icon, the wrapped text and a centred row of
 * buttons, and returns the modal result of the button pressed. Title and button captions come from
 * one table for the process, which SetMessageDlgTexts replaces. A default button that is not shown
 * is replaced by a fixed choice, and the cancel button is picked the same way.
 */
#include "win32/message_dlg.h"

#include <algorithm>
#include <vector>

#include "win32/application.h"
#include "win32/dialog_units.h"
#include "win32/form.h"
#include "win32/graphic_controls.h"
#include "win32/std_controls.h"
#include "win32/wide_text.h"

namespace wendrix::win {

namespace {

// Layout in dialog units, converted with the dialog font's average character size.
constexpr int kHorzMargin = 8;
constexpr int kVertMargin = 8;
constexpr int kHorzSpacing = 10;
constexpr int kVertSpacing = 10;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonSpacing = 4;

// One table for the whole process, default-constructed on first use.
TMessageDlgTexts& Texts() {
  static TMessageDlgTexts texts;
  return texts;
}

struct ButtonKind {
  TMsgDlgBtn button;
  // Points at the table field holding the caption; it is read when a dialog is built, so a later
  // SetMessageDlgTexts changes later dialogs.
  const char* TMessageDlgTexts::*caption;
  int result;
};
// The order here is the left-to-right order of the shown buttons, whatever the bits of the mask.
constexpr ButtonKind kButtonKinds[] = {
    {mbYes, &TMessageDlgTexts::yes, mrYes},          {mbNo, &TMessageDlgTexts::no, mrNo},
    {mbOK, &TMessageDlgTexts::ok, mrOk},             {mbCancel, &TMessageDlgTexts::cancel, mrCancel},
    {mbAbort, &TMessageDlgTexts::abort, mrAbort},    {mbRetry, &TMessageDlgTexts::retry, mrRetry},
    {mbIgnore, &TMessageDlgTexts::ignore, mrIgnore},
};

const char* CaptionOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return Texts().warning;
    case TMsgDlgType::mtError:
      return Texts().error;
    case TMsgDlgType::mtInformation:
      return Texts().information;
    case TMsgDlgType::mtConfirmation:
      break;
  }
  // Confirmation, and any value outside the listed cases, gets the confirmation title.
  return Texts().confirmation;
}

LPCWSTR IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return IDI_EXCLAMATION;
    case TMsgDlgType::mtError:
      return IDI_HAND;
    case TMsgDlgType::mtInformation:
      return IDI_ASTERISK;
    case TMsgDlgType::mtConfirmation:
      return IDI_QUESTION;
  }
  return IDI_APPLICATION;
}

TMsgDlgBtn DefaultOf(TMsgDlgButtons buttons) {
  if (buttons & mbOK) return mbOK;
  if (buttons & mbYes) return mbYes;
  // With none of OK, Yes or Retry shown, for example Abort and Ignore alone, no shown button
  // matches and none is made default.
  return mbRetry;
}

TMsgDlgBtn CancelOf(TMsgDlgButtons buttons) {
  // Escape presses Cancel, else No, else OK: Yes and No alone give No.
  if (buttons & mbCancel) return mbCancel;
  if (buttons & mbNo) return mbNo;
  return mbOK;
}

// The system's icon at the control's size: the image of that size where the icon has one.
class TIconImage : public TGraphicControl {
 public:
  TIconImage(TWinControl& parent, const TControlBase& base, LPCWSTR icon) : TGraphicControl(parent, base), icon_(icon) {}
  void Paint(HDC dc, const RECT&) override {
    // With LR_SHARED the system owns the icon, so nothing is destroyed after the draw; the
    // fallback icon is stretched to the control's size by DrawIconEx.
    auto image = static_cast<HICON>(LoadImageW(nullptr, icon_, IMAGE_ICON, Width(), Height(), LR_SHARED));
    if (!image) image = LoadIconW(nullptr, icon_);
    if (image) DrawIconEx(dc, 0, 0, image, Width(), Height(), 0, nullptr, DI_NORMAL);
  }

 private:
  LPCWSTR icon_;
};

constexpr int kIconSize = 32;  // at 96 DPI

}  // namespace

void SetMessageDlgTexts(const TMessageDlgTexts& texts) { Texts() = texts; }

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgButtons defaultButton) {
  // A pending terminate request answers at once, with neither Yes nor No.
  if (Application().Terminated()) return mrCancel;
  // An empty mask becomes OK alone, so the dialog always has a button.
  if (!buttons) buttons = mbOK;
  const TFontSpec font;
  // Laid out for the monitor of the window it asks about.
  const int dpi = Application().DpiOf(GetActiveWindow());
  HFONT fontHandle = Application().Font(font, dpi);
  const TDialogUnits dialogUnits = DialogUnitsOf(fontHandle);
  const SIZE units{dialogUnits.charWidth, dialogUnits.textHeight};
  // Horizontal units are quarters of the character width, vertical ones eighths of the text
  // height: at 6 x 13 the margin is 12 by 13 pixels and a button 75 by 23 (182 / 8 = 22.75,
  // rounded by MulDiv).
  const int horzMargin = MulDiv(kHorzMargin, units.cx, 4);
  const int vertMargin = MulDiv(kVertMargin, units.cy, 8);
  const int horzSpacing = MulDiv(kHorzSpacing, units.cx, 4);
  const int vertSpacing = MulDiv(kVertSpacing, units.cy, 8);
  const int buttonWidth = MulDiv(kButtonWidth, units.cx, 4);
  const int buttonHeight = MulDiv(kButtonHeight, units.cy, 8);
  const int buttonSpacing = MulDiv(kButtonSpacing, units.cx, 4);

  const int iconSize = ScaleToDpi(kIconSize, dpi);
  // The text wraps at half the screen width; DT_CALCRECT sets right to the width used and bottom
  // to the height.
  RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  {
    TWindowDC screen(nullptr);
    TSelectObject select(screen.Get(), fontHandle);
    // These flags match the label's own wrapping, tab and prefix handling, so the measured
    // rectangle holds the painted text.
    DrawTextW(screen.Get(), Wide(text).c_str(), -1, &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  }
  std::vector<ButtonKind> shown;
  for (const ButtonKind& kind : kButtonKinds)
    if (buttons & kind.button) shown.push_back(kind);
  const int buttonCount = static_cast<int>(shown.size());
  // Two buttons at 75 pixels with 6 between them take 156 pixels.
  const int buttonGroupWidth = buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing;
  const int iconTextWidth = iconSize + horzSpacing + textRect.right;
  const int iconTextHeight = std::max(iconSize, static_cast<int>(textRect.bottom));
  // The wider of the icon-and-text row and the button row, plus a margin on each side.
  const int clientWidth = std::max(iconTextWidth, buttonGroupWidth) + 2 * horzMargin;
  const int clientHeight = iconTextHeight + vertSpacing + buttonHeight + 2 * vertMargin;

  TForm dialog(TFormArgs{.caption = CaptionOf(type),
                         .clientWidth = clientWidth,
                         .clientHeight = clientHeight,
                         .borderStyle = TBorderStyle::bsDialog,
                         .position = TPosition::poScreenCenter,
                         .font = font,
                         // Laid out above from the font itself.
                         .scaled = false,
                         .dpi = dpi});
  dialog.Add<TIconImage>(TControlBase{.at = {horzMargin, vertMargin, iconSize, iconSize}}, IconOf(type));
  dialog.Add<TLabel>(TLabelArgs{
      .base = {.at = {horzMargin + iconSize + horzSpacing, vertMargin, textRect.right, textRect.bottom}},
      .caption = text,
      .autoSize = false,
      .wordWrap = true,
      .showAccelChar = false});
  // A requested default that is not among the shown buttons is ignored.
  if (!(defaultButton & buttons)) defaultButton = DefaultOf(buttons);
  const TMsgDlgBtn cancelButton = CancelOf(buttons);
  // Integer halving centres the button row; the row starts below the taller of icon and text.
  int x = (clientWidth - buttonGroupWidth) / 2;
  const int y = vertMargin + iconTextHeight + vertSpacing;
  TButton* focus = nullptr;
  for (const ButtonKind& kind : shown) {
    TButton& button = dialog.Add<TButton>(TButtonArgs{.base = {.at = {x, y, buttonWidth, buttonHeight}},
                                                      .caption = Texts().*kind.caption,
                                                      .isDefault = kind.button == defaultButton,
                                                      .cancel = kind.button == cancelButton,
                                                      .modalResult = kind.result});
    // Focus starts on the default button, so Enter and the focus frame agree.
    if (kind.button == defaultButton) focus = &button;
    x += buttonWidth + buttonSpacing;
  }
  dialog.SetActiveControl(focus);
  // The dialog is local, so it is destroyed once ShowModal returns the result.
  return dialog.ShowModal();
}

}  // namespace wendrix::win
