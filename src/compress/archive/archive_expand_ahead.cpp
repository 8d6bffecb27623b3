#include "compress/archive/archive_expand_ahead.h"

#include <algorithm>
#include <utility>

#include "compress/archive/archiver.h"
#include "compress/method/run_method.h"

namespace wendrix {

// The target a worker expands into: bytes gather in a piece that goes to the walk once full,
// with the progress reported before them and the source position after them.
class TExpandAhead::TPieceSink : public TStream {
 public:
  TPieceSink(TExpandAhead& owner, size_t file, TStream& source, int64_t expected)
      : owner_(owner), file_(file), source_(source), expected_(expected) {}

  void Report(int32_t percent) { piece_.Progress.push_back(percent); }

  int32_t Read(void*, int32_t) override { return 0; }
  void Write(const void* buffer, int32_t count) override {
    const uint8_t* from = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
      if (piece_.Bytes.capacity() == 0) {
        // What is left of a file shorter than a piece takes only its own size.
        const int64_t left = expected_ - written_;
        if (left > 0 && left < static_cast<int64_t>(kExpandAheadPieceBytes)) {
          piece_.Bytes.reserve(static_cast<size_t>(left));
        } else {
          TLockHold lock(owner_.mutex_);
          piece_.Bytes = owner_.NewPieceBytes();
        }
      }
      const size_t room = kExpandAheadPieceBytes - piece_.Bytes.size();
      const size_t n = std::min(room, static_cast<size_t>(count));
      piece_.Bytes.insert(piece_.Bytes.end(), from, from + n);
      from += n;
      count -= static_cast<int32_t>(n);
      if (piece_.Bytes.size() == kExpandAheadPieceBytes) HandOver();
    }
  }
  // The expansion only ever asks where it stands.
  int64_t Seek(int64_t, TSeekOrigin) override { return written_ + static_cast<int64_t>(piece_.Bytes.size()); }
  int64_t Size() override { return Seek(0, TSeekOrigin::soCurrent); }

  // Hands over what is gathered; throws TAbandoned when nobody will take it.
  void HandOver() {
    written_ += static_cast<int64_t>(piece_.Bytes.size());
    piece_.SourceRead = source_.Position();
    TLockHold lock(owner_.mutex_);
    owner_.Publish(lock, file_, std::move(piece_));
    piece_ = TExpandedPiece{};
  }

 private:
  TExpandAhead& owner_;
  const size_t file_;
  TStream& source_;
  const int64_t expected_;  // the size the record gives
  TExpandedPiece piece_;
  int64_t written_ = 0;
};

TExpandAhead::TExpandAhead(TBufferedReadStream& stream, std::vector<TAheadFile> files, std::string compressId, int32_t key,
                           unsigned threads, int64_t budget)
    : stream_(stream),
      files_(std::move(files)),
      compressId_(std::move(compressId)),
      key_(key),
      ahead_(kExpandAheadFilesPerThread * threads),
      budget_(budget),
      piecesPerFile_(std::max<size_t>(1, static_cast<size_t>(budget / 4) / kExpandAheadPieceBytes)),
      jobs_(files_.size()) {
  Queue(ahead_);
  try {
    for (unsigned i = 0; i < threads; ++i) workers_.push_back(std::make_unique<TWorkerThread>([this] { Work(); }));
  } catch (...) {
    Stop();  // the workers already started would otherwise wait for ever
    throw;
  }
}

TExpandAhead::~TExpandAhead() { Stop(); }

void TExpandAhead::Stop() {
  {
    TLockHold lock(mutex_);
    stopping_ = true;
  }
  forWorkers_.WakeAll();
  forRoom_.WakeAll();
  for (auto& w : workers_) w->Join();
}

// Reads the packed data of the files up to upTo (on the walk's thread) and hands them to the
// workers.
void TExpandAhead::Queue(size_t upTo) {
  if (upTo > files_.size()) upTo = files_.size();
  if (queued_ >= upTo) return;
  const size_t first = queued_;
  // What a file holds at most: its packed bytes, the pieces waiting and the one being filled.
  const int64_t mostWaiting = static_cast<int64_t>(kExpandAheadPieceBytes * (piecesPerFile_ + 1));
  for (size_t k = queued_; k < upTo; ++k) {
    const TAheadFile& f = files_[k];
    std::vector<uint8_t> packed;
    const int64_t cost = static_cast<int64_t>(f.Record.CompressedSize) + std::min<int64_t>(f.Record.ExpandedSize, mostWaiting);
    bool ok = f.Record.CompressedSize >= 0 && f.Record.ExpandedSize >= 0 && cost <= budget_ &&
              f.Record.Method < kMethodCount && f.Record.Method != kMethodCustom && !IsSolidMethod(f.Record.Method);
    {
      // The file waits for the ones before it to be taken; queued in order, it never waits on
      // a file after it.
      TLockHold lock(mutex_);
      if (ok && held_ > 0 && held_ + cost > budget_) break;
    }
    if (ok) {
      packed.resize(static_cast<size_t>(f.Record.CompressedSize));
      // A short archive is left to the walk, which meets its end in turn.
      ok = packed.empty() || stream_.ReadAt(f.DataAt, packed.data(), static_cast<int32_t>(packed.size())) ==
                                 static_cast<int32_t>(packed.size());
    }
    TLockHold lock(mutex_);
    if (ok) {
      jobs_[k].packed = std::move(packed);
      jobs_[k].cost = cost;
      jobs_[k].queued = true;
      held_ += cost;
    }
    queued_ = k + 1;
  }
  // One file needs one worker: waking them all would send the others back to sleep.
  if (queued_ == first + 1) forWorkers_.WakeOne();
  else if (queued_ > first) forWorkers_.WakeAll();
}

