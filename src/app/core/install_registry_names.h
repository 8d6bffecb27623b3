// The registry keys and values that an installation writes and its uninstaller reads back.
#pragma once

namespace wendrix {

inline constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr char kAppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
inline constexpr char kFtpIconKey[] = "ftp\\DefaultIcon";
inline constexpr char kFtpCommandKey[] = "ftp\\shell\\open\\command";
inline constexpr char kUninstallStringValue[] = "UninstallString";
inline constexpr char kQuietUninstallStringValue[] = "QuietUninstallString";
// The destination, where an upgrade of the product installs again.
inline constexpr char kInstallLocationValue[] = "InstallLocation";
// Where the ftp handler found before ours is kept, in our uninstall key, for the uninstaller.
inline constexpr char kPreviousFtpCommandValue[] = "PreviousFtpCommand";
// Set instead when one user's installation made the user's own ftp handler keys: the
// uninstaller deletes them rather than writing a former command back.
inline constexpr char kFtpKeysMadeValue[] = "FtpKeysMade";

}  // namespace wendrix
