/*
 * Runs the destination check, shows any refusal in an error box, and asks before a foreign folder
 * is used; nullopt keeps the page.
 */
#include "app/core/destination_gate.h"

namespace wendrix {

std::optional<std::string> AdmitDestination(const std::string& typed, const TDestinationMachine& machine,
                                            const TDestinationNeeds& needs, TDestinationDialogs& dialogs) {
  const TDestinationCheck check = CheckDestination(typed, machine, needs);
  if (!check.Accepted()) {
    dialogs.ShowError(check.refusal);
    return std::nullopt;
  }
  // Any answer but Yes keeps the page.
  if (check.foreign && dialogs.Confirm(ForeignFolderQuestion(check.folder)) != TConfirmAnswer::Yes)
    return std::nullopt;
  return check.folder;
}

}  // namespace wendrix
