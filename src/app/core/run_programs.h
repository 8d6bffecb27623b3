// The programs of [Run] and [UninstallRun]: what their exit codes mean, how the configuration
// names a registry entry whose presence skips one, and the interface through which the setup and
// the uninstaller start them (the Windows one in win32/run_program.h, fakes in the tests).
// Header only: the uninstaller, which links none of the setup's logic, judges codes alike.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wendrix {

// The codes installers give for "done, a restart finishes it" (ERROR_SUCCESS_REBOOT_REQUIRED)
// and "done, a restart was started" (ERROR_SUCCESS_REBOOT_INITIATED).
inline constexpr uint32_t kProgramRestartNeeded = 3010;
inline constexpr uint32_t kProgramRestartStarted = 1641;

enum class TRunVerdict { Succeeded, RestartNeeded, Failed };

// 0 succeeded; 3010 and 1641 succeeded with a restart needed; anything else failed, unless the
// entry ignores its exit code (then it succeeded, whatever the code).
constexpr TRunVerdict JudgeExitCode(uint32_t code, bool ignoreExitCode) {
  if (ignoreExitCode) return TRunVerdict::Succeeded;
  if (code == 0) return TRunVerdict::Succeeded;
  if (code == kProgramRestartNeeded || code == kProgramRestartStarted) return TRunVerdict::RestartNeeded;
  return TRunVerdict::Failed;
}

// One program to start, its constants expanded.
struct TRunRequest {
  std::string program;  // a full path; with shellExec also a document or a URL
  std::string parameters;
  std::string workingDir;  // "" the program's folder
  bool wait = true;
  bool hidden = false;
  bool shellExec = false;
  bool asOriginalUser = false;
};

struct TRunResult {
  bool started = false;
  std::string error;       // why it did not start or could not be waited for
  uint32_t exitCode = 0;   // when started and waited for; 0 for one not waited for
};

class TProgramRunner {
 public:
  virtual ~TProgramRunner() = default;
  // Starts the program and, when asked, waits for its end; `idle` is called now and then while
  // it waits (the window's messages).
  virtual TRunResult Run(const TRunRequest& request, const std::function<void()>& idle) = 0;
};

// An OnlyIfMissing value: "ROOT\Subkey" names a key, "ROOT\Subkey|Name" a value in it. ROOT is
// HKLM, HKCU or HKA (the scope's root).
struct TRegistryProbe {
  std::string root;  // "HKLM", "HKCU" or "HKA" as written in capitals
  std::string key;
  std::optional<std::string> value;  // set: the value's name ("" the key's default value)
};

inline std::optional<TRegistryProbe> ParseRegistryProbe(std::string_view text) {
  const size_t slash = text.find('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string root(text.substr(0, slash));
  for (char& c : root)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (root != "HKLM" && root != "HKCU" && root != "HKA") return std::nullopt;
  std::string_view rest = text.substr(slash + 1);
  TRegistryProbe probe{root, {}, std::nullopt};
  if (const size_t bar = rest.find('|'); bar != std::string_view::npos) {
    probe.value = std::string(rest.substr(bar + 1));
    rest = rest.substr(0, bar);
  }
  if (rest.empty() || rest.front() == '\\' || rest.back() == '\\' || rest.find("\\\\") != std::string_view::npos)
    return std::nullopt;
  probe.key = std::string(rest);
  return probe;
}

}  // namespace wendrix
