/*
 * Rebuilds an executable with a new resource section. MakePlan first refuses any layout where that
 * would move something the loader or the program finds by address. RewriteResources then builds
 * the new section and splices it in place of the old raw data. It shifts the sections and file
 * data behind it, patches the header fields by their offsets in TPeImage, and fixes up the debug
 * directory. It writes the checksum last, over the finished bytes.
 */
#include "pe/resource_rewrite.h"

#include <algorithm>
#include <string>

#include "pe/byte_order.h"

namespace wendrix::pe {
namespace {

[[noreturn]] void Refuse(const std::string& what) { throw EBadExecutable(what); }

size_t Index(int i) { return static_cast<size_t>(i); }

constexpr int kDirectoryDebug = 6;
constexpr size_t kDebugEntrySize = 28;

// Debug directory entries give their data by address and by file offset; data behind the
// resources moves with them.
void MoveDebugData(const TPeImage& image, std::vector<uint8_t>& out, uint64_t tailStart, int64_t fileDelta,
                   uint32_t movedFrom, int64_t memoryDelta) {
  // MakePlan refused directories in or after the resource section, so this table lies before it
  // and has the same offset in out as in the image.
  const TDataDirectory debug = image.Directory(kDirectoryDebug);
  if (debug.address == 0 || debug.size == 0) return;
  const auto table = image.Span(debug.address, debug.size, "the debug directory");
  const size_t at = static_cast<size_t>(table.data() - image.Bytes().data());
  for (size_t e = at; e + kDebugEntrySize <= at + table.size(); e += kDebugEntrySize) {
    // Offsets 20 and 24 of a debug entry hold the data's address and its file pointer.
    const uint32_t address = Get32(out, e + 20);
    const uint32_t pointer = Get32(out, e + 24);
    if (address != 0 && address >= movedFrom) Put32(out, e + 20, static_cast<uint32_t>(address + memoryDelta));
    if (pointer != 0 && pointer >= tailStart) Put32(out, e + 24, static_cast<uint32_t>(pointer + fileDelta));
  }
}

struct Plan {
  size_t resources = 0;         // the resource section's index
  uint64_t tailStart = 0;       // the file bytes after its raw data, which move
  uint64_t fileEnd = 0;         // the end of what is kept (a certificate table is cut off)
  bool signatureDropped = false;
};

// Checks that the resource section can be rebuilt and everything after it moved.
Plan MakePlan(const TPeImage& image) {
  Plan plan;
  const TDataDirectory directory = image.Directory(kDirectoryResource);
  if (directory.address == 0) Refuse("the executable has no resources");
  const int found = image.SectionOf(directory.address);
  if (found < 0) Refuse("the resource directory lies outside every section");
  plan.resources = Index(found);
  const auto& sections = image.Sections();
  const TSection& rsrc = sections[plan.resources];
  if (directory.address != rsrc.virtualAddress) Refuse("the resources do not begin their section");
  if (rsrc.sizeOfRawData == 0) Refuse("the resource section has no data in the file");
  plan.tailStart = uint64_t{rsrc.pointerToRawData} + rsrc.sizeOfRawData;

  for (size_t i = 0; i < sections.size(); ++i) {
    const TSection& s = sections[i];
    if (i == plan.resources || s.sizeOfRawData == 0) continue;
    const bool after = i > plan.resources;
    // Sections before the resources must end before its raw data, and sections after it must start
    // after that data, so that only the tail moves.
    if (after ? s.pointerToRawData < plan.tailStart
              : uint64_t{s.pointerToRawData} + s.sizeOfRawData > rsrc.pointerToRawData)
      Refuse("section " + s.name + " lies out of order in the file");
  }
  const TDataDirectory relocations = image.Directory(kDirectoryBaseRelocation);
  const int relocationSection = relocations.address ? image.SectionOf(relocations.address) : -1;
  // Only the relocations and discardable sections may follow the resources, because their
  // addresses change.
  for (size_t i = plan.resources + 1; i < sections.size(); ++i)
    if (static_cast<int>(i) != relocationSection && !(sections[i].characteristics & kSectionDiscardable))
      Refuse("section " + sections[i].name + " follows the resources and cannot be moved");
  for (int d = 0; d < static_cast<int>(image.DirectoryCount()); ++d) {
    const TDataDirectory entry = image.Directory(d);
    if (d == kDirectoryResource || d == kDirectoryCertificate || entry.address == 0) continue;
    const int s = image.SectionOf(entry.address);
    if (s == found) Refuse("the resource section holds other data");
    // SectionOf gives -1 for an address outside every section, so such a directory passes both
    // tests.
    if (s > found && d != kDirectoryBaseRelocation) Refuse("data the loader reads follows the resources");
  }

  plan.fileEnd = image.Bytes().size();
  const TDataDirectory certificate = image.Directory(kDirectoryCertificate);
  if (certificate.address != 0 || certificate.size != 0) {
    // The signature must run exactly to the end of the file, so cutting it off removes nothing
    // else.
    if (certificate.address < plan.tailStart || uint64_t{certificate.address} + certificate.size != plan.fileEnd)
      Refuse("the signature is not at the end of the file");
    plan.fileEnd = certificate.address;
    plan.signatureDropped = true;
  }
  return plan;
}

}  // namespace

TRewritten RewriteResources(const TPeImage& image, std::vector<TResource> resources) {
  const Plan plan = MakePlan(image);
  const auto& sections = image.Sections();
  const TSection& rsrc = sections[plan.resources];
  const std::vector<uint8_t>& in = image.Bytes();

  const std::vector<uint8_t> section = BuildResourceSection(std::move(resources), rsrc.virtualAddress);
  // For example, 1300 bytes with 512-byte file alignment take 1536 bytes. Over an old raw size of
  // 1024, that makes fileDelta 512.
  const uint64_t rawSize = AlignUp(section.size(), image.FileAlignment());
  const int64_t fileDelta = static_cast<int64_t>(rawSize) - rsrc.sizeOfRawData;
  const uint64_t oldEnd = AlignUp(uint64_t{rsrc.virtualAddress} + rsrc.VirtualExtent(), image.SectionAlignment());
  // With address 0x5000, old extent 0x800 and new size 1300, both ends round to 0x6000, so
  // memoryDelta is 0 and later sections keep their addresses.
  const uint64_t newEnd = AlignUp(uint64_t{rsrc.virtualAddress} + std::max<size_t>(section.size(), 1),
                                  image.SectionAlignment());
  const int64_t memoryDelta = static_cast<int64_t>(newEnd) - static_cast<int64_t>(oldEnd);
  const int64_t sizeOfImage = int64_t{image.SizeOfImage()} + memoryDelta;
  const uint64_t outSize = plan.fileEnd + fileDelta;
  if (sizeOfImage > 0xFFFFFFFFLL || outSize > 0xFFFFFFFFULL) Refuse("the new executable would pass 4 GB");

  TRewritten result;
  result.signatureDropped = plan.signatureDropped;
  std::vector<uint8_t>& out = result.bytes;
  out.reserve(outSize);
  // Headers and every section before the resources are copied unchanged.
  out.insert(out.end(), in.begin(), in.begin() + rsrc.pointerToRawData);
  out.insert(out.end(), section.begin(), section.end());
  // Pads the new data with zeros up to its aligned raw size.
  out.resize(rsrc.pointerToRawData + rawSize, 0);
  if (plan.tailStart < plan.fileEnd)
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(plan.tailStart),
               in.begin() + static_cast<std::ptrdiff_t>(plan.fileEnd));

