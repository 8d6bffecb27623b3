// The wizard's destination check: the rule with this machine's facts, its boxes.
#include "app/setup_form.h"
#include "win32/message_dlg.h"

namespace wendrix {

std::optional<std::string> TfrmSetup::AdmitDestination(const std::string& destination) {
  std::optional<std::string> folder =
      wendrix::AdmitDestination(destination, destinationMachine_, installation_->DestinationNeeds(), *this);
  if (folder) lblDestPath->SetDirName(*folder);
  return folder;
}

void TfrmSetup::ShowError(const std::string& text) { win::MessageDlg(text, win::TMsgDlgType::mtError, win::mbOK); }

}  // namespace wendrix
