/*
 * Builds the solid blocks of LZM and ZST archives from disk files. AddDiskFilesSolid reads the
 * files' sizes, PlanBlocks chooses where each block starts, and a TBlockPipeline reads each
 * block's files and codes them through CodeSolidBlock, on worker threads when more than one thread
 * is allowed. Take hands blocks to the writer strictly in block order, and a worker claims a block
 * only when it is within the worker count of the last block taken. CodeSolidBlock lays out a
 * header plus one filter byte per file, branch-filters program code, compresses with LZMA or zstd,
 * and stores each file on its own when that does not shrink the data.
 */
#include "compress/lzm/solid_writer.h"

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "compress/lzm/branch_filter.h"
#include "compress/exceptions.h"
#include "compress/lzm/file_kinds.h"
#include "compress/io/file_system.h"
#include "compress/lzm/lzm.h"
#include "compress/lzm/lzm_encode.h"
#include "compress/method/run_method.h"
#include "compress/zst/zst.h"

namespace wendrix {
namespace {

// Only ASCII letters change; other bytes stay as they are.
std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

void Scramble(std::vector<uint8_t>& bytes, int32_t key) {
  if (key == 0) return;
  uint8_t k[4];
  // Key bytes are taken low byte first: key 0x11223344 gives {0x44, 0x33, 0x22, 0x11}, and byte i
  // is XORed with k[i % 4], so applying it twice restores the data.
  for (int i = 0; i < 4; ++i) k[i] = static_cast<uint8_t>(static_cast<uint32_t>(key) >> (8 * i));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= k[i & 3];
}

uint32_t SumOf(const std::vector<uint8_t>& bytes) {
  uint32_t sum = 0;
  // Wraps modulo 2^32.
  for (uint8_t b : bytes) sum += b;
  return sum;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, TFileFacts& facts) {
  if (!ReadFileFacts(path, facts)) throw EFOpenError("Cannot open file " + path + ". " + LastSystemError());
  // The cap matches ExpandedSize, an int32_t, and the int32_t count that Read takes.
  if (facts.Size > 0x7FFFFFFF)
    throw Exception("File too large for an LZM archive (at most 2147483647 bytes a file; LH5 and NON take any size): " +
                    path);
  TFileStream source(HostPath(path), TFileMode::fmOpenRead);
  std::vector<uint8_t> bytes(static_cast<size_t>(facts.Size));
  // The size comes from the file facts read just before, so a short read means the file shrank in
  // the meantime.
  if (!bytes.empty() && source.Read(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
    throw Exception("File changed size while being read: " + path);
  return bytes;
}

}  // namespace

std::vector<TCodedFile> CodeSolidBlock(const std::vector<TSolidFile>& files, uint32_t dictionary, int32_t key,
                                       uint8_t method) {
  std::vector<TCodedFile> coded(files.size());
  int64_t total = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    TFileRecord& r = coded[i].Record;
    // Capped at 0x7FFF so the length fits the int16_t field.
    r.NameLength = static_cast<int16_t>(std::min<size_t>(files[i].StoredName.size(), 0x7FFF));
    r.FileDate = files[i].FileDate;
    r.Attributes = files[i].Attributes;
    r.ExpandedSize = static_cast<int32_t>(files[i].Bytes.size());
    r.Lock = key != 0 ? kLockScrambled : kLockOpen;
    // The stored checksum is the byte sum plus the key when locked, wrapping modulo 2^32.
    r.Checksum = static_cast<int32_t>(SumOf(files[i].Bytes) + (key != 0 ? static_cast<uint32_t>(key) : 0u));
    coded[i].Progress = {0, 100};
    total += r.ExpandedSize;
  }
  // The block's total goes into a 32-bit header field.
  if (total > 0x7FFFFFFF) throw Exception("Block too large: more than 2,147,483,647 bytes");
  // One filter byte per file follows the fixed header: three files give kLzmBlockHeaderSize + 3.
  const int64_t header = kLzmBlockHeaderSize + static_cast<int64_t>(files.size());
  // Coding is tried only when the files hold more bytes than the header alone; otherwise, and for
  // an empty list, they are stored.
  if (!files.empty() && total > header) {
    // The header starts zeroed, and each file's bytes are appended after it; the filter runs in
    // place on that file's span, and its result goes into the file's filter byte.
    std::vector<uint8_t> data(static_cast<size_t>(header));
    data.reserve(static_cast<size_t>(total));
    for (size_t i = 0; i < files.size(); ++i) {
      const size_t at = data.size();
      data.insert(data.end(), files[i].Bytes.begin(), files[i].Bytes.end());
      const bool filtered = CodeFilterEncode(data.data() + at, files[i].Bytes.size());
      data[kLzmBlockHeaderSize + i] = filtered ? kLzmFilterCode : kLzmFilterNone;
    }
    // Header layout: byte 0 is the version, bytes 1 to 4 the file count, bytes 5 to 8 the expanded
    // total, and from byte 9 the method's properties.
    data[0] = kLzmBlockVersion;
    StoreInt32(data.data() + 1, static_cast<int32_t>(files.size()));
    StoreInt32(data.data() + 5, static_cast<int32_t>(total));
    try {
      std::vector<uint8_t> stream;
      if (method == kMethodZst) {
        const uint32_t window = ZstWindowFor(total, dictionary);
        data[9] = kZstPropsTag;
        StoreInt32(data.data() + 10, static_cast<int32_t>(window));
        // A limit of total - header keeps header plus stream within total bytes, so a coded block
        // is never larger than the stored files.
        stream = ZstEncodeBuffer(data.data() + header, static_cast<size_t>(total), window,
                                 static_cast<size_t>(total - header));
      } else {
        stream = LzmEncodeBuffer(data.data() + header, static_cast<size_t>(total), dictionary,
                                 static_cast<size_t>(total - header), data.data() + 9);
      }
      // Cuts off the expanded copy and keeps the header, which now holds the properties.
      data.resize(static_cast<size_t>(header));
      data.insert(data.end(), stream.begin(), stream.end());
      // The whole block, header included, is scrambled as one run of the key.
      Scramble(data, key);
      for (auto& c : coded) c.Record.Method = method;
      // Only the first record carries the block's data and its CompressedSize; the others get no
      // data here.
      coded[0].Record.CompressedSize = static_cast<int32_t>(data.size());
      coded[0].Data = std::move(data);
      return coded;
    } catch (const EUnableToCompress&) {
      // Stored below, file by file.
    }
  }
  // Stored files each carry their own data, scrambled from key byte 0.
  for (size_t i = 0; i < files.size(); ++i) {
    coded[i].Record.Method = kMethodStore;
    coded[i].Record.CompressedSize = coded[i].Record.ExpandedSize;
    coded[i].Data = files[i].Bytes;
    Scramble(coded[i].Data, key);
  }
  return coded;
}

// The base name follows the last slash or backslash, and the extension is what follows its last
// dot: "lib/a.tar.gz" gives base "A.TAR.GZ" and extension "GZ"; a name without a dot has an empty
// extension.
std::vector<size_t> SolidOrder(const std::vector<std::string>& names) {
  struct TKey {
    TFileKind kind;
    std::string ext, base, whole;
  };
  std::vector<TKey> keys;
  keys.reserve(names.size());
  for (const auto& n : names) {
    const size_t slash = n.find_last_of("\\/");
    std::string base = UpperAscii(slash == std::string::npos ? n : n.substr(slash + 1));
    const size_t dot = base.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : base.substr(dot + 1);
    keys.push_back({KindOfExtension(ext), std::move(ext), std::move(base), UpperAscii(n)});
  }
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort keeps the given order among names that differ only in letter case.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const TKey &x = keys[a], &y = keys[b];
    if (x.kind != y.kind) return x.kind < y.kind;
    if (x.ext != y.ext) return x.ext < y.ext;
    if (x.base != y.base) return x.base < y.base;
    return x.whole < y.whole;
  });
  return order;
}

