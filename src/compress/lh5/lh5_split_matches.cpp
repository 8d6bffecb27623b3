#include "compress/lh5/lh5_split_matches.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace wendrix {
namespace {

// How far past its position a finder may have read.
constexpr int64_t kLookAhead = kLH5TextSize;
// Smaller sources are coded before a second finder would repay its start.
constexpr int64_t kLeastSplitSource = 4 << 20;
// The single finder reads the source in Start and then each time its position reaches this
// place in the window, kLH5WindowSize bytes at a time (see TLH5MatchFinder::Slide).
constexpr int64_t kFirstSlide = kLH5SlidePos - kLH5FirstPos;
constexpr int64_t kCheckEvery = kLH5WindowSize;

// Records the matches of [start, end) from a finder standing at start, then moves it on to
// end. stop(p), called every so often, hears that the matches before p are recorded and tells
// whether to give up; returns false if it did. Only for positions whose match is never cut.
template <class Stop>
bool FindStretch(TLH5MatchFinder& finder, LH5Tables& t, int64_t start, int64_t end, uint32_t* out, Stop stop) {
  out[0] = TLH5SplitMatches::Record(t);
  for (int64_t p = start + 1; p < end; ++p) {
    if ((p - start) % kCheckEvery == 0 && stop(p)) return false;
    finder.AdvancePosition();
    out[p - start] = TLH5SplitMatches::Record(t);
  }
  finder.AdvancePosition();
  return true;
}

void AllocFinderParts(LH5Tables& t) {
  t.Window.reset(new uint8_t[kLH5WindowArraySize + kLH5WindowSlack]);
  t.Nodes.reset(new TLH5Node[kLH5NodeCount]);
  t.ChildHeads.reset(new uint16_t[kLH5HeadCount]);
}

}  // namespace

bool LH5SplitWorthIt(const TCodingState& s) {
  return !s.ProgressEvent && s.SourceRemaining >= kLeastSplitSource && std::thread::hardware_concurrency() > 1;
}

TLH5SplitMatches::TLH5SplitMatches(TCodingState& s, LH5Tables& t, const TLH5SplitLayout& layout)
    : s_(s), t_(t), layout_(layout), ownStretch_(layout.OwnStretch) {}

TLH5SplitMatches::~TLH5SplitMatches() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool TLH5SplitMatches::Begin() {
  // See PlanNext: the ring holds the worker's stretch being coded (and a longest match before
  // it), the caller's next one, the worker's next one and what their finders read ahead.
  const int64_t span = 2 * layout_.WorkerStretch + layout_.OwnStretch + kLH5MaxMatch + 1 + kLookAhead;
  int64_t ringBytes = 1;
  while (ringBytes < span) ringBytes <<= 1;
  ringMask_ = ringBytes - 1;
  ring_.reset(new uint8_t[ringBytes]);
  worker_[0].reset(new uint32_t[layout_.WorkerStretch]);
  worker_[1].reset(new uint32_t[layout_.WorkerStretch]);
  AllocFinderParts(spare_);
  snapshots_.reset(new TLH5FinderSnapshot[(layout_.WorkerStretch + layout_.Checkpoint - 1) / layout_.Checkpoint]);
  try {
    thread_ = std::thread([this] { RunWorker(); });
  } catch (const std::system_error&) {
    return false;
  }
  feed_ = {ring_.get(), ringMask_, 0, 0, false};
  PlanNext(0);
  if (raiseAt_ == 0) std::rethrow_exception(readError_);
  if (!Before(0)) return true;
  finder_.emplace(t_, feed_);
  finder_->Start();
  standsAt_ = 0;
  split_ = nextSplit_;
  end_ = nextEnd_;
  SetBoundary();
  return true;
}

