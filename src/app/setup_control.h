// The setup's configuration: the values stored with the background window. Plain data; the
// background window fills in the default destination at start.
#pragma once
#include <string>
#include <vector>

#include "app/core/setup_sections.h"

namespace wendrix {

// The built-in values name no product: a value left empty that follows from the product's
// name is filled in by CompleteSetupControl.
struct TSetupControl {
  std::string ProgramName;       // names the product; required
  // The product's own id on the machine (the uninstall entry's key); default: ProductId's rule.
  std::string AppId;
  std::string ProgramVersion;    // shown in the software list
  std::string Publisher;
  std::string PublisherURL;
  std::string CaptionName;       // default: the name and version
  // The first character stands for the Program Files directory and is replaced at start.
  std::string TargetPath;        // default: %\<ProgramName>
  std::string ExeName;           // default: <ProgramName>.exe
  std::string HelpFile;          // read by no step
  std::string Uninstaller;       // default: Uninstall <ProgramName>.exe, in the destination
  bool UninstallerInWindows = false;  // sent to the Windows directory instead, registered there
  std::string Scope;              // "machine" (also when empty) or "user"
  bool Custom = false;                // show the account page
  bool ShortcutDesktop = true;
  bool ShortcutSendTo = false;
  bool ShortcutStartMenu = true;
  bool RegisterExt = false;           // make the product the ftp protocol's handler
  // The Programs-menu folder of the shortcuts, below the shell folder named first.
  std::string ProgramsFolder;     // default: Programs\<ProgramName>
  std::string UninstallLinkName;  // default: Uninstall <ProgramName>
  std::string WhatsNewLinkName;   // default: What's New, when WhatsNewFile is given
  std::string WhatsNewFile;       // none: no what's-new shortcut
  // Files the installed product creates later; logged so that the uninstaller removes them.
  std::vector<std::string> DataFiles;
  // The archive entry that never replaces the user's copy in the destination.
  std::string KeptFile;
  std::string ReadmeFile;         // none: the finish page offers no README
  // The finish page's check box that starts the program.
  std::string RunProgramCaption;  // default: Run <ProgramName> now
  // The sections after [Setup]: the product's tasks, files placed elsewhere, shortcuts,
  // registry values, file types and environment.
  TSetupSections Sections;
  // What the setup and the uninstaller show of the product: wpak setup's icon file (relative to
  // the configuration's folder), the software list's icon ({app} for the destination; default:
  // the program), the version information's copyright line.
  std::string SetupIconFile;
  std::string UninstallDisplayIcon;
  std::string Copyright;
  // Running copies of the product (running_programs.h): restarted after they were closed; the
  // seconds they get to close ("" 10); "restart" lets a file still in use be replaced at the
  // next restart ("" or "no": the installation fails instead).
  bool RestartApplications = true;
  std::string CloseApplicationsTimeout;
  std::string ReplaceInUseFiles;
  // Texts wpak setup reads on the build machine (relative to the configuration's folder) and
  // the setup carries: the license to accept, and the notes shown before the destination page
  // and before the finish page. None: no such page.
  std::string LicenseFile;
  std::string InfoBeforeFile;
  std::string InfoAfterFile;
  // The wizard's pictures: one file or several sizes of it separated by commas, relative to the
  // configuration's folder, BMP or PNG; wpak setup carries them as resources (none: the gradient).
  std::string WizardImageFile;       // the tall one of the welcome and finish pages
  std::string WizardSmallImageFile;  // the small one of the other pages
};

}  // namespace wendrix
