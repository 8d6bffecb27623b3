// The C++ runtime keeps two pieces of state that threads share: the guards of function-local
// statics, and each thread's record of the exceptions it is handling. Built for the posix thread
// model, it keeps them with winpthread's once-flags, keys and condition variables, which bring
// about 20 KB of thread emulation into the setup. These definitions take their place at link
// time with the system's own slim lock, condition variable and thread-local slot. Every function
// the runtime's objects (guard.o, eh_globals.o) define is defined here, so that neither is linked
// as well; the semantics are the runtime's.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>

namespace {

SRWLOCK guardLock = SRWLOCK_INIT;
CONDITION_VARIABLE guardDone = CONDITION_VARIABLE_INIT;

// A guard is 64 bits: its first byte says the static is made (the compiler's code tests only
// that one), its second that a thread is making it.
std::atomic_ref<uint8_t> Made(int64_t* guard) { return std::atomic_ref<uint8_t>(reinterpret_cast<uint8_t*>(guard)[0]); }
uint8_t& Making(int64_t* guard) { return reinterpret_cast<uint8_t*>(guard)[1]; }

// One thread's exceptions in flight, in the layout the runtime's handlers use.
struct TExceptionGlobals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

std::atomic<DWORD> globalsSlot{TLS_OUT_OF_INDEXES};

DWORD GlobalsSlot() {
  DWORD slot = globalsSlot.load(std::memory_order_acquire);
  if (slot != TLS_OUT_OF_INDEXES) return slot;
  DWORD fresh = TlsAlloc();
  if (fresh == TLS_OUT_OF_INDEXES) std::terminate();
  if (!globalsSlot.compare_exchange_strong(slot, fresh, std::memory_order_acq_rel)) {
    TlsFree(fresh);  // another thread's slot came first
    return slot;
  }
  return fresh;
}

}  // namespace

extern "C" {

// 1: the caller makes the static and then calls release (or abort if its constructor throws);
// 0: it is made. A thread that finds another making it waits until that one is done.
int __cxa_guard_acquire(int64_t* guard) {
  if (Made(guard).load(std::memory_order_acquire)) return 0;
  AcquireSRWLockExclusive(&guardLock);
  for (;;) {
    if (Made(guard).load(std::memory_order_relaxed)) {
      ReleaseSRWLockExclusive(&guardLock);
      return 0;
    }
    if (!Making(guard)) {
      Making(guard) = 1;
      ReleaseSRWLockExclusive(&guardLock);
      return 1;
    }
    SleepConditionVariableSRW(&guardDone, &guardLock, INFINITE, 0);
  }
}

void __cxa_guard_release(int64_t* guard) {
  AcquireSRWLockExclusive(&guardLock);
  Making(guard) = 0;
  Made(guard).store(1, std::memory_order_release);
  ReleaseSRWLockExclusive(&guardLock);
  WakeAllConditionVariable(&guardDone);
}

void __cxa_guard_abort(int64_t* guard) {
  AcquireSRWLockExclusive(&guardLock);
  Making(guard) = 0;
  ReleaseSRWLockExclusive(&guardLock);
  WakeAllConditionVariable(&guardDone);
}

// A thread's record is made the first time it throws and lives as long as the program: the
// setup runs a handful of threads, each a few bytes.
// The thread's last error is kept: a handler may still read the error of the call that failed.
void* __cxa_get_globals() {
  const DWORD lastError = GetLastError();
  const DWORD slot = GlobalsSlot();
  void* globals = TlsGetValue(slot);
  if (!globals) {
    globals = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(TExceptionGlobals));
    if (!globals || !TlsSetValue(slot, globals)) std::terminate();
  }
  SetLastError(lastError);
  return globals;
}

void* __cxa_get_globals_fast() { return __cxa_get_globals(); }

}  // extern "C"
