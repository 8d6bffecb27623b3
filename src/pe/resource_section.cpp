// Writing a resource section: the directory tree the loader searches, then the data.
#include <algorithm>
#include <stdexcept>

#include "pe/byte_order.h"
#include "pe/resource_directory_layout.h"
#include "pe/resources.h"

namespace wendrix::pe {
namespace {

// Each resource's data starts on an 8-byte boundary.
constexpr size_t kDataAlignment = 8;
constexpr uint64_t kMaxSectionEnd = 0xFFFFFFFF;

// The resources sharing one type and name, which are consecutive after the sort.
struct NameGroup {
  size_t first = 0;  // index of its first resource; its languages follow in order
  size_t count = 0;
  size_t table = 0;  // offset of its language table
};

struct TypeGroup {
  std::vector<NameGroup> names;
  size_t table = 0;  // offset of its name table
};

// Builds the message for two resources with the same type, name and language.
std::string DuplicateMessage(const TResource& r) {
  std::string message = "two resources ";
  message += r.type.Describe();
  message += ' ';
  message += r.name.Describe();
  message += " of language ";
  message += std::to_string(r.language);
  return message;
}

// A table's 16-byte header followed by one 8-byte entry for each child.
size_t TableBytes(size_t entries) { return kTableSize + kEntrySize * entries; }

void PutTable(std::vector<uint8_t>& out, size_t at, const std::vector<const TResourceId*>& ids) {
  const auto named = std::count_if(ids.begin(), ids.end(), [](const TResourceId* id) { return id->IsName(); });
  // Header offset 12 counts the entries with names and offset 14 those with numbers.
  Put16(out, at + 12, static_cast<uint16_t>(named));
  Put16(out, at + 14, static_cast<uint16_t>(ids.size() - static_cast<size_t>(named)));
}

class SectionWriter {
 public:
  SectionWriter(std::vector<TResource> resources, uint32_t base) : r_(std::move(resources)), base_(base) {
    // After sorting, each type's resources sit together and are ordered by name and then by
    // language, which Group and Write depend on.
    std::stable_sort(r_.begin(), r_.end(), [](const TResource& a, const TResource& b) {
      if (!(a.type == b.type)) return a.type < b.type;
      if (!(a.name == b.name)) return a.name < b.name;
      return a.language < b.language;
    });
    Group();
  }

  // Lays out, in this order: the root table, each type's name table, each name's language table,
  // the data entries, the name strings and the 8-aligned data. For one type with two names of one
  // language each, this gives tables at 0, 24, 56 and 80, data entries at 104 and strings at 136.
  std::vector<uint8_t> Write() {
    size_t at = TableBytes(types_.size());
    for (auto& t : types_) {
      t.table = at;
      at += TableBytes(t.names.size());
    }
    for (auto& t : types_)
      for (auto& n : t.names) {
        n.table = at;
        at += TableBytes(n.count);
      }
    const size_t dataEntries = at;
    at += kDataEntrySize * r_.size();
    size_t strings = at;
    for (const auto& t : types_) {
      // A type's name is stored once per type, and each name once per name group.
      at += StringBytes(r_[t.names.front().first].type);
      for (const auto& n : t.names) at += StringBytes(r_[n.first].name);
    }
    at = AlignUp(at, kDataAlignment);
    std::vector<size_t> dataAt(r_.size());
    for (size_t i = 0; i < r_.size(); ++i) {
      dataAt[i] = at;
      at = AlignUp(at + r_[i].data.size(), kDataAlignment);
      // Data entries hold base_ plus the offset, so the section's end must stay within 32 bits.
      if (base_ + uint64_t{at} > kMaxSectionEnd) throw std::invalid_argument("the resources do not fit in 4 GB");
    }

    out_.assign(at, 0);
    std::vector<const TResourceId*> typeIds;
    for (size_t ti = 0; ti < types_.size(); ++ti) {
      const TypeGroup& t = types_[ti];
      const TResourceId& type = r_[t.names.front().first].type;
      typeIds.push_back(&type);
      // Root entries begin right after the root's 16-byte header. The high bit marks the target as
      // a subdirectory.
      PutEntry(TableBytes(0) + ti * kEntrySize, type, strings, kSubdirectoryBit | static_cast<uint32_t>(t.table));
      std::vector<const TResourceId*> nameIds;
      for (size_t ni = 0; ni < t.names.size(); ++ni) {
        const NameGroup& n = t.names[ni];
        const TResourceId& name = r_[n.first].name;
        nameIds.push_back(&name);
        PutEntry(t.table + TableBytes(0) + ni * kEntrySize, name, strings,
                 kSubdirectoryBit | static_cast<uint32_t>(n.table));
        std::vector<const TResourceId*> languages;
        for (size_t li = 0; li < n.count; ++li) {
          const size_t index = n.first + li;
          const TResource& res = r_[index];
          const size_t entry = dataEntries + index * kDataEntrySize;
          const size_t slot = n.table + TableBytes(0) + li * kEntrySize;
          // A language slot points to a data entry without the subdirectory bit, which is how the
          // loader tells it from a table.
          Put32(out_, slot, res.language);
          Put32(out_, slot + 4, static_cast<uint32_t>(entry));
          // Holds the data's address relative to the image base, not its offset in the section.
          Put32(out_, entry, static_cast<uint32_t>(base_ + dataAt[index]));
          Put32(out_, entry + 4, static_cast<uint32_t>(res.data.size()));
          Put32(out_, entry + 8, res.codePage);
          std::copy(res.data.begin(), res.data.end(), out_.begin() + static_cast<std::ptrdiff_t>(dataAt[index]));
        }
        // Language entries are always numbers, so only the count at offset 14 is set.
        Put16(out_, n.table + 14, static_cast<uint16_t>(n.count));
      }
      // Written after its entries, once all the IDs of this type's names are collected.
      PutTable(out_, t.table, nameIds);
    }
    PutTable(out_, 0, typeIds);
    return std::move(out_);
  }

