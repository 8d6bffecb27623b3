// The encoder codes large sources without a progress handler with its match search on worker
// threads; with a handler it codes on the caller's thread alone. Both must write the same
// bytes and meet the same errors at the same point of the output.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "split_test_support.h"

namespace wendrix::test {
namespace {

TEST(LzhSplit, CodesTheSameBytesAsThePlainLoop) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the plain loop codes everything";
  const struct {
    std::string label;
    Bytes source;
  } cases[] = {
      // Around the worker ring (256 KB) and its feed pieces (16 KB).
      {"text 128K", Text(1, 1 << 17)},
      {"text 256K-1", Text(2, (1 << 18) - 1)},
      {"text 256K", Text(3, 1 << 18)},
      {"text 256K+1", Text(4, (1 << 18) + 1)},
      {"text 700001", Text(5, 700001)},
      // One tree for everything: one worker does all the work.
      {"zeros", Bytes(300000, 0)},
      {"noise", Noise(6, 200000)},
      {"runs between text and noise", Concat({Text(7, 90000), Bytes(70000, ' '), Noise(8, 50000), Bytes(5000, 'x'),
                                             Text(7, 90000), Bytes(59, 0), Text(9, 1000)})},
  };
  for (const auto& c : cases) ExpectSplitCodesAsPlain(kMethodLzh, c.source, c.label);
}

TEST(LzhSplit, ErrorsComeAtTheSamePointOfTheOutput) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the plain loop codes everything";
  const Bytes text = Text(11, 600000);
  const Bytes noise = Noise(12, 300000);
  // Noise grows past the output limit of its own size; a read can fail before, at or after
  // the point where the plain loop would reach the limit, or where the workers run ahead.
  ExpectSameErrors(kMethodLzh, {
      {"noise over the limit", noise, false, 0},
      {"noise, first read fails", noise, false, 1},
      {"noise, read 3 fails", noise, false, 3},
      {"noise, read 36 fails", noise, false, 36},
      {"text, first read fails", text, true, 1},
      {"text, read 2 fails", text, true, 2},
      {"text, read 31 fails", text, true, 31},
      {"text, read 70 fails", text, true, 70},
  });
}

}  // namespace
}  // namespace wendrix::test
