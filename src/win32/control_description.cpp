/*
 * Turns a control tree into the text lines the header describes and sends them to another window.
 * DescribeTree walks the children depth-first in creation order, KindOf picks each line's kind,
 * DescribeOne formats its fields, and SendControlsDescription wraps the whole text in WM_COPYDATA.
 */
#include "win32/control_description.h"

#include "win32/application.h"
#include "win32/containers.h"
#include "win32/drive_combo.h"
#include "win32/graphic_controls.h"
#include "win32/std_controls.h"

namespace wendrix::win {

namespace {

// Doubling the backslash keeps a literal backslash followed by n apart from an escaped line feed;
// an unescaped tab or line break would split a field or a line.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// "0x" and lower-case digits, "0" for none (as printf's "%#llx"; printf itself would link the
// runtime's whole formatter into the setup).
std::string Hex(HWND window) {
  unsigned long long value = reinterpret_cast<UINT_PTR>(window);
  if (value == 0) return "0";
  std::string digits;
  // Nibbles are prepended from the lowest up, so no leading zeros appear: 0x2A gives "a", then
  // "2a", then "0x2a".
  for (; value != 0; value >>= 4) digits.insert(digits.begin(), "0123456789abcdef"[value & 15]);
  return "0x" + digits;
}

// The first matching cast wins, so the order of the tests matters for related classes; any other
// class gets nullptr and no line of its own.
const char* KindOf(const TControl& control) {
  if (dynamic_cast<const TLabel*>(&control)) return "label";
  if (dynamic_cast<const TDirLabel*>(&control)) return "dirlabel";
  if (dynamic_cast<const TButton*>(&control)) return "button";
  if (dynamic_cast<const TCheckBox*>(&control)) return "checkbox";
  if (dynamic_cast<const TEdit*>(&control)) return "edit";
  if (dynamic_cast<const TGroupBox*>(&control)) return "groupbox";
  if (dynamic_cast<const TDriveComboBox*>(&control)) return "combobox";
  return nullptr;
}

void DescribeOne(const TControl& control, const char* kind, std::string& out) {
  const auto* window = dynamic_cast<const TWinControl*>(&control);
  const auto* label = dynamic_cast<const TLabel*>(&control);
  const auto* dirLabel = dynamic_cast<const TDirLabel*>(&control);
  const TFontSpec& font = control.Font();
  // A later assignment wins, so a windowed control reports its caption; a control of none of these
  // kinds reports empty text.
  std::string text;
  if (label) text = label->Caption();
  if (dirLabel) text = dirLabel->DirName();
  if (window) text = window->Caption();
  out += std::string("kind=") + kind;
  out += "\thwnd=" + Hex(window ? window->Handle() : nullptr);
  out += "\tparent=" + Hex(control.Parent() ? control.Parent()->Handle() : nullptr);
  out += "\tvis=" + std::to_string(control.Visible() ? 1 : 0);
  out += "\trect=" + std::to_string(control.Left()) + "," + std::to_string(control.Top()) + "," +
         std::to_string(control.Left() + control.Width()) + "," + std::to_string(control.Top() + control.Height());
  out += "\twrap=" + std::to_string(label && label->WordWrap() ? 1 : 0);
  out += "\tprefix=" + std::to_string(!dirLabel && (!label || label->ShowAccelChar()) ? 1 : 0);
  // The design height is scaled to the control's DPI: 11 at 144 DPI gives (1584 + 48) / 96 = 17; a
  // null face name prints as empty.
  out += std::string("\tfont=") + (font.name ? font.name : "") + "," +
         std::to_string(ScaleToDpi(font.height, control.Dpi())) + "," +
         (font.bold ? "1" : "0") + "," + (font.italic ? "1" : "0");
  out += "\ttext=" + Escaped(text) + "\n";
}

void DescribeTree(const TWinControl& parent, std::string& out) {
  for (const auto& control : parent.Controls()) {
    // Children are walked even when their parent window has no kind, so controls inside an
    // unlisted container still appear.
    if (const char* kind = KindOf(*control)) DescribeOne(*control, kind, out);
    if (const auto* window = dynamic_cast<const TWinControl*>(control.get())) DescribeTree(*window, out);
  }
}

}  // namespace

std::string DescribeControls(const TWinControl& root) {
  std::string out;
  DescribeTree(root, out);
  return out;
}

void SendControlsDescription(const TWinControl& root, HWND target) {
  if (!target || !IsWindow(target)) return;
  const std::string description = DescribeControls(root);
  COPYDATASTRUCT data{};
  data.dwData = kControlsDescription;
  // No terminating null is counted, so the receiver must stop after cbData bytes.
  data.cbData = static_cast<DWORD>(description.size());
  data.lpData = const_cast<char*>(description.data());
  // A probe that stopped answering must not hang the program.
  DWORD_PTR ignored = 0;
  // wParam carries root's own window; the call gives up after 2000 ms, or at once on a hung
  // target, and its result is not looked at.
  SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(root.Handle()), reinterpret_cast<LPARAM>(&data),
                      SMTO_ABORTIFHUNG, 2000, &ignored);
}

}  // namespace wendrix::win
