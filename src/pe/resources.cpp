/*
 * Reads a PE image's resource directory into a flat list of TResource and edits such lists.
 * ReadResources finds the section holding the directory and hands TreeReader the bytes from the
 * directory's start to the end of that section's data. TreeReader descends the three table levels
 * depth first and emits one TResource per data entry, in stored order. TResourceId holds either a
 * 16-bit number or a UTF-16 name and compares names without regard to ASCII case. FindResource and
 * SetResource match on type and name only, never on language.
 */
#include "pe/resources.h"

#include <algorithm>
#include <set>
#include <span>

#include "pe/byte_order.h"
#include "pe/resource_directory_layout.h"

namespace wendrix::pe {
namespace {

constexpr int kLanguageLevel = 2;  // type, name, language

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

[[noreturn]] void Damaged(const std::string& what) { throw EBadExecutable("damaged resource directory: " + what); }

// Walks the directory tree once. Every table may be visited once only and the entries and data
// it may hold are bounded by the file's size, so hostile input can neither loop nor make it
// allocate more than the file holds.
class TreeReader {
 public:
  // The entry budget is how many entries of kEntrySize fit in the directory bytes, and the data
  // budget is the whole file's size; both shrink as tables and data entries are read.
  TreeReader(const TPeImage& image, std::span<const uint8_t> directory)
      : image_(image), dir_(directory), entriesLeft_(directory.size() / kEntrySize), dataLeft_(image.Bytes().size()) {}

  std::vector<TResource> Read() {
    Table(0, 0, {}, {});
    return std::move(out_);
  }

 private:
  // Offsets are relative to the directory's start; the sum is taken in 64 bits so a huge offset
  // cannot wrap past the check.
  void Need(uint64_t at, uint64_t size, const char* what) const {
    if (at + size > dir_.size()) Damaged(std::string(what) + " lies outside the resource section");
  }

  // Without the name bit the field is the number itself; with it, the low bits give the offset of
  // a 16-bit length followed by that many UTF-16 units, and the length and the text are each
  // bounds-checked before they are read.
  TResourceId Id(uint32_t field) const {
    if (!(field & kNameBit)) {
      if (field > 0xFFFF) Damaged("an entry's number is out of range");
      return TResourceId::Number(static_cast<uint16_t>(field));
    }
    const uint32_t at = field & ~kNameBit;
    Need(at, 2, "a name");
    const uint16_t length = Get16(&dir_[at]);
    Need(at + 2, uint64_t{length} * 2, "a name");
    std::u16string text(length, u'\0');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(Get16(&dir_[at + 2 + 2 * i]));
    return TResourceId::Name(std::move(text));
  }

  void Table(uint32_t at, int level, const TResourceId& type, const TResourceId& name) {
    // A shared or cyclic table is rejected before it is read, which is what keeps the recursion
    // finite.
    if (!visited_.insert(at).second) Damaged("a table is reached twice");
    Need(at, kTableSize, "a table");
    // The two 16-bit counts at offsets 12 and 14 (named and numbered entries) are summed, since
    // both kinds follow the table in one run.
    const uint32_t count = uint32_t{Get16(&dir_[at + 12])} + Get16(&dir_[at + 14]);
    if (count > entriesLeft_) Damaged("more entries than the section can hold");
    entriesLeft_ -= count;
    Need(at + kTableSize, uint64_t{count} * kEntrySize, "a table's entries");
    for (uint32_t i = 0; i < count; ++i) {
      const size_t entry = at + kTableSize + i * kEntrySize;
      const TResourceId id = Id(Get32(&dir_[entry]));
      const uint32_t target = Get32(&dir_[entry + 4]);
      const bool subdirectory = (target & kSubdirectoryBit) != 0;
      if (level < kLanguageLevel) {
        if (!subdirectory) Damaged("data where a table belongs");
        // Level 0 ids become the type and level 1 ids the name; for example type #16 leads to name
        // #1, whose language entries all get type #16 and name #1.
        Table(target & ~kSubdirectoryBit, level + 1, level == 0 ? id : type, level == 1 ? id : name);
      } else {
        if (subdirectory) Damaged("a table where data belongs");
        if (id.IsName()) Damaged("a language given as a name");
        Data(target, type, name, id.Id());
      }
    }
  }

