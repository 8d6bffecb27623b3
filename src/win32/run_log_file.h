// The administrator's log file of one run (/LOG), written line by line as the run goes, so that
// what was done is on disk even when the program is stopped.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace wendrix::win {

class TRunLogFile {
 public:
  // name empty: the first free "<kind> YYYY-MM-DD #NNN.txt" (001 to 999) in the temporary
  // folder, made new, so that nobody's file or link is followed or written to. A named file
  // replaces a file of that name; a link of that name is removed, never followed. Returns null
  // with the reason in error when no file could be made.
  static std::unique_ptr<TRunLogFile> Open(const std::string& name, std::string_view kind, std::string& error);
  ~TRunLogFile();
  TRunLogFile(const TRunLogFile&) = delete;
  TRunLogFile& operator=(const TRunLogFile&) = delete;

  // The text with the local time before it; UTF-8.
  void Line(std::string_view text);
  const std::string& Path() const { return path_; }

 private:
  TRunLogFile(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {}
  HANDLE file_;
  std::string path_;
};

// The log's description of the system: "10.0 build 19045, 64-bit".
std::string WindowsDescription();

}  // namespace wendrix::win
