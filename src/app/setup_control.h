// The setup's configuration: the values stored with the background window. Plain data; the
// background window fills in the default destination at start.
#pragma once
#include <string>
#include <vector>

namespace wendrix {

struct TSetupControl {
  std::string ProgramName = "Wendrix";
  std::string CaptionName = "Wendrix 2.71";
  // The first character stands for the Program Files directory and is replaced at start.
  std::string TargetPath = "%\\Wendrix";
  std::string ExeName = "Wendrix.exe";
  std::string HelpFile = "Wendrix.hlp";    // read by no step
  std::string Uninstaller = "unwend.exe";  // sent to the Windows directory, registered there
  bool Custom = false;                     // show the account page
  bool ShortcutDesktop = true;
  bool ShortcutSendTo = true;
  bool ShortcutStartMenu = true;
  bool RegisterExt = true;                 // make the product the ftp protocol's handler
  // The Programs-menu folder of the shortcuts, below the shell folder named first.
  std::string ProgramsFolder = "Programs\\Wendrix";
  std::string UninstallLinkName = "Uninstall Wendrix";
  std::string WhatsNewLinkName = "whatsnew";
  std::string WhatsNewFile = "whatsnew.txt";
  // Files the installed product creates later; logged so that the uninstaller removes them.
  std::vector<std::string> DataFiles = {"wendrix.ini", "wendrix.log", "stats.dat", "sites.ini"};
  // The archive entry that never replaces the user's copy in the destination.
  std::string KeptFile = "SITES.INI";
  std::string ReadmeFile = "readme.txt";
  // The finish page's check box that starts the program.
  std::string RunProgramCaption = "Run Wendrix now";
};

}  // namespace wendrix
