// The C and C++ runtimes linked into our programs call a few ANSI functions of kernel32 (thread
// primitives, error texts, debug output, and in 32-bit programs the unwinder's DLL lookup). Their import slots are defined here and point at
// wide-function versions, so that the programs import no ANSI function at all. Linked as an
// object into each program: a library member would not be pulled in before the runtimes are.
#include <windows.h>

#include <string>

#include "win32/wide_text.h"

// The import slots' symbol names: 32-bit names carry the stdcall decoration.
#if defined(_WIN64)
#define WENDRIX_IMPORT_SLOT(name, argumentBytes) "__imp_" #name
#else
#define WENDRIX_IMPORT_SLOT(name, argumentBytes) "__imp__" #name "@" #argumentBytes
#endif

namespace {

std::wstring WideOrEmpty(LPCSTR text) { return text ? wendrix::win::Wide(text) : std::wstring(); }

HANDLE WINAPI WideCreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
  const std::wstring wide = WideOrEmpty(name);
  return CreateEventW(attributes, manualReset, initialState, name ? wide.c_str() : nullptr);
}

HANDLE WINAPI WideCreateSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCSTR name) {
  const std::wstring wide = WideOrEmpty(name);
  return CreateSemaphoreW(attributes, initial, maximum, name ? wide.c_str() : nullptr);
}

void WINAPI WideOutputDebugString(LPCSTR text) { OutputDebugStringW(WideOrEmpty(text).c_str()); }

// The runtimes ask for system texts only (no inserts); anything else is refused.
DWORD WINAPI WideFormatMessage(DWORD flags, LPCVOID source, DWORD id, DWORD language, LPSTR buffer, DWORD size,
                               va_list* arguments) {
  if ((flags & FORMAT_MESSAGE_FROM_STRING) || !(flags & FORMAT_MESSAGE_IGNORE_INSERTS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LPWSTR wide = nullptr;
  const DWORD length = FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, source, id, language,
                                      reinterpret_cast<LPWSTR>(&wide), 0, nullptr);
  if (length == 0) return 0;
  const std::string text = wendrix::win::Utf8(std::wstring_view(wide, length));
  LocalFree(wide);
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    auto* out = static_cast<char*>(LocalAlloc(LMEM_FIXED, text.size() + 1));
    if (!out) return 0;
    text.copy(out, text.size());
    out[text.size()] = '\0';
    *reinterpret_cast<char**>(buffer) = out;
    return static_cast<DWORD>(text.size());
  }
  if (!buffer || text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  return static_cast<DWORD>(text.size());
}

#if !defined(_WIN64)
// The 32-bit start-up code looks for the unwinder's DLL by name.
HMODULE WINAPI WideGetModuleHandle(LPCSTR name) { return GetModuleHandleW(name ? WideOrEmpty(name).c_str() : nullptr); }
HMODULE WINAPI WideLoadLibrary(LPCSTR name) { return LoadLibraryW(WideOrEmpty(name).c_str()); }
#endif

}  // namespace

extern "C" {
extern void* const kCreateEventSlot __asm__(WENDRIX_IMPORT_SLOT(CreateEventA, 16));
extern void* const kCreateSemaphoreSlot __asm__(WENDRIX_IMPORT_SLOT(CreateSemaphoreA, 16));
extern void* const kOutputDebugStringSlot __asm__(WENDRIX_IMPORT_SLOT(OutputDebugStringA, 4));
extern void* const kFormatMessageSlot __asm__(WENDRIX_IMPORT_SLOT(FormatMessageA, 28));
void* const kCreateEventSlot = reinterpret_cast<void*>(&WideCreateEvent);
void* const kCreateSemaphoreSlot = reinterpret_cast<void*>(&WideCreateSemaphore);
void* const kOutputDebugStringSlot = reinterpret_cast<void*>(&WideOutputDebugString);
void* const kFormatMessageSlot = reinterpret_cast<void*>(&WideFormatMessage);
#if !defined(_WIN64)
// Read only by GCC's 32-bit start-up object (crtbegin.o), which looks up its unwinder DLL through
// these two slots; they hold the wide calls above, so no ANSI function is imported or called.
extern void* const kGetModuleHandleSlot __asm__(WENDRIX_IMPORT_SLOT(GetModuleHandleA, 4));
extern void* const kLoadLibrarySlot __asm__(WENDRIX_IMPORT_SLOT(LoadLibraryA, 4));
void* const kGetModuleHandleSlot = reinterpret_cast<void*>(&WideGetModuleHandle);
void* const kLoadLibrarySlot = reinterpret_cast<void*>(&WideLoadLibrary);
#endif
}
