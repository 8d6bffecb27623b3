/*
 * Formats the log's own lines as strings and writes none itself: the run's header, the command
 * line with password values masked, registry roots, value data by type with hex as the fallback,
 * and exit codes with their meaning.
 */
#include "app/core/setup_log_lines.h"


#include "app/core/installation.h"
#include "app/core/setup_command_line.h"
#include "app/core/setup_instance.h"

namespace wendrix {
namespace {

// Needs an '=' with PASSWORD, in any case, before it: "/AdminPassword=x" is masked, "/PASSWORD"
// alone is not.
bool NamesPassword(const std::string& argument) {
  const size_t equals = argument.find('=');
  std::string name = argument.substr(0, equals);
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return equals != std::string::npos && name.find("PASSWORD") != std::string::npos;
}

// Last byte first into the top: bytes 01 02 00 00 give 0x0201, that is 513.
uint64_t LittleEndian(const std::string& data) {
  uint64_t value = 0;
  for (size_t i = data.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(data[i]);
  return value;
}

}  // namespace

std::string LoggedCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    const std::string shown = NamesPassword(argument) ? argument.substr(0, argument.find('=') + 1) + "***" : argument;
    // Quotes an argument only when it holds a space or tab; quotes inside it are not escaped.
    line += shown.find_first_of(" \t") == std::string::npos ? shown : "\"" + shown + "\"";
  }
  return line;
}

std::vector<std::string> SetupLogHeader(const std::string& productName, const std::string& productVersion,
                                        const std::vector<std::string>& arguments, TInstallScope scope,
                                        const TSetupLogMachine& machine) {
  return {
      "Setup of " + productName + (productVersion.empty() ? "" : " " + productVersion),
      "Setup program: " + machine.program,
      "Command line: " + LoggedCommandLine(arguments),
      "Windows: " + machine.windows,
      std::string("Scope: ") + (scope == TInstallScope::User ? "the current user" : "all users (the machine)"),
      std::string("Rights: ") + (machine.administrator ? "administrator" : "standard user"),
  };
}

const char* RegistryRootName(TRegistryRoot root) {
  switch (root) {
    case TRegistryRoot::LocalMachine: return "HKLM";
    case TRegistryRoot::ClassesRoot: return "HKCR";
    case TRegistryRoot::CurrentUser: return "HKCU";
  }
  // Reached only for a value outside the three named roots.
  return "?";
}

std::string LoggedValueData(uint32_t type, const std::string& data) {
  switch (type) {
    case kRegSz:
    case kRegExpandSz: return "\"" + data + "\"";
    case kRegMultiSz: {
      std::string text = "\"" + data + "\"";
      // Each zero byte between strings shows as '|': data "a\0b\0\0" gives "a|b||" in quotes.
      for (char& c : text) c = c == '\0' ? '|' : c;
      return text;
    }
    case kRegDword:
    case kRegQword:
      // Only data of the type's exact width is shown as a number; a 3-byte DWORD falls through to
      // hex.
      if (data.size() == (type == kRegDword ? 4u : 8u)) return std::to_string(LittleEndian(data));
      break;
    default: break;
  }
  // At most 64 bytes are shown: 100 bytes give 64 two-digit pairs joined by commas, then ",...";
  // empty data gives just "hex:".
  constexpr size_t kShownBytes = 64;
  std::string hex = "hex:";
  for (size_t i = 0; i < data.size() && i < kShownBytes; ++i) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(data[i]);
    if (i) hex += ',';
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  if (data.size() > kShownBytes) hex += ",...";
  return hex;
}

std::string ExitCodeLine(int code) {
  const char* meaning = "";
  switch (code) {
    case kQuietExitInstalled: meaning = " (installed)"; break;
    case kQuietExitFailed: meaning = " (failed)"; break;
    case kQuietExitBadCommandLine: meaning = " (bad command line or cancelled)"; break;
    case kExitRestartNeeded: meaning = " (installed, restart needed)"; break;
    case kExitSetupInProgress: meaning = " (another setup of the product is running)"; break;
    default: break;
  }
  return "Exit code: " + std::to_string(code) + meaning;
}

}  // namespace wendrix