// Example: sizes {10, 10, 10, 10}, blockBytes 25, splitAbove 0 give total 40, wanted 2, even 20
// and window [15, 25]; j = 2 reaches 20 bytes and becomes the cut, j = 3 passes 25 and stops the
// scan, and the remaining 20 bytes need one block, so the result is {0, 2}.
std::vector<size_t> PlanBlocks(const std::vector<int64_t>& sizes, const std::vector<uint8_t>& worth, int64_t blockBytes,
                               int64_t splitAbove) {
  const size_t n = sizes.size();
  if (n == 0) return {};
  std::vector<int64_t> before(n + 1, 0);  // bytes before each file
  for (size_t i = 0; i < n; ++i) before[i + 1] = before[i] + sizes[i];
  const int64_t total = before[n];
  // Ceiling division, giving at least one block, even for zero bytes.
  const auto blocksFor = [&](int64_t bytes) { return std::max<int64_t>(1, (bytes + blockBytes - 1) / blockBytes); };
  int64_t wanted = blocksFor(total);
  if (splitAbove > 0 && total >= splitAbove) wanted = std::max<int64_t>(wanted, 2);
  std::vector<size_t> starts = {0};
  for (size_t begin = 0;;) {
    const int64_t rest = total - before[begin];
    // Blocks still to fill: what the plan wanted minus those already started, or what the rest
    // needs by size, whichever is more.
    const int64_t blocks = std::max(wanted - static_cast<int64_t>(starts.size() - 1), blocksFor(rest));
    if (blocks <= 1) break;
    // Cuts are sought between a quarter below and a quarter above the even share, and never past
    // blockBytes.
    const int64_t even = rest / blocks, low = even - even / 4, high = std::min(blockBytes, even + even / 4);
    size_t cut = 0, lastFitting = 0, firstFull = 0;
    for (size_t j = begin + 1; j < n; ++j) {
      if (before[j] == total) break;  // nothing but empty files after: they stay in this block
      const int64_t bytes = before[j] - before[begin];
      // Empty files at the block's start cannot end it, so no block holds only empty files.
      if (bytes <= 0) continue;
      if (firstFull == 0) firstFull = j;
      if (bytes > high) break;
      lastFitting = j;
      if (bytes < low) continue;
      const auto off = [&](size_t k) { return std::abs(before[k] - before[begin] - even); };
      // The cut with the highest worth wins, and among equal worths the one nearest the even
      // share.
      if (cut == 0 || worth[j] > worth[cut] || (worth[j] == worth[cut] && off(j) < off(cut))) cut = j;
    }
    // No cut in the window: the last before it, else after the first file with bytes (a file
    // larger than the window alone).
    if (cut == 0) cut = lastFitting != 0 ? lastFitting : firstFull;
    // Happens only when no file with bytes lies ahead, so the rest stays in the current block.
    if (cut == 0) break;
    starts.push_back(cut);
    begin = cut;
  }
  return starts;
}

