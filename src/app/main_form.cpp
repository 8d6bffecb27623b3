#include "app/main_form.h"

#include <memory>

#include <shlobj.h>

#include "app/core/default_destination.h"
#include "app/core/install_registry_names.h"
#include "app/core/install_scope.h"
#include "app/core/product_id.h"
#include "app/scope_elevation.h"
#include "app/setup_resource.h"
#include "win32/application.h"
#include "win32/message_dlg.h"
#include "win32/registry.h"
#include "win32/wide_text.h"

namespace wendrix {

TfrmMain* frmMain = nullptr;
std::string WindowsDir;
TStringList* ArchiveFiles = nullptr;

namespace {

constexpr int kDesignClientWidth = 536;
constexpr int kDesignClientHeight = 348;
constexpr int kGradientSteps = 100;
constexpr char kCurrentVersionKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kProgramFilesValue[] = "ProgramFilesDir";

std::unique_ptr<TStringList> archiveFilesStorage;

win::TFormArgs MainFormArgs() {
  return win::TFormArgs{.clientWidth = kDesignClientWidth,
                        .clientHeight = kDesignClientHeight,
                        .borderStyle = win::TBorderStyle::bsNone,
                        .systemMenu = false,
                        .position = win::TPosition::poDefault,
                        .color = win::clBtnFace,
                        // Covers the screen; its captions keep their stored places whatever the dialog
                        // font, pixels at 96 DPI that follow the window's DPI like the captions' font.
                        .scaled = false,
                        .dpi = win::kDesignDpi};
}

win::TFontSpec CaptionFont(win::TColor color) {
  return win::TFontSpec{.name = "Arial", .height = 48, .bold = true, .italic = true, .color = color};
}

// The known folders by their ids, so that no GUID library is linked.
constexpr GUID kUserProgramFiles = {0x5CD7AEE2, 0x2219, 0x4A67, {0xB8, 0x5D, 0x6C, 0x9C, 0xE1, 0x56, 0x60, 0xCB}};
constexpr GUID kLocalAppData = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

std::string KnownFolder(const GUID& id) {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) folder = win::Utf8(path);
  CoTaskMemFree(path);
  return folder;
}

// The user's own program files, %LOCALAPPDATA%\Programs; a system that does not know the
// folder gets the same path built from the local application data.
std::string UserProgramsDir() {
  std::string folder = KnownFolder(kUserProgramFiles);
  if (folder.empty()) folder = KnownFolder(kLocalAppData) + "\\Programs";
  return folder;
}

}  // namespace

std::string GetProgramFilesDir() {
  return ProgramFilesDirOr(win::ReadRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, kProgramFilesValue));
}

std::string SetupDestination(const TSetupControl& setup) {
  const TInstallScope scope = ResolveScope(setup.Scope, TScopeSwitch::None);
  const bool perUser = scope == TInstallScope::User;
  return InstalledOrDefault(win::ReadRegistryString(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                                                    kUninstallKey + ProductId(setup), kInstallLocationValue),
                            ScopeDefaultDestination(scope, perUser ? std::string() : GetProgramFilesDir(),
                                                    perUser ? UserProgramsDir() : std::string(), setup.TargetPath));
}

TfrmMain::TfrmMain() : win::TForm(MainFormArgs()) {
  frmMain = this;
  TheGradient = &Add<TVuziZadedara>(TVuziZadedaraArgs{
      .base = {.at = {0, 0, kDesignClientWidth, kDesignClientHeight, win::TAlign::alClient}},
      .settings = {.beginColor = win::clBlue, .endColor = win::clBlack, .steps = kGradientSteps}});
  // The shadow first: later controls paint above earlier ones. Both take their text's size, so
  // that a long caption is not cut.
  lblBottom = &Add<win::TLabel>(
      win::TLabelArgs{.base = {.at = {12, 20}, .font = CaptionFont(win::clBlack)}, .transparent = true});
  lblTop = &Add<win::TLabel>(win::TLabelArgs{.base = {.at = {16, 16}, .font = CaptionFont(win::clWhite)}, .transparent = true});
  onCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  OnMessage(kStartWizardMessage, [this](WPARAM, LPARAM) { StartWizard(*this); });
  FormCreate();
}

TfrmMain::~TfrmMain() {
  // The wizard reads the configuration and the page: it goes while they still exist.
  DestroyOwnedForms();
  FormDestroy();
}

void TfrmMain::FormCreate() {
  // A damaged configuration ends the program with the error box before anything is shown.
  SetupControl = ReadSetupResource();
  ApplyScope(SetupControl, CommandLineScope);
  CurrentPage = 0;
  lblTop->SetCaption(SetupControl.CaptionName);
  lblBottom->SetCaption(SetupControl.CaptionName);
  SetCaption(SetupControl.CaptionName + " Setup");
  archiveFilesStorage = std::make_unique<TStringList>();
  ArchiveFiles = archiveFilesStorage.get();

  wchar_t windowsDir[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(windowsDir, MAX_PATH);
  WindowsDir = win::Utf8(std::wstring_view(windowsDir, length < MAX_PATH ? length : 0)) + "\\";

  PlaceForDpi(nullptr);
  SetupControl.TargetPath = SetupDestination(SetupControl);
  PostMessageW(Handle(), kStartWizardMessage, 0, 0);
}

// The whole monitor the window is on, in its physical pixels, at any DPI.
void TfrmMain::PlaceForDpi(const RECT*) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return;
  }
  const RECT& r = monitor.rcMonitor;
  SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TfrmMain::FormDestroy() {
  ArchiveFiles = nullptr;
  archiveFilesStorage.reset();
  if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::FormCloseQuery(bool& canClose) {
  canClose = win::MessageDlg(kCancelSetupQuestion, win::TMsgDlgType::mtConfirmation, win::mbYes | win::mbNo) == win::mrYes;
  if (canClose) win::Application().Terminate();
}

}  // namespace wendrix
