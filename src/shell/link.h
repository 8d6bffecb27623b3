// TLink: writes a shell shortcut (.lnk) into one of the current user's shell folders, named by
// its value in the Shell Folders key ("Desktop", "SendTo", "Programs\Wendrix"), through the
// shell's link object. Needs COM initialised on the calling thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace wendrix {

// Which link fields are written; the ordinal is the bit number in TLinkDataOptions.
enum TLinkDataOption : uint8_t { ldoUseDesc, ldoUseArgs, ldoUseIcon, ldoUseWorkDir, ldoUseHotKey, ldoUseShowCmd };
using TLinkDataOptions = uint8_t;

constexpr TLinkDataOptions LinkOptionBit(TLinkDataOption option) {
  return static_cast<TLinkDataOptions>(1u << option);
}

// What the writer puts into one shortcut. Path is always written; the rest per Options.
struct TLinkData {
  std::string Path;
  TLinkDataOptions Options = 0;
  std::string Description;
  std::string Arguments;
  std::string IconPath;
  int32_t IconIndex = 0;
  std::string WorkDir;
  int32_t ShowCmd = 0;
  uint16_t HotKey = 0;
};

class TLink {
 public:
  TLinkDataOptions Options = 0;
  std::string LinkFolder;   // shell folder name, optionally "\sub\path" after it
  std::string Description;  // the link's description and the .lnk file's base name
  std::string FileName;     // target; its directory is the working directory
  std::string Arguments;    // non-empty: written whatever Options says; empty: none

  // Writes the shortcut and returns the full path of its .lnk file. The folder (and its missing
  // parents) is created first. Raises ERegistryException when the shell folder is unknown;
  // any other failure is silent, and the file may then be missing.
  std::string CreateLink();
  // The full path CreateLink writes to, without writing anything. Raises as CreateLink.
  std::string LinkPath() const;

  // The path stored under value `name` of the Shell Folders key. Raises ERegistryException.
  static std::string GetShellFolder(const std::string& name);

  // Writes the .lnk file at linkPath (replacing one of that name); returns S_OK or the failing
  // HRESULT. A path longer than the shell takes fails rather than being cut short.
  static HRESULT WriteShellLink(const std::string& linkPath, const TLinkData& data);
};

}  // namespace wendrix
