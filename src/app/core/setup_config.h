// The setup's configuration as INI text, as it travels in the executable (resource "WPAK"
// "SETUP") and as a vendor writes it for the builder. One key per TSetupControl property:
//
//   ; comment                      lines starting with ; or # are comments
//   [Setup]                        first; the header may be left out when only keys come
//   ProgramName = Acme Viewer      spaces around key and value are dropped; "..." keeps them
//   ShortcutDesktop = False        True/False, Yes/No, 1/0 (any letter case)
//   DataFiles = acme.ini, acme.log file names separated by commas
//
// The sections [Tasks], [Files], [Icons], [Registry], [FileTypes], [Environment], [Run] and
// [UninstallRun] follow, in any order, each as often as wanted (entries append), one
// "Name: value; ..." entry a line (config/sections_reader.h). Keys are matched without regard to letter case. A key that is left out keeps the stored
// value. Names that become files or registry keys are checked, so that no configuration makes
// the setup write outside the destination, the Windows directory or its shell folders.
#pragma once
#include <string>
#include <string_view>

#include "app/setup_control.h"
#include "compress/exceptions.h"

namespace wendrix {

// A configuration that cannot be used; the message starts with "line N: " when a line is at fault.
class ESetupConfigError : public Exception {
 public:
  using Exception::Exception;
};

// The configuration the text gives, every key not given at its built-in value (which names no
// product) or, where it follows from the product's name, completed by CompleteSetupControl. A byte-order mark
// and CR LF line ends are accepted. Raises ESetupConfigError naming the line and the key for an
// unknown key or section, a key given twice, a line without "=", or a value that is not allowed.
TSetupControl ReadSetupConfig(std::string_view text);

// The values that follow from the product's name, filled in where left empty: the caption,
// the destination, the program, the uninstaller and its shortcut, the Programs-menu folder, the
// finish page's caption (and the what's-new shortcut's name when a what's-new file is given).
// Nothing is filled in while ProgramName is empty.
TSetupControl CompleteSetupControl(TSetupControl setup);

// Every key with its value, in declaration order, as ReadSetupConfig reads it back; keys whose
// value is empty (the built-in "none") are left out. The sections follow, those without entries
// left out: without sections the text is [Setup] alone.
std::string WriteSetupConfig(const TSetupControl& setup);

}  // namespace wendrix
