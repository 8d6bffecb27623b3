#include "app/setup_text_resource.h"

#include <windows.h>

#include "compress/exceptions.h"
#include "win32/wide_text.h"

namespace wendrix {

std::string SetupTextResource(const char* name) {
  HRSRC info = FindResourceW(nullptr, win::Wide(name).c_str(), L"WPAK");
  HGLOBAL loaded = info ? LoadResource(nullptr, info) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw Exception(std::string("The setup is damaged: its text ") + name + " is missing. Download the setup again.");
  return std::string(static_cast<const char*>(data), SizeofResource(nullptr, info));
}

}  // namespace wendrix
