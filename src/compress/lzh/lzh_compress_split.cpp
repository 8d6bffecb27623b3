// Trees of different numbers never meet: an insertion or deletion touches only the tree of its
// position, so each tree sees the same operations in the same order whoever runs the others.
// Two workers therefore replay the whole window, each doing the tree work for its own tree
// numbers, and leave the match of every position they insert. The caller's thread walks the
// positions as the plain encoder does, taking each token's match from those results.
#include "compress/lzh/lzh_compress_split.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "compress/lzh/lzh_match_finder.h"
#include "compress/lzh/lzh_symbol_writer.h"
#include "compress/lzh/lzh_tables.h"

namespace wendrix {
namespace {

// Source bytes and per-position matches, by stream position modulo the ring.
constexpr int64_t kRingBytes = 1 << 18;
constexpr int64_t kRingMask = kRingBytes - 1;
constexpr int kFeedBytes = 1 << 14;
// Workers report their position this often; the caller waits on it.
constexpr int64_t kReportEvery = 4096;
// Smaller sources code faster than the threads start.
constexpr int32_t kLeastSplitSource = 1 << 17;

constexpr int RingPos(int64_t p) { return static_cast<int>((kLzhStartPos + p) & kLzhWindowMask); }

// One bit of the tree number, mixed from its first byte and its hash.
constexpr int OwnerOf(int tree) { return (tree ^ (tree >> 3) ^ (tree >> 8)) & 1; }

struct SplitShared {
  uint8_t input[kRingBytes];
  uint32_t match[kRingBytes];  // length << 12 | offset, for the owner's positions

  std::mutex mutex;
  std::condition_variable inputCame;  // workers wait on it
  std::condition_variable workDone;   // the caller waits on it
  int64_t inputEnd = 0;  // bytes in the ring, counted from the stream's start
  bool ended = false;    // inputEnd is the source's size
  bool stop = false;
  int64_t done[2] = {0, 0};  // positions each worker has inserted (or skipped)
};

class TreeWorker {
 public:
  TreeWorker(SplitShared& shared, int owner) : sh_(shared), owner_(owner), finder_(trees_, window_) {}

  void Run() {
    std::memset(window_, kLzhWindowFill, kLzhStartPos);
    std::memset(window_ + kLzhStartPos, kLzhUnwrittenFill, kLzhWindowBytes - kLzhStartPos);
    finder_.Clear();
    if (!WaitForByte(kLzhMaxMatch - 1, 0)) return;
    const int64_t first = end_ < kLzhMaxMatch ? end_ : kLzhMaxMatch;
    for (int64_t i = 0; i < first; ++i) window_[kLzhStartPos + i] = sh_.input[i];
    for (int i = 1; i <= kLzhMaxMatch; ++i) {
      const int r = kLzhStartPos - i;
      if (OwnerOf(finder_.TreeOf(r)) == owner_) finder_.Insert(r);
    }
    Place(0);
    for (int64_t p = 1;; ++p) {
      const int64_t last = p + kLzhMaxMatch - 1;  // the byte that enters with p
      if (p % kReportEvery == 0 && !Report(p)) return;
      if (!WaitForByte(last, p)) return;
      if (ended_ && p >= end_) break;
      const int oldest = RingPos(last);
      if (pending_ >= 0 && (finder_.InTree(oldest, pendingTree_) || p - pending_ >= kLongestWait)) Settle();
      finder_.Delete(oldest);
      if (last < end_) {
        const uint8_t c = sh_.input[last & kRingMask];
        window_[oldest] = c;
        if (oldest < kLzhMaxMatch - 1) window_[oldest + kLzhWindowSize] = c;
      }
      Place(p);
    }
    Settle();
    Report(end_);
  }

 private:
  // A position whose insertion waits for the next one of this worker, so that the two
  // descents run side by side; it may wait while the positions between touch other trees
  // only, and their bytes stay clear of its string.
  static constexpr int64_t kLongestWait = 32;

  void Place(int64_t p) {
    const int r = RingPos(p);
    const int tree = finder_.TreeOf(r);
    if (OwnerOf(tree) != owner_) return;
    if (pending_ < 0) {
      pending_ = p;
      pendingTree_ = tree;
    } else if (tree == pendingTree_) {
      Settle();
      pending_ = p;
      pendingTree_ = tree;
    } else {
      unsigned firstMatch;
      finder_.InsertPair(RingPos(pending_), r, firstMatch);
      sh_.match[pending_ & kRingMask] = firstMatch;
      sh_.match[p & kRingMask] = finder_.Packed();
      pending_ = -1;
    }
  }

  void Settle() {
    if (pending_ < 0) return;
    finder_.Insert(RingPos(pending_));
    sh_.match[pending_ & kRingMask] = finder_.Packed();
    pending_ = -1;
  }