  // Offset 8 of the section entry is its virtual size and 16 its raw size.
  Put32(out, rsrc.headerOffset + 8, static_cast<uint32_t>(section.size()));
  Put32(out, rsrc.headerOffset + 16, static_cast<uint32_t>(rawSize));
  for (size_t i = plan.resources + 1; i < sections.size(); ++i) {
    const TSection& s = sections[i];
    // Offset 12 is the virtual address and 20 the raw data pointer. Sections without file data
    // keep a zero pointer.
    Put32(out, s.headerOffset + 12, static_cast<uint32_t>(s.virtualAddress + memoryDelta));
    if (s.sizeOfRawData != 0) Put32(out, s.headerOffset + 20, static_cast<uint32_t>(s.pointerToRawData + fileDelta));
  }
  // Offset 8 of the COFF header is the symbol table's file pointer.
  const size_t symbolTable = image.CoffHeaderOffset() + 8;
  const uint32_t symbols = Get32(in, symbolTable);
  if (symbols != 0 && symbols >= plan.tailStart) Put32(out, symbolTable, static_cast<uint32_t>(symbols + fileDelta));

  const size_t optional = image.OptionalHeaderOffset();
  const uint32_t initialized = Get32(in, optional + 8);
  if (rsrc.characteristics & kSectionInitializedData)
    Put32(out, optional + 8, static_cast<uint32_t>(std::max<int64_t>(0, int64_t{initialized} + fileDelta)));
  Put32(out, optional + 56, static_cast<uint32_t>(sizeOfImage));
  Put32(out, image.DirectoryOffset(kDirectoryResource), rsrc.virtualAddress);
  Put32(out, image.DirectoryOffset(kDirectoryResource) + 4, static_cast<uint32_t>(section.size()));
  const TDataDirectory relocations = image.Directory(kDirectoryBaseRelocation);
  if (relocations.address != 0 && image.SectionOf(relocations.address) > static_cast<int>(plan.resources))
    Put32(out, image.DirectoryOffset(kDirectoryBaseRelocation),
          static_cast<uint32_t>(relocations.address + memoryDelta));
  // Debug addresses at or past the first section after the resources shift. With none, the limit
  // is SizeOfImage.
  const uint32_t movedFrom = plan.resources + 1 < sections.size()
                                ? sections[plan.resources + 1].virtualAddress
                                : image.SizeOfImage();
  MoveDebugData(image, out, plan.tailStart, fileDelta, movedFrom, memoryDelta);
  if (plan.signatureDropped) {
    Put32(out, image.DirectoryOffset(kDirectoryCertificate), 0);
    Put32(out, image.DirectoryOffset(kDirectoryCertificate) + 4, 0);
  }
  // PeChecksum skips the checksum field, so the stale value copied from the input does not change
  // the result.
  Put32(out, image.CheckSumOffset(), PeChecksum(out, image.CheckSumOffset()));
  return result;
}

}  // namespace wendrix::pe
