// The wizard's pictures the setup carries (resources WPAK WIZIMAGE and WIZSMALL, written by
// wpak setup from WizardImageFile and WizardSmallImageFile).
#pragma once
#include <memory>
#include <vector>

#include "app/core/wizard_picture.h"

namespace wendrix {

struct TWizardPictures {
  std::shared_ptr<const std::vector<TPicture>> tall;   // null: the gradient panel as it is
  std::shared_ptr<const std::vector<TPicture>> small;  // null: none
};

// The carried pictures; a set the setup does not carry is null. A damaged set raises
// EBadPicture with a message that says so.
TWizardPictures LoadWizardPictures();

}  // namespace wendrix
