// The setup's registry helpers on Windows, shared by its system's files: the root of a
// TRegistryRoot, an open key closed at the end of its scope, and a registry error's text.
#pragma once
#include <windows.h>

#include <string>

#include "app/core/install_scope.h"
#include "compress/io/file_system.h"

namespace wendrix {

inline HKEY RootKey(TRegistryRoot root) {
  if (root == TRegistryRoot::CurrentUser) return HKEY_CURRENT_USER;
  return root == TRegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
}

class TOpenKey {
 public:
  TOpenKey() = default;
  TOpenKey(const TOpenKey&) = delete;
  TOpenKey& operator=(const TOpenKey&) = delete;
  ~TOpenKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The system's text for a registry function's result code.
inline std::string SystemText(LONG code) {
  SetLastError(static_cast<DWORD>(code));
  return LastSystemError();
}

}  // namespace wendrix
