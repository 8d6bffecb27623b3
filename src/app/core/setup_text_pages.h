// The texts a setup shows on pages of their own: the license to accept (LicenseFile), the notes
// before the destination page (InfoBeforeFile) and before the finish page (InfoAfterFile). wpak
// setup reads each file on the build machine, checks it, and carries it as resource WPAK
// LICENSE, WPAK INFOBEFORE or WPAK INFOAFTER in the form the setup shows.
#pragma once
#include <string>
#include <string_view>

namespace wendrix {

inline constexpr char kLicenseResource[] = "LICENSE";
inline constexpr char kInfoBeforeResource[] = "INFOBEFORE";
inline constexpr char kInfoAfterResource[] = "INFOAFTER";

// The largest text file taken: a license runs to tens of kilobytes.
inline constexpr size_t kLargestSetupText = 1 << 20;

// The pages' texts.
inline constexpr char kLicenseHeading[] =
    "Please read the following License Agreement. You must accept the terms of this agreement before continuing "
    "with the installation.";
inline constexpr char kLicenseAccept[] = "I &accept the agreement";
inline constexpr char kLicenseDecline[] = "I &do not accept the agreement";
inline constexpr char kInfoHeading[] = "Please read the following important information before continuing.";

// An RTF document (it starts with "{\rtf"): shown formatted. Anything else is UTF-8 text.
bool IsRtfText(std::string_view bytes);

// Why a file's bytes cannot be shown, or "" when they can: empty, larger than
// kLargestSetupText, a zero byte, or text that is not UTF-8.
std::string SetupTextFault(std::string_view bytes);

// The bytes as carried: RTF as it is; text without a byte-order mark, each line ended by CR LF
// (what a multi-line edit box shows as lines).
std::string CarriedSetupText(std::string_view bytes);

}  // namespace wendrix
