// Throughput of the store method and of RLE in both directions through RunMethod, memory to
// memory, on 16 MB of real data: the benchmark corpus when it has been built
// (bash /work/shared/bench/make_corpus.sh /tmp/wpak-corpus), else libraries and manual pages
// of this machine. Bytes processed are the plain bytes: read when coding, written when
// expanding.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compress/method/coding_state.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"

namespace {

using namespace wendrix;
namespace fs = std::filesystem;

// Times the store method's copy and RLE in both directions through RunMethod, memory to memory, on
// one buffer of at most kDataSize bytes (16 << 20, that is 16,777,216). RealData fills that buffer
// once, in a function-local static: first from the corpus's ALL.cat, then, while it is still
// short, from the files of two system folders in sorted order, so all three benchmarks see the
// same bytes. BM_RleExpand codes the buffer once with RleCoded and times expanding the result.
constexpr size_t kDataSize = 16u << 20;

void AppendFile(std::vector<uint8_t>& data, const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the share of this file that still fits is taken, so the buffer never grows past kDataSize
  // and the file that reaches the limit is cut off there.
  const size_t take = std::min(bytes.size(), kDataSize - data.size());
  data.insert(data.end(), bytes.begin(), bytes.begin() + static_cast<long>(take));
}

// Files of a directory tree in sorted order, so every run measures the same bytes.
void AppendTree(std::vector<uint8_t>& data, const fs::path& root) {
  std::error_code ec;
  std::vector<fs::path> files;
  // Errors go into ec and end the walk without throwing, so an unreadable tree adds only the files
  // found before the error.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    // Once the buffer is full, later files are not read at all.
    if (data.size() >= kDataSize) return;
    AppendFile(data, f);
  }
}

const std::vector<uint8_t>& RealData() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d;
    d.reserve(kDataSize);
    const char* corpus = std::getenv("WPAK_CORPUS");
    const fs::path all = fs::path(corpus ? corpus : "/tmp/wpak-corpus") / "ALL.cat";
    if (fs::exists(all)) AppendFile(d, all);
    // Each further source only tops up what is still missing.
    if (d.size() < kDataSize) AppendTree(d, "/usr/lib/x86_64-linux-gnu");
    if (d.size() < kDataSize) AppendTree(d, "/usr/share/man");
    return d;
  }();
  return data;
}

std::vector<uint8_t> RleCoded(const std::vector<uint8_t>& plain) {
  TCodingState state;
  TReadOnlyMemoryStream in(plain.data(), static_cast<int64_t>(plain.size()));
  TMemoryStream out;
  int32_t checksum = 0;
  RunMethod(state, &out, &in, static_cast<int32_t>(plain.size()), 0, kMethodRle, checksum, TCodingMode::Compress,
            false, 0, nullptr, /*unlimitedOutput=*/true);
  return std::move(out.Bytes());
}

void Run(benchmark::State& bench, const std::vector<uint8_t>& source, uint8_t method, TCodingMode mode,
         int64_t plainBytes) {
  TCodingState state;
  TMemoryStream out;
  int32_t checksum = 0;
  for (auto _ : bench) {
    TReadOnlyMemoryStream in(source.data(), static_cast<int64_t>(source.size()));
    // Rewinding lets one output stream serve every iteration instead of building a new one each
    // time.
    out.SetPosition(0);
    RunMethod(state, &out, &in, static_cast<int32_t>(source.size()), static_cast<int32_t>(plainBytes), method,
              checksum, mode, false, 0, nullptr, /*unlimitedOutput=*/true);
    benchmark::DoNotOptimize(checksum);
  }
  // Counts plain bytes per iteration in either direction; when expanding this is the written size,
  // not the size of the coded input.
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * plainBytes);
  // The last iteration's output size over the input size: coded to plain when compressing, plain
  // to coded when expanding.
  bench.counters["ratio"] = static_cast<double>(out.Position()) / static_cast<double>(source.size());
}

void BM_StoreCopy(benchmark::State& bench) {
  const auto& data = RealData();
  Run(bench, data, kMethodStore, TCodingMode::Expand, static_cast<int64_t>(data.size()));
}

void BM_RleCompress(benchmark::State& bench) {
  const auto& data = RealData();
  Run(bench, data, kMethodRle, TCodingMode::Compress, static_cast<int64_t>(data.size()));
}

void BM_RleExpand(benchmark::State& bench) {
  const auto& data = RealData();
  // Coded once per process on the first call, outside the timed loop.
  static const std::vector<uint8_t> coded = RleCoded(data);
  Run(bench, coded, kMethodRle, TCodingMode::Expand, static_cast<int64_t>(data.size()));
}

BENCHMARK(BM_StoreCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RleCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RleExpand)->Unit(benchmark::kMillisecond);

}  // namespace