namespace {

// Blocks coded by workers, at most as many ahead of the writer as there are workers.
class TBlockPipeline {
 public:
  // With threads 0 no worker starts, and the caller codes each block itself through Code.
  TBlockPipeline(const std::vector<TDiskFileToAdd>& files, const std::vector<size_t>& starts, uint32_t dictionary,
                 int32_t key, uint8_t method, unsigned threads)
      : files_(files),
        starts_(starts),
        dictionary_(dictionary),
        key_(key),
        method_(method),
        slots_(starts.size()),
        ahead_(threads) {
    // workers_ is declared last, so every member a worker touches is already built when it starts.
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  // Workers waiting for a block return at once; one in the middle of Code finishes that block
  // first, so a writer that leaves early by an exception waits for that much.
  ~TBlockPipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (auto& w : workers_) w.join();
  }
  TBlockPipeline(const TBlockPipeline&) = delete;
  TBlockPipeline& operator=(const TBlockPipeline&) = delete;

  // Setting taken_ to b + 1 lets workers claim the blocks up to b + ahead_; an exception thrown
  // while coding the block is rethrown here, on the writer's thread.
  std::vector<TCodedFile> Take(size_t b) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slots_[b].ready; });
    TSlot slot = std::move(slots_[b]);
    slots_[b] = TSlot{};
    taken_ = b + 1;
    lock.unlock();
    changed_.notify_all();
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(slot.coded);
  }

  // Reads the block's files from disk only now, so at most the blocks in flight are in memory; a
  // given FileDate takes the place of the file's own date.
  std::vector<TCodedFile> Code(size_t b) const {
    const size_t end = b + 1 < starts_.size() ? starts_[b + 1] : files_.size();
    std::vector<TSolidFile> block;
    for (size_t i = starts_[b]; i < end; ++i) {
      TFileFacts facts;
      TSolidFile f;
      f.StoredName = files_[i].StoredName;
      f.Bytes = ReadWholeFile(files_[i].Path, facts);
      f.FileDate = files_[i].FileDate.value_or(facts.DosDateTime);
      f.Attributes = facts.Attributes;
      block.push_back(std::move(f));
    }
    return CodeSolidBlock(block, dictionary_, key_, method_);
  }

 private:
  struct TSlot {
    bool ready = false;
    std::vector<TCodedFile> coded;
    std::exception_ptr error;
  };

  void Work() {
    for (;;) {
      size_t b;
      {
        std::unique_lock lock(mutex_);
        // Example: ahead_ 2 and taken_ 0 allow blocks 0 and 1; block 2 waits until Take(0) has
        // run.
        changed_.wait(lock, [&] { return stopping_ || (next_ < slots_.size() && next_ < taken_ + ahead_); });
        if (stopping_) return;
        b = next_++;
      }
      TSlot slot;
      try {
        slot.coded = Code(b);
      } catch (...) {
        slot.error = std::current_exception();
      }
      slot.ready = true;
      {
        std::lock_guard lock(mutex_);
        slots_[b] = std::move(slot);
      }
      changed_.notify_all();
    }
  }

  // References: the files and starts must outlive the pipeline, as they do in AddDiskFilesSolid.
  const std::vector<TDiskFileToAdd>& files_;
  const std::vector<size_t>& starts_;
  const uint32_t dictionary_;
  const int32_t key_;
  const uint8_t method_;
  std::vector<TSlot> slots_;
  const size_t ahead_;
  // next_ is the next block to claim and taken_ the number of blocks taken by the writer.
  size_t next_ = 0, taken_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
};

}  // namespace

