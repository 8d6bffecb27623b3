// The constants that paths and values of the configuration's sections may hold: "{app}\bin",
// "{userappdata}\Zorbit", "{{" for a brace. The builder checks that every constant is known;
// the setup replaces them once it knows the destination and the machine's folders.
#pragma once
#include <string>
#include <string_view>

#include "app/core/install_scope.h"

namespace wendrix {

// The folders the constants stand for, each without a trailing backslash.
struct TConstantFolders {
  std::string app;  // the destination
  std::string group;  // the product's Programs-menu folder (ProgramsFolder, in the scope's programs)
  std::string userdesktop, commondesktop;
  std::string userprograms, commonprograms;
  std::string userappdata, localappdata, commonappdata;
  std::string userdocs;
  std::string sys, win, pf, sendto;
  // Chooses the {auto...} constants: the common folder for the machine, the user's for one user.
  TInstallScope scope = TInstallScope::Machine;
};

// Why the text's constants cannot be expanded ("unknown constant {foo}", "a { without its }"),
// empty when every one is known.
std::string ConstantsFault(std::string_view text);

// The text with every constant replaced by its folder. Text with a fault (see ConstantsFault) is
// left as it stands from the fault on; the builder refuses such text before a setup carries it.
std::string ExpandConstants(std::string_view text, const TConstantFolders& folders);

}  // namespace wendrix
