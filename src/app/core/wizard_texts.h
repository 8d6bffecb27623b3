// The wizard's own texts, built from the setup's configuration values.
#pragma once
#include <string>

namespace wendrix {

inline constexpr const char* kBackupQuestion = "Do you want to backup replaced files ?  ";
inline constexpr const char* kNextCaption = "&Next >>";
inline constexpr const char* kFinishCaption = "Finish";
// Notepad, in the Windows directory.
inline constexpr const char* kNotepadFile = "notepad.exe";
inline constexpr const char* kBackupSubdirectory = "\\Backup";

// captionName + " Setup": the wizard's and the background window's caption.
std::string SetupCaption(const std::string& captionName);

// The welcome page's text, naming the product twice.
std::string WelcomeText(const std::string& programName);

// The finish page's text.
std::string FinishText(const std::string& programName);

// The question asked before a missing destination is created; the directory stands between
// two pairs of carriage returns (CR alone, no LF), even when it is empty.
std::string CreationQuestion(const std::string& directory);

// The browser's starting directory for a destination: its parent with the trailing backslash
// or drive colon ("C:\Program Files\Wendrix" -> "C:\Program Files\"); empty when the
// destination has neither.
std::string BrowseInitialDir(const std::string& destination);

}  // namespace wendrix
