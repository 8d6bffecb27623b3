// "LZH" decode and encode speed over the benchmark corpus, through RunMethod as the archive
// code uses it. The corpus directory comes from WPAK_CORPUS (default /tmp/wpak-corpus, built
// by make_corpus.sh); every file in it gets a Decode and an Encode benchmark, ALL.cat (the
// whole corpus in one file) first; EncodeOneThread codes with a progress handler set, which
// keeps the encoder on the caller's thread. Throughput is counted in expanded bytes.
//
// With WPAK_LH1_OUT=PATH the run also writes ALL.cat's stream as the -lh1- member of an LHA
// archive at PATH, so that scripts/bench-lzh.sh can time an LHA tool on the same stream.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "compress/method/run_method.h"
#include "compress/io/stream.h"

namespace wendrix {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Swallows the target, so that the figures are the coder's own.
class NullStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  void Write(const void*, int32_t count) override { written += count; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t Size() override { return written; }
  int64_t written = 0;
};

Bytes Code(const Bytes& source, TCodingMode mode, int32_t destSize) {
  TCodingState state;
  TReadOnlyMemoryStream in(source.data(), static_cast<int64_t>(source.size()));
  TMemoryStream out;
  int32_t checksum = 0;
  RunMethod(state, &out, &in, static_cast<int32_t>(source.size()), destSize, kMethodLzh, checksum, mode, false, 0,
            nullptr, /*unlimitedOutput=*/true);
  return std::move(out.Bytes());
}

struct CorpusFile {
  Bytes plain;
  Bytes packed;
};

// Packs each file once, and checks that it expands back before its figures count.
const CorpusFile& Load(const fs::path& path) {
  static std::map<fs::path, CorpusFile> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  std::ifstream in(path, std::ios::binary);
  CorpusFile file;
  file.plain.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  file.packed = Code(file.plain, TCodingMode::Compress, 0);
  if (Code(file.packed, TCodingMode::Expand, static_cast<int32_t>(file.plain.size())) != file.plain) {
    std::fprintf(stderr, "%s does not round-trip\n", path.c_str());
    std::exit(1);
  }
  return cache.emplace(path, std::move(file)).first->second;
}

// watched: with a progress handler, which keeps the encoder on the caller's thread alone.
void Run(benchmark::State& state, const fs::path& path, TCodingMode mode, bool watched) {
  const CorpusFile& file = Load(path);
  const Bytes& input = mode == TCodingMode::Expand ? file.packed : file.plain;
  TCodingState coding;
  TShowProgressEvent progress;
  if (watched) progress = [](int32_t&) {};
  for (auto _ : state) {
    TReadOnlyMemoryStream in(input.data(), static_cast<int64_t>(input.size()));
    NullStream out;
    int32_t checksum = 0;
    RunMethod(coding, &out, &in, static_cast<int32_t>(input.size()), static_cast<int32_t>(file.plain.size()),
              kMethodLzh, checksum, mode, false, 0, progress, /*unlimitedOutput=*/true);
    benchmark::DoNotOptimize(checksum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.plain.size()));
  state.counters["ratio"] = static_cast<double>(file.packed.size()) / static_cast<double>(file.plain.size());
}

uint16_t LhaCrc16(const Bytes& data) {
  uint16_t crc = 0;
  for (uint8_t b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

// A one-member LHA archive with a level-0 header.
void WriteLh1Archive(const fs::path& to, const CorpusFile& file) {
  const std::string name = "ALL.cat";
  Bytes h = {'-', 'l', 'h', '1', '-'};
  auto put = [&h](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) h.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(static_cast<uint32_t>(file.packed.size()), 4);
  put(static_cast<uint32_t>(file.plain.size()), 4);
  put(0x2A6329E0, 4);  // a fixed DOS date
  put(0x20, 1);        // attributes: archive
  put(0, 1);           // header level
  put(static_cast<uint32_t>(name.size()), 1);
  h.insert(h.end(), name.begin(), name.end());
  put(LhaCrc16(file.plain), 2);
  uint8_t sum = 0;
  for (uint8_t b : h) sum = static_cast<uint8_t>(sum + b);
  std::ofstream out(to, std::ios::binary);
  const uint8_t lead[2] = {static_cast<uint8_t>(h.size()), sum};
  out.write(reinterpret_cast<const char*>(lead), 2);
  out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
  out.write(reinterpret_cast<const char*>(file.packed.data()), static_cast<std::streamsize>(file.packed.size()));
  out.put(0);
}

bool RegisterCorpus() {
  const char* dir = std::getenv("WPAK_CORPUS");
  const fs::path corpus = dir && *dir ? dir : "/tmp/wpak-corpus";
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(corpus, error))
    if (entry.is_regular_file() && entry.path().filename() != "corpus.txt") files.push_back(entry.path());
  if (files.empty()) {
    std::fprintf(stderr, "no corpus in %s: run make_corpus.sh %s (or set WPAK_CORPUS)\n", corpus.c_str(),
                 corpus.c_str());
    return false;
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return (a.filename() == "ALL.cat") != (b.filename() == "ALL.cat") ? a.filename() == "ALL.cat" : a < b;
  });
  if (const char* lh1 = std::getenv("WPAK_LH1_OUT"); lh1 && *lh1 && files.front().filename() == "ALL.cat")
    WriteLh1Archive(lh1, Load(files.front()));
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    // Wall time: the encoder's workers run on threads of their own.
    benchmark::RegisterBenchmark(("Decode/" + name).c_str(), Run, path, TCodingMode::Expand, false)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("Encode/" + name).c_str(), Run, path, TCodingMode::Compress, false)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("EncodeOneThread/" + name).c_str(), Run, path, TCodingMode::Compress, true)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  return true;
}

[[maybe_unused]] const bool registered = RegisterCorpus();

}  // namespace
}  // namespace wendrix
