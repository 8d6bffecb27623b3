#include "setup_payload.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/core/payload_locator.h"
#include "app/core/sha256.h"
#include "compress/exceptions.h"
#include "pe/resource_rewrite.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;
using wendrix::pe::TResourceId;

constexpr int32_t kCopyBlock = 1 << 20;

enum class Place { Inside, AfterImage, Slices };

// Where the archive goes, and the size of its slices.
Place ChoosePlace(const Options& options, int64_t packed, int64_t& sliceSize) {
  sliceSize = options.sliceSize;
  if (options.payloadPlace == "inside") {
    if (sliceSize > 0) throw PayloadFailure{"", "--payload inside and --slice-size exclude each other"};
    if (packed > kLargestInsidePayload)
      throw PayloadFailure{"", "the archive (" + std::to_string(packed) + " bytes) is too large for --payload inside: at most " +
                                   std::to_string(kLargestInsidePayload) + " bytes go inside the program"};
    return Place::Inside;
  }
  if (sliceSize > 0) return Place::Slices;
  if (options.payloadPlace == "auto" && packed <= kLargestInsidePayload) return Place::Inside;
  // The image is small beside an archive this large; the margin holds it.
  if (packed > kLargestSetupProgram - (int64_t{16} << 20)) {
    sliceSize = kAutomaticSliceSize;
    return Place::Slices;
  }
  return Place::AfterImage;
}

// Adds bytes, which start at an even offset of the file, to the PE checksum's folded sum of
// 16-bit words (a last odd byte counts as a word of its own, as at the end of a file).
void AddWords(uint64_t& sum, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; i += 2) {
    sum += i + 1 < size ? static_cast<uint32_t>(bytes[i] | bytes[i + 1] << 8) : bytes[i];
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
}

// The archive's SHA-256, and each slice's when sliceSize > 0; words gets the archive's part of
// the PE checksum.
std::string HashArchive(wendrix::TStream& archive, int64_t sliceSize, std::vector<wendrix::TPayloadPart>& slices,
                        uint64_t& words) {
  wendrix::TSha256 whole;
  std::vector<uint8_t> buffer(kCopyBlock);
  archive.SetPosition(0);
  const int64_t size = archive.Size();
  const int64_t step = sliceSize > 0 ? sliceSize : std::max<int64_t>(size, 1);
  for (int64_t at = 0; at < size; at += step) {
    const int64_t length = std::min(step, size - at);
    wendrix::TSha256 part;
    for (int64_t done = 0; done < length;) {
      const int32_t want = static_cast<int32_t>(std::min<int64_t>(kCopyBlock, length - done));
      archive.ReadBuffer(buffer.data(), want);
      whole.Update(buffer.data(), static_cast<size_t>(want));
      AddWords(words, buffer.data(), static_cast<size_t>(want));
      if (sliceSize > 0) part.Update(buffer.data(), static_cast<size_t>(want));
      done += want;
    }
    if (sliceSize > 0) slices.push_back({"", 0, length, part.HexDigest()});
  }
  return whole.HexDigest();
}

// Copies length bytes from the archive's position into out.
void CopyBytes(wendrix::TStream& archive, wendrix::TStream& out, int64_t length) {
  std::vector<uint8_t> buffer(kCopyBlock);
  for (int64_t done = 0; done < length;) {
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(kCopyBlock, length - done));
    archive.ReadBuffer(buffer.data(), want);
    out.Write(buffer.data(), want);
    done += want;
  }
}

// Writes path through path.tmp, renamed over it once whole: a failure leaves nothing
// half-written under the real name.
template <typename Fill>
void WriteFile(const std::string& path, Fill fill) {
  const std::string temporary = path + ".tmp";
  try {
    {
      wendrix::TFileStream out(temporary, wendrix::TFileMode::fmCreate);
      fill(out);
      out.Flush();
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) throw wendrix::EWriteError(ec.message());
  } catch (const wendrix::Exception& e) {
    std::error_code ec;
    fs::remove(temporary, ec);
    throw PayloadFailure{path, std::string("cannot write it: ") + e.what()};
  }
}

}  // namespace

PackedArchive::PackedArchive(const std::string& outputPath) : path_(outputPath + ".archive.tmp") {
  try {
    stream_ = std::make_unique<wendrix::TFileStream>(path_, wendrix::TFileMode::fmCreate);
  } catch (const wendrix::Exception& e) {
    throw PayloadFailure{path_, e.what()};
  }
}

PackedArchive::~PackedArchive() {
  stream_.reset();
  std::error_code ec;
  fs::remove(path_, ec);
}

std::string SliceName(const std::string& outputPath, size_t number) {
  const fs::path output(outputPath);
  return output.stem().string() + "-" + std::to_string(number) + ".bin";
}

