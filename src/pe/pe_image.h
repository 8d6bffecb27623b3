// A Windows executable (PE32 or PE32+) held in memory: its headers, section table and data
// directories, checked when it is read. Nothing is trusted: every offset, size and count is
// checked against the file before it is used, and a file that fails a check is refused with
// EBadExecutable naming what is wrong.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace wendrix::pe {

// A file that is no executable, or a damaged one.
class EBadExecutable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Data directory slots used here.
inline constexpr int kDirectoryResource = 2;
inline constexpr int kDirectoryCertificate = 4;  // a file offset, not an address
inline constexpr int kDirectoryBaseRelocation = 5;
inline constexpr int kMaxDirectories = 16;

inline constexpr uint32_t kSectionInitializedData = 0x00000040;
inline constexpr uint32_t kSectionDiscardable = 0x02000000;

struct TSection {
  std::string name;  // up to 8 characters
  uint32_t virtualSize = 0;
  uint32_t virtualAddress = 0;
  uint32_t sizeOfRawData = 0;
  uint32_t pointerToRawData = 0;
  uint32_t characteristics = 0;
  size_t headerOffset = 0;  // where its entry in the section table lies

  // The extent in memory: the virtual size, or the raw size when the linker left it 0.
  uint32_t VirtualExtent() const { return virtualSize ? virtualSize : sizeOfRawData; }
};

struct TDataDirectory {
  uint32_t address = 0;  // an address relative to the image base (the certificate's: a file offset)
  uint32_t size = 0;
};

class TPeImage {
 public:
  // Takes the file's bytes and checks its headers and section table. Raises EBadExecutable.
  explicit TPeImage(std::vector<uint8_t> bytes);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  bool Is64() const { return is64_; }
  uint32_t FileAlignment() const { return fileAlignment_; }
  uint32_t SectionAlignment() const { return sectionAlignment_; }
  uint32_t SizeOfImage() const { return sizeOfImage_; }
  uint32_t SizeOfHeaders() const { return sizeOfHeaders_; }
  uint32_t CheckSum() const;
  const std::vector<TSection>& Sections() const { return sections_; }
  uint32_t DirectoryCount() const { return directoryCount_; }
  // {0, 0} for a slot the file does not have.
  TDataDirectory Directory(int index) const;

  // The index of the section whose memory holds address, or -1.
  int SectionOf(uint32_t address) const;
  // The file's bytes for [address, address + size) when they lie in one section's raw data.
  // Raises EBadExecutable otherwise (what names the thing looked for).
  std::span<const uint8_t> Span(uint32_t address, uint32_t size, const char* what) const;

  // Offsets of header fields, for a writer that changes them.
  size_t CoffHeaderOffset() const { return coffHeader_; }
  size_t OptionalHeaderOffset() const { return optionalHeader_; }
  size_t CheckSumOffset() const { return optionalHeader_ + 64; }
  size_t DirectoryOffset(int index) const { return directories_ + 8 * static_cast<size_t>(index); }

 private:
  void ReadHeaders();
  void ReadSections();

  std::vector<uint8_t> bytes_;
  bool is64_ = false;
  size_t coffHeader_ = 0;
  size_t optionalHeader_ = 0;
  size_t directories_ = 0;
  uint32_t directoryCount_ = 0;
  uint32_t fileAlignment_ = 0;
  uint32_t sectionAlignment_ = 0;
  uint32_t sizeOfImage_ = 0;
  uint32_t sizeOfHeaders_ = 0;
  std::vector<TSection> sections_;
};

// The checksum the loader checks for drivers and signed system files: the file's 16-bit words
// (the checksum field left out) added with end-around carry, plus the file's length.
uint32_t PeChecksum(std::span<const uint8_t> file, size_t checkSumOffset);

}  // namespace wendrix::pe
