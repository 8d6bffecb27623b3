#include "compress/lzm/branch_filter.h"

#include <algorithm>

namespace wendrix {
namespace {

constexpr size_t kInstructionSize = 5;

uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A displacement in +-16 MB: its top 8 bits equal bit 24.
bool InRange(uint32_t v) {
  const uint32_t top = v >> 24;
  return top == 0 || top == 0xFF;
}

uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Load64(const uint8_t* p) { return Load32(p) | static_cast<uint64_t>(Load32(p + 4)) << 32; }

void Store32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Adds (or subtracts) modulo 2^25 and sign-extends bit 24: a bijection of the range on itself,
// so the decoder meets exactly the instructions the encoder converted.
uint32_t Wrap25(uint32_t v) { return (v & 0x01000000u) ? (v | 0xFE000000u) : (v & 0x01FFFFFFu); }

size_t Convert(uint8_t* data, size_t size, uint32_t offset, bool encode) {
  size_t i = 0;
  while (i + kInstructionSize <= size) {
    const uint8_t op = data[i];
    if (op != 0xE8 && op != 0xE9) {
      ++i;
      continue;
    }
    // The four bytes after an opcode are never taken for another opcode, converted or not: a
    // conversion inside them would change what this one was decided on.
    const uint32_t v = Load32(data + i + 1);
    if (InRange(v)) {
      const uint32_t next = offset + static_cast<uint32_t>(i + kInstructionSize);
      Store32(data + i + 1, Wrap25(encode ? v + next : v - next));
    }
    i += kInstructionSize;
  }
  return i;
}

// Adds [begin, begin + size) clipped to the part of the file after its head.
void AddRange(std::vector<TByteRange>& ranges, uint64_t begin, uint64_t size, uint32_t fileSize) {
  const uint64_t end = std::min<uint64_t>(begin + size, fileSize);
  begin = std::max<uint64_t>(begin, kProgramHeadBytes);
  if (begin < end) ranges.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
}

void PeCodeRanges(const uint8_t* h, size_t n, uint32_t fileSize, std::vector<TByteRange>& ranges) {
  const uint32_t pe = Load32(h + 0x3C);
  if (pe > n || n - pe < 24 || Load32(h + pe) != 0x00004550) return;
  const uint16_t machine = Load16(h + pe + 4);
  if (machine != 0x014C && machine != 0x8664) return;
  const size_t sections = Load16(h + pe + 6);
  size_t at = pe + 24 + static_cast<size_t>(Load16(h + pe + 20));
  constexpr uint32_t kCode = 0x00000020, kExecute = 0x20000000;
  for (size_t i = 0; i < sections && at <= n && n - at >= 40; ++i, at += 40)
    if (Load32(h + at + 36) & (kCode | kExecute)) AddRange(ranges, Load32(h + at + 20), Load32(h + at + 16), fileSize);
}

void ElfCodeRanges(const uint8_t* h, size_t n, uint32_t fileSize, std::vector<TByteRange>& ranges) {
  if (n < 64 || h[5] != 1) return;  // little-endian only
  const bool wide = h[4] == 2;
  if (!wide && h[4] != 1) return;
  const uint16_t type = Load16(h + 16), machine = Load16(h + 18);
  if ((type != 2 && type != 3) || (machine != 3 && machine != 62)) return;  // programs, libraries; x86, x64
  const uint64_t table = wide ? Load64(h + 32) : Load32(h + 28);
  const size_t entry = Load16(h + (wide ? 54 : 42)), count = Load16(h + (wide ? 56 : 44));
  if (entry < (wide ? 56u : 32u) || table >= n) return;
  constexpr uint32_t kLoad = 1, kExecutable = 1;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t at = table + i * entry;
    if (at > n || n - at < entry) break;
    const uint8_t* p = h + at;
    const uint32_t flags = Load32(p + (wide ? 4 : 24));
    if (Load32(p) != kLoad || !(flags & kExecutable)) continue;
    AddRange(ranges, wide ? Load64(p + 8) : Load32(p + 4), wide ? Load64(p + 32) : Load32(p + 16), fileSize);
  }
}

}  // namespace

std::vector<TByteRange> CodeRanges(const uint8_t* head, size_t headSize, uint32_t fileSize) {
  std::vector<TByteRange> ranges;
  const size_t n = std::min<size_t>(headSize, kProgramHeadBytes);
  if (n >= 0x40 && head[0] == 'M' && head[1] == 'Z') PeCodeRanges(head, n, fileSize, ranges);
  else if (n >= 4 && Load32(head) == 0x464C457F) ElfCodeRanges(head, n, fileSize, ranges);
  // Sorted and merged: overlapping or touching ranges become one, converted as one.
  std::sort(ranges.begin(), ranges.end(), [](const TByteRange& a, const TByteRange& b) { return a.Begin < b.Begin; });
  std::vector<TByteRange> merged;
  for (const auto& r : ranges) {
    if (!merged.empty() && r.Begin <= merged.back().End) merged.back().End = std::max(merged.back().End, r.End);
    else merged.push_back(r);
  }
  return merged;
}

bool CodeFilterEncode(uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return false;
  const std::vector<TByteRange> ranges = CodeRanges(data, size, static_cast<uint32_t>(size));
  for (const auto& r : ranges) Convert(data + r.Begin, r.End - r.Begin, r.Begin, true);
  return !ranges.empty();
}

size_t TCodeFilterDecoder::Decode(uint8_t* data, size_t size, uint32_t offset) {
  size_t i = 0;
  if (!headRead_) {
    // The head is never converted: kept aside until whole, then read for the ranges.
    const uint32_t headEnd = std::min(kProgramHeadBytes, fileSize_);
    const size_t take = offset < headEnd ? std::min<size_t>(size, headEnd - offset) : 0;
    head_.insert(head_.end(), data, data + take);
    i = take;
    if (offset + i < headEnd) return size;
    ranges_ = CodeRanges(head_.data(), head_.size(), fileSize_);
    head_ = {};
    headRead_ = true;
  }
  for (const auto& r : ranges_) {
    const uint32_t at = offset + static_cast<uint32_t>(i);
    if (i == size) break;
    if (r.End <= at) continue;
    if (at < r.Begin) {
      const size_t plain = std::min<size_t>(size - i, r.Begin - at);
      i += plain;
      if (i == size) break;
    }
    const uint32_t from = offset + static_cast<uint32_t>(i);
    const size_t len = std::min<size_t>(size - i, r.End - from);
    const size_t done = Convert(data + i, len, from, false);
    // A range that goes on past the piece: its last bytes come again with the next piece.
    if (from + len < r.End) return i + done;
    i += len;
  }
  return size;
}

void BranchFilterEncode(uint8_t* data, size_t size) { Convert(data, size, 0, true); }

size_t TBranchFilterDecoder::Decode(uint8_t* data, size_t size, uint32_t offset) {
  return Convert(data, size, offset, false);
}

bool IsBranchFilterName(const std::string& storedName) {
  const size_t dot = storedName.find_last_of(".\\/");
  if (dot == std::string::npos || storedName[dot] != '.') return false;
  std::string ext = storedName.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  static const char* const kCode[] = {"exe", "dll", "sys", "ocx", "cpl", "scr", "drv", "efi", "pyd", "acm", "ax"};
  return std::any_of(std::begin(kCode), std::end(kCode), [&](const char* e) { return ext == e; });
}

}  // namespace wendrix
