// The setup wizard: welcome, account, destination and finish pages on one fixed window with a
// single Next button whose meaning follows the page. The page step itself is TWizardFlow; this
// form only provides its windows and the answers of its boxes.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/destination_gate.h"
#include "app/core/installation.h"
#include "app/core/wizard_flow.h"
#include "app/destination_machine.h"
#include "app/install_system.h"
#include "app/program_closer.h"
#include "app/text_page_controls.h"
#include "app/picture_box.h"
#include "gradient/vuzi_zadedara.h"
#include "shell/browse_dlg.h"
#include "win32/run_program.h"
#include "win32/containers.h"
#include "win32/form.h"
#include "win32/graphic_controls.h"
#include "win32/std_controls.h"

namespace wendrix {

class TfrmMain;

class TfrmSetup : public win::TForm, private TWizardWindow, private TDestinationDialogs {
 public:
  // Created hidden, owned by the background window, whose CurrentPage it drives and whose
  // configuration it reads.
  explicit TfrmSetup(TfrmMain& mainForm);
  ~TfrmSetup() override;

  // The page step; the installation hangs on its onInstall.
  TWizardFlow& Flow() { return flow_; }
  // The destination with one trailing backslash; empty until the destination page is left.
  const std::string& DestDir() const { return flow_.DestDir(); }
  // The answer to the backup question (Yes); false until asked.
  bool BackupFiles() const { return flow_.BackupFiles(); }

  win::TPanel* Panel2 = nullptr;
  win::TPanel* Panel3 = nullptr;
  TVuziZadedara* VuziZadedara1 = nullptr;
  win::TBevel* Bevel1 = nullptr;
  win::TPanel* Panel1 = nullptr;
  win::TButton* btnNext = nullptr;
  win::TButton* btnCancel = nullptr;

  win::TPanel* pnlStart = nullptr;
  win::TLabel* lblWelcome = nullptr;
  win::TLabel* Label2 = nullptr;
  win::TLabel* Label3 = nullptr;

  win::TPanel* pnlCustom = nullptr;
  win::TLabel* Label10 = nullptr;
  win::TLabel* Label8 = nullptr;
  win::TEdit* txtUser = nullptr;
  win::TLabel* Label9 = nullptr;
  win::TEdit* txtPass = nullptr;
  win::TLabel* Label11 = nullptr;

  win::TPanel* pnlPath = nullptr;
  win::TLabel* Label5 = nullptr;
  win::TLabel* Label6 = nullptr;
  win::TLabel* Label7 = nullptr;
  win::TGroupBox* grpPathname = nullptr;
  win::TDirLabel* lblDestPath = nullptr;
  win::TButton* Button1 = nullptr;

  // Only for a product with tasks: one check box per task.
  win::TPanel* pnlTasks = nullptr;
  win::TLabel* lblTasks = nullptr;
  std::vector<win::TCheckBox*> chkTasks;

  // Only for a product with such texts (setup_form_texts.cpp).
  win::TPanel* pnlLicense = nullptr;
  TRadioButton* rbLicenseAccept = nullptr;
  TRadioButton* rbLicenseDecline = nullptr;
  win::TPanel* pnlInfoBefore = nullptr;
  win::TPanel* pnlInfoAfter = nullptr;

  win::TPanel* pnlFinish = nullptr;
  win::TLabel* lblFinish = nullptr;
  win::TCheckBox* chkReadme = nullptr;
  win::TCheckBox* chkRunProgram = nullptr;
  // One per postinstall entry of [Run], in its order; those not due after the installation hidden.
  std::vector<win::TCheckBox*> chkPostInstall;
  win::TLabel* Label1 = nullptr;

  // Running programs that use the destination's files (setup_form_programs.cpp): the page made
  // when they are found; the finish page's restart choice, shown when a restart is needed.
  win::TPanel* pnlPrograms = nullptr;
  win::TLabel* lblPrograms = nullptr;
  win::TCheckBox* rbClosePrograms = nullptr;
  win::TCheckBox* rbLeavePrograms = nullptr;
  win::TLabel* lblRestart = nullptr;
  win::TCheckBox* rbRestartNow = nullptr;
  win::TCheckBox* rbRestartLater = nullptr;
  // The carried wizard pictures (setup_form_pictures.cpp); null when the setup carries none.
  TPictureBox* picTall = nullptr;
  TPictureBox* picSmall = nullptr;

  TWendBrowseDir Browser;

 private:
  bool FindPrograms(const std::string& destination);
  std::vector<TRunningProgram> CloseFoundPrograms();
  void ShowRestartChoice();
  void RestartIfChosen();
  void CreatePages();
  void CreateTasksPage();
  void CreateProgramsPage();
  // The finish page's check boxes (setup_form_finish.cpp): the tops of the README's and the
  // program's, then of the postinstall programs'.
  struct TFinishBoxPlaces {
    int readme = 160;
    int runProgram = 192;
    int first = 0;  // the first postinstall box
    int step = 0;
  };
  TFinishBoxPlaces FinishBoxPlaces() const;
  void CreatePostInstallBoxes(const TFinishBoxPlaces& places);
  void ShowPostInstallBoxes();
  void RunPostInstallPrograms();
  void CreateTextPages();
  win::TPanel* CreateTextPage(const std::string& heading, const char* resource, int boxHeight);
  void CreatePictures();
  void ShowPicturesFor(TWizardPage page);
  void btnNextClick();
  void btnCancelClick();
  void Button1Click();
  void txtUserChange();

  // TWizardWindow on the controls above.
  void SetPageVisible(TWizardPage page, bool visible) override;
  void SetNextEnabled(bool enabled) override;
  void SetNextCaption(const std::string& caption) override;
  void FocusUserName() override;
  void SetWizardVisible(bool visible) override;
  std::string UserName() const override;
  std::string Password() const override;
  std::string Destination() const override;
  bool RunProgramChecked() const override;
  bool ReadmeChecked() const override;
  bool LicenseAccepted() const override;
  // Also the destination check's question.
  TConfirmAnswer Confirm(const std::string& text) override;
  void StartProgram(const std::string& program, const std::string& arguments) override;
  void Terminate() override;

  // The destination rule on Next; the label then shows the folder in its full form.
  std::optional<std::string> AdmitDestination(const std::string& destination);
  void ShowError(const std::string& text) override;

  TfrmMain& mainForm_;
  TWizardFlow flow_;
  TWindowsInstallSystem installSystem_;
  win::TWindowsProgramRunner programRunner_;
  std::vector<size_t> postInstallDue_;  // indexes into [Run], as PostInstallPrograms gave them
  TWindowsDestinationMachine destinationMachine_;
  // The copy, registry and shortcut steps; made with the wizard, run by Next on the destination.
  std::unique_ptr<TInstallation> installation_;
  bool programsFound_ = false;  // the page of running programs was shown
};

// The wizard, once StartWizard has made it.
extern TfrmSetup* frmSetup;

}  // namespace wendrix
