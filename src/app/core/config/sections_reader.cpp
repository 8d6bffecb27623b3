/*
 * Turns the lines of the configuration sections into TSetupSections and writes TSetupSections back
 * as section text. TSectionsReader passes each TSectionLine, by its section, to a method that
 * wraps it in a TEntry: TEntry parses the parameters, rejects unknown ones and throws
 * ESetupConfigError with "line N: [Section] ..." at the first fault, so reading stops at the first
 * bad line. Names given in Tasks parameters are collected while reading and are checked against
 * [Tasks] only after the last line. The writer emits the parameter and flag names the reader
 * accepts, quoting each value through EntryValue.
 */
#include "app/core/config/sections_reader.h"

#include <initializer_list>
#include <map>
#include <utility>

#include "app/core/config/registry_data.h"
#include "app/core/config/section_entry.h"
#include "app/core/run_programs.h"
#include "app/core/setup_config.h"
#include "app/core/setup_constants.h"
#include "app/core/windows_names.h"

namespace wendrix {
namespace {

struct TSectionInfo {
  TSectionKind kind;
  const char* name;
};
// One table serves both directions, name to kind in SectionKindNamed and kind to name in
// SectionName and in every error message.
constexpr TSectionInfo kSections[] = {
    {TSectionKind::Tasks, "Tasks"},         {TSectionKind::Files, "Files"},
    {TSectionKind::Icons, "Icons"},         {TSectionKind::Registry, "Registry"},
    {TSectionKind::FileTypes, "FileTypes"}, {TSectionKind::Environment, "Environment"},
    {TSectionKind::Run, "Run"},             {TSectionKind::UninstallRun, "UninstallRun"},
};

// The places whose shortcuts the uninstaller removes.
constexpr const char* kLinkPlaces[] = {"group",         "userdesktop",    "commondesktop", "autodesktop",
                                       "userprograms",  "commonprograms", "autoprograms",  "sendto"};
// The machine's places, which a per-user installation cannot write.
constexpr const char* kMachinePlaces[] = {"commondesktop", "commonprograms", "commonappdata", "pf", "sys", "win"};
// Windows' own folders: the uninstaller never removes a file from them.
constexpr const char* kWindowsPlaces[] = {"sys", "win"};
// The keys below Software that belong to Windows, its policies and its classes.
constexpr const char* kSystemSoftwareKeys[] = {"Microsoft", "Policies", "Classes", "Wow6432Node"};
// Lists of folders that a whole new value would cut off from the system's.
constexpr const char* kSystemLists[] = {"Path", "PATHEXT", "PSModulePath"};

// Case-insensitive membership of a name in one of the fixed name lists above.
template <size_t N>
bool AmongNames(std::string_view name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (SameSectionName(name, n)) return true;
  return false;
}

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

// The same control test as the parameter parser's, used here on whole values before other checks.
bool HasControlCharacter(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Empty parts are kept, and callers rely on that to find empty names: "a\\\\b" gives "a", "", "b",
// and "" gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Runs of blanks and tabs separate the words; text of blanks alone gives no word.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (true) {
    pos = text.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) return words;
    const size_t end = text.find_first_of(" \t", pos);
    words.push_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
    if (end == std::string_view::npos) return words;
    pos = end;
  }
}

// The constant a path starts with ("app" for "{app}\bin"), "" when it starts with none.
std::string_view LeadingConstant(std::string_view path) {
  // A doubled brace is a literal brace, so "{{app}" starts with no constant, and "{app" without a
  // closing brace gives "" too.
  if (!path.starts_with('{') || path.starts_with("{{")) return {};
  const size_t end = path.find('}');
  return end == std::string_view::npos ? std::string_view() : path.substr(1, end - 1);
}

// Why the folder names below a path's leading constant cannot be created, "" when they can.
// `rest` is what follows the constant: "" or "\name\name".
std::string FolderNamesFault(std::string_view rest) {
  if (rest.empty()) return {};
  if (rest[0] != '\\') return "a backslash must follow the constant";
  std::string plain;  // the names with "{{" as the brace it stands for
  for (size_t i = 1; i < rest.size(); ++i) {
    // Only "{{" may appear after the constant; each pair goes into `plain` as one brace, so
    // "\\Data\\{{x}" is judged as "Data\\{x}".
    if (rest[i] == '{') {
      if (i + 1 < rest.size() && rest[i + 1] == '{') ++i;
      else return "a constant only at the start of the path (write {{ for a brace)";
    }
    plain += rest[i];
  }
  // Split keeps empty names, so "\\a\\" and "\\a\\\\b" both reach the empty-name message.
  for (std::string_view name : Split(plain, '\\')) {
    if (name == "." || name == "..") return Concat({"a '", name, "' folder name"});
    if (name.empty()) return "an empty name (a backslash at the end or two in a row)";
  }
  return WindowsNameFault(plain);
}

// Appends a word to a list: after `separator` unless the list is empty.
void AddWord(std::string& list, std::string_view word, std::string_view separator) {
  if (!list.empty()) list += separator;
  list += word;
}

// Only the names are used, to list the valid flags in an error message.
std::string FlagNames(std::initializer_list<std::pair<const char*, bool*>> flags) {
  std::string names;
  for (const auto& f : flags) AddWord(names, f.first, ", ");
  return names;
}

