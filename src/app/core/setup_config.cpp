/*
 * Reads and writes the setup's INI configuration. One table of keys drives both directions; each
 * key is bound by member pointer to a TSetupControl field and tagged with a value kind.
 * TConfigReader walks the text line by line and checks each [Setup] key by its kind before setting
 * it. It collects the other sections' lines for ReadSetupSections, then fills derived values
 * through CompleteSetupControl. WriteSetupConfig walks the same table in its order, quoting text
 * where reading it back would otherwise change it, and then appends the sections.
 */
#include "app/core/setup_config.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>
#include "app/core/config/sections_reader.h"
#include "app/core/install_scope.h"
#include "app/core/running_programs.h"
#include "app/core/product_id.h"
#include "win32/core/text_encoding.h"

namespace wendrix {
namespace {

// Selects the check Set applies to a value and how WriteSetupConfig renders it.
enum class TValueKind {
  Text,          // shown to the user
  Name,          // non-empty text that names a registry key: no backslash
  FileName,      // one file name: it becomes a file in a folder of the system's
  RelativePath,  // names below a folder: no drive, no leading backslash, no "." or ".."
  Boolean,
  FileList,      // relative paths separated by commas
  ProgramsMenu,  // a folder below the Programs menu, the one shell folder the uninstaller removes links from
  Scope,         // machine or user, kept in lower case
  Seconds,       // a whole number of seconds (CloseTimeoutSeconds)
  InUseChoice,   // no or restart, kept in lower case
  ProductId,     // the product's id on the machine (product_id.h)
};

// Member pointers rather than accessor functions: the table stays plain data.
struct TKey {
  const char* name;
  TValueKind kind;
  // Exactly one of text, flag and list is set, matching kind: Boolean uses flag, FileList uses
  // list, and every other kind uses text.
  std::string TSetupControl::*text = nullptr;
  bool TSetupControl::*flag = nullptr;
  std::vector<std::string> TSetupControl::*list = nullptr;
  // Written only when it differs from the built-in value, so that the configuration of a
  // setup that leaves a newer key alone stays as it was, byte for byte.
  bool writtenWhenChanged = false;
};

// The stringized member name is the key's name in the text, so the INI key is spelled as the
// field.
#define TEXT_KEY(field, kind) TKey{#field, TValueKind::kind, &TSetupControl::field, nullptr, nullptr}
#define BOOL_KEY(field) TKey{#field, TValueKind::Boolean, nullptr, &TSetupControl::field, nullptr}

// Built once, on the first call. Its order is the order in which keys are written, and
// RestartApplications is the only entry marked writtenWhenChanged.
const std::vector<TKey>& Keys() {
  static const std::vector<TKey> keys = {
      TEXT_KEY(ProgramName, Name),
      TEXT_KEY(AppId, ProductId),
      TEXT_KEY(ProgramVersion, Text),
      TEXT_KEY(Publisher, Text),
      TEXT_KEY(PublisherURL, Text),
      TEXT_KEY(CaptionName, Text),
      TEXT_KEY(TargetPath, Text),
      TEXT_KEY(Scope, Scope),
      TEXT_KEY(ExeName, RelativePath),
      TEXT_KEY(HelpFile, RelativePath),
      TEXT_KEY(Uninstaller, FileName),
      BOOL_KEY(UninstallerInWindows),
      BOOL_KEY(Custom),
      BOOL_KEY(ShortcutDesktop),
      BOOL_KEY(ShortcutSendTo),
      BOOL_KEY(ShortcutStartMenu),
      BOOL_KEY(RegisterExt),
      TEXT_KEY(ProgramsFolder, ProgramsMenu),
      TEXT_KEY(UninstallLinkName, FileName),
      TEXT_KEY(WhatsNewLinkName, FileName),
      TEXT_KEY(WhatsNewFile, RelativePath),
      TKey{"DataFiles", TValueKind::FileList, nullptr, nullptr, &TSetupControl::DataFiles},
      TEXT_KEY(KeptFile, RelativePath),
      TEXT_KEY(ReadmeFile, RelativePath),
      TEXT_KEY(RunProgramCaption, Text),
      TEXT_KEY(SetupIconFile, Text),
      TEXT_KEY(UninstallDisplayIcon, Text),
      TEXT_KEY(Copyright, Text),
      TKey{"RestartApplications", TValueKind::Boolean, nullptr, &TSetupControl::RestartApplications, nullptr, true},
      TEXT_KEY(CloseApplicationsTimeout, Seconds),
      TEXT_KEY(ReplaceInUseFiles, InUseChoice),
      TEXT_KEY(LicenseFile, Text),
      TEXT_KEY(InfoBeforeFile, Text),
      TEXT_KEY(InfoAfterFile, Text),
      TEXT_KEY(WizardImageFile, Text),
      TEXT_KEY(WizardSmallImageFile, Text),
  };
  return keys;
}

#undef TEXT_KEY
#undef BOOL_KEY

constexpr std::string_view kSection = "Setup";
// The UTF-8 byte-order mark, dropped once from the start of the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSpaces = " \t";
// Characters Windows allows in no file name, the separators included.
constexpr std::string_view kNotInFileNames = "\\/:*?\"<>|";

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Strips spaces and tabs only; an all-blank view becomes empty.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpaces) - first + 1);
}

