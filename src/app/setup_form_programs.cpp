// The wizard's part in running copies of the product: the page that lists the programs using
// the destination's files and asks whether to close them, the closing and starting again
// around the installation, and the finish page's choice to restart the computer.
#include "app/core/running_programs.h"
#include "app/main_form.h"
#include "app/program_closer.h"
#include "app/program_texts.h"
#include "app/setup_form.h"
#include "app/setup_run.h"
#include "win32/message_dlg.h"

namespace wendrix {

using namespace win;

bool TfrmSetup::FindPrograms(const std::string& destination) {
  const std::vector<TRunningProgram> found = ProgramsUsing(destination);
  programsFound_ = !found.empty();
  std::string list;
  for (const TRunningProgram& program : found) {
    const size_t slash = program.imagePath.find_last_of('\\');
    list += (list.empty() ? "" : "\n") + program.imagePath.substr(slash + 1) + kProgramInFolder +
            program.imagePath.substr(0, slash) + ")";
  }
  lblPrograms->SetCaption(list);
  return programsFound_;
}

// Found again now, as the user may have closed some meanwhile.
std::vector<TRunningProgram> TfrmSetup::CloseFoundPrograms() {
  if (!programsFound_) return {};
  const TSetupControl& setup = mainForm_.SetupControl;
  TSetupCommandLine switches;
  switches.closeApplications = CommandLineClosing;
  switches.restartApplications = CommandLineRestartsPrograms;
  const TClosePlan plan = PlanClosing(
      switches, setup.RestartApplications,
      rbClosePrograms->Checked() ? TCloseAnswer::CloseThem : TCloseAnswer::LeaveThem);
  return CloseRunningCopies(lblDestPath->DirName(), plan,
                            CloseTimeoutSeconds(setup.CloseApplicationsTimeout).value_or(kDefaultCloseTimeoutSeconds));
}

// The finish page's programs would start the old files: the restart's choice takes their place.
void TfrmSetup::ShowRestartChoice() {
  if (!installation_->RestartNeeded()) return;
  chkRunProgram->SetChecked(false);
  chkRunProgram->Hide();
  chkReadme->Hide();
  for (win::TCheckBox* box : chkPostInstall) {
    box->SetChecked(false);
    box->Hide();
  }
  lblRestart->Show();
  // /NORESTART: the page says a restart is needed and leaves it to the user.
  if (!RestartAllowed()) return;
  rbRestartNow->Show();
  rbRestartLater->Show();
}

void TfrmSetup::RestartIfChosen() {
  if (!installation_->RestartNeeded() || !RestartAllowed() || !rbRestartNow->Checked()) return;
  if (!RestartComputer()) MessageDlg(kRestartFailedText, TMsgDlgType::mtWarning, mbOK);
}

}  // namespace wendrix
