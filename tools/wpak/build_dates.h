// The times wpak setup puts into a setup, chosen so that the same inputs give the same bytes on
// any machine: file times are taken in UTC (the archive's MS-DOS times carry no zone, and the
// build machine's zone must not enter them), and SOURCE_DATE_EPOCH (the reproducible-builds
// convention: seconds since 1970, UTC) caps each of them and sets the executable's time stamp.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wpak {

// SOURCE_DATE_EPOCH's value, or none when it is unset or empty. Raises SetupFailure for a value
// that is not a decimal number of seconds up to 4294967295 (the executable's stamp holds 32 bits).
std::optional<uint32_t> SourceDateEpoch();

// The MS-DOS date and time of seconds since 1970 in UTC (1980-01-01 for earlier times).
int32_t DosTimeUtc(int64_t seconds);

// The file's last-write time in seconds since 1970, no later than cap when one is given.
// Raises SetupFailure when it cannot be read.
int64_t StoredFileTime(const std::string& path, std::optional<uint32_t> cap);

// Sets the executable's COFF time stamp and recomputes its checksum.
void SetTimeDateStamp(std::vector<uint8_t>& executable, uint32_t stamp);

}  // namespace wpak
