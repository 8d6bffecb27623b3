// The x86/x64 branch filter: the 32-bit displacements of relative CALL (E8) and JMP (E9)
// instructions become absolute targets before coding, so that calls to one function look
// alike wherever they stand, and relative again after expansion. Displacements beyond
// +-16 MB are left alone; the rule is its own inverse's test, so any bytes at all (code or
// not) come back unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

// Files worth the filter: programs and libraries, known by their extension.
bool IsBranchFilterName(const std::string& storedName);

}  // namespace wendrix
