// TArchiver: the engine as a program sees it. It carries the settings and event handlers,
// owns the coding state, and lists archives and expands their files onto disk, creating
// directories, checking free space, checksums and locks, and restoring dates and attributes.
//
// Paths: stored names and the paths handed to OnCheckFile use backslashes on every host. On
// POSIX hosts the engine turns backslashes into '/' only where it touches the file system,
// so a TargetPath such as "/tmp/out" becomes "/tmp/out\" and OnCheckFile sees
// "/tmp/out\doc\readme.txt" for the stored name doc\readme.txt.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "compress/archive/archive.h"
#include "compress/method/coding_state.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"
#include "compress/string_list.h"

namespace wendrix {

class TLzmBlockReader;

// What the component is doing when it asks OnCheckFile.
enum class TCProcessMode : uint8_t { Compress = 0, Expand = 1 };

// Compressor of the custom method; nothing in the engine calls it.
using TCompressEvent = std::function<void(TStream* dest, TStream* source, std::string& CompressID,
                                          int32_t& Outputsize, int32_t& checksum)>;
// Expander of the custom method: writes the expanded bytes, consumes exactly Sourcesize bytes
// of the source and sets checksum to the sum of the bytes written.
using TExpandEvent = std::function<void(TStream* dest, TStream* source, int32_t Sourcesize, int32_t Destsize,
                                        const std::string& CompressID, int32_t& checksum)>;
// May change the target path: "" skips the file, "*" ends the expansion.
using TFilenameCheckEvent = std::function<void(std::string& filepath, TCProcessMode mode)>;
// Asked about a header identifier that is not one of the built-in methods.
using TRecognizeEvent = std::function<void(const std::string& CompressID, bool& recognized)>;

inline constexpr int32_t kUnlimitedSpace = 2147483647;

class TArchiver {
 public:
  TArchiver();
  ~TArchiver();
  TArchiver(const TArchiver&) = delete;
  TArchiver& operator=(const TArchiver&) = delete;

  TCompressEvent OnCompress;
  TExpandEvent OnExpand;
  TRecognizeEvent OnRecognize;
  TFilenameCheckEvent OnCheckFile;
  TShowProgressEvent OnShowProgress;

  const std::string& TargetPath() const { return FTargetPath; }
  // Stores the value with one trailing separator added when it has none (an empty value stays
  // empty). The separator added is a backslash; on POSIX hosts a trailing '/' counts as one.
  void SetTargetPath(const std::string& value);

  bool MakeDirectories = false;         // create missing directories of target paths
  bool ExceptionOnFileError = false;    // a target that cannot be created raises (else skipped)
  int32_t Key = 0;                      // key for locked files; 0 = none
  bool CheckSpaceBeforeExpand = false;  // test the free disk space before each file
  // Stored names that are absolute, carry a drive or climb with ".." raise EUnsafeFileName
  // unless this is set; then a name starting with a backslash is a path of its own.
  bool AllowAbsolutePaths = false;
  // A file whose expansion fails is deleted instead of left partly written (with its
  // attributes set), so that nothing that failed looks complete.
  bool RemoveFailedFiles = false;
  // Threads that expand files ahead of ExpandArchive's walk (1: none). Files, errors and
  // progress calls stay those of one thread, but progress is reported as the walk writes what
  // a worker has already expanded, so a handler that asks to stop (-1) can no longer shorten a
  // file: keep 1 for such handlers.
  unsigned ExpandThreads = 1;
  // Memory for files expanded ahead (their packed bytes and the expanded pieces waiting to be
  // written); 0: 8 MB per thread. A file whose packed bytes need more than all of it is
  // expanded in turn by the walk.
  int64_t ExpandAheadBytes = 0;
  // LZM blocks expand two at once: the walk expands every other block itself while a worker
  // thread expands the next into a buffer of its expanded size (a block larger than its
  // dictionary is always the walk's). Progress and stops (-1) stay the walk's, so this suits
  // any handler; off, the walk expands every block itself.
  bool ExpandBlocksAhead = true;

  TCodingState& CodingState() { return *FCodingState; }

#ifdef _WIN32
  // A read-only stream over the resource of type "WPAK" with this name (case ignored) in the
  // given library, or in the program itself when library is empty. The library is loaded as
  // data only (none of its code runs) and stays loaded as long as the stream lives. Raises
  // Exception "Could not load <library> DLL", or EResNotFound for a missing resource.
  std::unique_ptr<TStream> OpenArchiveResource(const std::string& resourceName, const std::string& library);
#endif
  // A read-only stream over an archive file (the portable stand-in for a resource).
  std::unique_ptr<TStream> OpenArchiveFile(const std::string& path);

