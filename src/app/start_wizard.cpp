/*
 * Fills the wizard form from the setup configuration and shows it, or ends the application when
 * the configuration's downgrade check refuses. The main form owns the wizard; frmSetup points at
 * it for the rest of the program.
 */
#include <memory>

#include "app/core/wizard_texts.h"
#include "app/main_form.h"
#include "app/downgrade_check.h"
#include "app/setup_form.h"
#include "win32/application.h"

namespace wendrix {

void StartWizard(TfrmMain& mainForm) {
  const TSetupControl& setup = mainForm.SetupControl;
  // A refused downgrade shows no wizard: the application is told to terminate.
  if (!WizardAcceptsDowngrade(setup)) return win::Application().Terminate();
  TfrmSetup& wizard = mainForm.AdoptForm(std::make_unique<TfrmSetup>(mainForm));
  frmSetup = &wizard;

  wizard.SetCaption(SetupCaption(setup.CaptionName));
  wizard.lblDestPath->SetDirName(setup.TargetPath);
  wizard.Browser.InitialDir = BrowseInitialDir(setup.TargetPath);
  wizard.lblWelcome->SetCaption(WelcomeText(setup.ProgramName));
  wizard.lblFinish->SetCaption(FinishText(setup.ProgramName));
  wizard.chkRunProgram->SetCaption(setup.RunProgramCaption);
  // With no readme file named, its checkbox is hidden.
  if (setup.ReadmeFile.empty()) wizard.chkReadme->Hide();
  // The path, custom and finish panels start hidden.
  wizard.pnlPath->Hide();
  wizard.pnlCustom->Hide();
  wizard.pnlFinish->Hide();
  // The stored form browses with a read-only field; the configuration decides.
  wizard.Browser.TargetFolder = setup.ProgramName;
  wizard.Browser.ReadOnly = false;
  wizard.Show();
}

}  // namespace wendrix
