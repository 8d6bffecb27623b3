/*
 * Windows forms of the lock, signal and worker thread: SRW locks and condition variables kept in
 * the header's pointer fields, and threads started with _beginthreadex.
 */
#include <windows.h>

#include <process.h>

#include <new>

#include "compress/sys/threads.h"

namespace wendrix {

// Slim and Variable reinterpret a pointer field as the system object, which holds only while the
// sizes match.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

namespace {
SRWLOCK* Slim(void*& p) { return reinterpret_cast<SRWLOCK*>(&p); }
CONDITION_VARIABLE* Variable(void*& p) { return reinterpret_cast<CONDITION_VARIABLE*>(&p); }
}  // namespace

unsigned __stdcall TWorkerThread::Entry(void* job) {
  RunJob(*static_cast<TJobBase*>(job));
  return 0;
}

void TLock::Acquire() { AcquireSRWLockExclusive(Slim(slim_)); }
void TLock::Release() { ReleaseSRWLockExclusive(Slim(slim_)); }

// Flags 0 waits in exclusive mode, as Acquire takes the lock.
void TSignal::Wait(TLockHold& hold) { SleepConditionVariableSRW(Variable(variable_), Slim(hold.lock_.slim_), INFINITE, 0); }
void TSignal::WakeOne() { WakeConditionVariable(Variable(variable_)); }
void TSignal::WakeAll() { WakeAllConditionVariable(Variable(variable_)); }

void TWorkerThread::Start() {
  // _beginthreadex rather than CreateThread: the C runtime sets up its per-thread state.
  handle_ = reinterpret_cast<void*>(_beginthreadex(nullptr, 0, Entry, job_.get(), 0, nullptr));
  if (!handle_) throw std::bad_alloc();
}

void TWorkerThread::Join() {
  if (!handle_) return;
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
  // Nulling the handle lets the destructor's Join do nothing after an explicit one.
  handle_ = nullptr;
}

}  // namespace wendrix
