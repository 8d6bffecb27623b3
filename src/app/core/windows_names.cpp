/*
 * Checks a stored archive name against Windows' file-name rules: the whole name must be valid
 * UTF-8, then each backslash-separated part is checked in turn and the first fault found is
 * returned. An empty part, as from a leading, trailing or doubled backslash, fails as an empty
 * name.
 */
#include "app/core/windows_names.h"

#include <array>

#include "win32/core/text_encoding.h"

namespace wendrix {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The device names answer to any letter case and to any extension; Windows also drops the
// blanks before the extension ("CON .txt").
bool IsDeviceName(std::string_view name) {
  // Only the text before the first dot counts, trailing blanks dropped: "con .txt" and
  // "Nul.tar.gz" are devices, "COM0" and "COM10" are not.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper;
  for (char c : base) upper += Upper(c);
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kPlain)
    if (upper == device) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

std::string NameFault(std::string_view name) {
  if (name.empty()) return "an empty name";
  for (char c : name) {
    // Bytes below 0x20, zero included; the bytes of multi-byte UTF-8 are above 0x7F and pass.
    if (static_cast<unsigned char>(c) < 0x20) return "a control character";
    if (std::string_view("<>:\"/|?*").find(c) != std::string_view::npos)
      return std::string("the character ") + c + " (Windows reserves < > : \" / | ? *)";
  }
  if (name.back() == '.' || name.back() == ' ') return "a name that ends in a dot or a blank";
  if (IsDeviceName(name)) return "the device name " + std::string(name.substr(0, name.find('.')));
  return {};
}

}  // namespace

std::string WindowsNameFault(std::string_view storedName) {
  if (const std::size_t bad = text::FirstInvalidUtf8(storedName); bad != std::string_view::npos)
    return "not valid UTF-8 (byte " + std::to_string(bad + 1) + ")";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = storedName.find('\\', start);
    if (std::string fault = NameFault(storedName.substr(start, end - start)); !fault.empty()) return fault;
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

}  // namespace wendrix