// Bytes below 0x20 and 0x7F. Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so such
// sequences pass.
bool HasControlCharacter(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Why value cannot be one file name, or "" when it can.
std::string FileNameFault(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (name == ".") return "'.'";
  if (name == "..") return "'..'";
  if (name.find_first_of(kNotInFileNames) != std::string_view::npos || HasControlCharacter(name))
    return "a character no file name may hold";
  return {};
}

// Each backslash-separated part must be a file name. A leading or doubled backslash leaves an
// empty part, "a\..\b" hits "..", and "C:\x" or "a/b" hit a forbidden character.
std::string RelativePathFault(std::string_view path) {
  if (path.empty()) return "an empty name";
  size_t start = 0;
  while (true) {
    const size_t end = path.find('\\', start);
    const std::string fault = FileNameFault(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (!fault.empty()) return fault + " (it must name a file below the folder, with backslashes between names)";
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

// Matches any letter case. On success it writes value and returns true; otherwise value is left
// untouched.
bool ParseBoolean(std::string_view text, bool& value) {
  for (std::string_view yes : {"True", "Yes", "1"})
    if (SameText(text, yes)) return value = true, true;
  for (std::string_view no : {"False", "No", "0"})
    if (SameText(text, no)) return value = false, true;
  return false;
}

// All-blank text gives no items. Otherwise every comma makes one trimmed item, so "a,,b" yields an
// empty middle item that the FileList check refuses as an empty name.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  if (Trim(text).empty()) return items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    items.emplace_back(Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

class TConfigReader {
 public:
  TSetupControl Read(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    size_t pos = 0;
    // Lines end at LF with one trailing CR dropped. Text ending in LF gives a last empty line,
    // which Line ignores, and numbers count from 1 for messages.
    for (int number = 1;; ++number) {
      const size_t end = text.find('\n', pos);
      std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
      if (line.ends_with('\r')) line.remove_suffix(1);
      // Checked on the raw line, before trimming.
      if (!text::IsValidUtf8(line))
        Fail(number, "not valid UTF-8 (the configuration is read as UTF-8; save it so, with or without a byte-order mark)");
      Line(Trim(line), number);
      if (end == std::string_view::npos) break;
      pos = end + 1;
    }
    // The sections' checks know the scope, which [Setup] gives before them.
    setup_.Sections = ReadSetupSections(sectionLines_, ResolveScope(setup_.Scope, TScopeSwitch::None));
    // The derived id is checked here, once every key has been read, so the order of Publisher and
    // ProgramName in the text does not matter.
    if (setup_.AppId.empty() && !setup_.ProgramName.empty())
      if (const std::string fault = ProductIdFault(ProductId(setup_)); !fault.empty())
        throw ESetupConfigError("the id derived from Publisher and ProgramName, '" + ProductId(setup_) +
                                "', cannot be used: " + fault + "; give AppId");
    // Completion runs only after every check, on the values as given.
    return CompleteSetupControl(std::move(setup_));
  }

 private:
  [[noreturn]] static void Fail(int line, const std::string& message) {
    throw ESetupConfigError("line " + std::to_string(line) + ": " + message);
  }

  void Line(std::string_view line, int number) {
    // Only whole lines starting with ";" or "#" are comments; a ";" after a value stays part of
    // it.
    if (line.empty() || line[0] == ';' || line[0] == '#') return;
    if (line[0] == '[') {
      // A header without a closing "]" is looked up under an empty name.
      const std::string_view name = line.ends_with(']') ? Trim(line.substr(1, line.size() - 2)) : std::string_view();
      if (SameText(name, kSection)) {
        // [Setup] may be left out, but when given it must precede every key and every other
        // section, and come once.
        if (sawSection_ || !given_.empty() || section_)
          Fail(number, "[Setup] must come once, before the keys and the other sections");
        sawSection_ = true;
        return;
      }
      section_ = SectionKindNamed(name);
      if (!section_)
        Fail(number, "unknown section " + std::string(line) +
                         " (the sections are [Setup], [Tasks], [Files], [Icons], [Registry], [FileTypes], [Environment], [Run] and [UninstallRun])");
      return;
    }
    // Once another section has begun, every later line belongs to it, so a KEY=VALUE line there is
    // never read as a [Setup] key.
    if (section_) return sectionLines_.push_back({*section_, number, std::string(line)});
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) Fail(number, "'" + std::string(line) + "' is no KEY=VALUE line");
    const std::string_view keyName = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    // One pair of quotes is removed after trimming, so " x " in quotes keeps its spaces.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    const TKey* key = nullptr;
    for (const TKey& k : Keys())
      if (SameText(k.name, keyName)) key = &k;
    if (!key) Fail(number, "unknown key '" + std::string(keyName) + "'");
    // Keyed by the table's spelling, so "programname" after "ProgramName" counts as a repeat.
    const auto [at, first] = given_.emplace(key->name, number);
    if (!first) Fail(number, std::string(key->name) + " is given twice (first on line " + std::to_string(at->second) + ")");
    Set(*key, value, number);
  }

  void Set(const TKey& key, std::string_view value, int number) {
    const std::string what = std::string(key.name) + " cannot be '" + std::string(value) + "': ";
    std::string fault;
    // An empty value is the key's built-in one: none, or what follows from ProgramName.
    if (value.empty() && key.kind != TValueKind::Name && key.kind != TValueKind::Boolean) {
      if (key.list) (setup_.*key.list).clear();
      else setup_.*key.text = std::string();
      return;
    }
    // Name and Boolean values reach here even when empty, and both refuse an empty value below.
    switch (key.kind) {
      case TValueKind::Boolean:
        if (!ParseBoolean(value, setup_.*key.flag))
          Fail(number, std::string(key.name) + " wants True or False (or Yes/No, 1/0), not '" + std::string(value) + "'");
        return;
      case TValueKind::FileList: {
        std::vector<std::string> items = SplitList(value);
        for (const std::string& item : items)
          if (fault = RelativePathFault(item); !fault.empty()) Fail(number, what + fault);
        setup_.*key.list = std::move(items);
        return;
      }
      case TValueKind::Text:
        if (HasControlCharacter(value)) fault = "a control character";
        break;
      case TValueKind::Name:
        if (value.empty()) fault = "an empty name";
        else if (value.find('\\') != std::string_view::npos || HasControlCharacter(value))
          fault = "a backslash or control character";
        // It also names the product's folders and files when these are not given.
        else if (!FileNameFault(value).empty())
          fault = FileNameFault(value);
        break;
      case TValueKind::ProductId:
        fault = ProductIdFault(value);
        break;
      case TValueKind::FileName:
        fault = FileNameFault(value);
        break;
      case TValueKind::RelativePath:
        fault = RelativePathFault(value);
        break;
      case TValueKind::ProgramsMenu:
        fault = RelativePathFault(value);
        // The part before the first backslash must be Programs in any case: "Programs" and
        // "programs\Acme" pass, "Startup\Acme" does not.
        if (fault.empty() && !SameText(value.substr(0, value.find('\\')), "Programs"))
          fault = "it must be Programs or a folder below it (Programs\\Product)";
        break;
      case TValueKind::Scope:
        for (const char* scope : {kScopeMachine, kScopeUser})
          if (SameText(value, scope)) return void(setup_.*key.text = scope);
        Fail(number, std::string(key.name) + " wants machine or user, not '" + std::string(value) + "'");
      case TValueKind::Seconds:
        // Only validated here: the text is stored as written, so "030" stays "030".
        if (!CloseTimeoutSeconds(std::string(value)))
          Fail(number, std::string(key.name) + " wants a whole number of seconds from 1 to " +
                           std::to_string(kMaxCloseTimeoutSeconds) + ", not '" + std::string(value) + "'");
        break;
      case TValueKind::InUseChoice:
        for (const char* choice : {kReplaceInUseNo, kReplaceInUseRestart})
          if (SameText(value, choice)) return void(setup_.*key.text = choice);
        Fail(number, std::string(key.name) + " wants no or restart, not '" + std::string(value) + "'");
    }
    if (!fault.empty()) Fail(number, what + fault);
    // Reached by Text, Name, ProductId, FileName, RelativePath, ProgramsMenu and Seconds values
    // once no fault was found.
    setup_.*key.text = std::string(value);
  }

  TSetupControl setup_;
  bool sawSection_ = false;
  std::optional<TSectionKind> section_;  // the section after [Setup] whose entries come
  std::vector<TSectionLine> sectionLines_;
  // Each key, in the table's spelling, mapped to the line where it was first given, for the repeat
  // message.
  std::map<std::string, int> given_;
};

std::string Quoted(const std::string& value) {
  // A value with a leading or trailing blank, or one that itself starts and ends with a quote,
  // gets one more pair of quotes, which Line strips on reading. So "x" in quotes is written with
  // doubled quotes and read back with its own.
  const bool keepSpaces = !value.empty() && (kSpaces.find(value.front()) != std::string_view::npos ||
                                             kSpaces.find(value.back()) != std::string_view::npos);
  const bool looksQuoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  return keepSpaces || looksQuoted ? "\"" + value + "\"" : value;
}

}  // namespace

TSetupControl CompleteSetupControl(TSetupControl setup) {
  const std::string& name = setup.ProgramName;
  // Without a product name nothing can be derived, so the control is returned as it is.
  if (name.empty()) return setup;
  auto orDefault = [](std::string& value, const std::string& fallback) {
    if (value.empty()) value = fallback;
  };
  // With ProgramName Acme and ProgramVersion 2.1 the caption becomes "Acme 2.1", the program
  // "Acme.exe" and the uninstaller "Uninstall Acme.exe". Only fields that are still empty are
  // filled.
  orDefault(setup.CaptionName, setup.ProgramVersion.empty() ? name : name + " " + setup.ProgramVersion);
  orDefault(setup.TargetPath, "%\\" + name);
  orDefault(setup.ExeName, name + ".exe");
  orDefault(setup.Uninstaller, "Uninstall " + name + ".exe");
  orDefault(setup.ProgramsFolder, "Programs\\" + name);
  orDefault(setup.UninstallLinkName, "Uninstall " + name);
  if (!setup.WhatsNewFile.empty()) orDefault(setup.WhatsNewLinkName, "What's New");
  orDefault(setup.RunProgramCaption, "Run " + name + " now");
  return setup;
}

TSetupControl ReadSetupConfig(std::string_view text) { return TConfigReader().Read(text); }

std::string WriteSetupConfig(const TSetupControl& setup) {
  std::string out = "[Setup]\r\n";
  for (const TKey& key : Keys()) {
    std::string value;
    if (key.kind == TValueKind::Boolean) {
      // A key marked writtenWhenChanged is skipped while it equals a default-built TSetupControl's
      // value. Every other Boolean is always written as True or False, since neither is empty.
      if (key.writtenWhenChanged && setup.*key.flag == TSetupControl().*key.flag) continue;
      value = setup.*key.flag ? "True" : "False";
    } else if (key.kind == TValueKind::FileList) {
      // Items are joined with ", ", which SplitList trims again on reading; an empty list writes
      // nothing.
      for (const std::string& item : setup.*key.list) value += (value.empty() ? "" : ", ") + item;
    } else {
      value = Quoted(setup.*key.text);
    }
    // An empty value is the built-in one: left out, the text says only what the product sets.
    if (!value.empty()) out += std::string(key.name) + "=" + value + "\r\n";
  }
  // Sections follow all keys, because the reader takes any line after a section header as part of
  // that section.
  return out + WriteSetupSections(setup.Sections);
}

}  // namespace wendrix
