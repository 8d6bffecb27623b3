/*
 * Reads LZM and ZST solid blocks and raw LZMA streams. TLzmBlockReader checks the block header in
 * its constructor, then hands out the block's expanded bytes in record order. Skip only counts a
 * file's size, and the next Read first discards those pending bytes through Fill, then expands its
 * own file in 256 KB pieces through the branch filters. Fill takes bytes from a TLzmExpandedSource
 * when one is set, or else from the ZST decoder or the LZMA decoder's buffer, which Expand fills
 * from the archive through Refill. ExpandWhole fills one buffer with the whole block and gives it
 * away, and LzmExpand decodes raw streams through TCodingState.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "LzmaDec.h"
#include "compress/archive/archive.h"
#include "compress/lzm/branch_filter.h"
#include "compress/exceptions.h"
#include "compress/lzm/lzm.h"
#include "compress/zst/zst.h"

namespace wendrix {
namespace {

constexpr size_t kSourceChunk = 64 << 10;
// Bytes expanded at a time: the granularity of progress reports inside a large block.
constexpr size_t kExpandChunk = 256 << 10;
// The buffer never goes below 4096 bytes, so any block of at most 4 KB fits its buffer whatever
// its dictionary.
constexpr uint32_t kSmallestDictionary = 1 << 12;

// Allocator callbacks through which the SDK decoder gets and frees its probability tables.
void* AllocBytes(void*, size_t size) { return std::malloc(size); }
void FreeBytes(void*, void* address) { std::free(address); }
ISzAlloc gAlloc = {AllocBytes, FreeBytes};

uint32_t PropsDictionary(const uint8_t props[kLzmPropsSize]) {
  return static_cast<uint32_t>(LoadInt32(props + 1));
}

[[noreturn]] void Damaged() { throw EDamagedData(kMsgDamagedData); }

// The expansion buffer: the dictionary, or the expanded size when that is smaller. The
// properties handed to the decoder name the buffer's size, so that no distance can reach
// beyond it whatever the stream says.
uint32_t BufferFor(const uint8_t props[kLzmPropsSize], int64_t expanded, uint8_t patched[kLzmPropsSize]) {
  const uint32_t dictionary = PropsDictionary(props);
  // A properties byte of 225 or more cannot split into lc below 9, lp below 5 and pb below 5, so
  // it is refused as damaged.
  if (props[0] >= 9 * 5 * 5 || dictionary > kLzmLargestDictionary) Damaged();
  // With a 32 MB dictionary, 100000 expanded bytes give a 100000-byte buffer, and 500 expanded
  // bytes give 4096.
  const uint32_t size = static_cast<uint32_t>(
      std::max<int64_t>(kSmallestDictionary, std::min<int64_t>(dictionary, expanded)));
  std::memcpy(patched, props, kLzmPropsSize);
  // Rewriting the dictionary field ties the decoder's distance bound to the buffer actually
  // allocated.
  StoreInt32(patched + 1, static_cast<int32_t>(size));
  return size;
}

}  // namespace

uint32_t TLzmBlockHeader::Dictionary() const { return PropsDictionary(Props); }

// The SDK's decoder over a buffer of our own.
struct TLzmBlockReader::TDecoder {
  CLzmaDec dec;
  std::unique_ptr<uint8_t[]> dic;
  // dicPos minus taken is what Fill can still hand out without expanding.
  size_t taken = 0;  // dic bytes handed out
  TDecoder(const uint8_t props[kLzmPropsSize], int64_t expanded) {
    uint8_t patched[kLzmPropsSize];
    const uint32_t size = BufferFor(props, expanded, patched);
    LzmaDec_Construct(&dec);
    if (LzmaDec_AllocateProbs(&dec, patched, kLzmPropsSize, &gAlloc) != SZ_OK) Damaged();
    dic.reset(new uint8_t[size]);
    // The decoder writes straight into this buffer, which also serves as its window; Expand wraps
    // it to the start once it is full.
    dec.dic = dic.get();
    dec.dicBufSize = size;
    LzmaDec_Init(&dec);
  }
  ~TDecoder() { LzmaDec_FreeProbs(&dec, &gAlloc); }
};

TLzmBlockReader::TLzmBlockReader(TStream& stream, int64_t dataAt, int32_t compressedSize, int32_t key,
                                 bool unscramble, uint8_t method)
    : stream_(stream), sourceAt_(dataAt), sourceEnd_(dataAt + compressedSize), unscramble_(unscramble && key != 0),
      method_(method) {
  // The key bytes go low byte first. keyIndex_ carries across refills, so unscrambling runs byte
  // for byte from the header's first byte.
  for (int i = 0; i < 4; ++i) keyBytes_[i] = static_cast<uint8_t>(static_cast<uint32_t>(key) >> (8 * i));
  in_.resize(kSourceChunk);
  uint8_t fixed[kLzmBlockHeaderSize];
  // take reads through Refill, so header bytes are unscrambled like the rest, and a block shorter
  // than its header raises EDataEndsEarly.
  auto take = [&](uint8_t* to, size_t want) {
    for (size_t got = 0; got < want; ++got) {
      if (inPos_ == inEnd_ && !Refill()) throw EDataEndsEarly(kMsgDataEndsEarly);
      to[got] = in_[inPos_++];
    }
  };
  take(fixed, kLzmBlockHeaderSize);
  header_.FileCount = LoadInt32(fixed + 1);
  header_.ExpandedSize = LoadInt32(fixed + 5);
  std::memcpy(header_.Props, fixed + 9, kLzmPropsSize);
  // ZST: a power-of-two window of 1 KB to 256 MB in place of the LZMA properties.
  const bool propsSound = method_ == kMethodZst
                              ? header_.Props[0] == kZstPropsTag && header_.Dictionary() >= kZstSmallestWindow &&
                                    (header_.Dictionary() & (header_.Dictionary() - 1)) == 0
                              : header_.Props[0] < 9 * 5 * 5;
  if (fixed[0] != kLzmBlockVersion || header_.FileCount < 1 || header_.FileCount > kLzmMostFilesInBlock ||
      header_.ExpandedSize < 0 || !propsSound ||
      header_.Dictionary() > kLzmLargestDictionary)
    throw ECorruptArchive("Block header beyond the limits -- data is damaged");
  // One filter byte per file: a count the data cannot hold fails before the bytes are reserved.
  if (header_.FileCount > compressedSize - kLzmBlockHeaderSize) throw EDataEndsEarly(kMsgDataEndsEarly);
  // ReadFile indexes Filters only while fileIndex_ is below FileCount, so this size covers every
  // lookup.
  header_.Filters.resize(static_cast<size_t>(header_.FileCount));
  take(header_.Filters.data(), header_.Filters.size());
  // Values above kLzmFilterCode name no filter this reader can undo.
  for (uint8_t f : header_.Filters)
    if (f > kLzmFilterCode) throw ECorruptArchive("Block header beyond the limits -- data is damaged");
}

TLzmBlockReader::~TLzmBlockReader() = default;

bool TLzmBlockReader::Refill() {
  // A read takes at most 64 KB and never reads past the block's compressed end.
  const int64_t want = std::min<int64_t>(static_cast<int64_t>(in_.size()), sourceEnd_ - sourceAt_);
  if (want <= 0) return false;
  // The stream's position is put back after each read, because the walk keeps its own place in the
  // same stream.
  const int64_t keep = stream_.Position();
  stream_.SetPosition(sourceAt_);
  const int32_t n = stream_.Read(in_.data(), static_cast<int32_t>(want));
  stream_.SetPosition(keep);
  if (n <= 0) return false;
  sourceAt_ += n;
  inPos_ = 0;
  inEnd_ = static_cast<size_t>(n);
  if (unscramble_)
    for (size_t i = 0; i < inEnd_; ++i, keyIndex_ = (keyIndex_ + 1) & 3) in_[i] ^= keyBytes_[keyIndex_];
  return true;
}

void TLzmBlockReader::Next(int32_t size) {
  // With ExpandedSize 1000, 600 bytes handed out and 300 skipped, a file of 200 is refused. A file
  // after the last of FileCount is refused too.
  if (size < 0 || fileIndex_ >= header_.FileCount ||
      expandedSoFar_ + pendingSkip_ + size > header_.ExpandedSize)
    throw ECorruptArchive(kMsgCorruptArchive);
  ++fileIndex_;
}

void TLzmBlockReader::Skip(int32_t size) {
  Next(size);
  // Nothing is expanded yet; the next Read discards these bytes before its own.
  pendingSkip_ += size;
}

void TLzmBlockReader::Expand() {
  if (method_ == kMethodZst) return ExpandZst();
  if (!decoder_) decoder_ = std::make_unique<TDecoder>(header_.Props, header_.ExpandedSize);
  CLzmaDec& dec = decoder_->dec;
  // Fill calls Expand only when every decoded byte has been taken, so wrapping here overwrites
  // nothing still owed.
  if (dec.dicPos == dec.dicBufSize) dec.dicPos = decoder_->taken = 0;
  // produced counts the block's bytes decoded so far: those handed out or discarded, plus those
  // still waiting in the buffer.
  const int64_t produced = expandedSoFar_ + static_cast<int64_t>(dec.dicPos - decoder_->taken);
  // limit is the nearest of the buffer's end, 256 KB on, or the block's end. dicPos 1 MB in a 4 MB
  // buffer with 1.1 MB of the block left gives 1.25 MB.
  const size_t limit = static_cast<size_t>(std::min<int64_t>(
      {static_cast<int64_t>(dec.dicBufSize), static_cast<int64_t>(dec.dicPos + kExpandChunk),
       static_cast<int64_t>(dec.dicPos) + header_.ExpandedSize - produced}));
  const size_t start = dec.dicPos;
  while (dec.dicPos < limit) {
    // more tells a decoder stalled on exhausted input apart from one that merely needs another
    // refill.
    const bool more = inPos_ != inEnd_ || Refill();
    SizeT srcLen = inEnd_ - inPos_;
    const size_t before = dec.dicPos;
    ELzmaStatus status;
    // LZMA_FINISH_ANY lets the decoder stop at limit mid-stream, as blocks carry no end marker.
    if (LzmaDec_DecodeToDic(&dec, limit, in_.data() + inPos_, &srcLen, LZMA_FINISH_ANY, &status) != SZ_OK) Damaged();
    inPos_ += srcLen;
    if (dec.dicPos == limit) break;
    // An end marker before limit means the stream ends short of the block's expanded size.
    if (status == LZMA_STATUS_FINISHED_WITH_MARK) throw EDataEndsEarly(kMsgDataEndsEarly);
    // The stream gives nothing more and the decoder can make nothing of what it holds.
    if (!more && dec.dicPos == before) throw EDataEndsEarly(kMsgDataEndsEarly);
  }
  // Each call adds at least one byte, so Fill never returns zero and Discard and ReadFile always
  // make progress.
  if (dec.dicPos == start) throw EDataEndsEarly(kMsgDataEndsEarly);
}

// ZST's frame expands into the whole block's buffer, or goes round a window's: the buffer is
// the one the decoder is given.
void TLzmBlockReader::ExpandZst() {
  if (!zst_) zst_ = MakeZstBlockDecoder(header_.Dictionary(), header_.ExpandedSize);
  TZstBlockDecoder& d = *zst_;
  // The buffer is rewound only when it is full and smaller than the block; a buffer that holds the
  // whole block keeps every byte in place.
  if (d.Pos() == d.BufferSize() && static_cast<int64_t>(d.BufferSize()) < header_.ExpandedSize) {
    d.Rewind();
    zstTaken_ = 0;
  }
  const int64_t produced = expandedSoFar_ + static_cast<int64_t>(d.Pos() - zstTaken_);
  const size_t limit = static_cast<size_t>(std::min<int64_t>(
      {static_cast<int64_t>(d.BufferSize()), static_cast<int64_t>(d.Pos() + kExpandChunk),
       static_cast<int64_t>(d.Pos()) + header_.ExpandedSize - produced}));
  const size_t start = d.Pos();
  while (d.Pos() < limit) {
    const bool more = inPos_ != inEnd_ || Refill();
    size_t taken = inEnd_ - inPos_;
    const size_t before = d.Pos();
    // inPos_ advances by what Decode leaves in taken.
    const bool going = d.Decode(in_.data() + inPos_, taken, limit);
    inPos_ += taken;
    if (d.Pos() >= limit) break;
    if (!going) throw EDataEndsEarly(kMsgDataEndsEarly);  // the frame ended before the block
    if (d.Pos() == before && taken == 0) {
      if (!more) throw EDataEndsEarly(kMsgDataEndsEarly);
      Damaged();  // input and room, and the decoder takes nothing: never loop on it
    }
  }
  if (d.Pos() == start) throw EDataEndsEarly(kMsgDataEndsEarly);
}

bool TLzmBlockReader::FitsItsBuffer() const {
  // ZST's buffer is its window, so only a window at least the block's size fits. LZMA also fits
  // any block up to 4 KB, given BufferFor's floor.
  if (method_ == kMethodZst) return static_cast<int64_t>(header_.Dictionary()) >= header_.ExpandedSize;
  return header_.ExpandedSize <= static_cast<int64_t>(kSmallestDictionary) ||
         static_cast<int64_t>(header_.Dictionary()) >= header_.ExpandedSize;
}

std::unique_ptr<uint8_t[]> TLzmBlockReader::ExpandWhole(TLzmExpandSteps& steps) {
  if (!FitsItsBuffer()) throw ECorruptArchive(kMsgCorruptArchive);
  if (method_ == kMethodZst) {
    if (!zst_) zst_ = MakeZstBlockDecoder(header_.Dictionary(), header_.ExpandedSize);
    while (static_cast<int64_t>(zst_->Pos()) < header_.ExpandedSize) {
      ExpandZst();
      // Step gets the buffer and the count decoded so far; when it answers false the loop ends and
      // the partly filled buffer is still given away.
      if (!steps.Step(zst_->Buffer(), zst_->Pos())) break;
    }
    std::unique_ptr<uint8_t[]> bytes = zst_->TakeBuffer();
    zst_.reset();
    return bytes;
  }
  if (!decoder_) decoder_ = std::make_unique<TDecoder>(header_.Props, header_.ExpandedSize);
  // Nothing is taken from the buffer here, so it never wraps: every byte stays where it came.
  while (static_cast<int64_t>(decoder_->dec.dicPos) < header_.ExpandedSize) {
    Expand();
    if (!steps.Step(decoder_->dic.get(), decoder_->dec.dicPos)) break;
  }
  // Moving the buffer out first means resetting the decoder frees only its probability tables.
  std::unique_ptr<uint8_t[]> bytes = std::move(decoder_->dic);
  decoder_.reset();
  return bytes;
}

size_t TLzmBlockReader::Fill(uint8_t* to, size_t want) {
  if (source_) {
    const uint8_t* bytes = nullptr;
    // The source may offer more than asked, but only want bytes are copied; expandedSoFar_ is the
    // offset asked for next time.
    const size_t n = std::min(want, source_->Await(expandedSoFar_, bytes));
    std::memcpy(to, bytes, n);
    expandedSoFar_ += static_cast<int64_t>(n);
    return n;
  }
  if (method_ == kMethodZst) {
    if (!zst_ || zstTaken_ == zst_->Pos()) ExpandZst();
    const size_t n = std::min(want, zst_->Pos() - zstTaken_);
    std::memcpy(to, zst_->Buffer() + zstTaken_, n);
    zstTaken_ += n;
    expandedSoFar_ += static_cast<int64_t>(n);
    return n;
  }
  if (!decoder_ || decoder_->taken == decoder_->dec.dicPos) Expand();
  TDecoder& d = *decoder_;
  const size_t n = std::min(want, d.dec.dicPos - d.taken);
  std::memcpy(to, d.dic.get() + d.taken, n);
  d.taken += n;
  expandedSoFar_ += static_cast<int64_t>(n);
  return n;
}

void TLzmBlockReader::Discard(int64_t count) {
  // Fill may give less than asked, so the loop subtracts what each pass actually took.
  uint8_t scrap[4096];
  while (count > 0) count -= static_cast<int64_t>(Fill(scrap, static_cast<size_t>(std::min<int64_t>(count, sizeof scrap))));
}

uint32_t TLzmBlockReader::Read(int32_t size, const std::function<void(const uint8_t*, size_t)>& write,
                               const TShowProgressEvent& progress) {
  // After a mid-block failure the decoder's state is unknown. Each later file still advances
  // through Next, which may raise its own error, and then fails as damaged.
  if (broken_) {
    Next(size);
    throw EDamagedData(kMsgDamagedData);
  }
  // Only these three errors mark the reader broken; any other exception, such as one from write or
  // progress, passes through and leaves it usable.
  try {
    return ReadFile(size, write, progress);
  } catch (const EDamagedData&) {
    broken_ = true;
    throw;
  } catch (const ECorruptArchive&) {
    broken_ = true;
    throw;
  } catch (const EDataEndsEarly&) {
    broken_ = true;
    throw;
  }
}

uint32_t TLzmBlockReader::ReadFile(int32_t size, const std::function<void(const uint8_t*, size_t)>& write,
                                   const TShowProgressEvent& progress) {
  // The filter is looked up before Next advances fileIndex_. A file beyond the count gets none,
  // and Next then raises.
  const uint8_t filter = fileIndex_ < header_.FileCount ? header_.Filters[static_cast<size_t>(fileIndex_)] : kLzmFilterNone;
  Next(size);
  // Skipped files' bytes are expanded and thrown away first, so Fill resumes at this file's first
  // byte.
  const int64_t skipped = pendingSkip_;
  pendingSkip_ = 0;
  Discard(skipped);
  uint32_t sum = 0;
  int32_t percent = 0;
  if (progress) {
    progress(percent);
    // Stopping at 0 leaves the whole file pending, so the next Read discards it like a skipped
    // file.
    if (percent == -1) {
      pendingSkip_ = size;
      return sum;
    }
  }
  // One piece buffer for the whole block: a new one for each file would cost the setup a
  // fresh, zeroed quarter megabyte per file.
  if (piece_.empty()) piece_.resize(kExpandChunk + 4);
  std::vector<uint8_t>& piece = piece_;
  TBranchFilterDecoder whole;
  TCodeFilterDecoder code(static_cast<uint32_t>(std::max(size, 0)));
  // carry holds trailing bytes the filter cannot settle yet, moved to the front of piece for the
  // next pass; offset is the file position of piece's first byte.
  size_t carry = 0;
  uint32_t offset = 0;
  int64_t done = 0;
  while (done < size) {
    const size_t n = Fill(piece.data() + carry, static_cast<size_t>(std::min<int64_t>(kExpandChunk, size - done)));
    done += static_cast<int64_t>(n);
    const size_t have = carry + n;
    // Decode returns how many leading bytes are final; the rest may be an instruction that
    // continues in the next piece.
    size_t ready = filter == kLzmFilterBranch ? whole.Decode(piece.data(), have, offset)
                   : filter == kLzmFilterCode ? code.Decode(piece.data(), have, offset)
                                              : have;
    // At the file's end no more bytes can follow, so the carried tail is written as it stands.
    if (done == size) ready = have;
    // sum adds the output bytes after filtering, wrapping at 32 bits.
    for (size_t i = 0; i < ready; ++i) sum += piece[i];
    if (ready > 0) write(piece.data(), ready);
    carry = have - ready;
    std::memmove(piece.data(), piece.data() + ready, carry);
    offset += static_cast<uint32_t>(ready);
    if (progress && done < size) {
      percent = PercentOf(static_cast<int32_t>(done), size);
      progress(percent);
      if (percent == -1) {
        // Bytes counted in done but still in carry are dropped. The next Read discards the file's
        // remaining size - done bytes before its own.
        pendingSkip_ = size - done;
        return sum;
      }
    }
    YieldTimeSlice();
  }
  if (progress) {
    percent = 100;
    progress(percent);
  }
  return sum;
}

void LzmExpand(TCodingState& s, int32_t Destsize) {
  // A size of zero or less reads nothing, not even the properties.
  if (Destsize <= 0) return;
  uint8_t props[kLzmPropsSize];
  for (uint8_t& b : props) {
    b = ReadSourceByte(s);
    if (s.EndOfSource) throw EDataEndsEarly(kMsgDataEndsEarly);
  }
  uint8_t patched[kLzmPropsSize];
  // The buffer is sized as for blocks: the smaller of the dictionary and Destsize, at least 4 KB.
  const uint32_t size = BufferFor(props, Destsize, patched);
  CLzmaDec dec;
  LzmaDec_Construct(&dec);
  if (LzmaDec_AllocateProbs(&dec, patched, kLzmPropsSize, &gAlloc) != SZ_OK) Damaged();
  // Frees the probability tables on every exit, including each throw below.
  struct Free {
    CLzmaDec& d;
    ~Free() { LzmaDec_FreeProbs(&d, &gAlloc); }
  } free{dec};
  std::unique_ptr<uint8_t[]> dic(new uint8_t[size]);
  dec.dic = dic.get();
  dec.dicBufSize = size;
  LzmaDec_Init(&dec);
  int64_t left = Destsize;
  while (left > 0) {
    // Everything from start was written out in the previous pass, so a full buffer can wrap to
    // zero.
    if (dec.dicPos == dec.dicBufSize) dec.dicPos = 0;
    const size_t start = dec.dicPos;
    const size_t limit = static_cast<size_t>(std::min<int64_t>(
        {static_cast<int64_t>(dec.dicBufSize), static_cast<int64_t>(start + kExpandChunk), static_cast<int64_t>(start) + left}));
    while (dec.dicPos < limit) {
      // ReadSourceByte is the one way to refill the coding state's input; at the source's end the
      // inner loop stops short of limit.
      if (s.InPos == s.InEnd) {
        ReadSourceByte(s);
        if (s.EndOfSource) break;
        --s.InPos;  // the refill delivered its first byte; hand it to the decoder instead
      }
      SizeT srcLen = static_cast<SizeT>(s.InEnd - s.InPos);
      ELzmaStatus status;
      if (LzmaDec_DecodeToDic(&dec, limit, s.InPos, &srcLen, LZMA_FINISH_ANY, &status) != SZ_OK) Damaged();
      s.InPos += srcLen;
      // With an end marker no more bytes can come; the check after the writes raises for the bytes
      // still missing.
      if (dec.dicPos < limit && status == LZMA_STATUS_FINISHED_WITH_MARK) break;
    }
    // Bytes are written before the check below, so those decoded before the source ran out still
    // reach the target.
    for (size_t i = start; i < dec.dicPos; ++i) WriteTargetByte(s, dic[i]);
    left -= static_cast<int64_t>(dec.dicPos - start);
    if (dec.dicPos < limit) throw EDataEndsEarly(kMsgDataEndsEarly);
  }
}

}  // namespace wendrix
