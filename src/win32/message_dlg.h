// The standard message dialog: an icon, the text and a row of buttons, sized to the text and
// centred on the screen, run modally above the active window.
#pragma once
#include <string>

namespace wendrix::win {

enum class TMsgDlgType {
  mtWarning,       // caption "Warning"
  mtError,         // caption "Error"
  mtInformation,   // caption "Information"
  mtConfirmation,  // caption "Confirm"
};

// Buttons, combined with |; they appear in this order.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,     // "&Yes" -> mrYes
  mbNo = 1u << 1,      // "&No" -> mrNo
  mbOK = 1u << 2,      // "OK" -> mrOk
  mbCancel = 1u << 3,  // "Cancel" -> mrCancel
  mbAbort = 1u << 4,   // "&Abort" -> mrAbort
  mbRetry = 1u << 5,   // "&Retry" -> mrRetry
  mbIgnore = 1u << 6,  // "&Ignore" -> mrIgnore
};
using TMsgDlgButtons = unsigned;

// The captions and button texts (UTF-8), English until a program speaking another language
// sets its own; the caller keeps them for as long as dialogs are shown.
struct TMessageDlgTexts {
  const char* warning = "Warning";
  const char* error = "Error";
  const char* information = "Information";
  const char* confirmation = "Confirm";
  const char* yes = "&Yes";
  const char* no = "&No";
  const char* ok = "OK";
  const char* cancel = "Cancel";
  const char* abort = "&Abort";
  const char* retry = "&Retry";
  const char* ignore = "&Ignore";
};
void SetMessageDlgTexts(const TMessageDlgTexts& texts);

// Shows the dialog and returns the pressed button's result. The default button (Enter) is
// defaultButton when given, else OK, else Yes, else Retry; Escape presses Cancel, else No, else OK. Closing the box by its close
// box gives mrCancel, as does a pending terminate request (the dialog then returns at once).
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgButtons defaultButton = 0);

}  // namespace wendrix::win
