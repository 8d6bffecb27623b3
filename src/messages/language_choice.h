// Which of a setup's languages speaks to the user: the one /LANG= names, else the user's UI
// language (a Windows language id), else the nearest language of the same primary language,
// else English.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendrix {

// The Windows language id a code stands for ("de" 0x0407, "pt-BR" 0x0416, "zh-CN" 0x0804); a
// bare code takes its language's main region. nullopt for a code we know no id of.
std::optional<uint16_t> LanguageIdOfCode(std::string_view code);

// A language code as written: two or three letters, optionally "-" and a region of two letters
// or three digits ("sv", "pt-BR", "es-419").
bool LanguageCodeWellFormed(std::string_view code);

// The code among offered (as written there) that suits: the requested one when given (letter
// case ignored; "pt" also finds "pt-BR"), nullopt when none does; else the one of the same id
// as uiLanguage, else the first of the same primary language, else "en" when offered, else the
// first offered.
std::optional<std::string> ChooseLanguage(const std::vector<std::string>& offered, uint16_t uiLanguage,
                                          const std::optional<std::string>& requested);

}  // namespace wendrix
