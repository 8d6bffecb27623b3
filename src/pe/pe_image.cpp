/*
 * Parses a PE32 or PE32+ file held in a byte vector. The constructor first runs ReadHeaders, which
 * finds the COFF and optional headers, the data directories, the alignments and the header size.
 * It then runs ReadSections, which relies on those offsets to read and check the section table.
 * Directory, SectionOf and Span turn addresses relative to the image into file bytes. Each lookup
 * is checked against a section's raw data. PeChecksum recomputes the optional header's checksum
 * over any byte span.
 */
#include "pe/pe_image.h"

#include "pe/byte_order.h"

namespace wendrix::pe {
namespace {

constexpr uint16_t kDosMagic = 0x5A4D;      // "MZ"
// The bytes 'P', 'E', 0, 0 read as a little-endian 32-bit value.
constexpr uint32_t kPeSignature = 0x4550;   // "PE\0\0"
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kNewHeaderPointer = 0x3C;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
// Where the data directories begin inside the optional header.
constexpr size_t kDirectoriesPe32 = 96;
constexpr size_t kDirectoriesPe32Plus = 112;
constexpr uint32_t kMinFileAlignment = 512;
constexpr uint32_t kMaxFileAlignment = 65536;
constexpr uint32_t kPageSize = 4096;

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

[[noreturn]] void Refuse(const std::string& what) { throw EBadExecutable(what); }

}  // namespace

TPeImage::TPeImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  ReadHeaders();
  ReadSections();
}

// Every read in this method follows a bounds check on the bytes it touches.
void TPeImage::ReadHeaders() {
  const size_t size = bytes_.size();
  if (size < kDosHeaderSize || Get16(bytes_, 0) != kDosMagic) Refuse("not a Windows executable (no MZ header)");
  const uint64_t peAt = Get32(bytes_, kNewHeaderPointer);
  if (peAt % 4 != 0 || peAt + 4 + kCoffHeaderSize > size || Get32(bytes_, peAt) != kPeSignature)
    Refuse("not a Windows executable (no PE header)");
  coffHeader_ = static_cast<size_t>(peAt) + 4;
  const uint16_t sectionCount = Get16(bytes_, coffHeader_ + 2);
  const uint16_t optionalSize = Get16(bytes_, coffHeader_ + 16);
  optionalHeader_ = coffHeader_ + kCoffHeaderSize;
  // At least two bytes are needed to read the magic that follows.
  if (optionalHeader_ + optionalSize > size || optionalSize < 2) Refuse("the optional header is cut short");
  const uint16_t magic = Get16(bytes_, optionalHeader_);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus) Refuse("unknown optional header kind");
  is64_ = magic == kMagicPe32Plus;
  const size_t directoriesAt = is64_ ? kDirectoriesPe32Plus : kDirectoriesPe32;
  if (optionalSize < directoriesAt) Refuse("the optional header is cut short");
  directories_ = optionalHeader_ + directoriesAt;
  const uint32_t declared = Get32(bytes_, directories_ - 4);
  // A larger declared count is clamped to 16 slots.
  directoryCount_ = declared < kMaxDirectories ? declared : kMaxDirectories;
  if (directoriesAt + 8 * static_cast<size_t>(directoryCount_) > optionalSize)
    Refuse("the data directories do not fit in the optional header");

  // These four fields lie at the same offsets in PE32 and PE32+.
  sectionAlignment_ = Get32(bytes_, optionalHeader_ + 32);
  fileAlignment_ = Get32(bytes_, optionalHeader_ + 36);
  sizeOfImage_ = Get32(bytes_, optionalHeader_ + 56);
  sizeOfHeaders_ = Get32(bytes_, optionalHeader_ + 60);
  // With sections aligned to 4096 or more, a file alignment of 512 to 65536 is accepted, for
  // example 0x1000 and 0x200. Smaller section alignment must equal the file alignment.
  const bool smallPages = sectionAlignment_ < kPageSize;
  if (!IsPowerOfTwo(fileAlignment_) || !IsPowerOfTwo(sectionAlignment_) || sectionAlignment_ < fileAlignment_ ||
      fileAlignment_ > kMaxFileAlignment || (smallPages ? fileAlignment_ != sectionAlignment_
                                                        : fileAlignment_ < kMinFileAlignment))
    Refuse("bad section or file alignment");

  const uint64_t tableEnd = optionalHeader_ + optionalSize + uint64_t{sectionCount} * kSectionHeaderSize;
  if (sectionCount == 0) Refuse("no sections");
  // Because the table ends within SizeOfHeaders and SizeOfHeaders lies within the file,
  // ReadSections can read every entry without further checks.
  if (tableEnd > sizeOfHeaders_ || sizeOfHeaders_ > size) Refuse("the section table does not fit in the headers");
}

