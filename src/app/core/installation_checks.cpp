// What is checked before anything is written: the payload against the hash stored with it,
// and the room on the destination's drive. And which data files are the user's own.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/core/install_log_lines.h"
#include "app/core/installation.h"
#include "app/core/payload_locator.h"
#include "app/core/sha256.h"
#include "shell/core/path_text.h"
#include "compress/io/file_system.h"

namespace wendrix {

namespace {

// Below this the check is too quick to need a progress bar.
constexpr int64_t kLargePayload = 4 * 1024 * 1024;
constexpr int32_t kCheckBlock = 64 * 1024;
// A file takes whole clusters; the log takes one more.
constexpr uint64_t kCluster = 4096;
constexpr size_t kLongestEarlierLog = 1024 * 1024;

std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kMb = 1024 * 1024;
  if (bytes < kMb) return std::to_string((bytes + 1023) / 1024) + " KB";
  const uint64_t tenths = bytes / kMb * 10 + ((bytes % kMb) * 10 + kMb - 1) / kMb;  // no wrap near 2^64
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// A path with every run of backslashes made one, so that a destination given with a trailing
// backslash still matches the paths an earlier log wrote.
std::string OneBackslash(const std::string& path) {
  std::string result;
  for (char c : path)
    if (!(c == '\\' && !result.empty() && result.back() == '\\')) result += c;
  return result;
}

}  // namespace

void TInstallation::CheckPayload(bool showDialog) {
  if (payloadChecked_) return;
  const std::optional<std::string> stored = system_.StoredPayloadHash();
  std::string digest;
  std::string partFault;  // a slice missing, short or damaged, named for the user
  bool shown = false;
  try {
    std::unique_ptr<TStream> archive = system_.OpenArchive(Comp);
    const int64_t size = archive->Size();
    archive->Seek(0, TSeekOrigin::soBeginning);
    const bool large = size >= kLargePayload;
    if (large) {
      if (showDialog) view_.ShowCopyDialog();
      shown = showDialog;
      view_.SetStatus(kCheckingStatus);
    }
    TSha256 hash;
    std::vector<uint8_t> buffer(kCheckBlock);
    int64_t done = 0;
    int32_t percent = -1;
    for (int32_t got; (got = archive->Read(buffer.data(), kCheckBlock)) > 0;) {
      hash.Update(buffer.data(), static_cast<size_t>(got));
      done += got;
      if (large && static_cast<int32_t>(done * 100 / size) != percent) {
        percent = static_cast<int32_t>(done * 100 / size);
        view_.SetProgress(percent);
        view_.ProcessMessages();
      }
    }
    digest = hash.HexDigest();
    if (large) {
      view_.SetProgress(0);
      view_.SetStatus(kCopyingFilesStatus);
    }
  } catch (const EPayloadPartFault& fault) {
    partFault = fault.what();
  } catch (const std::exception&) {
    digest.clear();
  }
  if (shown) view_.HideCopyDialog();
  if (!partFault.empty()) throw ESetupDamaged(partFault);
  if (digest.empty() || !stored || !SameText(digest, *stored)) throw ESetupDamaged(kSetupDamagedText);
  payloadChecked_ = true;
}

void TInstallation::CheckFreeSpace(const std::string& dirName) {
  const std::optional<uint64_t> free = system_.FreeSpace(dirName);
  if (!free) return;
  TStringList names;
  {
    std::unique_ptr<TStream> archive = system_.OpenArchive(Comp);
    Comp.ListArchiveFiles(archive.get(), &names);
  }
  uint64_t needed = kCluster;
  for (int i = 0; i < names.Count(); ++i) {
    // The uninstaller goes to the Windows directory.
    if (SameText(ExtractFileName(names[i]), setup_.Uninstaller)) continue;
    // A file the product's [Files] places elsewhere may go to another drive.
    if (!BelowDestination(names[i])) continue;
    if (const auto* info = dynamic_cast<const TCompressedFileInfo*>(names.Objects(i))) {
      // Whole clusters, in 64 bits that cannot wrap: a size below 2^63 rounds up below 2^64.
      const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(0, info->ExpandedSize));
      const uint64_t clusters = size / kCluster * kCluster + (size % kCluster != 0 ? kCluster : 0);
      needed = clusters > UINT64_MAX - needed ? UINT64_MAX : needed + clusters;
    }
  }
  if (needed > *free)
    throw ENotEnoughSpace("There is not enough free space on the drive of " + dirName + ": the installation needs " +
                          SizeText(needed) + ", and " + SizeText(*free) + " are free.");
}

// A data file that is in the destination before the installation is the user's, and the
// uninstaller must keep it: it is logged only when the earlier installation's log names it
// (then an earlier run of ours made it, or the product did).
std::vector<std::string> TInstallation::DataFilesToLog() {
  std::vector<std::string> names;
  for (const std::string& name : setup_.DataFiles) {
    const std::string path = OneBackslash(destDir_ + name);
    bool ours = !system_.FileExists(destDir_ + name);
    for (const std::string& line : earlierLogLines_) {
      if (ours) break;
      for (const char* prefix : {kCopyPrefix, kCreateFilePrefix}) {
        const std::string_view start(prefix);
        if (line.size() > start.size() && line.compare(0, start.size(), start) == 0 &&
            SameText(OneBackslash(line.substr(start.size())), path))
          ours = true;
      }
    }
    if (ours) names.push_back(name);
  }
  return names;
}

}  // namespace wendrix