void TLH5SplitMatches::ReadAhead(int64_t upTo) {
  while (!ended_ && readEnd_ < upTo) {
    const int64_t at = readEnd_ & ringMask_;
    const int want = static_cast<int>(std::min<int64_t>(upTo - readEnd_, std::min<int64_t>(ringMask_ + 1 - at, 1 << 20)));
    int got = 0;
    try {
      ReadSourceBytes(s_, ring_.get() + at, want, got);
    } catch (...) {
      readError_ = std::current_exception();
    }
    readEnd_ += got;
    if (got < want || readError_) {
      ended_ = true;
      size_ = readEnd_;
    }
  }
  feed_.End = readEnd_;
  if (readError_ && raiseAt_ < 0) {
    // Start reads the first window; after it, the finder reads the bytes from 256 to 8,448
    // ahead each time its position reaches a slide: the first slide that takes in the
    // failing byte is where the single finder would have met the error.
    const int64_t failed = readEnd_;
    raiseAt_ = 0;
    if (failed >= kLH5TextSize - kLH5FirstPos) {
      const int64_t least = failed - (kLH5TextSize - kLH5WindowSize) + 1;
      const int64_t slides = std::max<int64_t>(0, least - kFirstSlide + kLH5WindowSize - 1) / kLH5WindowSize;
      raiseAt_ = kFirstSlide + slides * kLH5WindowSize;
    }
  }
}

void TLH5SplitMatches::SetBoundary() {
  if (next_ < split_) {
    boundary_ = split_;
  } else if (swapped_) {
    boundary_ = end_;
  } else {
    // The worker's matches so far, at least one more than the encoder has taken; and a look
    // now and then whether the worker has ended, so that it gets its next stretch at once.
    std::unique_lock lock(mutex_);
    if (found_ <= next_) callerWaited_ = true;
    changed_.wait(lock, [this] { return found_ > next_; });
    boundary_ = std::min(found_, next_ + kCheckEvery);
  }
  if (raiseAt_ >= next_ && raiseAt_ < boundary_) boundary_ = raiseAt_;
}

void TLH5SplitMatches::Cross() {
  if (next_ == raiseAt_) std::rethrow_exception(readError_);
  if (next_ == end_ && inWorkers_) {
    if (!swapped_) TakeOverWorkersFinder();
    split_ = nextSplit_;
    end_ = nextEnd_;
    inWorkers_ = false;
  } else if (next_ == split_ && !inWorkers_) {
    EnterWorkersStretch();
  } else if (inWorkers_ && !swapped_ && JobDone()) {
    TakeOverWorkersFinder();
  }
  SetBoundary();
}

bool TLH5SplitMatches::JobDone() {
  std::lock_guard lock(mutex_);
  return jobDone_;
}

void TLH5SplitMatches::EnterWorkersStretch() {
  if (standsAt_ < split_) {
    finder_->AdvancePosition();
    standsAt_ = split_;
  }
  inWorkers_ = true;
  swapped_ = false;
  readyTurn_ = jobTurn_;
  {
    std::lock_guard lock(mutex_);
    if (jobDone_) workerWaited_ = true;
    if (!startSaved_) callerWaited_ = true;
  }
  WaitFor(startSaved_);
  if (finder_->SameState(snapshots_[0])) return;  // the worker's matches are taken as it finds them

  // The caller's finder finds the matches up to the first checkpoint where the two stand
  // alike; the worker's count from there on.
  ++refound_;
  WaitFor(jobDone_);
  uint32_t* const out = worker_[readyTurn_].get();
  bool same = false;
  for (int64_t at = split_; !same && at < end_;) {
    const int64_t next = std::min(at + layout_.Checkpoint, end_);
    FindStretch(*finder_, t_, at, next, out + (at - split_), [](int64_t) { return false; });
    at = next;
    same = at < end_ && finder_->SameState(snapshots_[(at - split_) / layout_.Checkpoint]);
  }
  if (same) {
    TakeOverWorkersFinder();
  } else {
    standsAt_ = end_;
    PlanNext(end_);
    swapped_ = true;
  }
}

// Once the worker has ended its stretch, its finder stands where the caller's would: the
// caller's takes it over and the worker starts on the next stretch.
void TLH5SplitMatches::TakeOverWorkersFinder() {
  WaitFor(jobDone_);
  SwapFinders();
  finder_.emplace(t_, feed_);
  standsAt_ = end_;
  PlanNext(end_);
  swapped_ = true;
}

