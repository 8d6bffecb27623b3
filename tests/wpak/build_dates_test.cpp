// The times wpak setup stores: MS-DOS times of UTC seconds, and SOURCE_DATE_EPOCH read strictly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "build_dates.h"
#include "setup_failure.h"

namespace wpak {
namespace {

// Packs a date and time the MS-DOS way: the high 16 bits hold years since 1980 in bits 9 to 15,
// the month in bits 5 to 8 and the day in bits 0 to 4. The low 16 bits hold the hour in bits 11 to
// 15, the minute in bits 5 to 10 and half the seconds in bits 0 to 4. Both halves are made
// unsigned before the shift by 16, so a year from 2044 on, where (year - 1980) << 9 reaches 32768,
// does not shift into the sign bit of an int.
int32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<int32_t>(static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day) << 16 |
                              static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2));
}

TEST(BuildDates, DosTimesAreUtc) {
  // Seconds before 1980, 0 and -86400 alike, come out as the format's first second. Odd seconds
  // round down to the two-second step, so 1798761599, which ends in :59, expects :58.
  const struct {
    int64_t seconds;
    int32_t dos;
  } cases[] = {
      {0, Dos(1980, 1, 1, 0, 0, 0)},            // before the format's first day
      {315532800, Dos(1980, 1, 1, 0, 0, 0)},    // its first second
      {951782400, Dos(2000, 2, 29, 0, 0, 0)},   // a leap day
      {1798761599, Dos(2026, 12, 31, 23, 59, 58)},
      {1700000000, Dos(2023, 11, 14, 22, 13, 20)},
      {-86400, Dos(1980, 1, 1, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(DosTimeUtc(c.seconds), c.dos) << c.seconds;
}

// Unset and empty both give no epoch without a refusal. Every decimal from 0 to 4294967295 is
// taken. A value past 32 bits, a sign, an exponent or a leading blank throws SetupFailure.
TEST(BuildDates, SourceDateEpochIsADecimalNumberOf32Bits) {
  const struct {
    const char* value;  // nullptr: unset
    std::optional<uint32_t> epoch;
    bool refused;
  } cases[] = {
      {nullptr, std::nullopt, false}, {"", std::nullopt, false},     {"1700000000", 1700000000u, false},
      {"0", 0u, false},               {"4294967295", 4294967295u, false}, {"4294967296", std::nullopt, true},
      {"-1", std::nullopt, true},     {"17e8", std::nullopt, true},  {" 1", std::nullopt, true},
      {"99999999999999999999999", std::nullopt, true},
  };
  for (const auto& c : cases) {
    if (c.value) setenv("SOURCE_DATE_EPOCH", c.value, 1);
    else unsetenv("SOURCE_DATE_EPOCH");
    if (c.refused) {
      EXPECT_THROW(SourceDateEpoch(), SetupFailure) << c.value;
    } else {
      EXPECT_EQ(SourceDateEpoch(), c.epoch) << (c.value ? c.value : "unset");
    }
  }
  // The variable is cleared again so that later tests in the same process do not see the last
  // case's value.
  unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace wpak