 private:
  // A 16-bit length followed by one 16-bit unit per character; numbers take no string space.
  static size_t StringBytes(const TResourceId& id) { return id.IsName() ? 2 + 2 * id.Text().size() : 0; }

  // Groups the sorted list by type and name, refusing what one directory cannot hold.
  void Group() {
    for (size_t i = 0; i < r_.size(); ++i) {
      const TResource& res = r_[i];
      // The length must fit the string's 16-bit length word.
      if (res.type.IsName() && res.type.Text().size() > 0xFFFF) throw std::invalid_argument("a type name is too long");
      if (res.name.IsName() && res.name.Text().size() > 0xFFFF) throw std::invalid_argument("a name is too long");
      const bool newType = i == 0 || !(r_[i - 1].type == res.type);
      const bool newName = newType || !(r_[i - 1].name == res.name);
      // The sort puts equal type, name and language next to each other, so comparing with the
      // previous resource finds every duplicate.
      if (!newName && r_[i - 1].language == res.language)
        throw std::invalid_argument(DuplicateMessage(res));
      if (newType) types_.emplace_back();
      if (newName) types_.back().names.push_back({i, 0, 0});
      ++types_.back().names.back().count;
      // Table headers count entries in 16 bits.
      if (types_.size() > 0xFFFF || types_.back().names.size() > 0xFFFF || types_.back().names.back().count > 0xFFFF)
        throw std::invalid_argument("too many resources for one table");
    }
  }

  // One entry of a table: its number, or its name written into the string area.
  void PutEntry(size_t at, const TResourceId& id, size_t& strings, uint32_t target) {
    if (id.IsName()) {
      // The high bit marks a name, and the low bits give the string's offset within the section.
      Put32(out_, at, kNameBit | static_cast<uint32_t>(strings));
      Put16(out_, strings, static_cast<uint16_t>(id.Text().size()));
      for (size_t i = 0; i < id.Text().size(); ++i) Put16(out_, strings + 2 + 2 * i, id.Text()[i]);
      strings += StringBytes(id);
    } else {
      Put32(out_, at, id.Id());
    }
    // The second word holds a subdirectory offset with its high bit set.
    Put32(out_, at + 4, target);
  }

  std::vector<TResource> r_;
  uint32_t base_;
  std::vector<TypeGroup> types_;
  std::vector<uint8_t> out_;
};

}  // namespace

// sectionAddress is where the section will lie in memory, and it goes into every data entry's
// address.
std::vector<uint8_t> BuildResourceSection(std::vector<TResource> resources, uint32_t sectionAddress) {
  return SectionWriter(std::move(resources), sectionAddress).Write();
}

}  // namespace wendrix::pe
