// The texts of the wizard's page of running programs and of the finish page's restart choice,
// in one place for the message table.
#pragma once

namespace wendrix {

inline constexpr char kProgramsInUseText[] =
    "The following programs are using files that need to be updated by Setup. It is recommended that you "
    "allow Setup to close them automatically; they are started again when Setup is done.";
inline constexpr char kCloseProgramsCaption[] = "Close them &automatically";
inline constexpr char kLeaveProgramsCaption[] = "&Do not close them";
// A program in the list: its file's name and the folder it runs from.
inline constexpr char kProgramInFolder[] = " (in ";
inline constexpr char kRestartNeededText[] =
    "Setup must restart the computer to finish: a file in use will be replaced then.";
inline constexpr char kRestartNowCaption[] = "&Restart now";
inline constexpr char kRestartLaterCaption[] = "&Later (I will restart the computer myself)";
inline constexpr char kRestartFailedText[] = "The computer could not be restarted; please restart it yourself.";

}  // namespace wendrix
