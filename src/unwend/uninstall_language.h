// The language the uninstaller speaks: the tables it carries as resources (one per file of
// resources/languages), chosen by /LANG=, else by the install log's "Language: " line, else by
// the user's UI language.
#pragma once
#include <optional>
#include <string>

namespace wendrix::unwend {

// Speaks `code` (one of kUninstallLanguages) when given, else the table nearest the user's
// UI language (GetUserDefaultUILanguage), else English: the texts, the application's title,
// the message boxes and the direction of the windows made from now on.
void SpeakLanguage(const std::optional<std::string>& code);

}  // namespace wendrix::unwend
