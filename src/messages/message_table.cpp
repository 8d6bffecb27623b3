/*
 * Parses message tables from UTF-8 text. ReadMessageTable reads a [Language] section of Code, Name
 * and RightToLeft keys and a [Messages] section of Id=Text lines; ReadMessageLines reads bare
 * Id=Text lines. Both check the whole text is UTF-8 first, then walk each non-blank, non-comment
 * line through ForEachLine. Any malformed line throws EMessageTableError naming its line number.
 */
#include "messages/message_table.h"

#include "messages/message_format.h"

namespace wendrix {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

[[noreturn]] void Refuse(int line, const std::string& reason) {
  throw EMessageTableError("line " + std::to_string(line) + ": " + reason);
}

bool IdName(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Calls take(line number, trimmed line) for every line that is neither blank nor a comment.
template <typename Take>
void ForEachLine(std::string_view text, int firstLine, Take take) {
  int number = firstLine;
  size_t start = 0;
  // When the text opens with this three-byte sequence, it is skipped so it cannot become part of
  // the first id or section header.
  if (text.starts_with("\xEF\xBB\xBF")) start = 3;
  // The <= lets a text ending in '\n' visit one final empty line, which is skipped as blank. The
  // count includes blank and comment lines, so errors name the real line.
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    const std::string_view line = Trimmed(text.substr(start, end == std::string_view::npos ? text.size() - start : end - start));
    // Comment marks are checked after trimming, so an indented ';' line is a comment too.
    if (!line.empty() && line.front() != ';' && line.front() != '#') take(number, line);
    if (end == std::string_view::npos) break;
    start = end + 1;
    ++number;
  }
}

// "Id=Text" into texts, refused as ReadMessageTable says.
void TakeMessage(int number, std::string_view line, std::map<std::string, std::string, std::less<>>& texts) {
  // The split is at the first '=', so a text may contain '=' and may be empty.
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) Refuse(number, "no \"Id=Text\" line");
  const std::string id(Trimmed(line.substr(0, equals)));
  const std::string_view value = Trimmed(line.substr(equals + 1));
  if (!IdName(id)) Refuse(number, "\"" + id + "\" is no message id (letters, digits, _)");
  // A duplicate id is refused instead of replacing the first.
  if (texts.contains(id)) Refuse(number, id + " is given twice");
  if (const std::string fault = MessageEscapeFault(value); !fault.empty()) Refuse(number, id + ": " + fault);
  texts.emplace(id, value);
}

}  // namespace

bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t length;
    uint32_t code;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      // For example, lead byte 0xC3 gives length 2 and code 0x03. Continuation byte 0xA9 adds its
      // low six bits: 3 << 6 | 0x29 = 0xE9, which is at least 0x80 and so is accepted.
      length = 2, code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3, code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4, code = b & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (a code that fits in fewer bytes), anything above U+10FFFF, and
    // surrogate code points.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// firstLine numbers the text's first line, so errors can name lines of a larger file.
std::map<std::string, std::string, std::less<>> ReadMessageLines(std::string_view text, int firstLine) {
  if (!ValidUtf8(text)) throw EMessageTableError("the text is not UTF-8");
  std::map<std::string, std::string, std::less<>> texts;
  ForEachLine(text, firstLine, [&](int number, std::string_view line) { TakeMessage(number, line, texts); });
  return texts;
}

TMessageTable ReadMessageTable(std::string_view text) {
  if (!ValidUtf8(text)) throw EMessageTableError("the text is not UTF-8");
  TMessageTable table;
  enum class TSection { None, Language, Messages } section = TSection::None;
  bool sawCode = false, sawName = false, sawDirection = false;
  ForEachLine(text, 1, [&](int number, std::string_view line) {
    // Headers must match exactly after trimming. A section may appear again, and each line goes to
    // the last section opened.
    if (line.front() == '[') {
      if (line == "[Language]") {
        section = TSection::Language;
      } else if (line == "[Messages]") {
        section = TSection::Messages;
      } else {
        Refuse(number, "unknown section " + std::string(line));
      }
      return;
    }
    // Message lines get TakeMessage's checks; a line before any header is refused.
    if (section == TSection::Messages) return TakeMessage(number, line, table.Texts);
    if (section == TSection::None) Refuse(number, "a line before [Language]");
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) Refuse(number, "no \"Key=value\" line");
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string value(Trimmed(line.substr(equals + 1)));
    auto once = [&](bool& seen) {
      if (seen) Refuse(number, std::string(key) + " is given twice");
      seen = true;
    };
    // Keys are case-sensitive and each may appear once; an empty value still counts as given.
    if (key == "Code") {
      once(sawCode);
      table.Code = value;
    } else if (key == "Name") {
      once(sawName);
      table.Name = value;
    } else if (key == "RightToLeft") {
      once(sawDirection);
      if (value != "yes" && value != "no") Refuse(number, "RightToLeft is yes or no");
      table.RightToLeft = value == "yes";
    } else {
      Refuse(number, "unknown key " + std::string(key) + " in [Language]");
    }
  });
  // This runs after all lines are read, so an empty Code= or Name= value also fails here.
  if (table.Code.empty() || table.Name.empty()) throw EMessageTableError("the table names no Code and Name in [Language]");
  return table;
}

}  // namespace wendrix