// The parameters of one entry, taken one by one by name; what is left is unknown.
class TEntry {
 public:
  // A malformed line fails on ParseSectionEntry's message; otherwise the first parameter whose
  // name is not among `known` fails, and the message lists the known names.
  TEntry(TSectionKind section, const TSectionLine& line, std::initializer_list<const char*> known)
      : section_(section), number_(line.number) {
    if (const std::string fault = ParseSectionEntry(line.text, parameters_); !fault.empty()) Fail({fault});
    for (const TEntryParameter& p : parameters_) {
      bool found = false;
      for (const char* k : known) found = found || SameSectionName(p.name, k);
      if (!found) {
        std::string names;
        for (const char* k : known) AddWord(names, k, ", ");
        Fail({"unknown parameter '", p.name, "' (the parameters are ", names, ")"});
      }
    }
  }

  // Messages are given as parts, joined once: one call where each "+" would add code.
  [[noreturn]] static void Fail(TSectionKind section, int number, std::initializer_list<std::string_view> message) {
    throw ESetupConfigError(Concat({"line ", std::to_string(number), ": [", SectionName(section), "] ", Concat(message)}));
  }
  [[noreturn]] void Fail(std::initializer_list<std::string_view> message) const { Fail(section_, number_, message); }

  TSectionKind Section() const { return section_; }
  int Number() const { return number_; }

  // ParseSectionEntry refuses a parameter given twice, so there is at most one match.
  const std::string* Find(const char* name) const {
    for (const TEntryParameter& p : parameters_)
      if (SameSectionName(p.name, name)) return &p.value;
    return nullptr;
  }

  std::string Optional(const char* name) const {
    const std::string* value = Find(name);
    return value ? *value : std::string();
  }

  std::string Required(const char* name) const {
    const std::string* value = Find(name);
    // An empty value counts as missing, so `Name: ""` fails like a missing Name.
    if (!value || value->empty()) Fail({name, " is required"});
    return *value;
  }

  // A value with constants that the setup expands.
  std::string WithConstants(const char* name, bool required = false) const {
    std::string value = required ? Required(name) : Optional(name);
    // An optional parameter that is missing gives "", which is checked here too.
    if (const std::string fault = ConstantsFault(value); !fault.empty())
      Fail({name, " \"", value, "\": ", fault, " (write {{ for a brace)"});
    return value;
  }

  void Flags(std::initializer_list<std::pair<const char*, bool*>> flags) const {
    const std::string text = Optional("Flags");
    // Words match flags without regard to case; a flag's bool is only ever set to true, and the
    // bools of flags not named keep the value they had.
    for (std::string_view word : Words(text)) {
      bool found = false;
      for (const auto& f : flags)
        if (SameSectionName(word, f.first)) *f.second = found = true;
      if (!found) {
        Fail({"unknown flag '", word, "' (the flags are ", FlagNames(flags), ")"});
      }
    }
  }

 private:
  TSectionKind section_;
  int number_;
  std::vector<TEntryParameter> parameters_;
};

// The same characters as a parameter name, and never empty.
bool IsTaskName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// One reader per read: it keeps the sections built so far, the task names used and the number of
// postinstall entries across all lines.
class TSectionsReader {
 public:
  // A per-user scope refuses the machine's places and the HKLM root.
  explicit TSectionsReader(TInstallScope scope) : user_(scope == TInstallScope::User) {}

  TSetupSections Read(const std::vector<TSectionLine>& lines) {
    for (const TSectionLine& line : lines) {
      switch (line.section) {
        case TSectionKind::Tasks: Task(line); break;
        case TSectionKind::Files: File(line); break;
        case TSectionKind::Icons: Icon(line); break;
        case TSectionKind::Registry: Registry(line); break;
        case TSectionKind::FileTypes: FileType(line); break;
        case TSectionKind::Environment: Environment(line); break;
        case TSectionKind::Run: RunEntry(line, false); break;
        case TSectionKind::UninstallRun: RunEntry(line, true); break;
      }
    }
    // Tasks may be defined after the entries that name them.
    for (const TTaskUse& use : taskUses_) {
      bool defined = false;
      for (const TTaskEntry& task : sections_.Tasks) defined = defined || SameSectionName(task.Name, use.name);
      // The fault is reported at the line that used the name, not at [Tasks].
      if (!defined) TEntry::Fail(use.section, use.number, {"Tasks names '", use.name, "', which [Tasks] does not define"});
    }
    // The sections are moved out, so a reader serves a single Read.
    return std::move(sections_);
  }

 private:
  // Where a task name was used, for the message when [Tasks] never defines it.
  struct TTaskUse {
    std::string name;
    TSectionKind section;
    int number;
  };

  void Task(const TSectionLine& line) {
    const TEntry e(TSectionKind::Tasks, line, {"Name", "Description", "Flags"});
    TTaskEntry task;
    task.Name = e.Required("Name");
    if (!IsTaskName(task.Name)) e.Fail({"Name '", task.Name, "': only letters, digits and _"});
    // Only earlier tasks are compared, so the second definition's line is the one reported.
    for (const TTaskEntry& other : sections_.Tasks)
      if (SameSectionName(other.Name, task.Name)) e.Fail({"the task ", task.Name, " is defined twice (names ignore letter case)"});
    task.Description = e.Required("Description");
    e.Flags({{"unchecked", &task.Unchecked}});
    sections_.Tasks.push_back(std::move(task));
  }

