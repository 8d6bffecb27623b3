#include "compress/sys/threads.h"

namespace wendrix {

void TLock::Acquire() { mutex_.lock(); }
void TLock::Release() { mutex_.unlock(); }

void TSignal::Wait(TLockHold& hold) {
  // The hold keeps owning the mutex: the unique_lock only lends it to the wait.
  std::unique_lock<std::mutex> lent(hold.lock_.mutex_, std::adopt_lock);
  variable_.wait(lent);
  lent.release();
}
void TSignal::WakeOne() { variable_.notify_one(); }
void TSignal::WakeAll() { variable_.notify_all(); }

void TWorkerThread::Start() {
  thread_ = std::thread([job = job_.get()] { RunJob(*job); });
}

void TWorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace wendrix
