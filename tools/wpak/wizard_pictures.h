// WizardImageFile and WizardSmallImageFile: each one picture file or several sizes of it,
// separated by commas, relative to the configuration's folder. wpak setup reads them and puts
// them into the setup as resources WPAK WIZIMAGE and WPAK WIZSMALL in the form the setup reads
// (app/core/wizard_picture.h); a key left out takes the stub's resource away, so that no other
// product's picture can show.
#pragma once
#include <string>
#include <vector>

#include "app/setup_control.h"
#include "pe/resources.h"

namespace wpak {

// Reads the files both keys name and sets or removes the two resources. Raises SetupFailure
// naming the file and the key for a file that cannot be read or is no usable picture, and for
// more than wendrix::kMaxPicturesInSet sizes.
void ApplyWizardPictures(const wendrix::TSetupControl& setup, const std::string& configPath,
                         std::vector<wendrix::pe::TResource>& resources);

}  // namespace wpak
