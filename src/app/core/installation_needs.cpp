// What an installation writes below its destination, for the destination rule's length limit.
#include <algorithm>
#include <string_view>

#include "app/core/destination_path.h"
#include "app/core/install_log_lines.h"
#include "app/core/product_id.h"
#include "app/core/installation.h"

namespace wendrix {

namespace {

// Backups keep the archive's names below the destination's backup folder.
constexpr std::string_view kBackupFolder = "Backup\\";

struct TLongest {
  std::string file;
  size_t fileLength = 0;
  size_t folderLength = 0;

  void File(const std::string& name) {
    const size_t length = Utf16Length(name);
    if (length > fileLength) {
      file = name;
      fileLength = length;
    }
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) folderLength = std::max(folderLength, Utf16Length(name.substr(0, slash)));
  }
};

}  // namespace

TDestinationNeeds TInstallation::DestinationNeeds() {
  TStringList names;
  {
    std::unique_ptr<TStream> archive = system_.OpenArchive(Comp);
    Comp.ListArchiveFiles(archive.get(), &names);
  }
  TLongest longest;
  longest.File(kInstallLogName);
  for (const std::string& name : setup_.DataFiles) longest.File(name);
  for (int i = 0; i < names.Count(); ++i) {
    if (UninstallerGoesToWindows(Scope(), setup_.UninstallerInWindows) && SameText(names[i], setup_.Uninstaller)) continue;
    // Placed by the product's [Files]: below the destination in its entry's folder, or elsewhere.
    const std::optional<std::string> below = BelowDestination(names[i]);
    if (!below) continue;
    longest.File(*below);
    longest.File(Cat({kBackupFolder, *below}));
  }
  return TDestinationNeeds{setup_.ProgramName, longest.file, longest.folderLength, ProductId(setup_)};
}

}  // namespace wendrix
