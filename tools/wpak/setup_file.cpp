/*
 * Reads what a setup program carries without loading anything past its sections. It first reads at
 * most 4096 bytes of headers and works out from the section table where the sections end. It then
 * reads up to that point and hands the bytes to TPeImage for its resource list. From that list
 * come the required WPAK SETUP text, the optional WPAK DATA archive and WPAK LOCATOR text, and the
 * version resource numbered 1. A version resource that fails to decode is kept as text, not
 * raised.
 */
#include "setup_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "pe/pe_image.h"
#include "pe/resources.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;
using wendrix::pe::TResourceId;

constexpr uintmax_t kMaxSetupImage = 0x7FFFFFFF;
constexpr size_t kHeaderBytes = 4096;

// Little-endian 32-bit read that gives 0 when the four bytes run past the buffer, so a short
// header reads as zeros instead of out of range.
uint32_t Load32(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
                                  static_cast<uint32_t>(b[at + 3]) << 24
                            : 0;
}

// Where the sections end, from the headers at the file's start: the part of a setup program
// that holds its resources. An archive appended after it, and a signature after that, are
// not part of it. A header that cannot be followed gives the whole file (TPeImage judges it).
uintmax_t SectionsEnd(const std::vector<uint8_t>& head, uintmax_t fileSize) {
  // Offset 0x3C holds the PE header's offset; the checks keep its 4-byte signature and 20-byte
  // file header inside the bytes read.
  const size_t pe = Load32(head, 0x3C);
  if (head.size() < 64 || pe > head.size() || pe + 24 > head.size()) return fileSize;
  // The word at pe+4 holds the section count in its high half; the low 16 bits at pe+20 give the
  // optional header's size, after which the section table starts.
  const size_t sections = Load32(head, pe + 4) >> 16;
  const size_t table = pe + 24 + (Load32(head, pe + 20) & 0xFFFF);
  if (table + 40 * sections > head.size()) return fileSize;
  uintmax_t end = 0;
  for (size_t i = 0; i < sections; ++i) {
    const size_t entry = table + 40 * i;
    const uint32_t rawSize = Load32(head, entry + 16), rawAt = Load32(head, entry + 20);
    // Each 40-byte entry gives a raw size at +16 and a raw offset at +20; for example, a section
    // at 0x400 of 0x200 bytes ends at 0x600, and the largest such end wins.
    if (rawSize != 0) end = std::max<uintmax_t>(end, uintmax_t{rawAt} + rawSize);
  }
  // The result is never below the section table's end and never past the file's size.
  return std::min(std::max<uintmax_t>(end, table + 40 * sections), fileSize);
}

}  // namespace

bool LooksLikeExecutable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

SetupContents ReadSetupFile(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw std::runtime_error("cannot read the setup program: " + ec.message());
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uintmax_t>(size, kHeaderBytes)));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    throw std::runtime_error("cannot read the setup program");
  const uintmax_t imageEnd = SectionsEnd(bytes, size);
  if (imageEnd > kMaxSetupImage) throw std::runtime_error("setup program too large");
  if (imageEnd > bytes.size()) {
    const size_t had = bytes.size();
    bytes.resize(static_cast<size_t>(imageEnd));
    if (!in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(imageEnd - had)))
      throw std::runtime_error("cannot read the setup program");
  }
  SetupContents contents;
  std::vector<wendrix::pe::TResource> resources;
  try {
    const wendrix::pe::TPeImage image(std::move(bytes));
    contents.is64 = image.Is64();
    resources = wendrix::pe::ReadResources(image);
  } catch (const wendrix::pe::EBadExecutable& e) {
    throw std::runtime_error(std::string("not a usable executable: ") + e.what());
  }
  const TResourceId type = TResourceId::Name("WPAK");
  const auto* config = wendrix::pe::FindResource(resources, type, TResourceId::Name("SETUP"));
  if (!config) throw std::runtime_error("not a setup program of ours (it has no WPAK SETUP resource)");
  contents.config.assign(config->data.begin(), config->data.end());
  if (const auto* archive = wendrix::pe::FindResource(resources, type, TResourceId::Name("DATA")))
    contents.archive = archive->data;
  if (const auto* version = wendrix::pe::FindResource(resources, TResourceId::Number(wendrix::pe::kResourceTypeVersion),
                                                      TResourceId::Number(1))) {
    try {
      contents.version = wendrix::pe::ReadVersionResource(version->data);
    } catch (const wendrix::pe::EBadVersionResource& e) {
      contents.versionFault = e.what();
    }
  }
  if (const auto* locator = wendrix::pe::FindResource(resources, type, TResourceId::Name("LOCATOR")))
    contents.locator.assign(locator->data.begin(), locator->data.end());
  return contents;
}

}  // namespace wpak
