#include "compress/lzm/lzm_block_ahead.h"

#include <exception>
#include <new>
#include <utility>

#include "compress/exceptions.h"

namespace wendrix {

// One block queued for the worker; the reader of the walk takes its bytes through it.
struct TLzmBlockAhead::TJob final : TLzmExpandedSource, TLzmExpandSteps {
  explicit TJob(TLzmBlockAhead& ahead) : owner(ahead) {}
  size_t Await(int64_t from, const uint8_t*& out) override { return owner.Await(*this, from, out); }
  bool Step(const uint8_t* expanded, size_t count) override {
    TLockHold lock(owner.mutex_);
    if (owner.stopping_ || dropped) return false;
    bytes = expanded;
    ready = count;
    lock.Unlock();
    owner.forWalk_.WakeAll();
    return true;
  }

  TLzmBlockAhead& owner;
  // Until the worker is done with it: the block's packed bytes and the reader over them.
  std::vector<uint8_t> packed;
  std::unique_ptr<TReadOnlyMemoryStream> source;
  std::unique_ptr<TLzmBlockReader> reader;
  int32_t fileCount = 0;
  int32_t expandedSize = 0;
  // Under the lock: the block's bytes expanded so far, and how the expansion ended.
  const uint8_t* bytes = nullptr;
  size_t ready = 0;
  bool started = false, running = false, done = false;
  bool dropped = false;  // the walk has passed it by: the worker stops at its next step
  std::exception_ptr error;
  std::unique_ptr<uint8_t[]> whole;  // the buffer, once the worker is done
};

TLzmBlockAhead::TLzmBlockAhead(TBufferedReadStream& stream, std::vector<TAheadBlock> blocks, int32_t key)
    : stream_(stream), blocks_(std::move(blocks)), key_(key), jobs_(blocks_.size()) {
  if (!blocks_.empty()) worker_ = std::make_unique<TWorkerThread>([this] { Work(); });
}

TLzmBlockAhead::~TLzmBlockAhead() {
  {
    TLockHold lock(mutex_);
    stopping_ = true;
  }
  forWorker_.WakeAll();
  if (worker_) worker_->Join();
}

void TLzmBlockAhead::Release(TJob& job) {
  job.reader.reset();
  job.source.reset();
  std::vector<uint8_t>().swap(job.packed);
  job.whole.reset();
  job.bytes = nullptr;
  job.ready = 0;
}

// Reads the block's packed bytes and header here, so that the worker touches no stream; a block
// that does not look sound, or that its buffer cannot hold whole, is left to the walk's reader,
// which meets its faults in turn.
void TLzmBlockAhead::Queue(size_t i) {
  if (i >= blocks_.size() || jobs_[i]) return;
  const TAheadBlock& b = blocks_[i];
  if (b.CompressedSize < kLzmBlockHeaderSize || b.CompressedSize > stream_.Size() - b.DataAt) return;
  auto job = std::make_unique<TJob>(*this);
  try {
    job->packed.resize(static_cast<size_t>(b.CompressedSize));
  } catch (const std::bad_alloc&) {
    return;  // the walk's reader needs no copy of the packed bytes
  }
  if (stream_.ReadAt(b.DataAt, job->packed.data(), b.CompressedSize) != b.CompressedSize) return;
  job->source = std::make_unique<TReadOnlyMemoryStream>(job->packed.data(), b.CompressedSize);
  try {
    job->reader = std::make_unique<TLzmBlockReader>(*job->source, 0, b.CompressedSize, key_, b.Lock == kLockScrambled,
                                                  b.Method);
  } catch (const Exception&) {
    return;
  }
  if (!job->reader->FitsItsBuffer()) return;
  job->fileCount = job->reader->Header().FileCount;
  job->expandedSize = job->reader->Header().ExpandedSize;
  {
    TLockHold lock(mutex_);
    jobs_[i] = std::move(job);
  }
  forWorker_.WakeOne();
}

void TLzmBlockAhead::Open(int64_t dataAt, const TFileRecord& record, TLzmBlockReader& reader) {
  size_t i = cursor_;
  while (i < blocks_.size() && blocks_[i].DataAt < dataAt) ++i;
  {
    TLockHold lock(mutex_);
    for (size_t k = cursor_; k < i; ++k)
      if (jobs_[k] && !jobs_[k]->dropped) {
        jobs_[k]->dropped = true;
        if (!jobs_[k]->running) Release(*jobs_[k]);
      }
    cursor_ = i;
  }
  if (i == blocks_.size() || blocks_[i].DataAt != dataAt || blocks_[i].CompressedSize != record.CompressedSize ||
      blocks_[i].Lock != record.Lock)
    return;
  // Two blocks expand side by side: the walk expands a block the worker does not hold while the
  // worker expands the next, and a block taken from the worker goes fast, so the worker then
  // moves on to the next but one, which it expands while the walk expands the one between.
  TJob* job = jobs_[i].get();
  if (job && job->fileCount == reader.Header().FileCount && job->expandedSize == reader.Header().ExpandedSize)
    reader.SetExpandedSource(job);
  Queue(job ? i + 2 : i + 1);
}

void TLzmBlockAhead::Work() {
  for (;;) {
    TJob* job = nullptr;
    {
      TLockHold lock(mutex_);
      // Only blocks up to the next but one from the walk's are ever queued.
      forWorker_.Wait(lock, [&] {
        for (size_t k = cursor_; k < jobs_.size() && k < cursor_ + 3 && !job; ++k)
          if (jobs_[k] && !jobs_[k]->started) job = jobs_[k].get();
        return stopping_ || job;
      });
      if (stopping_) return;
      job->started = job->running = true;
    }
    Expand(*job);
  }
}

void TLzmBlockAhead::Expand(TJob& job) {
  std::unique_ptr<uint8_t[]> whole;
  std::exception_ptr error;
  try {
    whole = job.reader->ExpandWhole(job);
  } catch (...) {
    error = std::current_exception();
  }
  TLockHold lock(mutex_);
  // After an error the reader keeps the buffer that holds the bytes already handed out.
  if (!error) {
    job.reader.reset();
    job.source.reset();
    std::vector<uint8_t>().swap(job.packed);
  }
  job.whole = std::move(whole);
  job.error = error;
  job.done = true;
  job.running = false;
  if (job.dropped) Release(job);
  lock.Unlock();
  forWalk_.WakeAll();
}

size_t TLzmBlockAhead::Await(TJob& job, int64_t from, const uint8_t*& bytes) {
  TLockHold lock(mutex_);
  forWalk_.Wait(lock, [&] { return static_cast<int64_t>(job.ready) > from || job.done; });
  if (static_cast<int64_t>(job.ready) > from) {
    bytes = job.bytes + from;
    return job.ready - static_cast<size_t>(from);
  }
  if (job.error) std::rethrow_exception(job.error);
  throw EDataEndsEarly(kMsgDataEndsEarly);
}

}  // namespace wendrix
