// The full-screen background window: the blue-to-black gradient with the product's caption,
// the setup's configuration and shared values, the deferred start of the wizard (message
// kStartWizardMessage) and the one confirmation of cancelling the setup.
#pragma once
#include <string>

#include "app/setup_control.h"
#include "compress/string_list.h"
#include "gradient/vuzi_zadedara.h"
#include "win32/form.h"
#include "win32/graphic_controls.h"

namespace wendrix {

// Posted to itself at the end of the background window's creation, so that the wizard is made
// only once the message loop runs and the background is on screen.
inline constexpr UINT kStartWizardMessage = WM_USER + 1;  // 1025

inline constexpr const char* kCancelSetupQuestion = "Are you sure you want to cancel Setup?";

class TfrmMain : public win::TForm {
 public:
  TfrmMain();
  ~TfrmMain() override;

  TSetupControl SetupControl;
  // The wizard's page: 0 welcome, 1 account, 2 destination, 3 finish.
  int CurrentPage = 0;

  TVuziZadedara* TheGradient = nullptr;
  win::TLabel* lblBottom = nullptr;  // the black shadow copy of the caption
  win::TLabel* lblTop = nullptr;

 protected:
  void PlaceForDpi(const RECT* suggested) override;

 private:
  void FormCreate();
  void FormDestroy();
  void FormCloseQuery(bool& canClose);
};

// The background window, set while it exists.
extern TfrmMain* frmMain;

// The Windows directory with one trailing backslash; set when the background window is created.
extern std::string WindowsDir;
// The archive's entry names (later the full paths written); created empty with the background
// window, released with it (nullptr otherwise).
extern TStringList* ArchiveFiles;

// The Program Files directory as the registry stores it, or "C:\Program Files".
std::string GetProgramFilesDir();
// Where the product goes unless told otherwise: where a version of it is installed in the
// configuration's scope, or the configured folder below Program Files (the machine) or below
// the user's programs folder (one user).
std::string SetupDestination(const TSetupControl& setup);

// Handler of kStartWizardMessage: creates and shows the wizard (defined with the wizard).
void StartWizard(TfrmMain& mainForm);

}  // namespace wendrix
