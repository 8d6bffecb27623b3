#include "compress/archive_expand_ahead.h"

#include <utility>

#include "compress/run_method.h"

#include "compress/archiver.h"

namespace wendrix {

TExpandAhead::TExpandAhead(TStream& stream, std::vector<TAheadFile> files, std::string compressId, int32_t key,
                           unsigned threads, int64_t budget)
    : stream_(stream),
      files_(std::move(files)),
      compressId_(std::move(compressId)),
      key_(key),
      ahead_(4 * static_cast<size_t>(threads)),
      budget_(budget),
      jobs_(files_.size()) {
  Queue(ahead_);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

TExpandAhead::~TExpandAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& w : workers_) w.join();
}

// Reads the packed data of the files up to upTo (on the walk's thread, the stream's position
// kept) and hands them to the workers.
void TExpandAhead::Queue(size_t upTo) {
  if (upTo > files_.size()) upTo = files_.size();
  if (queued_ >= upTo) return;
  const int64_t keep = stream_.Position();
  for (size_t k = queued_; k < upTo; ++k) {
    const TAheadFile& f = files_[k];
    std::vector<uint8_t> packed;
    const int64_t cost = static_cast<int64_t>(f.Record.CompressedSize) + f.Record.ExpandedSize;
    bool ok = f.Record.CompressedSize >= 0 && f.Record.ExpandedSize >= 0 && cost <= budget_ &&
              f.Record.Method < kMethodCount && f.Record.Method != kMethodCustom;
    {
      // The file waits for the ones before it to be taken; queued in order, it never waits on
      // a file after it.
      std::lock_guard lock(mutex_);
      if (ok && held_ > 0 && held_ + cost > budget_) break;
    }
    if (ok) {
      packed.resize(static_cast<size_t>(f.Record.CompressedSize));
      stream_.SetPosition(f.DataAt);
      // A short archive is left to the walk, which meets its end in turn.
      ok = packed.empty() ||
           stream_.Read(packed.data(), static_cast<int32_t>(packed.size())) == static_cast<int32_t>(packed.size());
    }
    std::lock_guard lock(mutex_);
    if (ok) {
      jobs_[k].packed = std::move(packed);
      jobs_[k].cost = cost;
      jobs_[k].queued = true;
      held_ += cost;
    }
    queued_ = k + 1;
  }
  stream_.SetPosition(keep);
  changed_.notify_all();
}

void TExpandAhead::Work() {
  for (;;) {
    size_t i;
    std::vector<uint8_t> packed;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] {
        while (nextJob_ < queued_ && (!jobs_[nextJob_].queued || nextJob_ < cursor_)) ++nextJob_;
        return stopping_ || nextJob_ < queued_;
      });
      if (stopping_) return;
      i = nextJob_++;
      packed = std::move(jobs_[i].packed);
    }
    TExpandedFile result = Expand(files_[i], packed);
    {
      std::lock_guard lock(mutex_);
      if (i < cursor_) continue;  // the walk has passed it by
      jobs_[i].result = std::move(result);
      jobs_[i].done = true;
    }
    changed_.notify_all();
  }
}

void TExpandAhead::Release(TJob& job) {
  held_ -= job.cost;
  job = TJob{};
}

TExpandedFile TExpandAhead::Expand(const TAheadFile& f, const std::vector<uint8_t>& packed) const {
  TExpandedFile out;
  TArchiver archiver;
  archiver.Key = key_;
  archiver.OnShowProgress = [&out](int32_t& percent) { out.Progress.push_back(percent); };
  TReadOnlyMemoryStream source(packed.data(), static_cast<int64_t>(packed.size()));
  TMemoryStream target;
  // Room for the size the record gives (within the budget), so the bytes are not moved as they
  // grow and the memory held is what the budget counts.
  target.Bytes().reserve(static_cast<size_t>(f.Record.ExpandedSize));
  try {
    archiver.ExpandFile(&target, &source, f.Record.CompressedSize, f.Record.ExpandedSize, f.Record.Checksum,
                        f.Record.Method, compressId_, f.Record.Lock);
  } catch (...) {
    out.Error = std::current_exception();
  }
  out.SourceRead = source.Position();
  out.Bytes = std::move(target.Bytes());
  return out;
}

bool TExpandAhead::Take(int64_t dataAt, const TFileRecord& record, TExpandedFile& out) {
  size_t i = cursor_;
  while (i < files_.size() && files_[i].DataAt < dataAt) ++i;
  {
    std::lock_guard lock(mutex_);
    for (size_t k = cursor_; k < i && k < queued_; ++k) Release(jobs_[k]);  // passed by: dropped
    cursor_ = i;
  }
  Queue(i + 1 + ahead_);
  if (i == files_.size() || files_[i].DataAt != dataAt) return false;
  const TFileRecord& r = files_[i].Record;
  if (r.CompressedSize != record.CompressedSize || r.ExpandedSize != record.ExpandedSize ||
      r.Checksum != record.Checksum || r.Method != record.Method || r.Lock != record.Lock)
    return false;
  {
    std::unique_lock lock(mutex_);
    if (!jobs_[i].queued) return false;
    changed_.wait(lock, [&] { return jobs_[i].done; });
    out = std::move(jobs_[i].result);
    Release(jobs_[i]);
    cursor_ = i + 1;
  }
  Queue(cursor_ + ahead_);  // what waited for this file's memory
  return true;
}

}  // namespace wendrix
