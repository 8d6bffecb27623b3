/*
 * Builds and parses the VS_VERSIONINFO tree of a version resource. BuildVersionResource turns a
 * TVersionInfo into TNode values: a root holding the 52-byte fixed part, a StringFileInfo with one
 * string table keyed by language and Unicode code page, and a VarFileInfo with the Translation
 * pair. Write then serializes them depth first. ReadVersionResource goes the other way through
 * ReadBlock, which bounds each block by its parent's bytes, and keeps only the fixed versions and
 * the first string table. SetVersionResource swaps the built bytes into a resource list.
 */
#include "pe/version_resource.h"

#include <algorithm>
#include <cstdio>

#include "pe/byte_order.h"
#include "win32/core/text_encoding.h"

namespace wendrix::pe {
namespace {

constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;
constexpr uint32_t kFileFlagsMask = 0x3F;
constexpr uint32_t kOsNtWindows32 = 0x00040004;
constexpr uint32_t kFileTypeApp = 1;
constexpr size_t kFixedSize = 52;
constexpr uint16_t kCodePageUnicode = 1200;
constexpr uint16_t kBinary = 0;
constexpr uint16_t kText = 1;
constexpr size_t kNodeHeader = 6;
// Block lengths are 16-bit, so no block, children included, may exceed this.
constexpr size_t kLargest = 0xFFFF;

// One block of the tree: a header (length, value length, type), its key, its value, its children,
// each of the last three starting on a 4-byte boundary.
struct TNode {
  std::u16string key;
  std::vector<uint8_t> value;
  uint16_t valueLength = 0;  // bytes for binary values, UTF-16 units with the terminator for text
  uint16_t type = kBinary;
  std::vector<TNode> children;
};

void PadTo4(std::vector<uint8_t>& out) { out.resize(AlignUp(out.size(), 4), 0); }

// The header is reserved as zeros and patched last, because its length covers the key, the value
// and every child, known only once they are written. Padding goes before each child but not after
// the last, so a block's length excludes trailing padding.
void Write(std::vector<uint8_t>& out, const TNode& node) {
  const size_t start = out.size();
  out.resize(start + kNodeHeader, 0);
  for (char16_t c : node.key) out.push_back(static_cast<uint8_t>(c)), out.push_back(static_cast<uint8_t>(c >> 8));
  out.push_back(0), out.push_back(0);
  PadTo4(out);
  out.insert(out.end(), node.value.begin(), node.value.end());
  for (const TNode& child : node.children) {
    PadTo4(out);
    Write(out, child);
  }
  // Children that each fit can still push their parent past the limit, so each level checks its
  // own total.
  if (out.size() - start > kLargest) throw std::invalid_argument("the version resource would pass 64 KB");
  Put16(out, start, static_cast<uint16_t>(out.size() - start));
  Put16(out, start + 2, node.valueLength);
  Put16(out, start + 4, node.type);
}

std::u16string Wide(const std::string& text) {
  auto wide = text::Utf8ToUtf16(text);
  if (!wide) throw std::invalid_argument("a version field is not UTF-8: " + text);
  return *wide;
}

TNode TextNode(const std::string& key, const std::string& value) {
  TNode node{Wide(key), {}, 0, kText, {}};
  const std::u16string wide = Wide(value) + u'\0';
  for (char16_t c : wide)
    node.value.push_back(static_cast<uint8_t>(c)), node.value.push_back(static_cast<uint8_t>(c >> 8));
  // The count is in UTF-16 units with the terminator, so "1.0" gives 4; a value long enough to be
  // clamped is also too large for Write, which throws.
  node.valueLength = static_cast<uint16_t>(std::min(wide.size(), kLargest));
  return node;
}

std::vector<uint8_t> FixedInfo(const TVersionInfo& info) {
  std::vector<uint8_t> fixed(kFixedSize, 0);
  auto pair = [](const std::array<uint16_t, 4>& v, bool high) {
    return high ? uint32_t{v[0]} << 16 | v[1] : uint32_t{v[2]} << 16 | v[3];
  };
  Put32(fixed, 0, kFixedSignature);
  Put32(fixed, 4, kFixedStructVersion);
  Put32(fixed, 8, pair(info.fileVersion, true));
  Put32(fixed, 12, pair(info.fileVersion, false));
  Put32(fixed, 16, pair(info.productVersion, true));
  Put32(fixed, 20, pair(info.productVersion, false));
  Put32(fixed, 24, kFileFlagsMask);
  Put32(fixed, 32, kOsNtWindows32);
  Put32(fixed, 36, kFileTypeApp);
  return fixed;  // flags, subtype and the file date stay 0: no time enters the resource
}

std::string TableKey(uint16_t language) {
  char key[9];
  // Language 0x0409 gives "040904B0": four hex digits of the language, then four of code page
  // 1200.
  std::snprintf(key, sizeof key, "%04X%04X", language, kCodePageUnicode);
  return key;
}

// --- reading ----------------------------------------------------------------------------------

[[noreturn]] void Damaged(const std::string& what) { throw EBadVersionResource("damaged version resource: " + what); }

struct TBlock {
  std::u16string key;
  std::span<const uint8_t> value;  // as far as the block holds it
  uint16_t valueLength = 0;
  uint16_t type = 0;
  std::vector<std::span<const uint8_t>> children;
};

// bytes starts at the block's header; a block never reaches past bytes.
TBlock ReadBlock(std::span<const uint8_t> bytes) {
  if (bytes.size() < kNodeHeader) Damaged("a block is cut short");
  const size_t length = Get16(bytes.data());
  // The stated length must cover the header and stay inside bytes; the block is then cut to
  // exactly that length so nothing below reads past it.
  if (length < kNodeHeader || length > bytes.size()) Damaged("a block's length is out of range");
  const auto block = bytes.first(length);
  TBlock b;
  b.valueLength = Get16(block.data() + 2);
  b.type = Get16(block.data() + 4);
  size_t at = kNodeHeader;
  for (;; at += 2) {
    if (at + 2 > block.size()) Damaged("a key has no end");
    const char16_t c = static_cast<char16_t>(Get16(block.data() + at));
    if (c == 0) break;
    b.key += c;
  }
  at = AlignUp(at + 2, 4);
  // Text lengths count UTF-16 units, so they are doubled to bytes; binary lengths are bytes
  // already.
  const size_t valueBytes = b.type == kText ? size_t{b.valueLength} * 2 : b.valueLength;
  if (at + valueBytes > block.size()) {
    // Writers disagree on whether text lengths count bytes or characters: keep what is there.
    if (b.type != kText || at > block.size()) Damaged("a value lies past its block");
    // The over-long text value keeps every byte to the block's end, and no children are read from
    // such a block.
    b.value = block.subspan(at);
    return b;
  }
  b.value = block.subspan(at, valueBytes);
  // Children start on the next 4-byte boundary and are kept as spans of their stated lengths; they
  // are parsed only when the caller passes them to ReadBlock.
  at = AlignUp(at + valueBytes, 4);
  while (at < block.size()) {
    const auto rest = block.subspan(at);
    if (rest.size() < kNodeHeader) Damaged("a block is cut short");
    const size_t childLength = Get16(rest.data());
    if (childLength < kNodeHeader || childLength > rest.size()) Damaged("a block's length is out of range");
    b.children.push_back(rest.first(childLength));
    at = AlignUp(at + childLength, 4);
  }
  return b;
}

std::string TextOf(std::span<const uint8_t> value) {
  std::u16string wide;
  // Reading stops at the first zero unit or the last whole unit, so a value with no terminator or
  // an odd byte count still yields text.
  for (size_t i = 0; i + 1 < value.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(Get16(value.data() + i));
    if (c == 0) break;
    wide += c;
  }
  return text::Utf16ToUtf8(wide);
}

uint16_t HexLanguage(const std::u16string& key) {
  if (key.size() != 8) Damaged("a string table's key is not 8 hexadecimal digits");
  uint16_t language = 0;
  // Only the first four digits, the language, are decoded; the code page digits are not read, so
  // "040904B0" gives 0x0409.
  for (size_t i = 0; i < 4; ++i) {
    const char16_t c = key[i];
    const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
    if (digit < 0) Damaged("a string table's key is not 8 hexadecimal digits");
    language = static_cast<uint16_t>(language << 4 | digit);
  }
  return language;
}

}  // namespace

std::string TVersionInfo::Find(const std::string& key) const {
  for (const auto& [k, v] : strings)
    if (k == key) return v;
  return {};
}

std::array<uint16_t, 4> VersionNumbers(const std::string& text) {
  std::array<uint16_t, 4> numbers{};
  size_t at = 0;
  for (size_t part = 0; part < numbers.size(); ++part) {
    uint32_t value = 0;
    const size_t start = at;
    // The loop stops as soon as value passes 0xFFFF, so value stays within 32 bits.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 0xFFFF)
      value = value * 10 + static_cast<uint32_t>(text[at++] - '0');
    // A part with no digits ends the parse and keeps its 0; an over-large part is set to 0 and
    // also ends it, so "70000.1" gives 0.0.0.0.
    if (at == start || value > 0xFFFF) {
      if (value > 0xFFFF) numbers[part] = 0;
      break;
    }
    numbers[part] = static_cast<uint16_t>(value);
    // Anything but a dot after a number ends the parse: "1.5 rc" gives 1.5.0.0.
    if (at >= text.size() || text[at] != '.') break;
    ++at;
  }
  return numbers;
}

std::vector<uint8_t> BuildVersionResource(const TVersionInfo& info) {
  TNode table{Wide(TableKey(info.language)), {}, 0, kText, {}};
  for (const auto& [key, value] : info.strings)
    if (!value.empty()) table.children.push_back(TextNode(key, value));
  TNode translation{u"Translation", std::vector<uint8_t>(4), 4, kBinary, {}};
  Put16(translation.value, 0, info.language);
  Put16(translation.value, 2, kCodePageUnicode);
  TNode root{u"VS_VERSION_INFO", FixedInfo(info), static_cast<uint16_t>(kFixedSize), kBinary, {}};
  root.children.push_back({u"StringFileInfo", {}, 0, kText, {std::move(table)}});
  root.children.push_back({u"VarFileInfo", {}, 0, kText, {std::move(translation)}});
  std::vector<uint8_t> out;
  Write(out, root);
  return out;
}

TVersionInfo ReadVersionResource(std::span<const uint8_t> bytes) {
  const TBlock root = ReadBlock(bytes);
  // Only a fixed part of exactly 52 bytes starting with the signature is accepted; its versions
  // are read at offsets 8 and 16 as high and low 32-bit halves.
  if (root.key != u"VS_VERSION_INFO") Damaged("it does not start with VS_VERSION_INFO");
  if (root.value.size() != kFixedSize || Get32(root.value.data()) != kFixedSignature)
    Damaged("its fixed part is missing or has the wrong signature");
  TVersionInfo info;
  auto unpack = [&](size_t at, std::array<uint16_t, 4>& v) {
    const uint32_t high = Get32(root.value.data() + at), low = Get32(root.value.data() + at + 4);
    v = {static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high), static_cast<uint16_t>(low >> 16),
         static_cast<uint16_t>(low)};
  };
  unpack(8, info.fileVersion);
  unpack(16, info.productVersion);
  // Blocks other than StringFileInfo are skipped; the first StringFileInfo with children ends the
  // loop, and only its first string table is read. With none, language keeps its default and
  // strings stays empty.
  for (const auto child : root.children) {
    const TBlock fileInfo = ReadBlock(child);
    if (fileInfo.key != u"StringFileInfo" || fileInfo.children.empty()) continue;
    const TBlock table = ReadBlock(fileInfo.children.front());
    info.language = HexLanguage(table.key);
    for (const auto entry : table.children) {
      const TBlock field = ReadBlock(entry);
      // Keys and values go from UTF-16 to UTF-8 in stored order, duplicates included.
      info.strings.emplace_back(text::Utf16ToUtf8(field.key), TextOf(field.value));
    }
    break;
  }
  return info;
}

void SetVersionResource(std::vector<TResource>& resources, const TVersionInfo& info) {
  // Every numbered type-16 resource is removed whatever its name or language, then one named #1 in
  // info's language with code page 0 is appended.
  std::erase_if(resources, [](const TResource& r) { return !r.type.IsName() && r.type.Id() == kResourceTypeVersion; });
  resources.push_back({TResourceId::Number(kResourceTypeVersion), TResourceId::Number(1), info.language, 0,
                       BuildVersionResource(info)});
}

}  // namespace wendrix::pe
