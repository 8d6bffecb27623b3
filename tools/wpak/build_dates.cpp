/*
 * Parses SOURCE_DATE_EPOCH, reads file write times in UTC capped by it, splits seconds into the
 * calendar fields the archive's MS-DOS date needs, and writes a stamp into an executable's COFF
 * header. The functions share no state: the caller passes the parsed epoch in as the cap and the
 * stamp.
 */
#include "build_dates.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "compress/archive/archive.h"
#include "pe/pe_image.h"
#include "setup_failure.h"

namespace wpak {
namespace {

constexpr const char* kEpochVariable = "SOURCE_DATE_EPOCH";
constexpr int64_t kSecondsPerDay = 86400;
constexpr size_t kTimeDateStampInCoff = 4;

// Days since 1970-01-01 to a calendar date (Howard Hinnant's civil_from_days).
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  // Traced for days 0: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, shifted 10, so day 1,
  // month 1, year 1970.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::optional<uint32_t> SourceDateEpoch() {
  const char* text = std::getenv(kEpochVariable);
  if (!text || !*text) return std::nullopt;
  uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    // The bound is tested before each digit is added, so value never exceeds 4294967295 before the
    // multiply and the uint64_t cannot wrap.
    if (*p < '0' || *p > '9' || value > 0xFFFFFFFFULL)
      throw SetupFailure{kEpochVariable, std::string("wants seconds since 1970 up to 4294967295, not '") + text + "'"};
    value = value * 10 + static_cast<uint64_t>(*p - '0');
  }
  // Catches the last digit pushing past the bound, e.g. 4294967296.
  if (value > 0xFFFFFFFFULL)
    throw SetupFailure{kEpochVariable, std::string("wants seconds since 1970 up to 4294967295, not '") + text + "'"};
  return static_cast<uint32_t>(value);
}

int32_t DosTimeUtc(int64_t seconds) {
  // Floor division: -1 gives days -1 and inDay 86399, 23:59:59 of the day before; 90061 gives day
  // 1 at 01:01:01.
  const int64_t days = seconds >= 0 ? seconds / kSecondsPerDay : (seconds - kSecondsPerDay + 1) / kSecondsPerDay;
  const int64_t inDay = seconds - days * kSecondsPerDay;
  std::tm t{};
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = static_cast<int>(inDay / 3600);
  t.tm_min = static_cast<int>(inDay / 60 % 60);
  t.tm_sec = static_cast<int>(inDay % 60);
  return wendrix::PackDosDateTime(t);
}

int64_t StoredFileTime(const std::string& path, std::optional<uint32_t> cap) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) throw SetupFailure{path, "cannot read its time: " + ec.message()};
  const int64_t seconds =
      std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(written)).time_since_epoch().count();
  // Only later times are clamped; earlier ones pass unchanged.
  return cap && seconds > *cap ? int64_t{*cap} : seconds;
}

void SetTimeDateStamp(std::vector<uint8_t>& executable, uint32_t stamp) {
  const wendrix::pe::TPeImage image(executable);
  std::vector<uint8_t>& out = executable;
  const size_t at = image.CoffHeaderOffset() + kTimeDateStampInCoff;
  // Written least significant byte first; the checksum is recomputed afterwards because it covers
  // these bytes.
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(stamp >> (8 * i));
  const uint32_t sum = wendrix::pe::PeChecksum(out, image.CheckSumOffset());
  for (size_t i = 0; i < 4; ++i) out[image.CheckSumOffset() + i] = static_cast<uint8_t>(sum >> (8 * i));
}

}  // namespace wpak
