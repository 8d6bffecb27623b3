// The setup's configuration: the values stored with the background window. Plain data; the
// background window fills in the default destination at start.
#pragma once
#include <string>

namespace wendrix {

struct TSetupControl {
  std::string ProgramName = "Wendrix";
  std::string CaptionName = "Wendrix 2.71";
  // The first character stands for the Program Files directory and is replaced at start.
  std::string TargetPath = "%\\Wendrix";
  std::string ExeName = "Wendrix.exe";
  std::string HelpFile = "Wendrix.hlp";    // read by no step
  std::string Uninstaller = "unwend.exe";  // read by no step: they use the fixed name
  bool Custom = false;                     // show the account page
  bool ShortcutDesktop = true;
  bool ShortcutSendTo = true;
  bool ShortcutStartMenu = true;
  bool RegisterExt = true;                 // make the product the ftp protocol's handler
};

}  // namespace wendrix
