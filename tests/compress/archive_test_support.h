// Hand-built archives and scratch directories for the archive tests. Archives are assembled
// byte by byte here, apart from the writer under test, so that damaged and hostile records
// can be made as easily as sound ones.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "compress/archive/archive.h"
#include "compress/exceptions.h"
#include "compress/method/run_method.h"
#include "support/coding.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace wendrix::test {

inline Bytes ArchiveHeaderBytes(const std::string& id, int32_t totalSize, uint8_t type = caMulti) {
  Bytes h = {'W', 'P', 'A', 'K', 0x1A};
  for (int i = 0; i < 3; ++i) h.push_back(i < static_cast<int>(id.size()) ? static_cast<uint8_t>(id[i]) : 0);
  for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(static_cast<uint32_t>(totalSize) >> (8 * i)));
  h.push_back(type);
  h.resize(kArchiveHeaderSize, 0);
  return h;
}

// One file as it goes into an archive: its record (sizes, checksum, lock filled in by
// CodeFile), name and stored data.
struct ArchiveEntry {
  TFileRecord record;
  std::string name;
  Bytes data;
};

// Codes plain with method (stored when the coding would grow), locked with key when nonzero.
inline ArchiveEntry CodeFile(const std::string& name, const Bytes& plain, uint8_t method = kMethodStore,
                             int32_t key = 0) {
  ArchiveEntry e;
  e.name = name;
  Coded coded;
  try {
    coded = Encode(method, plain, key);
  } catch (const EUnableToCompress&) {
    method = kMethodStore;
    coded = Encode(method, plain, key);
  }
  e.data = coded.bytes;
  e.record.NameLength = static_cast<int16_t>(name.size());
  e.record.FileDate = 0x2A63BD60;  // 2001-03-03 23:43:00
  e.record.Attributes = kAttrArchive;
  e.record.ExpandedSize = static_cast<int32_t>(plain.size());
  e.record.CompressedSize = static_cast<int32_t>(e.data.size());
  e.record.Method = method;
  e.record.Lock = key ? kLockScrambled : kLockOpen;
  e.record.Checksum = static_cast<int32_t>(ByteSum(plain) + static_cast<uint32_t>(key));
  return e;
}

inline Bytes EntryBytes(const ArchiveEntry& e) {
  Bytes out(kFileRecordSize);
  EncodeFileRecord(e.record, out.data());
  out.insert(out.end(), e.name.begin(), e.name.end());
  out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

// A whole archive; the header's total is the sum of the entries' ExpandedSize unless given.
inline Bytes ArchiveBytes(const std::vector<ArchiveEntry>& entries, const std::string& id = "NON",
                          int64_t totalSize = -1) {
  int64_t sum = 0;
  for (const auto& e : entries) sum += e.record.ExpandedSize;
  Bytes out = ArchiveHeaderBytes(id, static_cast<int32_t>(totalSize < 0 ? sum : totalSize));
  for (const auto& e : entries) {
    Bytes b = EntryBytes(e);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

inline Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    static std::atomic<int> counter{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = test ? std::string(test->name()) : "x";
    for (char& c : tag)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
#ifdef _WIN32
    const long pid = 0;
#else
    const long pid = static_cast<long>(getpid());
#endif
    path_ = std::filesystem::temp_directory_path() /
            ("wendrix-arc-" + std::to_string(pid) + "-" + std::to_string(counter++) + "-" + tag);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    // Read-only files are expanded here; make them removable everywhere first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace wendrix::test
