/*
 * Returns the carried WPAK text resource of the given name as a string, raising Exception with a
 * "download again" message when the setup lacks it.
 */
#include "app/setup_text_resource.h"

#include "app/setup_resource.h"
#include "compress/exceptions.h"
#include "win32/wide_text.h"

namespace wendrix {

std::string SetupTextResource(const char* name) {
  const std::optional<std::string_view> text = CarriedResource(win::Wide(name).c_str());
  if (!text) throw Exception(std::string("The setup is damaged: its text ") + name + " is missing. Download the setup again.");
  return std::string(*text);
}

}  // namespace wendrix