void TPeImage::ReadSections() {
  const uint16_t sectionCount = Get16(bytes_, coffHeader_ + 2);
  const size_t tableAt = optionalHeader_ + Get16(bytes_, coffHeader_ + 16);
  // The first section may not start in memory below the headers rounded up to the section
  // alignment.
  uint64_t nextFree = AlignUp(sizeOfHeaders_, sectionAlignment_);
  sections_.reserve(sectionCount);
  for (size_t i = 0; i < sectionCount; ++i) {
    const size_t at = tableAt + i * kSectionHeaderSize;
    TSection s;
    const uint8_t* name = &bytes_[at];
    // The name ends at the first NUL or after 8 bytes.
    for (size_t n = 0; n < 8 && name[n]; ++n) s.name += static_cast<char>(name[n]);
    s.virtualSize = Get32(bytes_, at + 8);
    s.virtualAddress = Get32(bytes_, at + 12);
    s.sizeOfRawData = Get32(bytes_, at + 16);
    s.pointerToRawData = Get32(bytes_, at + 20);
    s.characteristics = Get32(bytes_, at + 36);
    s.headerOffset = at;
    const std::string which = "section " + std::to_string(i + 1);
    if (s.sizeOfRawData != 0 && uint64_t{s.pointerToRawData} + s.sizeOfRawData > bytes_.size())
      Refuse(which + " lies beyond the end of the file");
    if (s.sizeOfRawData != 0 && s.pointerToRawData < sizeOfHeaders_) Refuse(which + " overlaps the headers");
    // In memory the sections follow one another in the table's order without overlapping.
    if (s.virtualAddress < nextFree || s.virtualAddress % sectionAlignment_ != 0)
      Refuse(which + " is out of order in memory");
    // For example, address 0x1000 with extent 0x1234 and alignment 0x1000 gives 0x3000, so the
    // next section must start at 0x3000 or later.
    nextFree = AlignUp(uint64_t{s.virtualAddress} + s.VirtualExtent(), sectionAlignment_);
    if (nextFree > sizeOfImage_) Refuse(which + " lies beyond the end of the image");
    sections_.push_back(std::move(s));
  }
}

uint32_t TPeImage::CheckSum() const { return Get32(bytes_, CheckSumOffset()); }

TDataDirectory TPeImage::Directory(int index) const {
  // A negative index or one at or past the clamped count gives {0, 0}, never a read outside the
  // table.
  if (index < 0 || static_cast<uint32_t>(index) >= directoryCount_) return {};
  return {Get32(bytes_, DirectoryOffset(index)), Get32(bytes_, DirectoryOffset(index) + 4)};
}

int TPeImage::SectionOf(uint32_t address) const {
  for (size_t i = 0; i < sections_.size(); ++i) {
    const TSection& s = sections_[i];
    // Subtracting instead of adding keeps the test free of 32-bit overflow at high addresses.
    if (address >= s.virtualAddress && address - s.virtualAddress < s.VirtualExtent()) return static_cast<int>(i);
  }
  return -1;
}

std::span<const uint8_t> TPeImage::Span(uint32_t address, uint32_t size, const char* what) const {
  const int index = SectionOf(address);
  if (index < 0) Refuse(std::string(what) + " lies outside every section");
  const TSection& s = sections_[static_cast<size_t>(index)];
  const uint64_t offset = address - s.virtualAddress;
  // ReadSections confirmed that the section's raw data lies in the file, so a span inside that
  // data does too.
  if (offset + size > s.sizeOfRawData) Refuse(std::string(what) + " runs past its section's data");
  return {bytes_.data() + s.pointerToRawData + offset, size};
}

uint32_t PeChecksum(std::span<const uint8_t> file, size_t checkSumOffset) {
  uint64_t sum = 0;
  const size_t size = file.size();
  for (size_t i = 0; i < size; i += 2) {
    // The two 16-bit words of the checksum field are skipped. This assumes the offset is even, as
    // it is for the optional header's field.
    if (i == checkSumOffset || i == checkSumOffset + 2) continue;
    // A last odd byte is added on its own.
    const uint32_t word = i + 1 < size ? Get16(&file[i]) : file[i];
    sum += word;
    // The carry is folded back after each word, so the sum stays within 17 bits.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + size);
}

}  // namespace wendrix::pe
