/*
 * Turns BMP or PNG file bytes into a TPicture whose pixels run row by row from the top, each a
 * 32-bit value holding alpha, red, green and blue from the high byte down. ReadPictureFile picks
 * the reader from the first bytes. "BM" goes to ReadBitmap, which parses the bitmap headers,
 * palette and rows itself. The PNG signature goes to ReadPng, which uses libpng's simplified API
 * and is compiled only when WPAK_HAVE_PNG is defined. Both readers use CheckSides and the
 * little-endian helpers, and both raise EBadPicture with a reason.
 */
#include "picture_file.h"

#include <cstring>
#include <string>

#ifdef WPAK_HAVE_PNG
#include <png.h>
#endif

namespace wpak {
namespace {

using wendrix::EBadPicture;
using wendrix::TPicture;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr uint32_t kBitFields = 3;     // BI_BITFIELDS

// Little-endian: b[at] is the lowest byte, as in bitmap header fields and in libpng's BGRA output.
uint32_t U16(std::span<const uint8_t> b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

// Takes long long so that negative or oversized sides from either reader are refused before they
// are narrowed to int.
void CheckSides(long long width, long long height) {
  if (width < 1 || height < 1 || width > wendrix::kMaxPictureSide || height > wendrix::kMaxPictureSide)
    throw EBadPicture(std::to_string(width) + " x " + std::to_string(height) + " pixels (each side must be 1 to " +
                      std::to_string(wendrix::kMaxPictureSide) + ")");
}

TPicture ReadBitmap(std::span<const uint8_t> b) {
  // 26 bytes: the 14-byte file header plus the smallest (12-byte core) header, so the reads of
  // offset 10 and the header size below stay inside.
  if (b.size() < kFileHeaderBytes + kCoreHeaderBytes) throw EBadPicture("the bitmap is cut short");
  const uint32_t pixelOffset = U32(b, 10);
  const uint32_t headerBytes = U32(b, kFileHeaderBytes);
  // A 12-byte core header has unsigned 16-bit sides; any header of 40 bytes or more is read with
  // the 40-byte info layout.
  const bool core = headerBytes == kCoreHeaderBytes;
  if (!core && headerBytes < kInfoHeaderBytes) throw EBadPicture("unknown bitmap header");
  // The subtraction cannot wrap, because the size is at least 26 here.
  if (headerBytes > b.size() - kFileHeaderBytes) throw EBadPicture("the bitmap is cut short");
  const size_t h = kFileHeaderBytes;
  long long width, height;
  uint32_t bits, compression = kUncompressed, paletteCount = 0;
  if (core) {
    width = U16(b, h + 4);
    height = U16(b, h + 6);
    bits = U16(b, h + 10);
  } else {
    // Read as signed 32-bit, because a negative height marks rows stored top-down.
    width = static_cast<int32_t>(U32(b, h + 4));
    height = static_cast<int32_t>(U32(b, h + 8));
    bits = U16(b, h + 14);
    compression = U32(b, h + 16);
    paletteCount = U32(b, h + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  CheckSides(width, height);
  // These are the defaults for plain 32-bit rows: blue, green and red in the low three bytes. The
  // fourth mask is 0 because plain rows take alpha from the top byte.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};  // R, G, B, A
  if (compression == kBitFields && bits == 32) {
    // The masks follow a 40-byte header, or sit inside a larger one.
    const size_t at = h + kInfoHeaderBytes;
    if (b.size() < at + 12) throw EBadPicture("the bitmap is cut short");
    for (int i = 0; i < 3; ++i) masks[i] = U32(b, at + 4 * i);
    // A fourth (alpha) mask is read only when the header is at least 56 bytes and the bytes are
    // there; otherwise alpha stays 0.
    masks[3] = headerBytes >= 56 && b.size() >= at + 16 ? U32(b, at + 12) : 0;
    // Each mask must be zero or one whole byte, so that channel() below yields 0 to 255 for every
    // channel.
    for (int i = 0; i < 4; ++i)
      if (masks[i] != 0 && masks[i] != 0xFF && masks[i] != 0xFF00 && masks[i] != 0xFF0000 && masks[i] != 0xFF000000)
        throw EBadPicture("bit fields other than whole bytes");
  } else if (compression != kUncompressed) {
    throw EBadPicture("a compressed bitmap (save it uncompressed, or as PNG)");
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    throw EBadPicture(std::to_string(bits) + " bits a pixel (1, 4, 8, 24 or 32 are read)");
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    // A count of 0 means the full 2^bits entries: 256 for 8 bits, 16 for 4 bits.
    const uint32_t count = paletteCount == 0 ? most : paletteCount;
    if (count > most) throw EBadPicture("a palette larger than its bits allow");
    // Core palettes have 3-byte entries and others 4. Each entry is stored blue, green, red, and
    // any fourth byte is ignored, so every palette colour is opaque.
    const size_t entryBytes = core ? 3 : 4;
    const size_t at = h + headerBytes;
    // Dividing instead of multiplying count by entryBytes avoids overflow. at cannot pass b.size()
    // because the header size was checked above.
    if ((b.size() - at) / entryBytes < count) throw EBadPicture("the bitmap is cut short");
    for (uint32_t i = 0; i < count; ++i)
      palette.push_back(0xFF000000u | b[at + i * entryBytes] | b[at + i * entryBytes + 1] << 8 | b[at + i * entryBytes + 2] << 16);
  }
  // Rows are padded to whole 4-byte words. For example, width 3 at 24 bits is 72 bits, (72 + 31) /
  // 32 = 3 words, so the stride is 12 bytes.
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // As with the palette, division avoids overflowing stride times height.
  if (pixelOffset > b.size() || (b.size() - pixelOffset) / stride < static_cast<size_t>(height))
    throw EBadPicture("the bitmap is cut short");
  TPicture picture{static_cast<int>(width), static_cast<int>(height), {}};
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  bool anyAlpha = false;
  for (int y = 0; y < picture.height; ++y) {
    // Without a negative height, the file's first row is the picture's bottom row.
    const size_t row = pixelOffset + stride * static_cast<size_t>(topDown ? y : picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      uint32_t pixel;
      if (bits <= 8) {
        const size_t bit = static_cast<size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 starts at bit 4, so the
        // shift is 8 - 4 - 4 = 0, which gives the low nibble.
        const uint32_t index = (b[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // A palette can be shorter than 2^bits, so an index can still fall outside it.
        if (index >= palette.size()) throw EBadPicture("a pixel outside the palette");
        pixel = palette[index];
      } else if (bits == 24) {
        const size_t at = row + static_cast<size_t>(x) * 3;
        pixel = 0xFF000000u | b[at] | b[at + 1] << 8 | b[at + 2] << 16;
      } else {
        const uint32_t value = U32(b, row + static_cast<size_t>(x) * 4);
        // Shifts the masked bits down by the mask's lowest set bit. A mask of 0xFF00 shifts by 8,
        // and a zero mask gives 0.
        auto channel = [value](uint32_t mask) -> uint32_t {
          if (mask == 0) return 0;
          int shift = 0;
          while (!((mask >> shift) & 1)) ++shift;
          return (value & mask) >> shift;
        };
        // Plain 32-bit rows take alpha from the top byte; bit-field rows take it from the fourth
        // mask.
        const uint32_t alpha = compression == kBitFields ? channel(masks[3]) : value >> 24;
        anyAlpha = anyAlpha || alpha != 0;
        pixel = alpha << 24 | channel(masks[0]) << 16 | channel(masks[1]) << 8 | channel(masks[2]);
      }
      picture.pixels[static_cast<size_t>(y) * picture.width + x] = pixel;
    }
  }
  // A 32-bit bitmap whose fourth bytes are all zero keeps them unused: it is opaque.
  if (bits == 32 && !anyAlpha)
    for (uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
  return picture;
}

#ifdef WPAK_HAVE_PNG
TPicture ReadPng(std::span<const uint8_t> bytes) {
  // The simplified API requires a zeroed png_image with its version set before begin_read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw EBadPicture(std::string("not a readable PNG: ") + image.message);
  // Frees libpng's state on every exit after a successful begin_read, including the throws below.
  struct TFree {
    png_image* image;
    ~TFree() { png_image_free(image); }
  } release{&image};
  CheckSides(image.width, image.height);
  // BGRA bytes read back as little-endian words give alpha << 24 | red << 16 | green << 8 | blue,
  // the same form ReadBitmap produces.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for tightly packed rows, which matches the buffer sized by
  // PNG_IMAGE_SIZE.
  if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr))
    throw EBadPicture(std::string("a damaged PNG: ") + image.message);
  TPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (size_t p = 0; p < picture.pixels.size(); ++p) picture.pixels[p] = U32(bgra, p * 4);
  return picture;
}
#endif

}  // namespace

// Decided at build time by WPAK_HAVE_PNG.
bool ReadsPng() {
#ifdef WPAK_HAVE_PNG
  return true;
#else
  return false;
#endif
}

wendrix::TPicture ReadPictureFile(std::span<const uint8_t> bytes) {
  // Two bytes identify a bitmap, while a PNG needs its full eight-byte signature. Anything else is
  // refused.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ReadBitmap(bytes);
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0) {
#ifdef WPAK_HAVE_PNG
    return ReadPng(bytes);
#else
    throw EBadPicture("a PNG, which this wpak was built without; give a BMP");
#endif
  }
  throw EBadPicture("neither a BMP nor a PNG file");
}

}  // namespace wpak
