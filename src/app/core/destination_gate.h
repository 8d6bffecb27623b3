// The wizard's side of the destination rule, run by Next on the destination page before the
// creation question: a refused folder is explained in an error box and the page stays; a
// foreign folder is used only after the user agrees.
#pragma once
#include <optional>
#include <string>

#include "app/core/destination_rule.h"
#include "app/core/wizard_flow.h"

namespace wendrix {

class TDestinationDialogs {
 public:
  virtual ~TDestinationDialogs() = default;
  // The error box: the text and OK.
  virtual void ShowError(const std::string& text) = 0;
  // The confirmation box, as the wizard's other questions.
  virtual TConfirmAnswer Confirm(const std::string& text) = 0;
};

// The folder to install into (its full form), or nothing when the page stays.
std::optional<std::string> AdmitDestination(const std::string& typed, const TDestinationMachine& machine,
                                            const TDestinationNeeds& needs, TDestinationDialogs& dialogs);

}  // namespace wendrix
