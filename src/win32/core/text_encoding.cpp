/*
 * Converts text between UTF-8, UTF-16 and Windows-1252. Utf8ToUtf16 decodes only text that
 * IsValidUtf8 passes. The fallback routines read whatever fails that check as Windows-1252, either
 * the whole text or line by line. They come back to UTF-8 through Utf16ToUtf8, which encodes each
 * code point with AppendUtf8.
 */
#include "win32/core/text_encoding.h"

namespace wendrix::text {

namespace {

// The caller passes a code point no higher than U+10FFFF, and the branch follows how many bits it
// needs: U+00E9 gives 0xC3 (0xC0|3) and 0xA9 (0x80|0x29).
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// 0x80..0x9F of Windows-1252; the unassigned bytes keep their C1 value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  // Validating first lets the loop trust each lead byte and read its continuation bytes without
  // bounds checks.
  if (!IsValidUtf8(text)) return std::nullopt;
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead's payload bits (0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes): C3 A9 gives
    // 3, then (3<<6)|0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    pos += length;
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // U+1F600 becomes 0xF600, which splits into 0xD800|0x3D and 0xDC00|0x200.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 | (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Windows1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    out += (byte >= 0x80 && byte < 0xA0) ? kWindows1252High[byte - 0x80] : static_cast<char16_t>(byte);
  }
  return out;
}

std::string Utf8OrWindows1252(std::string_view text) {
  // The choice covers the whole text: one invalid byte makes every multi-byte sequence elsewhere
  // be read as separate Windows-1252 characters.
  if (IsValidUtf8(text)) return std::string(text);
  return Utf16ToUtf8(Windows1252ToUtf16(text));
}

std::string Utf8ByLine(std::string_view text, const std::function<std::string(std::string_view)>& convert) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // Each piece keeps its '\n', so convert sees the line end and must return it, and a last line
    // without one is still converted.
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(0, end);
    if (IsValidUtf8(line)) out += line;
    else out += convert(line);
    text.remove_prefix(end);
  }
  return out;
}

std::string_view WithoutUtf8Bom(std::string_view text) {
  // substr clamps, so text shorter than three bytes compares unequal and is returned as it is.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

}  // namespace wendrix::text
