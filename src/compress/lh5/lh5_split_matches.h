// The "LH5" encoder's matches found on two threads with the same outcome as one finder.
//
// Which of several equally long matches the finder picks depends on what it has seen before,
// but only through a state that forgets: a finder started some windows before a position
// nearly always stands there exactly as the one that came all the way. So the caller's
// thread finds the matches of a stretch of positions as the encoder asks for them, while a
// worker starts a finder a little before the next stretch and finds that one's. When the
// encoder reaches the worker's stretch, the caller's finder compares its state with the one
// the worker saved there (see TLH5MatchFinder::SameState): alike, the worker's matches are
// the ones the caller's finder would have found, and the worker's finder carries on from the
// stretch's end; otherwise the caller's finder finds the matches itself up to the first of the
// worker's checkpoints where the two stand alike.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "compress/method/coding_state.h"
#include "compress/lh5/lh5_match.h"
#include "compress/lh5/lh5_tables.h"

namespace wendrix {

// How the positions are shared out: the caller's finder takes up to OwnStretch positions, then
// the worker's WorkerStretch, and so on; the worker's finder starts WarmUp positions before
// its stretch and saves its state every Checkpoint positions. All are whole windows, so that
// both finders keep a position at the same place of their text, and WarmUp at least two, so
// that the text before the position is the source's in both.
struct TLH5SplitLayout {
  int64_t OwnStretch = int64_t{1} << 20;
  int64_t WorkerStretch = int64_t{1} << 20;
  int64_t WarmUp = 8 * kLH5WindowSize;
  int64_t Checkpoint = 16 * kLH5WindowSize;
};

// Whether the split may code this stream: no progress handler (whose calls must keep their
// place among the reads and writes), two cores, and enough source to repay the thread.
bool LH5SplitWorthIt(const TCodingState& state);

// The match of every position in turn, as the encoder's single finder leaves it after moving
// there, with its length cut to what is left of the source.
class TLH5SplitMatches {
 public:
  // t: the encoder's tables, whose finder parts the caller's finder uses.
  TLH5SplitMatches(TCodingState& s, LH5Tables& t, const TLH5SplitLayout& layout = {});
  ~TLH5SplitMatches();
  TLH5SplitMatches(const TLH5SplitMatches&) = delete;
  TLH5SplitMatches& operator=(const TLH5SplitMatches&) = delete;

  // Starts the worker and reads the start of the source; false, having read nothing, when
  // the thread cannot be started.
  bool Begin();
  // The next position's match, from position 0 on: its length << 16 | its distance back
  // (mod the window). Raises a read error where the single finder would have met it. cut:
  // whether the encoder cuts this match to the source (not for the positions it passes over
  // inside a match but the last); the worker's stretches end kLH5MaxMatch positions before the
  // source does, so the choice counts only on the caller's finder.
  uint32_t Take(bool cut = true) {
    if (next_ == boundary_) [[unlikely]] Cross();
    const int64_t p = next_++;
    if (p < split_) {
      if (p > standsAt_) {
        finder_->AdvancePosition();
        if (cut) CutMatchToSource(t_);
        standsAt_ = p;
      }
      return Record(t_);
    }
    return worker_[readyTurn_][p - split_];
  }
  // Whether a position lies before the end of the source.
  bool Before(int64_t p) const { return !ended_ || p < size_; }
  uint8_t ByteAt(int64_t p) const { return ring_[p & ringMask_]; }
  // Worker's stretches whose start found the two finders apart, so far.
  int RefoundStretches() const { return refound_; }

  static uint32_t Record(const LH5Tables& t) {
    return static_cast<uint32_t>(t.MatchLen) << 16 | static_cast<uint32_t>((t.CurPos - t.MatchPos) & kLH5WindowMask);
  }

 private:
  struct Job {
    int64_t Start = 0;
    int64_t End = 0;  // the worker's finder ends there, the caller's stretch starts
    uint32_t* Out = nullptr;
  };

  int64_t LastPositionEnd() const { return ended_ ? size_ + 1 : INT64_MAX; }
  // Where the worker's stretches stop: before the positions whose match may be cut.
  int64_t WorkerLimit() const { return ended_ ? size_ - kLH5MaxMatch : INT64_MAX; }
  void ReadAhead(int64_t upTo);
  void SetBoundary();
  void Cross();
  void EnterWorkersStretch();
  void TakeOverWorkersFinder();
  bool JobDone();
  void PlanNext(int64_t from);
  void PostJob(int64_t start, int64_t end);
  void WaitFor(const bool& flag);
  void SwapFinders();
  void RunWorker();

  TCodingState& s_;
  LH5Tables& t_;
  const TLH5SplitLayout layout_;
  // Source bytes by position modulo its size: from the oldest that the encoder may still
  // code to the last that the next stretches read.
  int64_t ringMask_ = 0;
  std::unique_ptr<uint8_t[]> ring_;
  int64_t readEnd_ = 0;  // bytes read into the ring
  bool ended_ = false;
  int64_t size_ = 0;  // the source's size, once ended_
  std::exception_ptr readError_;
  int64_t raiseAt_ = -1;  // the position whose move would have read the failing byte

  // The caller's finder and the position whose state it holds.
  TLH5MemoryFeed feed_;
  std::optional<TLH5MatchFinder> finder_;
  int64_t standsAt_ = 0;
  // Positions [.., split_) come from the caller's finder, [split_, end_) from the worker's
  // matches in worker_[readyTurn_]; Take stops at boundary_ to change over.
  int64_t next_ = 0;
  int64_t split_ = 0;
  int64_t end_ = 0;
  int64_t boundary_ = 0;
  int64_t ownStretch_;     // the caller's next stretch, up to layout_.OwnStretch
  bool workerWaited_ = false;  // in this round: the worker had ended before the caller came
  bool callerWaited_ = false;  // the caller waited for the worker's matches
  int64_t nextSplit_ = 0;  // the stretch given to the worker next, [nextSplit_, nextEnd_)
  int64_t nextEnd_ = 0;
  std::unique_ptr<uint32_t[]> worker_[2];
  bool inWorkers_ = false;  // next_ has passed split_
  bool swapped_ = false;    // the caller's finder has taken over the worker's, or found the stretch itself
  int refound_ = 0;
  int readyTurn_ = 0;  // the worker's matches being taken
  int jobTurn_ = 0;    // the ones being found

  // The worker's side; shared fields change only under mutex_ while a job may run.
  LH5Tables spare_;
  TLH5MemoryFeed spareFeed_;
  std::unique_ptr<TLH5FinderSnapshot[]> snapshots_;  // at the checkpoints of the worker's stretch
  std::mutex mutex_;
  std::condition_variable changed_;
  Job job_;
  bool jobPosted_ = false;   // a job waits to be taken
  bool startSaved_ = false;  // the state at the stretch's start is in snapshots_[0]
  bool jobDone_ = false;     // and every checkpoint's, and every match of the stretch
  int64_t found_ = 0;        // the worker's matches are recorded up to here
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace wendrix
