#include "shell/browse_dlg.h"

#include <windows.h>

#include <memory>

#include "shell/core/browse_path.h"
#include "shell/core/directories.h"
#include "shell/browse_form.h"
#include "win32/wide_text.h"

namespace wendrix {

namespace {

std::string ProgramPath() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return win::Utf8(std::wstring_view(path, length));
}

}  // namespace

bool TWendBrowseDir::Execute() {
  auto dialog = std::make_unique<TfrmBrowse>(ownerForm_);
  dialog->lblText->SetCaption(CaptionText);
  dialog->AppendFolder = TargetFolder;

  dialog->DirectoryBox->SetDirectory(BrowseStartDirectory(InitialDir, ProgramPath(), MachineDirectories()));
  // The list reports no change when it already shows that directory (a drive root can be
  // written only one way), and the field would keep the text made before AppendFolder was set.
  dialog->FormCreate();

  dialog->txtPath->SetReadOnly(ReadOnly);
  const int result = dialog->ShowModal();
  Directory = dialog->SelectedPath;
  return result == win::mrOk;
}

}  // namespace wendrix