void TExpandAhead::Work() {
  for (;;) {
    size_t i;
    std::vector<uint8_t> packed;
    {
      TLockHold lock(mutex_);
      forWorkers_.Wait(lock, [&] {
        while (nextJob_ < queued_ && (!jobs_[nextJob_].queued || nextJob_ < cursor_)) ++nextJob_;
        return stopping_ || nextJob_ < queued_;
      });
      if (stopping_) return;
      i = nextJob_++;
      packed = std::move(jobs_[i].packed);
    }
    Expand(i, packed);
  }
}

void TExpandAhead::Expand(size_t i, const std::vector<uint8_t>& packed) {
  const TAheadFile& f = files_[i];
  TReadOnlyMemoryStream source(packed.data(), static_cast<int64_t>(packed.size()));
  TPieceSink sink(*this, i, source, f.Record.ExpandedSize);
  TArchiver archiver;
  archiver.Key = key_;
  archiver.OnShowProgress = [&sink](int32_t& percent) { sink.Report(percent); };
  std::exception_ptr error;
  try {
    archiver.ExpandFile(&sink, &source, f.Record.CompressedSize, f.Record.ExpandedSize, f.Record.Checksum,
                        f.Record.Method, compressId_, f.Record.Lock);
  } catch (const TAbandoned&) {
    return;
  } catch (...) {
    error = std::current_exception();
  }
  try {
    sink.HandOver();  // the last bytes and progress, which may be none
  } catch (const TAbandoned&) {
    return;
  }
  {
    TLockHold lock(mutex_);
    if (i < cursor_ || stopping_) return;
    jobs_[i].error = error;
    jobs_[i].done = true;
  }
  forWalk_.WakeOne();
}

void TExpandAhead::Publish(TLockHold& lock, size_t i, TExpandedPiece&& piece) {
  TJob& job = jobs_[i];
  ++waitingForRoom_;
  forRoom_.Wait(lock, [&] { return stopping_ || i < cursor_ || job.pieces.size() < piecesPerFile_; });
  --waitingForRoom_;
  if (stopping_ || i < cursor_) throw TAbandoned{};
  job.pieces.push_back(std::move(piece));
  lock.Unlock();
  forWalk_.WakeOne();
}

std::vector<uint8_t> TExpandAhead::NewPieceBytes() {
  std::vector<uint8_t> bytes;
  if (!spare_.empty()) {
    bytes = std::move(spare_.back());
    spare_.pop_back();
  } else {
    bytes.reserve(kExpandAheadPieceBytes);
  }
  return bytes;
}

void TExpandAhead::Release(TJob& job) {
  held_ -= job.cost;
  job = TJob{};
}

bool TExpandAhead::Take(int64_t dataAt, const TFileRecord& record,
                        const std::function<void(const TExpandedPiece&)>& write, std::exception_ptr& error) {
  size_t i = cursor_;
  while (i < files_.size() && files_[i].DataAt < dataAt) ++i;
  bool wake = false;
  {
    TLockHold lock(mutex_);
    for (size_t k = cursor_; k < i && k < queued_; ++k) Release(jobs_[k]);  // passed by: dropped
    cursor_ = i;
    wake = waitingForRoom_ > 0;
  }
  if (wake) forRoom_.WakeAll();  // a worker may wait on a file passed by
  Queue(i + 1 + ahead_);
  if (i == files_.size() || files_[i].DataAt != dataAt) return false;
  const TFileRecord& r = files_[i].Record;
  if (r.CompressedSize != record.CompressedSize || r.ExpandedSize != record.ExpandedSize ||
      r.Checksum != record.Checksum || r.Method != record.Method || r.Lock != record.Lock)
    return false;
  TJob& job = jobs_[i];
  TLockHold lock(mutex_);
  if (!job.queued) return false;
  bool canQueue = true;
  for (;;) {
    // While the file is not ready, the walk queues the files after it, as far as the memory
    // allows, so that the other workers have something to do meanwhile.
    while (canQueue && job.pieces.empty() && !job.done) {
      lock.Unlock();
      const size_t before = queued_;
      Queue(queued_ + 1);
      canQueue = queued_ > before;
      lock.Relock();
    }
    forWalk_.Wait(lock, [&] { return !job.pieces.empty() || job.done; });
    if (job.pieces.empty()) break;
    TExpandedPiece piece = std::move(job.pieces.front());
    job.pieces.pop_front();
    const bool roomWaited = waitingForRoom_ > 0;
    lock.Unlock();
    if (roomWaited) forRoom_.WakeAll();
    write(piece);
    piece.Bytes.clear();
    lock.Relock();
    if (piece.Bytes.capacity() == kExpandAheadPieceBytes) spare_.push_back(std::move(piece.Bytes));
  }
  error = job.error;
  Release(job);
  cursor_ = i + 1;
  lock.Unlock();
  Queue(cursor_ + ahead_);  // what waited for this file's memory
  return true;
}

}  // namespace wendrix