  void Data(uint32_t at, const TResourceId& type, const TResourceId& name, uint16_t language) {
    Need(at, kDataEntrySize, "a data entry");
    const uint32_t address = Get32(&dir_[at]);
    const uint32_t size = Get32(&dir_[at + 4]);
    // Every data size is charged against the file's size, so the copies made here together never
    // exceed it.
    if (size > dataLeft_) Damaged("the data adds up to more than the file");
    dataLeft_ -= size;
    TResource r{type, name, language, Get32(&dir_[at + 8]), {}};
    if (size != 0) {
      const std::span<const uint8_t> data = image_.Span(address, size, "resource data");
      r.data.assign(data.begin(), data.end());
    }
    out_.push_back(std::move(r));
  }

  const TPeImage& image_;
  std::span<const uint8_t> dir_;
  std::set<uint32_t> visited_;
  uint64_t entriesLeft_;
  uint64_t dataLeft_;
  std::vector<TResource> out_;
};

}  // namespace

TResourceId TResourceId::Number(uint16_t id) {
  TResourceId r;
  r.id_ = id;
  return r;
}

TResourceId TResourceId::Name(std::string_view text) {
  std::u16string wide;
  // Each byte becomes one code unit of the same value, so non-ASCII UTF-8 bytes are not decoded.
  for (char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return Name(std::move(wide));
}

TResourceId TResourceId::Name(std::u16string text) {
  TResourceId r;
  r.isName_ = true;
  r.name_ = std::move(text);
  return r;
}

std::string TResourceId::Describe() const {
  if (!isName_) {
    std::string text = "#";
    text += std::to_string(id_);
    return text;
  }
  std::string text;
  for (char16_t c : name_) text += c < 0x80 ? static_cast<char>(c) : '?';
  return text;
}

bool TResourceId::operator==(const TResourceId& other) const {
  if (isName_ != other.isName_) return false;
  if (!isName_) return id_ == other.id_;
  return std::equal(name_.begin(), name_.end(), other.name_.begin(), other.name_.end(),
                    [](char16_t a, char16_t b) { return UpperAscii(a) == UpperAscii(b); });
}

bool TResourceId::operator<(const TResourceId& other) const {
  // When the kinds differ the name sorts first: a name is less than a number, and a number is
  // never less than a name.
  if (isName_ != other.isName_) return isName_;
  if (!isName_) return id_ < other.id_;
  return std::lexicographical_compare(name_.begin(), name_.end(), other.name_.begin(), other.name_.end(),
                                      [](char16_t a, char16_t b) { return UpperAscii(a) < UpperAscii(b); });
}

std::vector<TResource> ReadResources(const TPeImage& image) {
  const TDataDirectory directory = image.Directory(kDirectoryResource);
  if (directory.address == 0) return {};
  const int index = image.SectionOf(directory.address);
  if (index < 0) Damaged("it lies outside every section");
  const TSection& section = image.Sections()[static_cast<size_t>(index)];
  const uint32_t offset = directory.address - section.virtualAddress;
  // The usable bytes end at the smaller of the raw size and the virtual extent; a section at
  // 0x3000 with 0x800 raw bytes, an extent of 0x700 and the directory at 0x3100 gives offset 0x100
  // and a span of 0x600 bytes.
  const uint32_t end = std::min(section.sizeOfRawData, section.VirtualExtent());
  if (offset >= end) Damaged("it lies outside its section's data");
  return TreeReader(image, image.Span(directory.address, end - offset, "the resource directory")).Read();
}

const TResource* FindResource(const std::vector<TResource>& resources, const TResourceId& type,
                              const TResourceId& name) {
  for (const TResource& r : resources)
    if (r.type == type && r.name == name) return &r;
  return nullptr;
}

void SetResource(std::vector<TResource>& resources, const TResourceId& type, const TResourceId& name,
                 std::vector<uint8_t> data) {
  std::vector<TResource> kept;
  bool replaced = false;
  // The first match keeps its language and code page and takes the new data; every later match is
  // dropped, so one resource of that type and name remains.
  for (TResource& r : resources) {
    if (!(r.type == type && r.name == name)) {
      kept.push_back(std::move(r));
    } else if (!replaced) {
      r.data = std::move(data);
      kept.push_back(std::move(r));
      replaced = true;
    }
  }
  // With no match the new resource is appended with language 0 and code page 0.
  if (!replaced) kept.push_back({type, name, 0, 0, std::move(data)});
  resources = std::move(kept);
}

}  // namespace wendrix::pe
