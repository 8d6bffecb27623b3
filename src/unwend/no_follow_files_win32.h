// The walk of the confined removal on Windows: handles opened with FILE_FLAG_OPEN_REPARSE_POINT,
// checked on the handle (attributes, and the real path the system gives for it, which must lie
// directly in the folder opened before), kept open without sharing deletion, and the deletion
// through the entry's own handle.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "unwend/core/confined_removal.h"

namespace wendrix::unwend {

class TWin32NoFollowFiles : public TNoFollowFiles {
 public:
  TWin32NoFollowFiles() = default;
  TWin32NoFollowFiles(const TWin32NoFollowFiles&) = delete;
  TWin32NoFollowFiles& operator=(const TWin32NoFollowFiles&) = delete;
  ~TWin32NoFollowFiles() override { CloseAll(); }

  void RememberPlace(const std::string& place) override;
  TOpenedEntry OpenPlace(const std::string& place, bool asEntry) override;
  TOpenedEntry OpenChild(const std::string& name, bool toDelete) override;
  std::string DeleteLast() override;
  void CloseAll() override;

 private:
  struct TOpened {
    HANDLE handle;
    std::wstring path;       // as opened
    std::wstring finalPath;  // where the system says the handle leads
  };
  TOpenedEntry Open(const std::wstring& path, bool toDelete, bool followLink, bool checkParent);

  std::vector<TOpened> opened_;
  std::map<std::wstring, std::wstring> remembered_;  // place as given -> where it led
};

}  // namespace wendrix::unwend
