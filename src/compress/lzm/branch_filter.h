// The x86/x64 branch filter: the 32-bit displacements of relative CALL (E8) and JMP (E9)
// instructions become absolute targets before coding, so that calls to one function look
// alike wherever they stand, and relative again after expansion. Displacements beyond
// +-16 MB are left alone; the rule is its own inverse's test, so any bytes at all (code or
// not) come back unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wendrix {

// Converts a whole file's bytes in place (offset 0 is the file's first byte).
void BranchFilterEncode(uint8_t* data, size_t size);

// Undoes BranchFilterEncode on a file that arrives in pieces. Decode takes the bytes from the
// file's offset onwards and returns how many of them are final; the rest (at most 4, a
// possible instruction cut by the piece's end) must be handed in again at the front of the
// next piece. At the file's end the bytes left over are final as they are.
class TBranchFilterDecoder {
 public:
  size_t Decode(uint8_t* data, size_t size, uint32_t offset);
};

// Files the first LZM writers filtered whole: programs and libraries, known by their extension.
bool IsBranchFilterName(const std::string& storedName);

// The finer filter: only the code of an x86/x64 PE or ELF program or library, the parts its
// headers mark as code (PE sections flagged code or executable; ELF loadable segments flagged
// executable), never its headers, data, resources, symbols or debugging sections. The
// headers are read from the file's first kProgramHeadBytes, which are never converted, so
// that the decoder reads them plain before it meets any converted byte.
inline constexpr uint32_t kProgramHeadBytes = 4096;

struct TByteRange {
  uint32_t Begin = 0, End = 0;
  bool operator==(const TByteRange&) const = default;
};

// The code ranges of a file of fileSize bytes whose first bytes are head (at most
// kProgramHeadBytes of them are read): sorted, apart, within [kProgramHeadBytes, fileSize).
// Empty for anything else than an x86/x64 PE or ELF image; any bytes at all are safe.
std::vector<TByteRange> CodeRanges(const uint8_t* head, size_t headSize, uint32_t fileSize);

// Converts the code ranges of a whole file in place, each range on its own as a whole file
// would be, at its own offsets. Returns false (and changes nothing) when the file has none.
bool CodeFilterEncode(uint8_t* data, size_t size);

// Undoes CodeFilterEncode on a file of fileSize bytes that arrives in pieces, as
// TBranchFilterDecoder does: Decode returns how many bytes of the piece are final.
class TCodeFilterDecoder {
 public:
  explicit TCodeFilterDecoder(uint32_t fileSize) : fileSize_(fileSize) {}
  size_t Decode(uint8_t* data, size_t size, uint32_t offset);

 private:
  uint32_t fileSize_;
  bool headRead_ = false;
  std::vector<uint8_t> head_;
  std::vector<TByteRange> ranges_;
};

}  // namespace wendrix
