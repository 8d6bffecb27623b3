#include "app/payload_source.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "app/core/payload_stream.h"
#include "win32/wide_text.h"

namespace wendrix {
namespace {

// The archive resource's name; resource names match without regard to case.
constexpr const char* kArchiveResource = "data";

// The program's own path, however long.
std::string OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw EPayloadPartFault("The setup program cannot find its own file.");
    if (length < path.size()) {
      path.resize(length);
      return win::Utf8(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::unique_ptr<TStream> OpenSetupPayload(TArchiver& archiver) {
  HRSRC info = FindResourceW(nullptr, L"LOCATOR", L"WPAK");
  HGLOBAL loaded = info ? LoadResource(nullptr, info) : nullptr;
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!data) return archiver.OpenArchiveResource(kArchiveResource, "");
  // Every stream of this run shares what has been checked: the parts are hashed once.
  static const std::shared_ptr<TPartChecks> checks = std::make_shared<TPartChecks>();
  const std::string self = OwnPath();
  const size_t slash = self.find_last_of('\\');
  const std::string folder = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
  return std::make_unique<TPayloadStream>(DecodeLocator(std::string_view(data, SizeofResource(nullptr, info))), self,
                                          folder, checks);
}

}  // namespace wendrix