  // "a", "a b c" or "a or b": any of the named tasks.
  TTaskCondition Tasks(const TEntry& e) {
    TTaskCondition names;
    const std::string text = e.Optional("Tasks");
    const std::vector<std::string_view> words = Words(text);
    // For "a or b c" the names are a, b and c; "or a", "a or" and "a or or b" fail, and a bare
    // blank between names means "or" too.
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string_view word = words[i];
      if (SameSectionName(word, "or")) {
        if (i == 0 || i + 1 == words.size() || SameSectionName(words[i + 1], "or"))
          e.Fail({"Tasks \"", text, "\": 'or' stands between two task names"});
        continue;
      }
      // Any word holding "(", ")" or "!" fails, as do the words "and" and "not", so a condition
      // meant with them cannot be read as a list of names.
      if (SameSectionName(word, "and") || SameSectionName(word, "not") || word.find_first_of("()!") != std::string_view::npos)
        e.Fail({"Tasks \"", text, "\": only task names, separated by blanks or 'or' (the entry is done when any of them is chosen); 'and', 'not', '!' and parentheses are not supported"});
      if (!IsTaskName(word)) e.Fail({"Tasks \"", text, "\": '", word, "' is no task name (letters, digits and _)"});
      names.emplace_back(word);
      // Each name is recorded with this entry's line for the check after the last line.
      taskUses_.push_back({std::string(word), e.Section(), e.Number()});
    }
    return names;
  }

  // A folder path that starts with a constant, its names below it ones Windows can create.
  // `writes`: the installation makes something there (a program it runs is only read).
  std::string_view CheckedPlace(const TEntry& e, const char* name, const std::string& path, bool writes = true) {
    const std::string_view constant = LeadingConstant(path);
    if (constant.empty()) e.Fail({name, " \"", path, "\" must begin with a constant such as {app}"});
    // constant.size() + 2 covers the braces: for "{app}\\bin" the constant "app" gives "{app}"
    // here and "\\bin" as the rest below.
    if (const std::string fault = ConstantsFault(std::string_view(path).substr(0, constant.size() + 2)); !fault.empty())
      e.Fail({name, " \"", path, "\": ", fault});
    if (const std::string fault = FolderNamesFault(std::string_view(path).substr(constant.size() + 2)); !fault.empty())
      e.Fail({name, " \"", path, "\": ", fault});
    // With writes false, as for a program that is only run, a per-user installation may still name
    // a machine place.
    if (writes && user_ && AmongNames(constant, kMachinePlaces))
      e.Fail({name, " \"", path, "\": a per-user installation cannot write {", constant, "} (use {userappdata}, {localappdata}, {userdesktop}, {userprograms} or an {auto...} constant)"});
    return constant;
  }

  void File(const TSectionLine& line) {
    const TEntry e(TSectionKind::Files, line, {"Source", "DestDir", "Flags", "Tasks"});
    TFileEntry file;
    file.Source = e.Required("Source");
    // Forward slashes become backslashes before the checks, and the entry keeps the converted
    // form.
    for (char& c : file.Source)
      if (c == '/') c = '\\';
    if (const std::string fault = SourceFault(file.Source); !fault.empty())
      e.Fail({"Source \"", file.Source, "\": ", fault});
    file.DestDir = e.Required("DestDir");
    const std::string_view place = CheckedPlace(e, "DestDir", file.DestDir);
    // The flags must be read before the check below, which needs uninsneveruninstall.
    e.Flags({{"onlyifdoesntexist", &file.OnlyIfDoesntExist},
             {"uninsneveruninstall", &file.UninsNeverUninstall},
             {"ignoreversion", &file.IgnoreVersion},
             {"restartreplace", &file.RestartReplace},
             {"recursesubdirs", &file.RecurseSubdirs}});
    if (AmongNames(place, kWindowsPlaces) && !file.UninsNeverUninstall)
      e.Fail({"DestDir \"", file.DestDir, "\" is in Windows' own folders, from which the uninstaller removes nothing: "
             "it needs the flag uninsneveruninstall"});
    file.Tasks = Tasks(e);
    sections_.Files.push_back(std::move(file));
  }

  // A name relative to the product's files, "*" and "?" only in its last name.
  static std::string SourceFault(const std::string& source) {
    // Split keeps empty names, so a leading, trailing or doubled backslash reaches the empty-name
    // message.
    const std::vector<std::string_view> names = Split(source, '\\');
    std::string plain;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string_view name = names[i];
      if (name == "." || name == "..") return Concat({"a '", name, "' name (names are relative to the product's files)"});
      if (name.empty()) return "an empty name (it must name files below the product's folder, backslashes between names)";
      if (i + 1 < names.size() && name.find_first_of("*?") != std::string_view::npos)
        return "wildcards only in the last name";
      // Wildcards stand in as "x" so that WindowsNameFault judges the rest as a plain name:
      // "bin\\*.dll" is judged as "bin\\x.dll".
      for (char c : name) plain += c == '*' || c == '?' ? 'x' : c;
      if (i + 1 < names.size()) plain += '\\';
    }
    return WindowsNameFault(plain);
  }

  void Icon(const TSectionLine& line) {
    const TEntry e(TSectionKind::Icons, line,
                   {"Name", "Filename", "Parameters", "WorkingDir", "IconFilename", "IconIndex", "Comment", "Tasks"});
    TIconEntry icon;
    icon.Name = e.Required("Name");
    const std::string_view place = LeadingConstant(icon.Name);
    if (place.empty() || !AmongNames(place, kLinkPlaces))
      e.Fail({"Name \"", icon.Name, "\" must begin with {group}, {userdesktop}, {commondesktop}, {autodesktop}, "
             "{userprograms}, {commonprograms}, {autoprograms} or {sendto}: the places the uninstaller removes shortcuts from"});
    // A link place passed the list above; this call still checks the folder names and refuses the
    // common places to a per-user installation.
    CheckedPlace(e, "Name", icon.Name);
    // "{group}" alone has the constant's size plus the two braces and names no shortcut.
    if (icon.Name.size() == place.size() + 2) e.Fail({"Name \"", icon.Name, "\" needs the shortcut's name after the folder"});
    icon.Filename = e.WithConstants("Filename", true);
    icon.Parameters = e.WithConstants("Parameters");
    icon.WorkingDir = e.WithConstants("WorkingDir");
    icon.IconFilename = e.WithConstants("IconFilename");
    if (const std::string* index = e.Find("IconIndex")) {
      // The sign is taken off here and the digits must be decimal; the limit lets "-2147483648"
      // pass, since 0x80000000 is negated in 64 bits and then fits in 32.
      std::string_view digits = *index;
      const bool negative = digits.starts_with('-');
      if (negative) digits.remove_prefix(1);
      uint64_t value = 0;
      if (digits.starts_with('$') || digits.starts_with("0x") || digits.starts_with("0X") ||
          !ParseRegistryNumber(digits, negative ? 0x80000000u : 0x7FFFFFFFu, value))
        e.Fail({"IconIndex \"", *index, "\" is no whole number"});
      // "-0" gives 0, and "--1" has already failed because the digits after the first "-" start
      // with another one.
      icon.IconIndex = negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
    }
    icon.Comment = e.WithConstants("Comment");
    icon.Tasks = Tasks(e);
    sections_.Icons.push_back(std::move(icon));
  }

  void Registry(const TSectionLine& line) {
    const TEntry e(TSectionKind::Registry, line,
                   {"Root", "Subkey", "ValueType", "ValueName", "ValueData", "Flags", "Tasks"});
    TRegistryEntry value;
    const std::string root = e.Required("Root");
    // Names are case-insensitive; HKA is the root of the installation's own scope.
    if (SameSectionName(root, "HKLM") || SameSectionName(root, "HKEY_LOCAL_MACHINE")) value.Root = TSectionRoot::HKLM;
    else if (SameSectionName(root, "HKCU") || SameSectionName(root, "HKEY_CURRENT_USER")) value.Root = TSectionRoot::HKCU;
    else if (SameSectionName(root, "HKA")) value.Root = TSectionRoot::HKA;
    else e.Fail({"unknown Root '", root, "' (HKLM, HKCU or HKA, the scope's own)"});
    if (user_ && value.Root == TSectionRoot::HKLM)
      e.Fail({"Root HKLM: a per-user installation cannot write HKLM (HKA writes the scope's own root)"});
    value.Subkey = e.Required("Subkey");
    if (const std::string fault = SubkeyFault(value.Subkey); !fault.empty()) e.Fail({"Subkey \"", value.Subkey, "\": ", fault});
    const std::string type = e.Optional("ValueType");
    static constexpr std::pair<const char*, TRegistryValueType> kTypes[] = {
        {"none", TRegistryValueType::None},       {"string", TRegistryValueType::String},
        {"expandsz", TRegistryValueType::ExpandSz}, {"multisz", TRegistryValueType::MultiSz},
        {"dword", TRegistryValueType::Dword},     {"qword", TRegistryValueType::Qword},
        {"binary", TRegistryValueType::Binary}};
    // A missing or empty ValueType is accepted and leaves ValueType as TRegistryEntry sets it, and
    // ValueData is then checked against that type.
    bool known = type.empty();
    for (const auto& [name, kind] : kTypes)
      if (SameSectionName(type, name)) value.ValueType = kind, known = true;
    if (!known) e.Fail({"unknown ValueType '", type, "' (none, string, expandsz, multisz, dword, qword or binary)"});
    value.ValueName = e.WithConstants("ValueName");
    value.ValueData = e.Optional("ValueData");
    if (const std::string fault = ValueDataFault(value.ValueType, value.ValueData); !fault.empty())
      e.Fail({"ValueData \"", value.ValueData, "\": ", fault});
    e.Flags({{"uninsdeletevalue", &value.UninsDeleteValue},
             {"uninsdeletekey", &value.UninsDeleteKey},
             {"uninsdeletekeyifempty", &value.UninsDeleteKeyIfEmpty},
             {"createvalueifdoesntexist", &value.CreateValueIfDoesntExist},
             {"deletevalue", &value.DeleteValue},
             {"deletekey", &value.DeleteKey},
             {"preservestringtype", &value.PreserveStringType}});
    value.Tasks = Tasks(e);
    sections_.Registry.push_back(std::move(value));
  }

  // Below Software\, away from Windows' own keys, its policies and its classes.
  static std::string SubkeyFault(const std::string& subkey) {
    // The checks run in order, so a subkey with "|" reports that before any constant or name
    // fault.
    if (subkey.find('|') != std::string::npos || HasControlCharacter(subkey)) return "a | or a control character";
    if (const std::string fault = ConstantsFault(subkey); !fault.empty()) return Concat({fault, " (write {{ for a brace)"});
    const std::vector<std::string_view> names = Split(subkey, '\\');
    for (std::string_view name : names)
      if (name.empty()) return "an empty key name (a backslash at the start or end, or two in a row)";
    // "Software" alone fails, since there must be at least one name below it; for example
    // "Software\\Vendor\\Product" passes.
    if (names.size() < 2 || !SameSectionName(names[0], "Software"))
      return "a key must lie below Software\\ (Software\\Publisher\\Product)";
    // The names below are compared as written, which says nothing about the key actually written
    // if a constant in it were expanded.
    if (names[1].find('{') != std::string_view::npos) return "the key below Software\\ must be named without constants";
    // Checked before the general list, which also holds Classes, so that this case gets the
    // message that points to [FileTypes].
    if (SameSectionName(names[1], "Classes"))
      return "Software\\Classes is not written through [Registry]: file types go through [FileTypes]";
    if (AmongNames(names[1], kSystemSoftwareKeys))
      return Concat({"Software\\", names[1], " belongs to Windows: a key must lie below Software\\ but not below "
             "Software\\Microsoft, Software\\Policies, Software\\Classes or Software\\Wow6432Node"});
    return {};
  }

  static std::string ValueDataFault(TRegistryValueType type, const std::string& data) {
    uint64_t number = 0;
    std::vector<uint8_t> bytes;
    switch (type) {
      case TRegistryValueType::None:
        // none deletes or creates only the name, so any data is refused.
        return data.empty() ? std::string() : "ValueType none takes no data";
      case TRegistryValueType::String:
      case TRegistryValueType::ExpandSz:
        if (const std::string fault = ConstantsFault(data); !fault.empty()) return Concat({fault, " (write {{ for a brace)"});
        return {};
      case TRegistryValueType::MultiSz:
        // Each string between {break}s is checked for constants on its own, and {break} itself
        // never reaches ConstantsFault.
        for (const std::string& part : SplitMultiSz(data))
          if (const std::string fault = ConstantsFault(part); !fault.empty())
            return Concat({fault, " ({break} separates the strings; write {{ for a brace)"});
        return {};
      case TRegistryValueType::Dword:
      case TRegistryValueType::Qword: {
        const bool dword = type == TRegistryValueType::Dword;
        if (data.find('{') != std::string::npos) return "a number, without constants";
        // The limit gives the type's range: "4294967296" fails as a dword and passes as a qword.
        if (!ParseRegistryNumber(data, dword ? 0xFFFFFFFFull : ~0ull, number))
          return Concat({"not a number a ", (dword ? "dword (32 bits" : "qword (64 bits"), ") can hold (decimal, or hex after $ or 0x)"});
        return {};
      }
      case TRegistryValueType::Binary:
        if (!ParseRegistryBinary(data, bytes)) return "binary data is hex bytes separated by blanks (\"01 a2 ff\")";
        return {};
    }
    // Reached only for a value outside the enum.
    return {};
  }

  void FileType(const TSectionLine& line) {
    const TEntry e(TSectionKind::FileTypes, line, {"Extension", "ProgId", "Description", "Command", "Icon", "Tasks"});
    TFileTypeEntry type;
    type.Extension = e.Required("Extension");
    // Required has already refused an empty Extension, so substr(1) stays within the string.
    const std::string_view ext = std::string_view(type.Extension).substr(1);
    if (!type.Extension.starts_with('.') || ext.empty() || ext.find_first_of("\\|/:*?\"<> \t") != std::string_view::npos)
      e.Fail({"Extension \"", type.Extension, "\": a dot, then a name without \\ | / : * ? \" < > or blanks (\".zrb\")"});
    // Extensions compare without case, so ".ZRB" after ".zrb" is a second entry.
    for (const TFileTypeEntry& other : sections_.FileTypes)
      if (SameSectionName(other.Extension, type.Extension)) e.Fail({"a second entry for the extension ", type.Extension});
    type.ProgId = e.Required("ProgId");
    if (type.ProgId.find_first_of("\\| \t") != std::string::npos)
      e.Fail({"ProgId \"", type.ProgId, "\": no \\, | or blanks (Vendor.Product.Document)"});
    type.Description = e.Optional("Description");
    type.Command = e.WithConstants("Command", true);
    type.Icon = e.WithConstants("Icon");
    type.Tasks = Tasks(e);
    sections_.FileTypes.push_back(std::move(type));
  }

  void Environment(const TSectionLine& line) {
    const TEntry e(TSectionKind::Environment, line, {"Name", "Value", "Append", "Tasks"});
    TEnvironmentEntry variable;
    variable.Name = e.Required("Name");
    if (variable.Name.find_first_of("=|\\") != std::string::npos)
      e.Fail({"Name \"", variable.Name, "\": no =, | or \\ in a variable's name"});
    // The loop after these checks uses the same two pointers: an earlier entry with an empty
    // Append had a Value, so two Append entries for one name pass, while a Value entry beside any
    // other entry for that name fails.
    const std::string* value = e.Find("Value");
    const std::string* append = e.Find("Append");
    if ((value != nullptr) == (append != nullptr)) e.Fail({"exactly one of Value and Append"});
    if (value) {
      if (AmongNames(variable.Name, kSystemLists))
        e.Fail({variable.Name, " is the system's list: Value would replace it whole; add to it with Append"});
      variable.Value = e.WithConstants("Value");
    } else {
      // Append is read as required, so `Append: ""` fails, while an empty Value is accepted.
      variable.Append = e.WithConstants("Append", true);
      if (variable.Append.find(';') != std::string::npos)
        e.Fail({"Append \"", variable.Append, "\": one entry, without ';' (an entry a line)"});
    }
    // The uninstaller puts back the value a variable had before: one entry may set it.
    for (const TEnvironmentEntry& other : sections_.Environment)
      if (SameSectionName(other.Name, variable.Name) && (value || other.Append.empty()))
        e.Fail({"the variable ", variable.Name, " is set by Value in one entry and may have no other"});
    variable.Tasks = Tasks(e);
    sections_.Environment.push_back(std::move(variable));
  }

  // [Run] and [UninstallRun]: a program named by a path from a constant (never searched for),
  // flags that agree with each other. The uninstaller runs only programs below the destination
  // or in the system folder, and evaluates no condition.
  void RunEntry(const TSectionLine& line, bool uninstall) {
    const TSectionKind kind = uninstall ? TSectionKind::UninstallRun : TSectionKind::Run;
    // Uninstall entries know fewer parameters, so StatusMsg, Description and the two OnlyIf
    // conditions are unknown parameters there.
    const TEntry e = uninstall ? TEntry(kind, line, {"Filename", "Parameters", "WorkingDir", "Flags", "Tasks"})
                               : TEntry(kind, line, {"Filename", "Parameters", "WorkingDir", "StatusMsg", "Description",
                                                     "Flags", "Tasks", "OnlyIfMissing", "OnlyIfFileMissing"});
    TRunEntry run;
    // waituntilterminated is read only to be checked against nowait and is not stored in the
    // entry.
    bool wait = false;
    if (uninstall) {
      e.Flags({{"waituntilterminated", &wait}, {"nowait", &run.NoWait}, {"runhidden", &run.RunHidden},
               {"ignoreexitcode", &run.IgnoreExitCode}});
    } else {
      e.Flags({{"waituntilterminated", &wait}, {"nowait", &run.NoWait}, {"runhidden", &run.RunHidden},
               {"skipifsilent", &run.SkipIfSilent}, {"skipifnotsilent", &run.SkipIfNotSilent},
               {"postinstall", &run.PostInstall}, {"unchecked", &run.Unchecked},
               {"runasoriginaluser", &run.RunAsOriginalUser}, {"shellexec", &run.ShellExec},
               {"ignoreexitcode", &run.IgnoreExitCode}});
    }
    run.Filename = e.WithConstants("Filename", true);
    const std::string_view place = LeadingConstant(run.Filename);
    // Only shellexec entries may name a URL, and [UninstallRun] does not accept shellexec, so
    // there `url` is always false.
    const bool url = run.ShellExec && IsUrl(run.Filename);
    if (uninstall && !(SameSectionName(place, "app") || SameSectionName(place, "sys")))
      e.Fail({"Filename \"", run.Filename, "\" must begin with {app} or {sys}: the uninstaller runs only programs below the "
             "installation's folder or in the system folder"});
    if (!url && place.empty())
      e.Fail({"Filename \"", run.Filename, "\" must begin with a constant such as {app} or {sys} (a program is never "
             "searched for; with shellexec a URL may stand here)"});
    // writes is false because the program is run, not written, so a per-user installation may run
    // one from {sys}.
    if (!url) CheckedPlace(e, "Filename", run.Filename, false);
    // "{app}" alone names a folder, not a program.
    if (!url && run.Filename.size() == place.size() + 2) e.Fail({"Filename \"", run.Filename, "\" names a folder, not a program"});
    run.Parameters = e.WithConstants("Parameters");
    run.WorkingDir = e.WithConstants("WorkingDir");
    if (!run.WorkingDir.empty()) CheckedPlace(e, "WorkingDir", run.WorkingDir, false);
    if (!uninstall) {
      run.StatusMsg = e.Optional("StatusMsg");
      run.Description = e.Optional("Description");
      run.OnlyIfMissing = e.Optional("OnlyIfMissing");
      if (const std::string* given = e.Find("OnlyIfMissing")) {
        // The probe must parse as a registry key or value, and its key may hold neither a control
        // character nor a brace.
        const std::optional<TRegistryProbe> probe = ParseRegistryProbe(*given);
        if (!probe || HasControlCharacter(*given) || probe->key.find('{') != std::string::npos)
          e.Fail({"OnlyIfMissing \"", *given, "\": a registry key as ROOT\\Subkey, or a value as ROOT\\Subkey|Name "
                 "(ROOT HKLM, HKCU or HKA; no constants)"});
      }
      run.OnlyIfFileMissing = e.WithConstants("OnlyIfFileMissing");
      if (!run.OnlyIfFileMissing.empty()) CheckedPlace(e, "OnlyIfFileMissing", run.OnlyIfFileMissing, false);
    }
    // The checks from here on run after all parameters are read, since each one compares flags and
    // texts of the same entry.
    if (wait && run.NoWait) e.Fail({"the flags nowait and waituntilterminated contradict each other"});
    if (run.NoWait && run.IgnoreExitCode)
      e.Fail({"nowait does not wait for the program, so there is no exit code for ignoreexitcode to ignore"});
    if (run.NoWait && !run.StatusMsg.empty())
      e.Fail({"StatusMsg shows while the setup waits for the program: not with nowait"});
    if (run.ShellExec && run.RunAsOriginalUser)
      e.Fail({"shellexec and runasoriginaluser together are not supported: the shell opens a document as the setup's "
             "own user; name the program itself to start it as the original user"});
    if (run.SkipIfSilent && run.SkipIfNotSilent) e.Fail({"with both skipifsilent and skipifnotsilent the program never runs"});
    if (run.PostInstall && run.Description.empty())
      e.Fail({"a postinstall entry needs a Description: the text of its check box on the finish page"});
    if (!run.PostInstall && !run.Description.empty())
      e.Fail({"Description is the finish page's check box text: only with the flag postinstall"});
    if (run.Unchecked && !run.PostInstall) e.Fail({"unchecked is the finish page's check box state: only with postinstall"});
    if (run.PostInstall && !run.StatusMsg.empty())
      e.Fail({"StatusMsg shows during the installation: a postinstall program runs after it"});
    // The counter grows only for postinstall entries, so the fifth one fails.
    if (run.PostInstall && ++postInstall_ > kMostPostInstall)
      e.Fail({"more than ", std::to_string(kMostPostInstall), " postinstall entries: the finish page has room for ",
             std::to_string(kMostPostInstall), " check boxes"});
    run.Tasks = Tasks(e);
    (uninstall ? sections_.UninstallRun : sections_.Run).push_back(std::move(run));
  }

  static bool IsUrl(std::string_view text) {
    for (const char* scheme : {"http://", "https://", "mailto:"})
      if (text.size() > std::string_view(scheme).size() && SameSectionName(text.substr(0, std::string_view(scheme).size()), scheme))
        return true;
    return false;
  }

  // The number of check boxes the finish page has room for.
  static constexpr int kMostPostInstall = 4;
  int postInstall_ = 0;
  bool user_;
  TSetupSections sections_;
  std::vector<TTaskUse> taskUses_;
};

