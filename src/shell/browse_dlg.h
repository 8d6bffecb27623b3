// The directory browser component: shows the browse dialog modally on each Execute and keeps
// the chosen path. It sits on a form, whose window the dialog stays above.
#pragma once
#include <string>

namespace wendrix {

namespace win {
class TForm;
}

class TWendBrowseDir {
 public:
  // ownerForm: the form the component sits on (nullptr: the application's window).
  explicit TWendBrowseDir(win::TForm* ownerForm = nullptr) : ownerForm_(ownerForm) {}

  // Appended to the browsed directory in the path field; empty: nothing is appended.
  std::string TargetFolder;
  // The path field's text when the dialog was closed with OK; empty after any other close.
  std::string Directory;
  // The dialog's top line.
  std::string CaptionText;
  // The path field can then be changed only through the lists.
  bool ReadOnly = false;
  // Where the directory list opens if it exists; otherwise on the setup program's directory.
  std::string InitialDir;

  // Creates the dialog, shows it modally and frees it. True exactly when it was closed with
  // OK; Directory is overwritten either way. The path is not checked in any way.
  bool Execute();

 private:
  win::TForm* ownerForm_;
};

}  // namespace wendrix
