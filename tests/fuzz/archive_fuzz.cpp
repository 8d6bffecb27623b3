// Lists and expands any bytes as an archive, from memory. Every file the engine lets through
// must lie below TargetPath; its data goes to one scratch file, so an input costs no directory
// of its own. Files that claim more than a small budget of expanded bytes are skipped through
// OnCheckFile, which keeps each run short while every record is still walked and checked.
// Each expansion runs once on the walk's thread alone and once with files expanded ahead on
// worker threads; both must end alike.
//
// Seed corpus (corpus/archive_fuzz/): small archives written by wpak create from a few text
// and binary files with each method, one with a key (0x1234), one with an empty file, and
// hand-made ones with an empty name and with a name of "..\x"; and in the large form (type 2,
// archive.h), made by a few lines of Python: large-NON.wpak (a large record of two stored
// segments, then a record of type 1), large-LH5.wpak (one LH5 segment) and large-total.wpak
// (small files under a header total past 4 GB).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <system_error>

#include "compress/archive/archive.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"
#include "compress/io/stream.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using namespace wendrix;
namespace fs = std::filesystem;

constexpr int32_t kExpandBudget = 1 << 20;  // expanded bytes written per input
constexpr int32_t kFuzzKey = 0x1234;

class Scratch {
 public:
  Scratch() {
    dir_ = fs::temp_directory_path() / ("wendrix-archive-fuzz-" + std::to_string(static_cast<long>(getpid())));
    fs::create_directories(dir_ / "target");
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Target() const { return (dir_ / "target").string(); }
  std::string Output() const { return (dir_ / "out.bin").string(); }

 private:
  fs::path dir_;
};

// The engine's promise, checked apart from the engine's own test: no absolute name, no drive,
// no step up.
bool StaysBelowTarget(const std::string& name) {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return false;
  const char first = name.empty() ? '\0' : static_cast<char>(name[0] | 0x20);
  if (name.size() >= 2 && name[1] == ':' && first >= 'a' && first <= 'z') return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("\\/", start);
    const std::string segment = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (segment == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

void List(const uint8_t* data, size_t size) {
  TArchiver archiver;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TStringList list;
  try {
    archiver.ListArchiveFiles(&stream, &list);
  } catch (const Exception&) {
  }
  for (int i = 0; i < list.Count(); ++i) {
    const auto* info = static_cast<const TCompressedFileInfo*>(list.Objects(i));
    if (info->ExpandedSize < 0 || info->CompressedSize < 0) std::abort();
    if (info->RecordOffset < kArchiveHeaderSize || static_cast<size_t>(info->RecordOffset) >= size) std::abort();
  }
}

// How an expansion ended: the error, the stream's position, the paths asked about and the
// last file written.
struct Outcome {
  std::string error;
  int64_t position = 0;
  std::vector<std::string> checked;
  std::string written;
  bool operator==(const Outcome&) const = default;
};

Outcome Expand(const Scratch& scratch, const uint8_t* data, size_t size, int32_t key, unsigned threads) {
  Outcome outcome;
  std::error_code removed;
  fs::permissions(scratch.Output(), fs::perms::owner_write, fs::perm_options::add, removed);
  fs::remove(scratch.Output(), removed);
  TArchiver archiver;
  archiver.Key = key;
  archiver.ExpandThreads = threads;
  archiver.MakeDirectories = true;
  archiver.SetTargetPath(scratch.Target());
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  int64_t budget = kExpandBudget;
  archiver.OnCheckFile = [&](std::string& path, TCProcessMode) {
    const std::string& target = archiver.TargetPath();
    if (path.compare(0, target.size(), target) != 0) std::abort();
    const std::string name = path.substr(target.size());
    if (!StaysBelowTarget(name)) std::abort();
    outcome.checked.push_back(name);
    // The stream stands at the file's data; its record lies just before the name.
    const int64_t recordAt = stream.Position() - kFileRecordSize - static_cast<int64_t>(name.size());
    if (recordAt < kArchiveHeaderSize) std::abort();
    const TFileRecord r = DecodeFileRecord(data + recordAt);
    if (r.ExpandedSize > budget) {
      path.clear();
      return;
    }
    budget -= r.ExpandedSize;
    std::error_code ec;
    fs::permissions(scratch.Output(), fs::perms::owner_write, fs::perm_options::add, ec);  // read-only last time
    path = scratch.Output();
  };
  try {
    archiver.ExpandArchive(&stream, nullptr);
  } catch (const Exception& e) {
    outcome.error = e.Message();
  }
  outcome.position = stream.Position();
  std::ifstream written(scratch.Output(), std::ios::binary);
  outcome.written.assign(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  List(data, size);
  for (int32_t key : {0, kFuzzKey})
    if (!(Expand(scratch, data, size, key, 1) == Expand(scratch, data, size, key, 2))) std::abort();
  return 0;
}
