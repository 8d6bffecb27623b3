// The shortcut step: after one question, the SendTo and Desktop shortcuts and the
// Programs-menu folder with the program, the what's-new text (when there is one) and the uninstaller.
#include "app/core/install_log_lines.h"
#include "app/core/installation.h"

namespace wendrix {

void TInstallation::CreateShortcuts(const std::string& destDir) {
  // Only No declines: a box closed otherwise goes on. A box that a confirmed Cancel closed
  // makes nothing.
  if (view_.Confirm(kShortcutQuestion) == TConfirmAnswer::No || view_.CancelRequested()) return;

  TShortcut shortcut;
  shortcut.Description = setup_.ProgramName;
  shortcut.FileName = destDir + setup_.ExeName;
  auto create = [&](const std::string& folder) {
    shortcut.LinkFolder = folder;
    Log(CreateFileLine(system_.CreateShortcut(shortcut)));
  };
  if (setup_.ShortcutSendTo) create("SendTo");
  if (setup_.ShortcutDesktop) create("Desktop");
  if (setup_.ShortcutStartMenu) {
    create(setup_.ProgramsFolder);
    if (!setup_.WhatsNewFile.empty()) {
      shortcut.Description = setup_.WhatsNewLinkName;
      shortcut.FileName = destDir + setup_.WhatsNewFile;
      create(setup_.ProgramsFolder);
    }
    shortcut.Description = setup_.UninstallLinkName;
    shortcut.FileName = UninstallerPath(destDir);
    shortcut.Arguments = destDir + kInstallLogName;
    create(setup_.ProgramsFolder);
  }
}

}  // namespace wendrix
