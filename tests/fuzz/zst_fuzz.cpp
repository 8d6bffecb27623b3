// The ZST method on arbitrary input. The first byte picks what the rest is:
//   0: a raw stream (3 bytes of expanded size, then a zstd frame), expanded through
//      RunMethod: exactly the size asked for with the sum of its bytes, or EDamagedData /
//      EDataEndsEarly, never a touch outside its buffers;
//   1: a solid archive, walked as `wpak test` walks it and expanded with the worker that
//      expands blocks ahead: every record reported once, every failure an engine error;
//   2: plain bytes, coded as a block of up to three files and walked back: the same files.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "compress/archive/archive_check.h"
#include "compress/archive/archive_writer.h"
#include "compress/exceptions.h"
#include "compress/lzm/lzm.h"
#include "compress/zst/zst.h"
#include "compress/method/run_method.h"
#include "compress/lzm/solid_writer.h"
#include "compress/io/stream.h"

using namespace wendrix;

namespace {

constexpr int32_t kMaxExpandedSize = 1 << 22;

void RawStream(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const uint32_t raw = data[0] | data[1] << 8 | data[2] << 16;
  const int32_t expandedSize = static_cast<int32_t>((raw % kMaxExpandedSize) >> (raw >> 22));
  data += 3;
  size -= 3;
  TCodingState state;
  TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
  TMemoryStream out;
  int32_t checksum = 0;
  try {
    RunMethod(state, &out, &in, static_cast<int32_t>(size), expandedSize, kMethodZst, checksum, TCodingMode::Expand,
              false, 0, nullptr);
  } catch (const EDamagedData&) {
    return;
  } catch (const EDataEndsEarly&) {
    if (out.Bytes().size() >= static_cast<size_t>(expandedSize) && expandedSize > 0) std::abort();
    return;
  }
  if (out.Bytes().size() != static_cast<size_t>(expandedSize)) std::abort();
  uint32_t sum = 0;
  for (uint8_t b : out.Bytes()) sum += b;
  if (sum != static_cast<uint32_t>(checksum)) std::abort();
}

void Archive(const uint8_t* data, size_t size) {
  TArchiver archiver;
  archiver.Key = size > 0 && (data[0] & 1) ? 0x1234567 : 0;
  TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
  int reports = 0;
  try {
    const TArchiveCheck c = CheckArchive(archiver, in, [&](const std::string&, const TFileRecord&, const std::string&) { ++reports; });
    if (c.Files != reports || c.Failed > c.Files) std::abort();
  } catch (const Exception&) {
    // a bad header or a record with negative sizes
  }
  // The walk that writes files, with the worker: no file is written (every name goes nowhere).
  TArchiver expander;
  expander.Key = archiver.Key;
  expander.ExpandBlocksAhead = true;
  expander.OnCheckFile = [](std::string& path, TCProcessMode) { path.clear(); };
  TReadOnlyMemoryStream again(data, static_cast<int64_t>(size));
  try {
    expander.ExpandArchive(&again, nullptr);
  } catch (const Exception&) {
  }
}

void RoundTrip(const uint8_t* data, size_t size) {
  std::vector<TSolidFile> files(3);
  const size_t cut1 = size / 3, cut2 = size - size / 4;
  files[0].StoredName = "a.txt";
  files[0].Bytes.assign(data, data + cut1);
  files[1].StoredName = "b.exe";
  files[1].Bytes.assign(data + cut1, data + cut2);
  files[2].StoredName = "c.dll";
  files[2].Bytes.assign(data + cut2, data + size);
  const std::vector<TCodedFile> coded = CodeSolidBlock(files, 1 << 16, size & 1 ? 77 : 0, kMethodZst);
  TArchiver archiver;
  archiver.Key = size & 1 ? 77 : 0;
  TMemoryStream out;
  TArchiveWriter writer(archiver, out, kMethodZst);
  for (size_t i = 0; i < files.size(); ++i) writer.AddCoded(files[i].StoredName, coded[i]);
  writer.Finish();
  out.SetPosition(0);
  const TArchiveCheck c = CheckArchive(archiver, out, [](const std::string&, const TFileRecord&, const std::string& e) {
    if (!e.empty()) std::abort();
  });
  if (c.Files != 3 || c.Failed != 0) std::abort();
  // Without its last byte the block fails; it never passes.
  std::vector<uint8_t> cut = out.Bytes();
  if (coded[0].Record.Method == kMethodZst && size > 0) {
    cut.pop_back();
    TReadOnlyMemoryStream shorter(cut.data(), static_cast<int64_t>(cut.size()));
    const TArchiveCheck s = CheckArchive(archiver, shorter, [](const std::string&, const TFileRecord&, const std::string&) {});
    if (s.Failed == 0 && !s.EndsEarly()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0: RawStream(data + 1, size - 1); break;
    case 1: Archive(data + 1, size - 1); break;
    default: RoundTrip(data + 1, size - 1); break;
  }
  return 0;
}