  // Waits until byte at is in the ring or the source has ended before it, telling the caller
  // first that the positions before p are placed; false on stop.
  bool WaitForByte(int64_t at, int64_t p) {
    if (at < end_ || ended_) return true;
    Settle();
    std::unique_lock lock(sh_.mutex);
    sh_.done[owner_] = p;
    sh_.workDone.notify_one();
    sh_.inputCame.wait(lock, [&] { return sh_.stop || sh_.ended || sh_.inputEnd > at; });
    end_ = sh_.inputEnd;
    ended_ = sh_.ended;
    return !sh_.stop;
  }

  // Tells the caller that the positions before p are placed; false on stop.
  bool Report(int64_t p) {
    bool stop;
    {
      std::lock_guard lock(sh_.mutex);
      sh_.done[owner_] = pending_ >= 0 ? pending_ : p;
      stop = sh_.stop;
    }
    sh_.workDone.notify_one();
    return !stop;
  }

  SplitShared& sh_;
  const int owner_;
  int64_t pending_ = -1;
  int pendingTree_ = 0;
  int64_t end_ = 0;
  bool ended_ = false;
  alignas(64) uint8_t window_[kLzhWindowBytes];
  LzhMatchTrees trees_;
  LzhMatchFinder finder_;
};

// Stops and joins the workers on every way out, exceptions included.
class WorkerGuard {
 public:
  explicit WorkerGuard(SplitShared& shared) : sh_(shared) {}
  ~WorkerGuard() {
    {
      std::lock_guard lock(sh_.mutex);
      sh_.stop = true;
    }
    sh_.inputCame.notify_all();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  WorkerGuard(const WorkerGuard&) = delete;
  WorkerGuard& operator=(const WorkerGuard&) = delete;
  std::thread threads_[2];

 private:
  SplitShared& sh_;
};

}  // namespace

bool LzhSplitWorthIt(const TCodingState& s) {
  return !s.ProgressEvent && s.SourceRemaining >= kLeastSplitSource && std::thread::hardware_concurrency() > 1;
}

bool LzhCompressSplit(TCodingState& s) {
  auto shared = std::make_unique<SplitShared>();
  SplitShared& sh = *shared;
  auto first = std::make_unique<TreeWorker>(sh, 0);
  auto second = std::make_unique<TreeWorker>(sh, 1);
  auto model = std::make_unique<LzhModel>();
  LzhModel& m = *model;
  LzhStartModel(m);

  WorkerGuard guard(sh);
  try {
    guard.threads_[0] = std::thread([&first] { first->Run(); });
    guard.threads_[1] = std::thread([&second] { second->Run(); });
  } catch (const std::system_error&) {
    return false;
  }

  int64_t r = 0;      // the position being coded
  int64_t end = 0;    // bytes read into the ring
  bool ended = false;
  int64_t ready = 0;  // positions whose matches both workers have left
  // A read that raised: the source ends there for the workers, and the error leaves when
  // the coding reaches the point where the plain encoder would have read that byte.
  std::exception_ptr readError;
  // Reads while the ring has room for another piece behind the bytes still to be coded.
  auto feed = [&] {
    while (!ended && end - r <= kRingBytes - kFeedBytes) {
      const int64_t at = end & kRingMask;
      const int want = static_cast<int>(std::min<int64_t>(kFeedBytes, kRingBytes - at));
      int got = 0;
      try {
        ReadSourceBytes(s, sh.input + at, want, got);
      } catch (...) {
        readError = std::current_exception();
      }
      end += got;
      ended = got < want || readError;
      {
        std::lock_guard lock(sh.mutex);
        sh.inputEnd = end;
        sh.ended = ended;
      }
      sh.inputCame.notify_all();
    }
  };

  LzhBitWriter out(s);
  // The byte that enters the look-ahead as the plain encoder moves on to position r.
  auto raiseWhenDue = [&] {
    if (readError && r + kLzhMaxMatch - 1 >= end) std::rethrow_exception(readError);
  };
  for (;;) {
    feed();
    raiseWhenDue();
    if (ended && r >= end) break;
    if (r >= ready) {
      std::unique_lock lock(sh.mutex);
      sh.workDone.wait(lock, [&] { return std::min(sh.done[0], sh.done[1]) > r; });
      ready = std::min(sh.done[0], sh.done[1]);
    }
    // A worker placed a position only once its 60 bytes were in or the source had ended,
    // so before the end every match is whole and only at the end is it cut to what is left.
    while (r < ready) {
      raiseWhenDue();
      const uint32_t found = sh.match[r & kRingMask];
      int64_t len = found >> 12;
      if (ended && len > end - r) len = end - r;
      if (len < kLzhMinMatch) {
        LzhWriteSymbol(m, out, sh.input[r & kRingMask]);
        ++r;
      } else {
        LzhWriteSymbol(m, out, LzhSymbolOfLength(static_cast<int>(len)));
        LzhWriteOffset(out, found & kLzhWindowMask);
        r += len;
      }
    }
  }
  out.Flush();
  return true;
}

}  // namespace wendrix
