/*
 * Maps language codes to Windows language ids and picks one of a setup's offered codes.
 * Comparisons ignore ASCII letter case. LanguageIdOfCode looks a code up in a fixed table and
 * falls back to its primary part. ChooseLanguage uses that lookup to match the UI language by full
 * id, then by primary language.
 */
#include "messages/language_choice.h"

namespace wendrix {
namespace {

struct TKnownLanguage {
  const char* Code;
  uint16_t Id;
};

// Codes and Windows language ids; a bare code's entry is its language's main region.
constexpr TKnownLanguage kKnownLanguages[] = {
    {"ar", 0x0401},    {"bg", 0x0402},    {"ca", 0x0403},    {"zh-TW", 0x0404}, {"cs", 0x0405},
    {"da", 0x0406},    {"de", 0x0407},    {"el", 0x0408},    {"en", 0x0409},    {"es", 0x0C0A},
    {"fi", 0x040B},    {"fr", 0x040C},    {"he", 0x040D},    {"hu", 0x040E},    {"is", 0x040F},
    {"it", 0x0410},    {"ja", 0x0411},    {"ko", 0x0412},    {"nl", 0x0413},    {"nb", 0x0414},
    {"no", 0x0414},    {"pl", 0x0415},    {"pt-BR", 0x0416}, {"ro", 0x0418},    {"ru", 0x0419},
    {"hr", 0x041A},    {"sk", 0x041B},    {"sq", 0x041C},    {"sv", 0x041D},    {"th", 0x041E},
    {"tr", 0x041F},    {"ur", 0x0420},    {"id", 0x0421},    {"uk", 0x0422},    {"be", 0x0423},
    {"sl", 0x0424},    {"et", 0x0425},    {"lv", 0x0426},    {"lt", 0x0427},    {"fa", 0x0429},
    {"vi", 0x042A},    {"eu", 0x042D},    {"mk", 0x042F},    {"af", 0x0436},    {"ka", 0x0437},
    {"hi", 0x0439},    {"ms", 0x043E},    {"kk", 0x043F},    {"sw", 0x0441},    {"bn", 0x0445},
    {"ta", 0x0449},    {"gl", 0x0456},    {"zh-CN", 0x0804}, {"zh", 0x0804},    {"en-GB", 0x0809},
    {"es-MX", 0x080A}, {"fr-BE", 0x080C}, {"nl-BE", 0x0813}, {"pt", 0x0816},    {"pt-PT", 0x0816},
    {"sr", 0x081A},    {"de-AT", 0x0C07}, {"en-AU", 0x0C09}, {"fr-CA", 0x0C0C}, {"de-CH", 0x0807},
    {"fr-CH", 0x100C}, {"en-CA", 0x1009}, {"zh-HK", 0x0C04}, {"zh-SG", 0x1004}, {"es-419", 0x580A},
};

// Only ASCII letters are folded; other bytes compare as they stand.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameCode(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// "pt" of "pt-BR".
std::string_view PrimaryCode(std::string_view code) { return code.substr(0, code.find('-')); }

// Keeps the low ten bits, the primary-language part of a Windows language id, so two regions of
// one language compare equal.
constexpr uint16_t Primary(uint16_t id) { return id & 0x3FF; }

}  // namespace

std::optional<uint16_t> LanguageIdOfCode(std::string_view code) {
  // The first match in table order wins; "nb" and "no" share an id, as do "zh" and "zh-CN".
  for (const TKnownLanguage& known : kKnownLanguages)
    if (SameCode(known.Code, code)) return known.Id;
  // A region we do not list still names its language.
  if (code.find('-') != std::string_view::npos) return LanguageIdOfCode(PrimaryCode(code));
  return std::nullopt;
}

bool LanguageCodeWellFormed(std::string_view code) {
  const std::string_view primary = PrimaryCode(code);
  if (primary.size() < 2 || primary.size() > 3) return false;
  for (char c : primary)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  if (primary.size() == code.size()) return true;
  const std::string_view region = code.substr(primary.size() + 1);
  // The region must be exactly two letters or exactly three digits: "pt-" leaves an empty region
  // and "en-USA" has three letters, so both are refused.
  bool letters = region.size() == 2, digits = region.size() == 3;
  for (char c : region) {
    letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    digits = digits && c >= '0' && c <= '9';
  }
  return letters || digits;
}

std::optional<std::string> ChooseLanguage(const std::vector<std::string>& offered, uint16_t uiLanguage,
                                          const std::optional<std::string>& requested) {
  // An empty list gives nullopt, even when a language was requested.
  if (offered.empty()) return std::nullopt;
  if (requested) {
    for (const std::string& code : offered)
      if (SameCode(code, *requested)) return code;
    // An offered code whose primary part equals the request, so "pt" finds "pt-BR". The exact pass
    // runs first, so "pt" is preferred when both are offered.
    for (const std::string& code : offered)
      if (SameCode(PrimaryCode(code), *requested)) return code;
    // A request that matches nothing is not replaced by the UI-language choice.
    return std::nullopt;
  }
  // A code with no known id yields nullopt, which never equals uiLanguage.
  for (const std::string& code : offered)
    if (LanguageIdOfCode(code) == uiLanguage) return code;
  for (const std::string& code : offered) {
    const std::optional<uint16_t> id = LanguageIdOfCode(code);
    if (id && Primary(*id) == Primary(uiLanguage)) return code;
  }
  for (const std::string& code : offered)
    if (SameCode(code, "en")) return code;
  return offered.front();
}

}  // namespace wendrix
