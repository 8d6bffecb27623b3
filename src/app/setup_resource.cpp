/*
 * Reads data carried in the running executable's own WPAK resources and parses the configuration
 * carried under the name SETUP.
 */
#include "app/setup_resource.h"

#include <windows.h>

#include <string_view>

#include "app/core/setup_config.h"

namespace wendrix {

// Any failed step (finding, loading or locking) gives nullopt; otherwise the view points straight
// into the module's resource memory.
std::optional<std::string_view> CarriedResource(const wchar_t* name) {
  HRSRC info = FindResourceW(nullptr, name, L"WPAK");
  HGLOBAL loaded = info ? LoadResource(nullptr, info) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, info));
}

TSetupControl ReadSetupResource() {
  const std::optional<std::string_view> text = CarriedResource(L"SETUP");
  // Without a SETUP resource, a default-made TSetupControl is returned instead of an error.
  if (!text) return {};
  try {
    return ReadSetupConfig(*text);
  } catch (const ESetupConfigError& e) {
    throw ESetupConfigError(std::string("The setup's configuration is damaged: ") + e.what());
  }
}

}  // namespace wendrix