SetupWritten WriteSetupProgram(const wendrix::pe::TPeImage& stub, std::vector<wendrix::pe::TResource> resources,
                               PackedArchive& archive, const std::string& config, const Options& options) {
  wendrix::TStream& packed = archive.Stream();
  SetupWritten written;
  written.packedBytes = packed.Size();
  int64_t sliceSize = 0;
  const Place place = ChoosePlace(options, written.packedBytes, sliceSize);
  std::vector<wendrix::TPayloadPart> slices;
  if (place == Place::Slices && (written.packedBytes + sliceSize - 1) / sliceSize > static_cast<int64_t>(wendrix::kMostPayloadParts))
    throw PayloadFailure{options.outputFile, "the archive (" + std::to_string(written.packedBytes) +
                                                 " bytes) needs more than " + std::to_string(wendrix::kMostPayloadParts) +
                                                 " slices of " + std::to_string(sliceSize) + " bytes: give a larger --slice-size"};
  uint64_t archiveWords = 0;
  const std::string digest = HashArchive(packed, place == Place::Slices ? sliceSize : 0, slices, archiveWords);

  const TResourceId type = TResourceId::Name("WPAK");
  const TResourceId dataName = TResourceId::Name("DATA");
  const TResourceId locatorName = TResourceId::Name(wendrix::kLocatorResource);
  // In the order the builder has always set them, so that a setup with its archive inside
  // comes out byte for byte as before.
  std::erase_if(resources, [&](const wendrix::pe::TResource& r) {
    return r.type == type && (r.name == locatorName || (place != Place::Inside && r.name == dataName));
  });
  if (place == Place::Inside) {
    std::vector<uint8_t> bytes(static_cast<size_t>(written.packedBytes));
    packed.SetPosition(0);
    if (!bytes.empty()) packed.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    wendrix::pe::SetResource(resources, type, dataName, std::move(bytes));
  }
  wendrix::pe::SetResource(resources, type, TResourceId::Name("HASH"), std::vector<uint8_t>(digest.begin(), digest.end()));
  wendrix::pe::SetResource(resources, type, TResourceId::Name("SETUP"), std::vector<uint8_t>(config.begin(), config.end()));
  wendrix::TPayloadLocator locator;
  if (place == Place::AfterImage) {
    locator.parts.push_back({"", 0, written.packedBytes, digest});
  } else {
    for (size_t i = 0; i < slices.size(); ++i) slices[i].file = SliceName(options.outputFile, i + 1);
    locator.parts = slices;
  }

  // The locator's length does not depend on its numbers: the image's length is known from a
  // first rewrite, and a second with the true offset comes out the same length.
  const auto rewrite = [&] {
    std::vector<wendrix::pe::TResource> withLocator = resources;
    if (place != Place::Inside) {
      const std::string text = wendrix::EncodeLocator(locator);
      wendrix::pe::SetResource(withLocator, type, locatorName, std::vector<uint8_t>(text.begin(), text.end()));
    }
    return wendrix::pe::RewriteResources(stub, std::move(withLocator));
  };
  wendrix::pe::TRewritten image = rewrite();
  if (place == Place::AfterImage) {
    const size_t firstLength = image.bytes.size();
    locator.parts[0].offset = static_cast<int64_t>(firstLength);
    image = rewrite();
    if (image.bytes.size() != firstLength)
      throw PayloadFailure{options.outputFile, "the program's image changed length with the payload's offset"};
    // The header's checksum covers the whole file, the archive after the image too (its
    // offset is even: the image ends on its file alignment).
    const size_t at = stub.CheckSumOffset();
    uint64_t sum = wendrix::pe::PeChecksum(image.bytes, at) - static_cast<uint32_t>(firstLength);
    sum += archiveWords;
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    // An odd archive gets a zero byte after it: readers of the checksum differ on a file's
    // last odd byte, and agree on an even file.
    const uint32_t checksum = static_cast<uint32_t>(sum + firstLength + static_cast<uint64_t>(written.packedBytes) +
                                                    static_cast<uint64_t>(written.packedBytes % 2));
    for (int i = 0; i < 4; ++i) image.bytes[at + i] = static_cast<uint8_t>(checksum >> (8 * i));
  }
  written.signatureDropped = image.signatureDropped;

  if (place == Place::Slices) {
    const fs::path folder = fs::path(options.outputFile).parent_path();
    packed.SetPosition(0);
    for (const wendrix::TPayloadPart& slice : slices)
      WriteFile((folder / slice.file).string(), [&](wendrix::TStream& out) { CopyBytes(packed, out, slice.size); });
    written.slices = slices.size();
  }
  WriteFile(options.outputFile, [&](wendrix::TStream& out) {
    out.Write(image.bytes.data(), static_cast<int32_t>(image.bytes.size()));
    if (place == Place::AfterImage) {
      packed.SetPosition(0);
      CopyBytes(packed, out, written.packedBytes);
      if (written.packedBytes % 2 != 0) out.Write("", 1);
    }
  });
  std::error_code ec;
  fs::permissions(options.outputFile, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  written.programBytes =
      static_cast<int64_t>(image.bytes.size()) + (place == Place::AfterImage ? written.packedBytes + written.packedBytes % 2 : 0);
  return written;
}

}  // namespace wpak
