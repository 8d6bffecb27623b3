// Working storage of the "LH5" method, shared by its decoder and encoder. It hangs off
// TCodingState::LH5 for the length of one LH5Decode or LH5Encode call and nowhere else.
#pragma once
#include <cstdint>
#include <memory>

#include "compress/method/coding_state.h"

namespace wendrix {

// The stream format.
inline constexpr int kLH5WindowSize = 8192;
inline constexpr int kLH5WindowMask = kLH5WindowSize - 1;
inline constexpr uint8_t kLH5InitialWindowByte = 0x20;
inline constexpr int kLH5MinMatch = 3;
inline constexpr int kLH5MaxMatch = 256;
inline constexpr int kLH5CharCount = 510;  // 256 literals, then lengths 3..256
inline constexpr int kLH5LengthBias = 253;  // character symbol = match length + bias
inline constexpr int kLH5PosCount = 14;     // distance classes
inline constexpr int kLH5PreCount = 19;     // code of the character-code lengths
inline constexpr int kLH5MaxCodeLen = 16;
inline constexpr int kLH5BlockSizeBits = 16;
inline constexpr int kLH5CharCountBits = 9;
inline constexpr int kLH5PreCountBits = 5;
inline constexpr int kLH5PosCountBits = 4;
inline constexpr int kLH5PreSpecialIndex = 3;  // a 2-bit run of zero lengths follows the third
inline constexpr int kLH5NoSpecialIndex = -1;
inline constexpr int kLH5CharTableBits = 12;
inline constexpr int kLH5AuxTableBits = 8;

// Array sizes.
inline constexpr int kLH5TreeNodes = 2 * kLH5CharCount;  // node numbers 0..1018, plus one
inline constexpr int kLH5CharLenSize = kLH5CharCount + 1;
inline constexpr int kLH5AuxLenSize = 129;  // a count field may announce more lengths than symbols
inline constexpr int kLH5CharTableSize = (1 << kLH5CharTableBits) + 1;
inline constexpr int kLH5AuxTableSize = (1 << kLH5AuxTableBits) + 1;
inline constexpr int kLH5TextSize = 2 * kLH5WindowSize + kLH5MaxMatch;  // 16,640 bytes used
inline constexpr int kLH5WindowArraySize = kLH5TextSize + 1;
// Room past the text for copies that move whole machine words.
inline constexpr int kLH5WindowSlack = 16;
// The decoder keeps its history as a straight run of text and moves the last 8,192 bytes back
// to the start when the position passes this point: the larger, the rarer the move.
inline constexpr int kLH5DecoderSlideAt = 64 * 1024;
inline constexpr int kLH5DecoderWindowSize = kLH5DecoderSlideAt + kLH5MaxMatch + kLH5WindowSlack;

// Encoder: text positions and match-finder node numbers.
inline constexpr int kLH5FirstPos = kLH5WindowSize + kLH5MaxMatch;  // 8,448
inline constexpr int kLH5SlidePos = 2 * kLH5WindowSize;             // 16,384
inline constexpr int kLH5RootBase = kLH5WindowSize;                 // root of first byte b: base + b
inline constexpr int kLH5HashBase = 2 * kLH5WindowSize;             // child-list heads from here
inline constexpr int kLH5NodeCount = 2 * kLH5WindowSize;  // node numbers 0..16,383
inline constexpr int kLH5HeadBits = 15;  // child-list heads: numbers kLH5HashBase and up
inline constexpr int kLH5HeadCount = 1 << kLH5HeadBits;
inline constexpr int kLH5SymBufSize = 16 * 1024 + 1;
inline constexpr int kLH5SymBufFlushAt = 16 * 1024 - 24;  // a new flag group starts a block here
inline constexpr int kLH5FreqSize = kLH5TreeNodes;
inline constexpr int kLH5PreFreqSize = 2 * kLH5PreCount;
inline constexpr int kLH5PosFreqSize = 2 * kLH5PosCount;
inline constexpr int kLH5EndPadBits = 7;

// The match finder's fields of one node number (see lh5_match.h): roots and internal nodes use
// Level, ChildCount, ChildXor and Pos; internal nodes and leaves use Parent, Prev and Next.
// Kept together, so that visiting a node costs one cache line rather than one per field; no
// byte-sized field, so that stores to nodes cannot alias the finder's other state.
struct TLH5Node {
  uint16_t Parent;
  uint16_t Prev;  // a node number, or a child-list head number for the first of a list
  uint16_t Next;
  uint16_t Pos;
  uint16_t Level;
  uint16_t ChildCount;
  uint16_t ChildXor;  // the children's numbers XORed: the last child, once only one is left
  uint16_t Unused;
};
static_assert(sizeof(TLH5Node) == 16);

struct LH5Tables {
  // Both directions. Window: the encoder's text (two windows and the look-ahead), or the
  // decoder's history (kLH5DecoderWindowSize bytes).
  std::unique_ptr<uint8_t[]> Window;
  std::unique_ptr<uint16_t[]> TreeLeft;
  std::unique_ptr<uint16_t[]> TreeRight;
  std::unique_ptr<uint8_t[]> CharLen;
  std::unique_ptr<uint16_t[]> AuxTable;  // decoder's, allocated in both modes
  uint8_t AuxLen[kLH5AuxLenSize] = {};

  // Decoder.
  std::unique_ptr<uint16_t[]> CharTable;
  uint32_t BlockLeft = 0;  // symbols still to decode in the current block

  // Encoder: match finder.
  std::unique_ptr<TLH5Node[]> Nodes;
  std::unique_ptr<uint16_t[]> ChildHeads;  // first child of each hashed (node, byte) list
  int CurPos = 0;
  int MatchPos = 0;
  int MatchLen = 0;
  int Remaining = 0;
  int FreeNode = 0;

  // Encoder: symbol buffer and codes.
  std::unique_ptr<uint8_t[]> SymBuf;
  int SymBufPos = 0;
  int FlagPos = 0;
  unsigned FlagMask = 0;
  std::unique_ptr<uint16_t[]> CharFreq;
  std::unique_ptr<uint16_t[]> CharCode;
  std::unique_ptr<uint16_t[]> AuxCode;
  uint16_t PosFreq[kLH5PosFreqSize] = {};
  uint16_t PreFreq[kLH5PreFreqSize] = {};

  // Encoder: bit writer. Pending bits sit at the top of BitBuf; complete bytes leave at the
  // end of every block, long before anything else could observe them.
  uint64_t BitBuf = 0;
  int BitCount = 0;
};

// Sets State.LH5 to fresh tables for one direction (the arrays are not cleared).
void AllocLH5Tables(TCodingState& State, bool ForEncoder);
// Frees State.LH5 and sets it to nil; safe whatever was allocated.
void FreeLH5Tables(TCodingState& State);

// Frees the tables on every way out of the scope that allocated them.
class TLH5TablesGuard {
 public:
  TLH5TablesGuard(TCodingState& state, bool forEncoder) : state_(state) { AllocLH5Tables(state, forEncoder); }
  ~TLH5TablesGuard() { FreeLH5Tables(state_); }
  TLH5TablesGuard(const TLH5TablesGuard&) = delete;
  TLH5TablesGuard& operator=(const TLH5TablesGuard&) = delete;

 private:
  TCodingState& state_;
};

}  // namespace wendrix
