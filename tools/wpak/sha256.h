// SHA-256 of a file, as package managers check a download by.
#pragma once
#include <string>

namespace wpak {

// The lower-case hexadecimal digest of the file's bytes. Raises std::runtime_error when the
// file cannot be read.
std::string FileSha256(const std::string& path);

}  // namespace wpak
