#include "compress/archive/archive_pipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "compress/io/file_system.h"
#include "compress/lzm/solid_writer.h"

namespace wendrix {
namespace {

// What a worker left for one file: its coded form, a note that it is too large to code ahead,
// or the error that coding it raised.
struct TSlot {
  bool ready = false;
  bool codeInTurn = false;
  int64_t reserved = 0;  // bytes of the budget it holds until taken
  TCodedFile coded;
  std::exception_ptr error;
};

class TPipeline {
 public:
  TPipeline(uint8_t method, int32_t key, const std::vector<TDiskFileToAdd>& files, unsigned threads, int64_t budget)
      : method_(method), key_(key), files_(files), slots_(files.size()), ahead_(4 * threads), budget_(budget) {
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~TPipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (auto& w : workers_) w.join();
  }
  TPipeline(const TPipeline&) = delete;
  TPipeline& operator=(const TPipeline&) = delete;

  // Waits for file i, takes its slot and lets the workers move one file further ahead.
  TSlot Take(size_t i) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slots_[i].ready; });
    TSlot slot = std::move(slots_[i]);
    slots_[i] = TSlot{};
    taken_ = i + 1;
    reserved_ -= slot.reserved;
    lock.unlock();
    changed_.notify_all();
    return slot;
  }

 private:
  void Work() {
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || (next_ < files_.size() && next_ < taken_ + ahead_); });
        if (stopping_) return;
        i = next_++;
      }
      TSlot slot;
      TFileFacts facts;
      const int64_t size = ReadFileFacts(files_[i].Path, facts) ? facts.Size : 0;
      slot.codeInTurn = size > budget_;
      // Budget is taken in the files' order, so a file waits only for files before it, which the
      // caller takes in turn: no file can wait on one after it.
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          return stopping_ || (reservedUpTo_ == i && (slot.codeInTurn || reserved_ + size <= budget_));
        });
        if (stopping_) return;
        if (!slot.codeInTurn) slot.reserved = size;
        reserved_ += slot.reserved;
        reservedUpTo_ = i + 1;
      }
      changed_.notify_all();
      if (!slot.codeInTurn) {
        try {
          slot.coded = CodeDiskFile(files_[i].StoredName, files_[i].Path, method_, key_, files_[i].FileDate);
        } catch (...) {
          slot.error = std::current_exception();
        }
      }
      slot.ready = true;
      {
        std::lock_guard lock(mutex_);
        slots_[i] = std::move(slot);
      }
      changed_.notify_all();
    }
  }

  const uint8_t method_;
  const int32_t key_;
  const std::vector<TDiskFileToAdd>& files_;
  std::vector<TSlot> slots_;
  const size_t ahead_;
  const int64_t budget_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;          // next file a worker takes
  size_t taken_ = 0;         // files the caller has taken
  size_t reservedUpTo_ = 0;  // files that hold their budget (or need none)
  int64_t reserved_ = 0;     // bytes held by files coded ahead and not yet taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

void AddDiskFiles(TArchiveWriter& writer, const std::vector<TDiskFileToAdd>& files, unsigned threads,
                  const std::function<void(size_t)>& beforeFile,
                  const std::function<void(size_t, const TFileRecord&)>& afterFile, int64_t aheadBudget) {
  if (IsSolidMethod(writer.Method())) return AddDiskFilesSolid(writer, files, threads, beforeFile, afterFile);
  if (threads <= 1 || files.size() <= 1) {
    for (size_t i = 0; i < files.size(); ++i) {
      if (beforeFile) beforeFile(i);
      const TFileRecord r = writer.AddDiskFile(files[i].StoredName, files[i].Path, files[i].FileDate);
      if (afterFile) afterFile(i, r);
    }
    return;
  }
  if (aheadBudget <= 0) aheadBudget = static_cast<int64_t>(threads) * kCodedAheadBytesPerThread;
  TPipeline pipeline(writer.Method(), writer.Key(), files, threads, aheadBudget);
  for (size_t i = 0; i < files.size(); ++i) {
    TSlot slot = pipeline.Take(i);
    if (beforeFile) beforeFile(i);
    if (slot.error) std::rethrow_exception(slot.error);
    const TFileRecord r = slot.codeInTurn ? writer.AddDiskFile(files[i].StoredName, files[i].Path, files[i].FileDate)
                                          : writer.AddCoded(files[i].StoredName, slot.coded);
    if (afterFile) afterFile(i, r);
  }
}

}  // namespace wendrix
