/*
 * Implements a drop-down list of drives. BuildList adds one item per bit set in the logical-drive
 * mask and keeps letters_ parallel to the items, so an item index maps to its letter. drive_ holds
 * the lower-case current letter: SelectItem shows it, SetDrive changes it and runs onChange, and
 * ShowDrive changes it silently. A user's selection runs onClick first and then SetDrive.
 */
#include "win32/drive_combo.h"

#include <cctype>

#include "win32/wide_text.h"

namespace wendrix::win {

namespace {

constexpr int kDropDownHeight = 200;
constexpr int kDriveLetters = 26;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "c: [label]" for drives whose label can be read without waiting for a medium, else "c:".
std::wstring DriveText(char letter) {
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  std::wstring text = {static_cast<wchar_t>(letter), L':'};
  const UINT type = GetDriveTypeW(root);
  // Labels are read only for fixed and RAM drives; other drive types show just the letter.
  if (type == DRIVE_FIXED || type == DRIVE_RAMDISK) {
    wchar_t label[MAX_PATH + 1] = {};
    // No "insert a disk" box from the system for a drive that does not answer.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
    SetErrorMode(previousMode);
    // An empty label or a failed read leaves just "c:".
    if (ok && label[0]) text += std::wstring(L" [") + label + L"]";
  }
  return text;
}

}  // namespace

TDriveComboBox::TDriveComboBox(TWinControl& parent, const TDriveComboBoxArgs& args)
    : TWinControl(&parent, args.base) {
  CreateSystemControl(L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0);
  MoveToBounds();
  wchar_t current[MAX_PATH] = {};
  // Keeps the default 'c' unless the current directory starts with an ASCII letter and a colon; a
  // path without a drive letter does not match.
  if (GetCurrentDirectoryW(MAX_PATH, current) >= 2 && current[1] == L':' && current[0] < 0x80)
    drive_ = Lower(static_cast<char>(current[0]));
  BuildList();
  onClick = args.onClick;
  onChange = args.onChange;
}

void TDriveComboBox::MoveToBounds() {
  // A drop-down list's window height includes its list.
  if (Handle()) MoveWindow(Handle(), Left(), Top(), Width(), Height() + kDropDownHeight, TRUE);
}

void TDriveComboBox::BuildList() {
  SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
  letters_.clear();
  const DWORD drives = GetLogicalDrives();
  for (int i = 0; i < kDriveLetters; ++i) {
    // Bit i of the mask is drive 'a'+i, e.g. mask 0x5 yields a and c.
    if (!(drives & (1u << i))) continue;
    const char letter = static_cast<char>('a' + i);
    letters_.push_back(letter);
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DriveText(letter).c_str()));
  }
  // A drive_ that is no longer present selects nothing.
  SelectItem(drive_);
}

void TDriveComboBox::SelectItem(char drive) {
  // Stays -1 when the letter is not listed, which clears the selection.
  int index = -1;
  for (size_t i = 0; i < letters_.size(); ++i)
    if (letters_[i] == drive) index = static_cast<int>(i);
  SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TDriveComboBox::SetDrive(char drive) {
  drive = Lower(drive);
  if (drive == drive_) return;
  drive_ = drive;
  SelectItem(drive_);
  if (onChange) onChange();
}

void TDriveComboBox::ShowDrive(char drive) {
  drive_ = Lower(drive);
  SelectItem(drive_);
}

bool TDriveComboBox::Notify(WORD code) {
  if (code != CBN_SELCHANGE) return false;
  const auto index = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
  // With no valid selection the notification counts as handled, but nothing changes.
  if (index < 0 || index >= static_cast<int>(letters_.size())) return true;
  const char chosen = letters_[static_cast<size_t>(index)];
  // Drive still holds the previous letter while onClick runs.
  if (onClick) onClick();
  SetDrive(chosen);
  return true;
}

}  // namespace wendrix::win
