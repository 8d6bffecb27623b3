/*
 * Hashes a file through TSha256 in 64 KiB pieces, so memory use stays the same whatever the file's
 * size, and turns a failure to open or read it into std::runtime_error.
 */
#include "sha256.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "app/core/sha256.h"

namespace wpak {

std::string FileSha256(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot read the file to hash");
  wendrix::TSha256 hash;
  std::vector<char> buffer(1 << 16);
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) hash.Update(buffer.data(), got);
  // fread returns 0 both at the end and on an error, so ferror is what tells them apart; it is
  // read before fclose.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw std::runtime_error("cannot read the file to hash");
  return hash.HexDigest();
}

}  // namespace wpak
