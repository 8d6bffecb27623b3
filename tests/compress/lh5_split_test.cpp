// The "LH5" encoder codes large sources without a progress handler with a second match finder
// on a worker thread; with a handler it codes on the caller's thread alone. The matches, and
// so the bytes written and the errors met, must be the same.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "compress/lh5/lh5_match.h"
#include "compress/lh5/lh5_split_matches.h"
#include "split_test_support.h"

namespace wendrix::test {
namespace {

// A coding state reading bytes from memory through the byte I/O, with encoder tables.
struct Reading {
  explicit Reading(const Bytes& bytes) : stream(bytes.data(), static_cast<int64_t>(bytes.size())) {
    state.Source = &stream;
    state.SourceRemaining = static_cast<int32_t>(bytes.size());
    state.InBuf = buffer;
    state.InPos = state.InEnd = buffer;
  }
  TReadOnlyMemoryStream stream;
  uint8_t buffer[kIoBufferSize];
  TCodingState state;
  TLH5TablesGuard tables{state, /*forEncoder=*/true};
};

// Whether a position's match is cut to the source: not for some, as for the positions the
// encoder passes over inside a match.
bool CutAt(int64_t p) { return p % 3 != 1; }

// Each position's match as the encoder's own loop sees it: one finder, moved one position at
// a time, the length cut to what is left where CutAt says.
std::vector<uint32_t> SingleFinderMatches(const Bytes& source) {
  Reading in(source);
  LH5Tables& t = *in.state.LH5;
  TLH5MatchFinder finder(in.state, t);
  std::vector<uint32_t> out;
  if (!finder.Start()) return out;
  out.push_back(TLH5SplitMatches::Record(t));
  for (size_t p = 1; p <= source.size(); ++p) {
    finder.AdvancePosition();
    if (CutAt(static_cast<int64_t>(p))) CutMatchToSource(t);
    out.push_back(TLH5SplitMatches::Record(t));
  }
  return out;
}

TEST(LH5SplitMatches, TakesTheMatchesOfOneFinder) {
  // Small stretches and a short start for the worker's finder: many changes of hands, and
  // starts where the two finders still stand apart.
  const TLH5SplitLayout layout{2 * kLH5WindowSize, 5 * kLH5WindowSize, 2 * kLH5WindowSize, kLH5WindowSize};
  const int64_t round = layout.OwnStretch + layout.WorkerStretch;
  const struct {
    std::string label;
    Bytes source;
  } cases[] = {
      {"text, five rounds and 10,000 bytes", Text(1, 5 * round + 10000)},
      {"text, five rounds and 30,000 bytes", Text(2, 5 * round + 30000)},
      {"text, five rounds and a caller's stretch", Text(3, 5 * round + layout.OwnStretch)},
      {"runs, noise and repeats", Concat({Text(4, 70000), Bytes(90000, 0), Noise(5, 40000), Text(4, 70000),
                                          Bytes(30000, 'x'), Text(6, 120000)})},
      {"shorter than the caller's first stretch", Text(7, 9000)},
  };
  int refound = 0;
  for (const auto& c : cases) {
    const std::vector<uint32_t> want = SingleFinderMatches(c.source);
    Reading in(c.source);
    TLH5SplitMatches matches(in.state, *in.state.LH5, layout);
    ASSERT_TRUE(matches.Begin()) << c.label;
    const int64_t size = static_cast<int64_t>(c.source.size());
    for (int64_t p = 0; p <= size; ++p) {
      ASSERT_EQ(matches.Before(p), p < size) << c.label << " at " << p;
      ASSERT_EQ(matches.Take(CutAt(p)), want[p]) << c.label << " at " << p;
      if (p < size) {
        ASSERT_EQ(matches.ByteAt(p), c.source[p]) << c.label << " at " << p;
      }
    }
    refound += matches.RefoundStretches();
  }
  EXPECT_GT(refound, 0) << "no case took the way where the worker's finder starts apart";
}

TEST(LH5Split, CodesTheSameBytesAsOneFinder) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: one finder codes everything";
  constexpr size_t kMiB = size_t{1} << 20;
  const struct {
    std::string label;
    Bytes source;
  } cases[] = {
      {"text at the least size for two finders", Text(1, 4 * kMiB)},
      {"text of 9 MB and a byte", Text(2, 9 * kMiB + 1)},
      {"text, runs and noise", Concat({Text(3, 2 * kMiB), Bytes(3 * kMiB / 2, 0), Noise(4, kMiB / 2), Text(5, 2 * kMiB + 77)})},
  };
  for (const auto& c : cases) ExpectSplitCodesAsPlain(kMethodLH5, c.source, c.label);
}

TEST(LH5Split, ErrorsComeAtTheSamePointOfTheOutput) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: one finder codes everything";
  const Bytes text = Text(11, 4600000);
  const Bytes noise = Noise(12, 4300000);
  // Reads are of 8 KB: the first fills the finder's first window, the second comes at its
  // first slide, the others as the position moves on through both finders' stretches.
  ExpectSameErrors(kMethodLH5, {
      {"noise over the limit", noise, false, 0},
      {"text, first read fails", text, true, 1},
      {"text, read 2 fails", text, true, 2},
      {"text, read 200 fails", text, true, 200},
      {"text, read 300 fails", text, true, 300},
      {"text, read 561 fails", text, true, 561},
  });
}

}  // namespace
}  // namespace wendrix::test
