#include "win32/registry.h"

#include <vector>

#include "win32/handles.h"
#include "win32/wide_text.h"

namespace wendrix::win {

std::optional<std::string> ReadRegistryString(HKEY root, const std::string& path, const std::string& name) {
  // RegOpenKeyEx takes no leading backslash; stored key names often carry one.
  std::string relative = path;
  while (!relative.empty() && relative.front() == '\\') relative.erase(0, 1);
  TRegKey key;
  if (!key.OpenForRead(root, Wide(relative).c_str())) return std::nullopt;
  const std::wstring valueName = Wide(name);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The stored text may or may not end in a terminating zero.
  const std::size_t count = got / sizeof(wchar_t);
  buffer[count < buffer.size() ? count : buffer.size() - 1] = L'\0';
  return Utf8(buffer.data());
}

}  // namespace wendrix::win