void AddDiskFilesSolid(TArchiveWriter& writer, const std::vector<TDiskFileToAdd>& files, unsigned threads,
                       const std::function<void(size_t)>& beforeFile,
                       const std::function<void(size_t, const TFileRecord&)>& afterFile) {
  std::vector<int64_t> sizes;
  sizes.reserve(files.size());
  for (const auto& f : files) {
    TFileFacts facts;
    if (!ReadFileFacts(f.Path, facts)) throw EFOpenError("Cannot open file " + f.Path + ". " + LastSystemError());
    sizes.push_back(facts.Size);
  }
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& f : files) names.push_back(f.StoredName);
  // --best: blocks of twice the dictionary and no cut for two cores. A block larger than its
  // dictionary still expands in a buffer of the dictionary's size, on one core. ZST takes them
  // for a product that would be cut for two cores alone (from kLzmSplitAbove to twice the
  // dictionary): the cut cost 1 % on the Python library, and zstd expands it on one core about
  // as fast; larger products keep blocks of the dictionary, expanded two at once.
  const int64_t wideBlock = std::min<int64_t>(2 * writer.BlockBytes(), kLzmLargestSharedBlock);
  int64_t total = 0;
  for (int64_t size : sizes) total += size;
  // Wide planning uses the larger block and splitAbove 0, so no split is forced for two cores.
  const bool wide =
      writer.LzmBest() || (writer.Method() == kMethodZst && total >= kLzmSplitAbove && total <= wideBlock);
  const std::vector<size_t> starts = PlanBlocks(sizes, CutPreferences(names), wide ? wideBlock : writer.BlockBytes(),
                                                wide ? 0 : kLzmSplitAbove);
  // No workers for one thread, and never more workers than blocks.
  const unsigned workers = threads <= 1 ? 0 : std::min<unsigned>(threads, static_cast<unsigned>(starts.size()));
  TBlockPipeline pipeline(files, starts, writer.Dictionary(), writer.Key(), writer.Method(), workers);
  for (size_t b = 0; b < starts.size(); ++b) {
    const size_t end = b + 1 < starts.size() ? starts[b + 1] : files.size();
    // The first file's callback comes before the wait for its block's coding, and later files get
    // theirs just before their records.
    if (beforeFile) beforeFile(starts[b]);
    std::vector<TCodedFile> coded = workers > 0 ? pipeline.Take(b) : pipeline.Code(b);
    for (size_t i = starts[b]; i < end; ++i) {
      if (i > starts[b] && beforeFile) beforeFile(i);
      // The coded records are indexed from the block's first file.
      const TFileRecord r = writer.AddCoded(files[i].StoredName, coded[i - starts[b]]);
      if (afterFile) afterFile(i, r);
    }
  }
}

}  // namespace wendrix
