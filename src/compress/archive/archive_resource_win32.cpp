// Archives carried as resources of type "WPAK" in the program or in a library.
#include <windows.h>

#include "compress/archive/archiver.h"
#include "compress/exceptions.h"
#include "win32/wide_text.h"

namespace wendrix {

namespace {
constexpr const wchar_t* kArchiveResourceType = L"WPAK";
}

std::unique_ptr<TStream> TArchiver::OpenArchiveResource(const std::string& resourceName, const std::string& library) {
  HMODULE module = nullptr;
  std::shared_ptr<void> keeper;
  if (!library.empty()) {
    // As data and image resource only: the library's entry point and code never run.
    module = LoadLibraryExW(win::Wide(library).c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) throw Exception("Could not load " + library + " DLL");
    keeper = std::shared_ptr<void>(module, [](void* m) { FreeLibrary(static_cast<HMODULE>(m)); });
  } else {
    module = GetModuleHandleW(nullptr);
  }
  HRSRC info = FindResourceW(module, win::Wide(resourceName).c_str(), kArchiveResourceType);
  if (!info) throw EResNotFound("Resource " + resourceName + " not found");
  HGLOBAL loaded = LoadResource(module, info);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw EResNotFound("Resource " + resourceName + " not found");
  return std::make_unique<TReadOnlyMemoryStream>(data, static_cast<int64_t>(SizeofResource(module, info)),
                                                 std::move(keeper));
}

}  // namespace wendrix
