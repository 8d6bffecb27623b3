// Byte streams of the engine: an interface with a file, a growable memory and a read-only
// window over a block of memory (resources). Read returns what it could get (0 at the end);
// Write writes everything or raises EWriteError.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace wendrix {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to count bytes; returns the number read (0 at the end of the stream).
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Writes count bytes or raises EWriteError.
  virtual void Write(const void* buffer, int32_t count) = 0;
  // Moves the position; returns the new position. Seeking past the end is allowed.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  // Reads exactly count bytes or raises EReadError.
  void ReadBuffer(void* buffer, int32_t count);
};

enum class TFileMode { fmOpenRead, fmCreate, fmOpenReadWrite };

// A file on disk. Names are given in the host's form (the engine converts archive names).
class TFileStream : public TStream {
 public:
  // fmOpenRead raises EFOpenError, fmCreate EFCreateError ("Cannot create file NAME. reason").
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override;
  int32_t Read(void* buffer, int32_t count) override;
  void Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  // Hands buffered bytes to the system; raises EWriteError when it refuses them (a full disk
  // shows here for a file's last bytes).
  void Flush();
  const std::string& FileName() const { return fileName_; }
  std::FILE* Handle() { return file_; }

 private:
  std::FILE* file_ = nullptr;
  std::string fileName_;
};

// A growable block of memory, readable and writable.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  int32_t Read(void* buffer, int32_t count) override;
  void Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  std::vector<uint8_t>& Bytes() { return data_; }
  const std::vector<uint8_t>& Bytes() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

// A read-only view of memory that someone else owns (a resource, a mapped file). An optional
// keeper holds whatever must live as long as the view (for example a loaded library).
class TReadOnlyMemoryStream : public TStream {
 public:
  TReadOnlyMemoryStream(const void* data, int64_t size, std::shared_ptr<void> keeper = nullptr)
      : data_(static_cast<const uint8_t*>(data)), size_(size), keeper_(std::move(keeper)) {}
  int32_t Read(void* buffer, int32_t count) override;
  void Write(const void* buffer, int32_t count) override;  // raises EWriteError
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t pos_ = 0;
  std::shared_ptr<void> keeper_;
};

}  // namespace wendrix
