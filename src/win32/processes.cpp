/*
 * Lists the running processes, reads their command lines, closes them and starts programs.
 * RunningProcesses takes a ToolHelp snapshot and keeps only the processes it can open, along with
 * their image paths. ProcessCommandLine looks up NtQueryInformationProcess at run time. It asks
 * for the command-line class first and falls back to reading the process block. CloseProcesses
 * posts WM_CLOSE to every target before waiting on any of them, so all of them shut down at once
 * under one shared deadline. Each process handle is a TOwnedHandle, which closes it when it leaves
 * scope.
 */
#include "win32/processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <memory>

#include "win32/wide_text.h"

namespace wendrix::win {
namespace {

// NtQueryInformationProcess's class for a process's command line (Windows 8.1 and later, and
// Wine); the function is looked up, not imported, so that nothing of ntdll is imported.
constexpr ULONG kProcessCommandLineInformation = 60;
// Layout of a counted UTF-16 string as ntdll returns it: Length and MaximumLength count bytes, not
// characters, and no terminating zero is promised.
struct TCountedText {
  USHORT Length;
  USHORT MaximumLength;
  PWSTR Buffer;
};
using TQueryProcess = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

// unique_ptr never calls its deleter for a null pointer, so a failed OpenProcess is never passed
// to CloseHandle.
struct THandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using TOwnedHandle = std::unique_ptr<void, THandleCloser>;


TOwnedHandle OpenProgram(DWORD id, DWORD access) { return TOwnedHandle(OpenProcess(access, FALSE, id)); }

// On success size comes back as the character count without the terminator; on failure the result
// is an empty string.
std::string ImagePath(HANDLE process) {
  wchar_t path[MAX_PATH * 4];
  DWORD size = static_cast<DWORD>(std::size(path));
  if (!QueryFullProcessImageNameW(process, 0, path, &size)) return {};
  return Utf8(std::wstring_view(path, size));
}

// EnumWindows callback: it returns TRUE so every window is visited, and it posts WM_CLOSE only to
// the process's windows that have no owner, leaving owned windows to close with their owners.
BOOL CALLBACK CloseWindowOf(HWND window, LPARAM id) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(id) && !GetWindow(window, GW_OWNER)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}


// The first call only learns the size, which is capped at 1 MiB. The buffer is made of ULONGLONGs
// so the pointer inside the result is aligned. The +1 rounds up: needed 100 gives 13 elements, 104
// bytes. The result's Buffer points into this same buffer, so Length is checked against needed.
std::string CommandLineFromClass(TQueryProcess query, DWORD id) {
  TOwnedHandle process = OpenProgram(id, PROCESS_QUERY_LIMITED_INFORMATION);
  if (!process) return {};
  ULONG needed = 0;
  query(process.get(), kProcessCommandLineInformation, nullptr, 0, &needed);
  if (needed < sizeof(TCountedText) || needed > (1u << 20)) return {};
  std::unique_ptr<ULONGLONG[]> buffer(new ULONGLONG[needed / sizeof(ULONGLONG) + 1]);
  if (query(process.get(), kProcessCommandLineInformation, buffer.get(), needed, &needed) < 0) return {};
  const auto* text = reinterpret_cast<const TCountedText*>(buffer.get());
  if (!text->Buffer || text->Length > needed) return {};
  return Utf8(std::wstring_view(text->Buffer, text->Length / sizeof(wchar_t)));
}


// Where the system does not answer the command line's class (Wine, Windows before 8.1): read it
// from the process's own block, for a process of this program's bitness.
std::string CommandLineFromBlock(TQueryProcess query, DWORD id) {
  // Result of information class 0; PebBaseAddress is an address in the other process, so it can
  // only be reached through ReadProcessMemory.
  struct TBasicInformation {
    LONG_PTR ExitStatus;
    void* PebBaseAddress;
    ULONG_PTR AffinityMask;
    LONG_PTR BasePriority;
    ULONG_PTR UniqueProcessId;
    ULONG_PTR InheritedFromUniqueProcessId;
  } basic{};
  // The offsets of the process parameters in the block, and of the command line in them.
  constexpr SIZE_T kParametersAt = sizeof(void*) == 8 ? 0x20 : 0x10;
  constexpr SIZE_T kCommandLineAt = sizeof(void*) == 8 ? 0x70 : 0x40;
  TOwnedHandle process = OpenProgram(id, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ);
  if (!process || query(process.get(), 0, &basic, sizeof(basic), nullptr) < 0 || !basic.PebBaseAddress) return {};
  void* parameters = nullptr;
  TCountedText text{};
  // Two reads, first the parameters pointer and then the counted string. An odd byte length is
  // rejected because each character is two bytes.
  if (!ReadProcessMemory(process.get(), static_cast<char*>(basic.PebBaseAddress) + kParametersAt, &parameters,
                         sizeof(parameters), nullptr) ||
      !parameters ||
      !ReadProcessMemory(process.get(), static_cast<char*>(parameters) + kCommandLineAt, &text, sizeof(text), nullptr) ||
      !text.Buffer || text.Length == 0 || text.Length % 2)
    return {};
  // The string is sized to Length/2 characters, and Length bytes are read straight into it.
  std::wstring line(text.Length / sizeof(wchar_t), L'\0');
  if (!ReadProcessMemory(process.get(), text.Buffer, line.data(), text.Length, nullptr)) return {};
  return Utf8(line);
}

}  // namespace

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