// ----- writing -----

void Parameter(std::string& line, const char* name, const std::string& value, bool always = false) {
  // Required parameters pass always = true and are written even when empty, as `Name: ""`;
  // parameters after the first are joined with "; ", as in "Source: a.txt; DestDir: {app}".
  if (value.empty() && !always) return;
  AddWord(line, name, "; ");
  line += ": ";
  line += EntryValue(value);
}

void FlagsParameter(std::string& line, std::initializer_list<std::pair<const char*, bool>> flags) {
  std::string words;
  // Only the flags that are set are written, separated by blanks, and with none set there is no
  // Flags parameter at all.
  for (const auto& [name, set] : flags)
    if (set) AddWord(words, name, " ");
  Parameter(line, "Flags", words);
}

void TasksParameter(std::string& line, const TTaskCondition& tasks) {
  std::string words;
  for (const std::string& name : tasks) AddWord(words, name, " ");
  Parameter(line, "Tasks", words);
}

const char* RootName(TSectionRoot root) {
  switch (root) {
    case TSectionRoot::HKLM: return "HKLM";
    case TSectionRoot::HKCU: return "HKCU";
    case TSectionRoot::HKA: return "HKA";
  }
  // Reached only for a value outside the enum.
  return "HKA";
}

const char* TypeName(TRegistryValueType type) {
  switch (type) {
    // "" makes Parameter leave out ValueType altogether.
    case TRegistryValueType::None: return "";
    case TRegistryValueType::String: return "string";
    case TRegistryValueType::ExpandSz: return "expandsz";
    case TRegistryValueType::MultiSz: return "multisz";
    case TRegistryValueType::Dword: return "dword";
    case TRegistryValueType::Qword: return "qword";
    case TRegistryValueType::Binary: return "binary";
  }
  return "";
}

