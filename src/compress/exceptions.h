// Exception classes of the engine. Every class derives directly from Exception, the common
// base that carries the message text; platform errors (streams, files, memory) are classes
// of their own so that callers can tell them apart, and keep the system's wording.
#pragma once
#include <exception>
#include <string>

namespace wendrix {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

#define WENDRIX_EXCEPTION(Name)            \
  class Name : public Exception {          \
   public:                                 \
    using Exception::Exception;            \
  }

// Engine exceptions; their messages are built by the helpers below.
WENDRIX_EXCEPTION(ELZHBadDecodeTable);
WENDRIX_EXCEPTION(EUnableToCompress);
WENDRIX_EXCEPTION(EInsufficientDiskSpace);
WENDRIX_EXCEPTION(EUnrecognizedCompressionMethod);
WENDRIX_EXCEPTION(EInvalidHeaderArchiveType);
WENDRIX_EXCEPTION(EInvalidHeader);
WENDRIX_EXCEPTION(EBadChecksum);
WENDRIX_EXCEPTION(EInvalidKey);
WENDRIX_EXCEPTION(ECorruptArchive);
WENDRIX_EXCEPTION(EUnsafeFileName);
WENDRIX_EXCEPTION(EDataEndsEarly);
WENDRIX_EXCEPTION(EDamagedData);  // coded data that no coder writes (the file it is in is named)

// Platform errors.
WENDRIX_EXCEPTION(EStreamError);
WENDRIX_EXCEPTION(EFCreateError);
WENDRIX_EXCEPTION(EFOpenError);
WENDRIX_EXCEPTION(EReadError);
WENDRIX_EXCEPTION(EWriteError);
WENDRIX_EXCEPTION(EInOutError);
WENDRIX_EXCEPTION(EResNotFound);

#undef WENDRIX_EXCEPTION

inline constexpr const char* kMsgBadDecodeTable = "Bad decode table in archive!";
inline constexpr const char* kMsgUnableToCompress = "Could not compress data, will store instead";
inline constexpr const char* kMsgInsufficientDiskSpace = "Not enough disk space to expand ";
inline constexpr const char* kMsgInvalidHeaderArchiveType = "Archive type must be caMulti";
inline constexpr const char* kMsgInvalidHeader = "Can't recognize compressed file header";
inline constexpr const char* kMsgBadChecksum = "Bad checksum during expansion -- data may be invalid";
inline constexpr const char* kMsgInvalidKey = "File locked -- valid key required";
inline constexpr const char* kMsgCorruptArchive = "Corrupt file record in archive";
inline constexpr const char* kMsgUnsafeFileName = "Unsafe file name in archive: ";
inline constexpr const char* kMsgDamagedData = "Compressed data is damaged";
inline constexpr const char* kMsgDataEndsEarly = "Compressed data ends before the file is complete -- data is damaged";

inline std::string UnrecognizedMethodMessage(const std::string& id) {
  return "Unrecognized compression method: \"" + id + "\" in header";
}

}  // namespace wendrix
