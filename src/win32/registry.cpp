#include "win32/registry.h"

#include <vector>

#include "win32/handles.h"

namespace wendrix::win {

std::optional<std::string> ReadRegistryString(HKEY root, const std::string& path, const std::string& name) {
  // RegOpenKeyEx takes no leading backslash; stored key names often carry one.
  std::string relative = path;
  while (!relative.empty() && relative.front() == '\\') relative.erase(0, 1);
  TRegKey key;
  if (!key.OpenForRead(root, relative.c_str())) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::vector<char> buffer(size + 1, '\0');
  DWORD got = size;
  if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The stored text may or may not end in a terminating zero.
  buffer[got < buffer.size() ? got : buffer.size() - 1] = '\0';
  return std::string(buffer.data());
}

}  // namespace wendrix::win
