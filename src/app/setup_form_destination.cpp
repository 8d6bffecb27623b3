// The wizard's destination check: the rule with this machine's facts, its boxes.
#include "app/setup_form.h"
#include "win32/message_dlg.h"

namespace wendrix {

std::optional<std::string> TfrmSetup::AdmitDestination(const std::string& destination) {
  // Checked before the page is left, and before the archive is read for anything else: a
  // broken download ends the setup; a full drive keeps the page so that another can be chosen.
  try {
    installation_->CheckPayload(true);
  } catch (const ESetupDamaged& error) {
    ShowError(error.what());
    Terminate();
    return std::nullopt;
  }
  std::optional<std::string> folder =
      wendrix::AdmitDestination(destination, destinationMachine_, installation_->DestinationNeeds(), *this);
  if (!folder) return folder;
  lblDestPath->SetDirName(*folder);
  try {
    installation_->CheckFreeSpace(*folder);
  } catch (const ENotEnoughSpace& error) {
    ShowError(error.what());
    return std::nullopt;
  }
  return folder;
}

void TfrmSetup::ShowError(const std::string& text) { win::MessageDlg(text, win::TMsgDlgType::mtError, win::mbOK); }

}  // namespace wendrix
