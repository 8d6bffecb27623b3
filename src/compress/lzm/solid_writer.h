// Writing LZM archives: files coded together in solid blocks (layout in compress/lzm/lzm.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compress/archive/archive_pipeline.h"
#include "compress/archive/archive_writer.h"
#include "compress/method/run_method.h"

namespace wendrix {

// One file of a block, its bytes in memory.
struct TSolidFile {
  std::string StoredName;
  std::vector<uint8_t> Bytes;
  int32_t FileDate = 0;
  int16_t Attributes = 0;
};

// Codes the files as one block: the records (the first carrying the block's data) ready for
// TArchiveWriter::AddCoded in order. Programs and libraries pass the branch filter. When the
// block would not come out smaller than its files, they are stored (method 0) each with its
// own data. With key nonzero the data is scrambled and the records locked. method: LZM (LZMA)
// or ZST (zstd, with a window of the dictionary, rounded up to a power of two, or less).
std::vector<TCodedFile> CodeSolidBlock(const std::vector<TSolidFile>& files, uint32_t dictionary, int32_t key,
                                       uint8_t method = kMethodLzm);

// The order that puts alike files together: by extension, then file name, then the whole
// stored name (letter case ignored; ties keep their given order). Indexes into names.
std::vector<size_t> SolidOrder(const std::vector<std::string>& names);

// Cuts files (their sizes, in archive order) into blocks of at most blockBytes expanded bytes;
// a file larger than that makes a block of its own. Returns each block's first index.
std::vector<size_t> PlanBlocks(const std::vector<int64_t>& sizes, int64_t blockBytes);

// AddDiskFiles for an LZM or ZST writer: the files, in the given order, cut into blocks, the blocks
// coded on up to threads threads and put out in order. The archive's bytes do not depend on
// threads.
void AddDiskFilesSolid(TArchiveWriter& writer, const std::vector<TDiskFileToAdd>& files, unsigned threads,
                       const std::function<void(size_t)>& beforeFile,
                       const std::function<void(size_t, const TFileRecord&)>& afterFile);

}  // namespace wendrix