// If the process list holds more than one entry with this process's id, the last one wins. The
// parent's image is compared ordinally, ignoring case.
uint32_t WaitingParentId(const std::vector<TProcess>& processes) {
  const TProcess* self = nullptr;
  for (const TProcess& process : processes)
    if (process.id == GetCurrentProcessId()) self = &process;
  if (!self || self->image.empty()) return 0;
  for (const TProcess& process : processes)
    if (process.id == self->parentId && CompareStringOrdinal(Wide(process.image).c_str(), -1, Wide(self->image).c_str(), -1, TRUE) == CSTR_EQUAL)
      return process.id;
  return 0;
}

// Processes that cannot be opened are left out; commandLine is never filled here.
std::vector<TProcess> RunningProcesses() {
  std::vector<TProcess> processes;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (TOwnedHandle process = OpenProgram(entry.th32ProcessID, PROCESS_QUERY_LIMITED_INFORMATION))
      processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, ImagePath(process.get()), {}});
  CloseHandle(snapshot);
  return processes;
}

// The lookup runs once, on the first call. An empty answer from the class, even a true empty line,
// falls through to the block.
std::string ProcessCommandLine(uint32_t id) {
  static const auto query = reinterpret_cast<TQueryProcess>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  if (!query) return {};
  std::string line = CommandLineFromClass(query, id);
  return line.empty() ? CommandLineFromBlock(query, id) : line;
}


// All handles are opened and every WM_CLOSE is posted first, so the waits below overlap.
std::vector<TCloseOutcome> CloseProcesses(const std::vector<uint32_t>& ids, bool force, int timeoutSeconds) {
  std::vector<TOwnedHandle> handles;
  for (uint32_t id : ids) {
    handles.push_back(OpenProgram(id, SYNCHRONIZE | PROCESS_TERMINATE));
    EnumWindows(CloseWindowOf, static_cast<LPARAM>(id));
  }
  // Each wait gets only what is left of the one deadline: with 10 s, a first process that ends
  // after 4 s leaves about 6 s for the rest, and a wait past the deadline is zero.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutSeconds) * 1000;
  std::vector<TCloseOutcome> outcomes;
  for (const TOwnedHandle& process : handles) {
    // A process that cannot be opened any more has ended already.
    if (!process) {
      outcomes.push_back(TCloseOutcome::Closed);
      continue;
    }
    const ULONGLONG now = GetTickCount64();
    if (WaitForSingleObject(process.get(), now < deadline ? static_cast<DWORD>(deadline - now) : 0) == WAIT_OBJECT_0)
      outcomes.push_back(TCloseOutcome::Closed);
    else if (force && TerminateProcess(process.get(), 1) && WaitForSingleObject(process.get(), 5000) == WAIT_OBJECT_0)
      outcomes.push_back(TCloseOutcome::Ended);
    else
      outcomes.push_back(TCloseOutcome::StillRunning);
  }
  return outcomes;
}

// An empty command line becomes the quoted image path. line is mutable because CreateProcessW may
// write into its command-line buffer. Both handles are closed at once, so the caller never waits
// for the program.
uint32_t StartProcess(const std::string& image, const std::string& commandLine) {
  std::wstring line = Wide(commandLine.empty() ? "\"" + image + "\"" : commandLine);
  const std::wstring folder = Wide(image.substr(0, image.find_last_of('\\')));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(Wide(image).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &started))
    return GetLastError();
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return 0;
}

}  // namespace wendrix::win
