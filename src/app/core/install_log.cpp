/*
 * Writes the install log through a C stdio file opened for binary writing, so each line ends in CR
 * LF exactly as given; every line is flushed at once, and a failed open, write, flush or close
 * raises EInOutError with the path and the system's text.
 */
#include "app/core/install_log.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "compress/exceptions.h"
#include "compress/io/file_system.h"

namespace wendrix {

namespace {

std::string SystemText(int error) { return std::strerror(error); }

}  // namespace

TInstallLog::TInstallLog(std::string path) : path_(std::move(path)) {
  file_ = OpenHostFile(HostPath(path_), "wb");
  if (!file_) throw EInOutError("Could not create " + path_ + ": " + SystemText(errno));
}

TInstallLog::~TInstallLog() {
  if (file_) std::fclose(file_);
}

void TInstallLog::WriteLine(const std::string& line) {
  if (!file_) throw EInOutError("Could not write " + path_ + ": the file is closed");
  const std::string bytes = line + "\r\n";
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
    throw EInOutError("Could not write " + path_ + ": " + SystemText(errno));
}

void TInstallLog::Close() {
  if (!file_) return;
  // file_ is emptied before fclose, so a failing close is never tried again by a second Close or
  // by the destructor.
  std::FILE* file = std::exchange(file_, nullptr);
  errno = 0;
  if (std::fclose(file) != 0) throw EInOutError("Could not write " + path_ + ": " + SystemText(errno));
}

}  // namespace wendrix
