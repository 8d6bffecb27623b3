// Kinds of files for LZM's solid blocks: files of one kind stand together in the archive, and
// blocks are cut where the kind (or at least the extension) changes, so that what a product
// repeats (near-identical objects, a source and its compiled form) stays in one dictionary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wendrix {

// In the order the kinds stand in an archive: compiled objects, then programs and libraries,
// then bytecode beside the text it is compiled from, then other data, then data that is
// compressed already.
enum class TFileKind : uint8_t { Objects, Code, Bytecode, Text, Data, Packed };

// The extension of a stored name, upper case, without the dot (empty when there is none).
std::string ExtensionOf(const std::string& storedName);
TFileKind KindOfExtension(const std::string& upperExtension);

// How much a cut before each file is worth, for files in archive order: 2 where the kind
// changes, 1 where only the extension does, 0 inside a run of one extension (the first file's
// value means nothing).
std::vector<uint8_t> CutPreferences(const std::vector<std::string>& storedNames);

}  // namespace wendrix
