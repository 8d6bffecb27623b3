// The install log file: created empty (an older one is replaced), one line at a time, each
// line ended by CR LF and flushed to the system at once, so that a setup that stops half-way
// leaves a log of everything it created until then.
#pragma once
#include <cstdio>
#include <string>

namespace wendrix {

class TInstallLog {
 public:
  // Creates the file. Raises EInOutError "Could not create <path>: <system text>".
  explicit TInstallLog(std::string path);
  ~TInstallLog();
  TInstallLog(const TInstallLog&) = delete;
  TInstallLog& operator=(const TInstallLog&) = delete;

  // Writes the line and CR LF and flushes them. Raises EInOutError
  // "Could not write <path>: <system text>" (a full disk, a lost drive).
  void WriteLine(const std::string& line);
  // Closes the file; raises as WriteLine when the last bytes cannot be written.
  void Close();

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace wendrix
