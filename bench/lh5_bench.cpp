// "LH5" decode and encode speed on the benchmark corpus, through RunMethod as the archive code
// calls it, over memory streams. The corpus directory comes from WPAK_CORPUS (default
// /tmp/wpak-corpus; build it with `bash shared/bench/make_corpus.sh DIR`); its corpus.txt lists
// the files. Rates are in bytes of expanded data per second for both directions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compress/method/run_method.h"
#include "compress/io/stream.h"

namespace {

using namespace wendrix;
using Bytes = std::vector<uint8_t>;

std::string CorpusDir() {
  const char* dir = std::getenv("WPAK_CORPUS");
  return dir && *dir ? dir : "/tmp/wpak-corpus";
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes Code(const Bytes& source, TCodingMode mode, int32_t destSize) {
  TCodingState state;
  TReadOnlyMemoryStream in(source.data(), static_cast<int64_t>(source.size()));
  TMemoryStream out;
  int32_t checksum = 0;
  RunMethod(state, &out, &in, static_cast<int32_t>(source.size()), destSize, kMethodLH5, checksum, mode, false, 0,
            nullptr, /*unlimitedOutput=*/true);
  return std::move(out.Bytes());
}

struct CorpusFile {
  std::string name;
  Bytes plain;
  Bytes packed;
};

void Encode(benchmark::State& st, const std::shared_ptr<CorpusFile>& f) {
  for (auto _ : st) benchmark::DoNotOptimize(Code(f->plain, TCodingMode::Compress, 0));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f->plain.size()));
  st.counters["ratio%"] = 100.0 * static_cast<double>(f->packed.size()) / static_cast<double>(f->plain.size());
}

void Decode(benchmark::State& st, const std::shared_ptr<CorpusFile>& f) {
  const auto size = static_cast<int32_t>(f->plain.size());
  for (auto _ : st) {
    Bytes back = Code(f->packed, TCodingMode::Expand, size);
    if (back.size() != f->plain.size()) st.SkipWithError("decoded size differs");
    benchmark::DoNotOptimize(back);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f->plain.size()));
  st.counters["ratio%"] = 100.0 * static_cast<double>(f->packed.size()) / static_cast<double>(f->plain.size());
}

// One encode and one decode benchmark per file listed in corpus.txt.
bool RegisterCorpus() {
  const std::string dir = CorpusDir();
  std::ifstream list(dir + "/corpus.txt");
  if (!list) {
    std::fprintf(stderr, "no corpus at %s: bash shared/bench/make_corpus.sh %s\n", dir.c_str(), dir.c_str());
    return false;
  }
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto f = std::make_shared<CorpusFile>();
    std::istringstream(line) >> f->name;
    f->plain = ReadFile(dir + "/" + f->name);
    if (f->plain.empty()) continue;
    f->packed = Code(f->plain, TCodingMode::Compress, 0);
    if (Code(f->packed, TCodingMode::Expand, static_cast<int32_t>(f->plain.size())) != f->plain) {
      std::fprintf(stderr, "%s does not round-trip\n", f->name.c_str());
      std::exit(1);
    }
    benchmark::RegisterBenchmark(("LH5Decode/" + f->name).c_str(), Decode, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LH5Encode/" + f->name).c_str(), Encode, f)->Unit(benchmark::kMillisecond);
  }
  return true;
}

const bool kRegistered = RegisterCorpus();

}  // namespace