template <typename TEntries, typename TWrite>
void WriteSection(std::string& out, const char* name, const TEntries& entries, TWrite write) {
  // An empty section is left out; every other section starts with an empty line, then its header,
  // with CRLF line ends.
  if (entries.empty()) return;
  out += "\r\n[" + std::string(name) + "]\r\n";
  for (const auto& entry : entries) {
    std::string line;
    write(line, entry);
    out += line + "\r\n";
  }
}

}  // namespace

// Case-insensitive; an unknown section name gives nullopt.
std::optional<TSectionKind> SectionKindNamed(std::string_view name) {
  for (const TSectionInfo& s : kSections)
    if (SameSectionName(name, s.name)) return s.kind;
  return std::nullopt;
}

// A kind missing from kSections gives "".
const char* SectionName(TSectionKind kind) {
  for (const TSectionInfo& s : kSections)
    if (s.kind == kind) return s.name;
  return "";
}

TSetupSections ReadSetupSections(const std::vector<TSectionLine>& lines, TInstallScope scope) {
  // A fresh reader for each call; an ESetupConfigError from the first faulty line propagates to
  // the caller.
  return TSectionsReader(scope).Read(lines);
}

std::string WriteSetupSections(const TSetupSections& s) {
  // The sections come out in a fixed order, Tasks through UninstallRun, and the text starts with
  // the CRLF before the first header.
  std::string out;
  WriteSection(out, "Tasks", s.Tasks, [](std::string& line, const TTaskEntry& t) {
    Parameter(line, "Name", t.Name, true);
    Parameter(line, "Description", t.Description, true);
    FlagsParameter(line, {{"unchecked", t.Unchecked}});
  });
  WriteSection(out, "Files", s.Files, [](std::string& line, const TFileEntry& f) {
    Parameter(line, "Source", f.Source, true);
    Parameter(line, "DestDir", f.DestDir, true);
    FlagsParameter(line, {{"onlyifdoesntexist", f.OnlyIfDoesntExist},
                          {"uninsneveruninstall", f.UninsNeverUninstall},
                          {"ignoreversion", f.IgnoreVersion},
                          {"restartreplace", f.RestartReplace},
                          {"recursesubdirs", f.RecurseSubdirs}});
    TasksParameter(line, f.Tasks);
  });
  WriteSection(out, "Icons", s.Icons, [](std::string& line, const TIconEntry& i) {
    Parameter(line, "Name", i.Name, true);
    Parameter(line, "Filename", i.Filename, true);
    Parameter(line, "Parameters", i.Parameters);
    Parameter(line, "WorkingDir", i.WorkingDir);
    Parameter(line, "IconFilename", i.IconFilename);
    // An index of 0 is not written.
    if (i.IconIndex != 0) Parameter(line, "IconIndex", std::to_string(i.IconIndex));
    Parameter(line, "Comment", i.Comment);
    TasksParameter(line, i.Tasks);
  });
  WriteSection(out, "Registry", s.Registry, [](std::string& line, const TRegistryEntry& r) {
    Parameter(line, "Root", RootName(r.Root), true);
    Parameter(line, "Subkey", r.Subkey, true);
    Parameter(line, "ValueType", TypeName(r.ValueType));
    Parameter(line, "ValueName", r.ValueName);
    Parameter(line, "ValueData", r.ValueData);
    FlagsParameter(line, {{"uninsdeletevalue", r.UninsDeleteValue},
                          {"uninsdeletekey", r.UninsDeleteKey},
                          {"uninsdeletekeyifempty", r.UninsDeleteKeyIfEmpty},
                          {"createvalueifdoesntexist", r.CreateValueIfDoesntExist},
                          {"deletevalue", r.DeleteValue},
                          {"deletekey", r.DeleteKey},
                          {"preservestringtype", r.PreserveStringType}});
    TasksParameter(line, r.Tasks);
  });
  WriteSection(out, "FileTypes", s.FileTypes, [](std::string& line, const TFileTypeEntry& t) {
    Parameter(line, "Extension", t.Extension, true);
    Parameter(line, "ProgId", t.ProgId, true);
    Parameter(line, "Description", t.Description);
    Parameter(line, "Command", t.Command, true);
    Parameter(line, "Icon", t.Icon);
    TasksParameter(line, t.Tasks);
  });
  WriteSection(out, "Environment", s.Environment, [](std::string& line, const TEnvironmentEntry& v) {
    Parameter(line, "Name", v.Name, true);
    // An empty Value still sets the variable: it is written whenever Append is not.
    if (v.Append.empty()) Parameter(line, "Value", v.Value, true);
    else Parameter(line, "Append", v.Append);
    TasksParameter(line, v.Tasks);
  });
  auto writeRun = [](std::string& line, const TRunEntry& r) {
    Parameter(line, "Filename", r.Filename, true);
    Parameter(line, "Parameters", r.Parameters);
    Parameter(line, "WorkingDir", r.WorkingDir);
    Parameter(line, "StatusMsg", r.StatusMsg);
    Parameter(line, "Description", r.Description);
    // waituntilterminated never appears, because the reader keeps it only in a local and not in
    // the entry.
    FlagsParameter(line, {{"nowait", r.NoWait},
                          {"runhidden", r.RunHidden},
                          {"skipifsilent", r.SkipIfSilent},
                          {"skipifnotsilent", r.SkipIfNotSilent},
                          {"postinstall", r.PostInstall},
                          {"unchecked", r.Unchecked},
                          {"runasoriginaluser", r.RunAsOriginalUser},
                          {"shellexec", r.ShellExec},
                          {"ignoreexitcode", r.IgnoreExitCode}});
    Parameter(line, "OnlyIfMissing", r.OnlyIfMissing);
    Parameter(line, "OnlyIfFileMissing", r.OnlyIfFileMissing);
    TasksParameter(line, r.Tasks);
  };
  // Both run sections share one writer; the parameters that are empty in an entry are simply not
  // written.
  WriteSection(out, "Run", s.Run, writeRun);
  WriteSection(out, "UninstallRun", s.UninstallRun, writeRun);
  return out;
}

}  // namespace wendrix
