// The uninstaller's texts: every line a person reads comes from the message table of the
// language chosen (resources/languages/<code>.txt), English until one is chosen. The lines it
// writes into the administrator's log (/LOG) stay English and do not come from here.
#pragma once
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "messages/message_catalog.h"

namespace wendrix::unwend {

// The languages the uninstaller carries, as their tables' codes: the only values that
// "/LANG=" and the install log's "Language: " line may name.
inline constexpr std::array<std::string_view, 16> kUninstallLanguages = {
    "en", "de", "fr", "es", "it", "pt-BR", "nl", "pl", "cs", "ru", "tr", "ja", "zh-CN", "ko", "ar", "he"};

// The code of kUninstallLanguages that `code` names (letter case ignored, "pt" finds "pt-BR");
// nullopt when it names none.
std::optional<std::string> UninstallLanguageOf(std::string_view code);

// The English table, built into the program from resources/languages/en.txt.
const TMessageTable& EnglishTable();

// Speaks `language` from now on, English behind it for an id it lacks.
void SetUninstallLanguage(TMessageTable language);
const TMessageCatalog& UninstallTexts();

// What `say` words, worded in English (for the administrator's log): the language chosen is
// set aside while it runs.
std::string InEnglish(const std::function<std::string()>& say);

// The text of `id` in the language chosen, its arguments put in.
inline std::string Text(std::string_view id, std::initializer_list<std::string_view> arguments = {}) {
  return UninstallTexts().Text(id, arguments);
}

}  // namespace wendrix::unwend
