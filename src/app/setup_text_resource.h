// The texts of the setup's own pages, as resources "WPAK" LICENSE, INFOBEFORE and INFOAFTER.
#pragma once
#include <string>

namespace wendrix {

// The text of resource WPAK name (setup_text_pages.h). Raises Exception when the setup carries
// none although its configuration names the file: a damaged setup shows no page in its place.
std::string SetupTextResource(const char* name);

}  // namespace wendrix
