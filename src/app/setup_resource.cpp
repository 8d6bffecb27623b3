#include "app/setup_resource.h"

#include <windows.h>

#include <string_view>

#include "app/core/setup_config.h"

namespace wendrix {

TSetupControl ReadSetupResource() {
  HRSRC info = FindResourceW(nullptr, L"SETUP", L"WPAK");
  if (!info) return {};
  HGLOBAL loaded = LoadResource(nullptr, info);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  try {
    return ReadSetupConfig(std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, info)));
  } catch (const ESetupConfigError& e) {
    throw ESetupConfigError(std::string("The setup's configuration is damaged: ") + e.what());
  }
}

}  // namespace wendrix
