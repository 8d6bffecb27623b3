/*
 * Keeps one process-wide message catalog that starts as English with English behind it.
 * SetUninstallLanguage replaces it; InEnglish swaps in English for one call and puts the chosen
 * catalog back afterwards.
 */
#include "unwend/core/uninstall_texts.h"

#include <vector>

#include "messages/language_choice.h"

namespace wendrix::unwend {

extern const char kEnglishTableText[];  // english_table.cpp, made by the build from en.txt

namespace {

TMessageCatalog& Current() {
  // Created on first use, with English both as the language and as the fallback.
  static TMessageCatalog catalog(EnglishTable(), EnglishTable());
  return catalog;
}

}  // namespace

std::optional<std::string> UninstallLanguageOf(std::string_view code) {
  if (!LanguageCodeWellFormed(code)) return std::nullopt;
  // Copies the fixed codes into strings so that ChooseLanguage can take them.
  const std::vector<std::string> offered(kUninstallLanguages.begin(), kUninstallLanguages.end());
  return ChooseLanguage(offered, 0, std::string(code));
}

const TMessageTable& EnglishTable() {
  // The built-in text is parsed once, on the first call, and then shared.
  static const TMessageTable table = ReadMessageTable(kEnglishTableText);
  return table;
}

void SetUninstallLanguage(TMessageTable language) { Current() = TMessageCatalog(std::move(language), EnglishTable()); }

const TMessageCatalog& UninstallTexts() { return Current(); }

std::string InEnglish(const std::function<std::string()>& say) {
  struct TRestore {
    TMessageCatalog chosen = Current();
    // Runs when InEnglish returns or when `say` throws, so the chosen language comes back in
    // either case.
    ~TRestore() { Current() = std::move(chosen); }
  } restore;
  Current() = TMessageCatalog(EnglishTable(), EnglishTable());
  return say();
}

}  // namespace wendrix::unwend
