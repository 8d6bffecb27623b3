/*
 * Builds the two strings a per-user RunOnce entry needs: a command-processor command that deletes
 * the uninstaller's temporary copy, and a value name for that entry. The command is refused when
 * either part holds a character the command processor would read other than literally.
 */
#include "unwend/core/temp_copy_removal.h"

#include "unwend/core/log_path.h"

namespace wendrix::unwend {

namespace {

// Rejects empty text, "%", double quotes (which would end the quoted argument early) and control
// characters below 0x20, such as line breaks; bytes from 0x80 up pass.
bool CommandSafe(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c == '%' || c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace

std::optional<std::string> TempCopyDeleteCommand(std::string_view commandProcessor, std::string_view path) {
  if (!CommandSafe(commandProcessor) || !CommandSafe(path)) return std::nullopt;
  // /d: no AutoRun commands of the user's; /f: the copy may be read-only.
  std::string command = "\"";
  command.append(commandProcessor).append("\" /d /c del /f /q \"").append(path).append("\"");
  return command;
}

std::string TempCopyRunOnceName(std::string_view appName, std::string_view path) {
  std::string name = "Uninstall ";
  // For appName "Demo": "Uninstall Demo (" + LastName(path) + ")".
  name.append(appName).append(" (").append(LastName(path)).append(")");
  return name;
}

}  // namespace wendrix::unwend
