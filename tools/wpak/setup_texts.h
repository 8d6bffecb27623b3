// The texts of the setup's own pages (LicenseFile, InfoBeforeFile, InfoAfterFile): read on the
// build machine, relative to the configuration's folder, checked, and put into the setup as
// resources WPAK LICENSE, INFOBEFORE and INFOAFTER (app/core/setup_text_pages.h).
#pragma once
#include <string>
#include <vector>

#include "app/setup_control.h"
#include "pe/resources.h"

namespace wpak {

// Raises SetupFailure naming the file and the key for a file that is missing, unreadable, empty,
// too large, or neither UTF-8 text nor RTF. Keys left empty add nothing.
void AddSetupTexts(const wendrix::TSetupControl& setup, const std::string& configPath,
                   std::vector<wendrix::pe::TResource>& resources);

}  // namespace wpak