  // Appends one entry per archived file to list: the stored name with a TCompressedFileInfo.
  // Archives of type 1 and of the large form (archive.h) are read alike.
  // With fewer than 46 bytes left it adds nothing and reads nothing. Raises on a bad header
  // and ECorruptArchive on a record with negative sizes; a truncated record ends the list.
  void ListArchiveFiles(TStream* stream, TStringList* list);

  // Expands the archive at the stream's position into TargetPath: every file, or with a list
  // the files whose names are in it (ASCII case ignored). On normal completion the list then
  // holds the full paths written, in archive order; on an exception it is left as it was.
  // Damaged input raises (bad header, ECorruptArchive, EUnsafeFileName, EBadChecksum,
  // EInvalidKey) or ends the walk at a truncated record; it never writes outside the buffers,
  // and never outside TargetPath unless AllowAbsolutePaths or OnCheckFile says so.
  void ExpandArchive(TStream* stream, TStringList* list);

  // Expands one file's data from the source's position into target and checks its checksum
  // and lock. Raises EInvalidKey (locked without key, wrong key), EBadChecksum, or what the
  // method raises.
  void ExpandFile(TStream* target, TStream* source, int32_t Sourcesize, int32_t Destsize, int32_t storedChecksum,
                  uint8_t method, const std::string& CompressID, int32_t lock);

  // Expands a large record's segments from the source's position into target, each checked
  // as ExpandFile checks a file, with one progress over the whole file. Raises ECorruptArchive
  // for segments that do not fill the record exactly, and what ExpandFile raises.
  void ExpandLargeFile(TStream* target, TStream* source, const TFileRecord& r, const std::string& CompressID);

  // Expands the next file of an LZM block (block may be null for a locked block opened
  // without a key) into target, with OnShowProgress, and checks its checksum and lock as
  // ExpandFile does.
  void ExpandBlockFile(TStream* target, TLzmBlockReader* block, const TFileRecord& r);

  // Codes one stream with this component's coding state, Key and OnShowProgress.
  int32_t RunMethod(TStream* Dest, TStream* Source, int32_t Sourcesize, int32_t Destsize, uint8_t method,
                    int32_t& checksum, TCodingMode mode, bool unscramble, bool unlimitedOutput = false);

  // Reads and checks the archive header. With fewer than 21 bytes left nothing is read: the
  // header is built with total size 0 (so the walk finds no file) and CompressID is three NULs.
  // Raises EInvalidHeader, EInvalidHeaderArchiveType or EUnrecognizedCompressionMethod.
  void ReadArchiveHeader(TStream* stream, uint8_t header[kArchiveHeaderSize], std::string& CompressID);
  // Method number of an identifier (exact case); an unknown one that OnRecognize accepts is
  // the custom method 3. Raises EUnrecognizedCompressionMethod otherwise.
  uint8_t RecognizeMethod(const std::string& CompressID);
  bool ReadFileHeader(TStream* stream, uint8_t record[kFileRecordSize], std::string& name);
  void BuildArchiveHeader(uint8_t header[kArchiveHeaderSize], const std::string& CompressID, uint8_t archiveType,
                          int32_t totalSize);

  // Bytes available for writing the file at path (its own size counts when it will be
  // replaced); kUnlimitedSpace when CheckSpaceBeforeExpand is false or space is plenty.
  int32_t SpaceForFile(const std::string& path);
  // Whether a file of size bytes fits at path (SpaceForFile, in 64 bits for a file larger
  // than kUnlimitedSpace); true when CheckSpaceBeforeExpand is false.
  bool RoomForFile(const std::string& path, int64_t size);
  // Free bytes of a drive (0 = current, 1 = A, ...), or -1 when the query fails.
  float DiskFreeBytes(uint8_t drive);
  // Creates the directory and its missing parents; raises EInOutError when one fails.
  void CreateDirectoryPath(const std::string& directory);
  bool IsDirectory(const std::string& path);
  static bool NameInList(const TStringList& list, const std::string& name);

 private:
  std::unique_ptr<TCodingState> FCodingState;
  std::string FTargetPath;
};

// SpaceForFile's arithmetic: free bytes (maybe -1) plus the size of a file to be replaced
// (-1 when there is none), capped at kUnlimitedSpace.
int32_t SpaceFromFreeBytes(float freeBytes, int64_t replacedFileSize);

}  // namespace wendrix
