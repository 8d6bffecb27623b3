// The few threading pieces the expansion needs: a lock, a signal to wait on under it, and a
// worker thread. On Windows they are the system's own slim lock, condition variable and thread,
// which keeps the thread, condition and error classes of the C++ runtime out of the setup.
#pragma once
#include <memory>
#include <utility>

#if !defined(_WIN32)
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace wendrix {

class TLock {
 public:
  TLock() = default;
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;
  void Acquire();
  void Release();

 private:
  friend class TSignal;
#if defined(_WIN32)
  void* slim_ = nullptr;  // an SRWLOCK, which is one pointer and starts zeroed
#else
  std::mutex mutex_;
#endif
};

// Holds a lock for its scope; can let it go and take it again meanwhile.
class TLockHold {
 public:
  explicit TLockHold(TLock& lock) : lock_(lock) { lock_.Acquire(); }
  ~TLockHold() {
    if (held_) lock_.Release();
  }
  TLockHold(const TLockHold&) = delete;
  TLockHold& operator=(const TLockHold&) = delete;
  void Unlock() {
    lock_.Release();
    held_ = false;
  }
  void Relock() {
    lock_.Acquire();
    held_ = true;
  }

 private:
  friend class TSignal;
  TLock& lock_;
  bool held_ = true;
};

class TSignal {
 public:
  TSignal() = default;
  TSignal(const TSignal&) = delete;
  TSignal& operator=(const TSignal&) = delete;
  // Waits until woken, with the held lock let go meanwhile; may wake without cause.
  void Wait(TLockHold& hold);
  template <class Ready>
  void Wait(TLockHold& hold, Ready ready) {
    while (!ready()) Wait(hold);
  }
  void WakeOne();
  void WakeAll();

 private:
#if defined(_WIN32)
  void* variable_ = nullptr;  // a CONDITION_VARIABLE, one pointer that starts zeroed
#else
  std::condition_variable variable_;
#endif
};

// A thread running one task; joined before it is destroyed.
class TWorkerThread {
 public:
  template <class Task>
  explicit TWorkerThread(Task task) : job_(std::make_unique<TJob<Task>>(std::move(task))) {
    Start();
  }
  ~TWorkerThread() { Join(); }
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;
  void Join();

 private:
  struct TJobBase {
    virtual ~TJobBase() = default;
    virtual void Run() = 0;
  };
  template <class Task>
  struct TJob : TJobBase {
    explicit TJob(Task t) : task(std::move(t)) {}
    void Run() override { task(); }
    Task task;
  };
  void Start();
  static void RunJob(TJobBase& job) { job.Run(); }

  std::unique_ptr<TJobBase> job_;
#if defined(_WIN32)
  static unsigned __stdcall Entry(void* job);
  void* handle_ = nullptr;
#else
  std::thread thread_;
#endif
};

}  // namespace wendrix