void TLH5SplitMatches::PlanNext(int64_t from) {
  // The caller's thread also codes every token, and the two cores need not be equally fast:
  // its next stretch shrinks when the worker had ended before the caller came to the
  // worker's matches, and grows when the caller had to wait for them.
  if (from != 0) {
    const int64_t step = std::max<int64_t>(kLH5WindowSize, layout_.OwnStretch / 8 / kLH5WindowSize * kLH5WindowSize);
    if (workerWaited_ && !callerWaited_) ownStretch_ = std::max(ownStretch_ - step, step);
    if (callerWaited_ && !workerWaited_) ownStretch_ = std::min(ownStretch_ + step, layout_.OwnStretch);
  }
  workerWaited_ = callerWaited_ = false;
  ReadAhead(from + ownStretch_ + layout_.WorkerStretch + kLookAhead);
  const int64_t start = from + ownStretch_;
  if (start < WorkerLimit()) {
    nextSplit_ = start;
    nextEnd_ = std::min(start + layout_.WorkerStretch, WorkerLimit());
    PostJob(nextSplit_, nextEnd_);
  } else {
    nextSplit_ = nextEnd_ = LastPositionEnd();
  }
}

void TLH5SplitMatches::PostJob(int64_t start, int64_t end) {
  jobTurn_ ^= 1;
  {
    std::lock_guard lock(mutex_);
    job_ = {start, end, worker_[jobTurn_].get()};
    spareFeed_ = {ring_.get(), ringMask_, start - layout_.WarmUp, readEnd_, false};
    jobPosted_ = true;
    startSaved_ = jobDone_ = false;
    found_ = start;
  }
  changed_.notify_all();
}

void TLH5SplitMatches::WaitFor(const bool& flag) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&flag] { return flag; });
}

void TLH5SplitMatches::SwapFinders() {
  std::swap(t_.Window, spare_.Window);
  std::swap(t_.Nodes, spare_.Nodes);
  std::swap(t_.ChildHeads, spare_.ChildHeads);
  std::swap(t_.CurPos, spare_.CurPos);
  std::swap(t_.MatchPos, spare_.MatchPos);
  std::swap(t_.MatchLen, spare_.MatchLen);
  std::swap(t_.Remaining, spare_.Remaining);
  std::swap(t_.FreeNode, spare_.FreeNode);
  std::swap(feed_, spareFeed_);
}

void TLH5SplitMatches::RunWorker() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || jobPosted_; });
      if (stop_) return;
      job = job_;
      jobPosted_ = false;
    }
    // Every so often the worker says how far its matches go and hears whether to stop.
    auto report = [this](int64_t foundTo) {
      {
        std::lock_guard lock(mutex_);
        found_ = foundTo;
        if (stop_) return true;
      }
      changed_.notify_all();
      return false;
    };
    TLH5MatchFinder finder(spare_, spareFeed_);
    finder.Start();
    bool going = true;
    for (int64_t p = job.Start - layout_.WarmUp + 1; going && p <= job.Start; ++p) {
      if (p % kCheckEvery == 0 && report(job.Start)) going = false;
      finder.AdvancePosition();
    }
    for (int64_t at = job.Start; going && at < job.End;) {
      finder.Save(snapshots_[(at - job.Start) / layout_.Checkpoint]);
      if (at == job.Start) {
        {
          std::lock_guard lock(mutex_);
          startSaved_ = true;
        }
        changed_.notify_all();
      }
      const int64_t next = std::min(at + layout_.Checkpoint, job.End);
      going = FindStretch(finder, spare_, at, next, job.Out + (at - job.Start), report) && !report(next);
      at = next;
    }
    {
      std::lock_guard lock(mutex_);
      startSaved_ = jobDone_ = true;
      found_ = job.End;
    }
    changed_.notify_all();
  }
}

}  // namespace wendrix
