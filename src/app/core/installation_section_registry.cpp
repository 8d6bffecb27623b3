// The product's [Registry], [FileTypes] and [Environment] entries, each change through the
// journal, each logged as install_log_lines.h says for the uninstaller.
#include <cctype>
#include <string_view>
#include <vector>

#include "app/core/config/registry_data.h"
#include "app/core/install_log_lines.h"
#include "app/core/installation.h"
#include "compress/exceptions.h"

namespace wendrix {

namespace {

// Relative to the scope's entries root, so for a user install the types land in the user's
// classes.
constexpr char kClassesPrefix[] = "Software\\Classes\\";
constexpr char kUserEnvironmentKey[] = "Environment";
// Relative to HKLM. The user's key above is relative to HKCU.
constexpr char kMachineEnvironmentKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// Any root other than CurrentUser is written as HKLM in the log lines.
const char* RootName(TRegistryRoot root) { return root == TRegistryRoot::CurrentUser ? "HKCU" : "HKLM"; }

// "A\B\C" gives "A\B", and "A" gives "", which ends the walk up in WriteRegistryEntry.
std::string ParentKey(const std::string& key) {
  const size_t slash = key.find_last_of('\\');
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

bool IsText(uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

std::string Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// A dword's or qword's text, read as the builder checked it.
uint64_t Number(const std::string& text, uint64_t largest, const std::string& what) {
  // Blanks around the number are dropped first. A value above largest, or one that is not a
  // number, throws with the value's full name.
  uint64_t value = 0;
  if (!ParseRegistryNumber(Trimmed(text), largest, value))
    throw Exception("The registry value " + what + " is not a number that fits its type: " + text);
  return value;
}

// Lowest byte first: 0x01020304 with 4 bytes gives 04 03 02 01.
std::string LittleEndian(uint64_t value, size_t bytes) {
  std::string data(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return data;
}

// "01 a2 ff", read as the builder checked it.
std::string Bytes(const std::string& text, const std::string& what) {
  // The binary text is taken as written, without constant expansion.
  std::vector<uint8_t> bytes;
  if (!ParseRegistryBinary(text, bytes))
    throw Exception("The registry value " + what + " is not hexadecimal bytes separated by blanks: " + text);
  return std::string(bytes.begin(), bytes.end());
}

// One ";"-list entry as compared: without blanks around it, without trailing backslashes.
std::string ListEntryKey(std::string_view entry) {
  std::string key = Trimmed(entry);
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

// Comparison ignores case, so "C:\a;c:\tools\" has "C:\Tools". An empty list holds one empty
// entry, which matches only an empty wanted entry.
bool ListHas(std::string_view list, std::string_view entry) {
  const std::string wanted = ListEntryKey(entry);
  while (true) {
    const size_t semicolon = list.find(';');
    if (SameText(ListEntryKey(list.substr(0, semicolon)), wanted)) return true;
    if (semicolon == std::string_view::npos) return false;
    list.remove_prefix(semicolon + 1);
  }
}

}  // namespace

// Entries are written in their configured order. Cancel stops before the next entry, and entries
// already written stay.
void TInstallation::WriteSectionRegistry() {
  for (const TRegistryEntry& entry : setup_.Sections.Registry) {
    if (!TaskChosen(entry.Tasks)) continue;
    if (view_.CancelRequested()) return;
    WriteRegistryEntry(entry);
  }
}

void TInstallation::WriteRegistryEntry(const TRegistryEntry& entry) {
  const TRegistryRoot root = entry.Root == TSectionRoot::HKLM   ? TRegistryRoot::LocalMachine
                             : entry.Root == TSectionRoot::HKCU ? TRegistryRoot::CurrentUser
                                                                : ScopeRegistry(Scope()).entries;
  std::string key = ExpandConstants(entry.Subkey, folders_);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  if (key.empty()) throw Exception("The product's configuration names a registry entry without a key");
  const std::string name = ExpandConstants(entry.ValueName, folders_);
  const std::string keyPath = std::string(RootName(root)) + "\\" + key;

  // Deletions come first, so an entry can clear a key or value and then write it fresh.
  if (entry.DeleteKey) system_.DeleteRegistryTree(root, key);
  if (entry.DeleteValue) system_.DeleteRegistryValue(root, key, name);
  // A None type without delete flags is not delete-only: it still makes sure the key exists.
  const bool onlyDeletes = entry.ValueType == TRegistryValueType::None && (entry.DeleteKey || entry.DeleteValue);
  if (!onlyDeletes) {
    // The keys made for this entry, deepest first, so that the uninstaller can tidy each one
    // once it is empty.
    std::vector<std::string> made;
    // Walks up until a key exists. With only A present, key A\B\C gives made = [A\B\C, A\B].
    for (std::string level = key; !level.empty() && !system_.RegistryKeyExists(root, level); level = ParentKey(level))
      made.push_back(level);
    bool written = false;
    if (entry.ValueType == TRegistryValueType::None) {
      // The key is created only when some level was missing. A failure throws rather than leaving
      // the entry half done.
      if (!made.empty() && !system_.CreateRegistryKey(root, key))
        throw Exception("Failed to create the registry key " + keyPath);
    } else {
      const std::optional<TTypedValue> existing = system_.ReadTypedValue(root, key, name);
      // With CreateValueIfDoesntExist and a value already there, nothing is written, so no value
      // line is logged either.
      if (!(entry.CreateValueIfDoesntExist && existing)) {
        const std::string what = keyPath + "\\" + (name.empty() ? "(Default)" : name);
        TTypedValue value;
        switch (entry.ValueType) {
          case TRegistryValueType::None: break;
          case TRegistryValueType::String:
          case TRegistryValueType::ExpandSz:
            value.Type = entry.ValueType == TRegistryValueType::String ? kRegSz : kRegExpandSz;
            // An existing REG_EXPAND_SZ keeps its type over a configured plain string, and the
            // reverse.
            if (entry.PreserveStringType && existing && IsText(existing->Type)) value.Type = existing->Type;
            value.Data = ExpandConstants(entry.ValueData, folders_);
            break;
          case TRegistryValueType::MultiSz: {
            // Each string is expanded alone: "{break}" is no constant.
            value.Type = kRegMultiSz;
            bool first = true;
            // Parts are joined by single NULs with no terminator added here: parts "a" and "b"
            // give "a\0b".
            for (const std::string& part : SplitMultiSz(entry.ValueData)) {
              if (!first) value.Data += '\0';
              value.Data += ExpandConstants(part, folders_);
              first = false;
            }
            break;
          }
          case TRegistryValueType::Dword:
            value.Type = kRegDword;
            // Constants are expanded before parsing, so an expanded text beyond 32 bits throws.
            value.Data = LittleEndian(Number(ExpandConstants(entry.ValueData, folders_), UINT32_MAX, what), 4);
            break;
          case TRegistryValueType::Qword:
            value.Type = kRegQword;
            value.Data = LittleEndian(Number(ExpandConstants(entry.ValueData, folders_), UINT64_MAX, what), 8);
            break;
          case TRegistryValueType::Binary:
            value.Type = kRegBinary;
            value.Data = Bytes(entry.ValueData, what);
            break;
        }
        system_.WriteTypedValue(root, key, name, value);
        written = true;
      }
    }
    // The value is logged for deletion only when this run wrote it.
    if (written && entry.UninsDeleteValue) LogOnce(kRegValuePrefix + keyPath + "|" + name);
    // Keys this entry created are logged deepest first as empty-key lines, even when the entry
    // asked for no uninstall flag.
    for (const std::string& level : made) LogOnce(kRegEmptyKeyPrefix + std::string(RootName(root)) + "\\" + level);
  }
  // This is logged even for delete-only entries, and LogOnce keeps repeats out of the log.
  if (entry.UninsDeleteKey) LogOnce(kRegTreePrefix + keyPath);
  if (entry.UninsDeleteKeyIfEmpty) LogOnce(kRegEmptyKeyPrefix + keyPath);
}

// Each type's extension and ProgId under the scope's Software\Classes. The extension's default
// value is taken only where it is empty or already ours; the user's own choice stays, and our
// ProgId is offered beside it in OpenWithProgids.
void TInstallation::WriteFileTypes() {
  const TRegistryRoot root = ScopeRegistry(Scope()).entries;
  for (const TFileTypeEntry& type : setup_.Sections.FileTypes) {
    if (!TaskChosen(type.Tasks)) continue;
    if (view_.CancelRequested()) return;
    const std::string extKey = kClassesPrefix + type.Extension;
    const std::string progKey = kClassesPrefix + type.ProgId;
    // E marks an extension key this run creates, and P a ProgId key. The uninstaller may remove
    // only these.
    std::string made = system_.RegistryKeyExists(root, extKey) ? "" : "E";
    if (!system_.RegistryKeyExists(root, progKey)) made += 'P';
    const std::optional<TTypedValue> current = system_.ReadTypedValue(root, extKey, "");
    // Only a text default counts as a former association. Any other type is treated as none.
    const std::string former = current && IsText(current->Type) ? current->Data : std::string();
    // An upgrade: what stood before the first of our versions is what the uninstaller restores.
    std::string formerLogged = SameText(former, type.ProgId) ? std::string() : former;
    const std::string subject = type.Extension + "|" + type.ProgId;
    // The subject is matched on its first two fields, extension and ProgId.
    const std::string earlier = EarlierLine(kFileTypePrefix, subject, 2);
    if (!earlier.empty()) {
      // Skips the prefix (std::size counts its NUL), the subject and its bar, leaving
      // "MADE|FORMER".
      const std::string_view fields = std::string_view(earlier).substr(std::size(kFileTypePrefix) - 1 + subject.size() + 1);
      const size_t bar = fields.find('|');
      const std::string_view earlierMade = fields.substr(0, bar);
      // Keys made by an earlier version stay marked as made, so the uninstaller still removes
      // them. "PE" is put back into the fixed order "EP".
      for (char letter : {'E', 'P'})
        if (earlierMade.find(letter) != std::string_view::npos && made.find(letter) == std::string::npos) made += letter;
      if (made == "PE") made = "EP";
      // The earlier line's former value wins, since it predates all of our versions.
      formerLogged = bar == std::string_view::npos ? std::string() : std::string(fields.substr(bar + 1));
    }

    // An empty REG_NONE value under OpenWithProgids offers the ProgId without taking the default.
    system_.WriteTypedValue(root, extKey + "\\OpenWithProgids", type.ProgId, TTypedValue{kRegNone, {}});
    // The default is taken only when it is empty or already ours. Another program's association
    // stays.
    if (former.empty() || SameText(former, type.ProgId))
      system_.WriteTypedValue(root, extKey, "", TTypedValue{kRegSz, type.ProgId});
    system_.WriteTypedValue(root, progKey, "", TTypedValue{kRegSz, type.Description});
    if (!type.Icon.empty())
      system_.WriteTypedValue(root, progKey + "\\DefaultIcon", "", TTypedValue{kRegSz, ExpandConstants(type.Icon, folders_)});
    system_.WriteTypedValue(root, progKey + "\\shell\\open\\command", "",
                            TTypedValue{kRegSz, ExpandConstants(type.Command, folders_)});
    // Recorded so that NotifyChanges tells the shell once, after all types.
    associationsChanged_ = true;
    LogOnce(kFileTypePrefix + subject + "|" + made + "|" + formerLogged);
    // The new line stands for the earlier one, which is not carried beside it.
    if (!earlier.empty()) logged_.insert(UpperCase(earlier));
  }
}

// The scope's environment: the user's (HKCU\Environment) or the machine's.
void TInstallation::WriteEnvironment() {
  // The variable is changed only in the scope's own environment.
  const bool user = Scope() == TInstallScope::User;
  const TRegistryRoot root = user ? TRegistryRoot::CurrentUser : TRegistryRoot::LocalMachine;
  const std::string key = user ? kUserEnvironmentKey : kMachineEnvironmentKey;
  for (const TEnvironmentEntry& variable : setup_.Sections.Environment) {
    if (!TaskChosen(variable.Tasks)) continue;
    if (view_.CancelRequested()) return;
    const std::optional<TTypedValue> current = system_.ReadTypedValue(root, key, variable.Name);
    // A non-text value throws rather than being overwritten.
    if (current && !IsText(current->Type))
      throw Exception("The environment variable " + variable.Name + " is not text and cannot be changed");
    if (!variable.Append.empty()) {
      const std::string entry = ExpandConstants(variable.Append, folders_);
      // An entry already present is neither written nor logged, so the uninstaller never removes a
      // path it did not add.
      if (current && ListHas(current->Data, entry)) continue;
      TTypedValue value;
      if (current) {
        // The whole value stays as it is, type included (REG_EXPAND_SZ keeps its %VARIABLES%).
        value = *current;
        // "C:\a" plus "C:\b" gives "C:\a;C:\b". A value already ending in ";" gets no second one.
        if (!value.Data.empty() && value.Data.back() != ';') value.Data += ';';
        value.Data += entry;
      } else {
        // A new Path is created as REG_EXPAND_SZ, and any other new variable as REG_SZ.
        value = TTypedValue{SameText(variable.Name, "Path") ? kRegExpandSz : kRegSz, entry};
      }
      system_.WriteTypedValue(root, key, variable.Name, value);
      environmentChanged_ = true;
      LogOnce(kEnvAppendPrefix + variable.Name + "|" + entry);
      continue;
    }
    const std::string text = ExpandConstants(variable.Value, folders_);
    // The value before the first of our versions set it is what the uninstaller writes back.
    std::string line = EarlierLine(kEnvValuePrefix, variable.Name);
    // With no earlier line, "Name|old" records the old value. A bare "Name" with no bar records
    // that the variable was absent, which differs from an empty old value.
    if (line.empty()) line = kEnvValuePrefix + variable.Name + (current ? "|" + current->Data : std::string());
    // An existing variable keeps its type. A new one with "%" in its text becomes REG_EXPAND_SZ.
    const uint32_t type = current ? current->Type : (text.find('%') != std::string::npos ? kRegExpandSz : kRegSz);
    system_.WriteTypedValue(root, key, variable.Name, TTypedValue{type, text});
    environmentChanged_ = true;
    LogOnce(line);
  }
}

}  // namespace wendrix
