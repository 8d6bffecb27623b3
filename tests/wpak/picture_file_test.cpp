// wpak's readers of the vendor's wizard pictures: BMP of every depth it takes, PNG through
// libpng, and the refusals of what it cannot take.
#include "picture_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>

namespace wpak {
namespace {

using wendrix::EBadPicture;
using wendrix::TPicture;

// Little-endian, as BMP stores its fields: the low byte goes first.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap file with a 40-byte header: the palette and the rows (as stored, bottom row first
// unless the height is negative) are given as bytes.
std::vector<uint8_t> Bitmap(int width, int height, int bits, const std::vector<uint8_t>& palette,
                            const std::vector<uint8_t>& rows, uint32_t compression = 0, uint32_t headerBytes = 40) {
  // The pixel rows start after the 14-byte file header, the info header and the palette. For a
  // 24-bit file with the 40-byte header and no palette, that is 54.
  const uint32_t offset = 14 + headerBytes + static_cast<uint32_t>(palette.size());
  std::vector<uint8_t> b(offset);
  // The comma operator makes this one statement that writes both signature bytes.
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, offset + static_cast<uint32_t>(rows.size()));
  Put32(b, 10, offset);
  Put32(b, 14, headerBytes);
  Put32(b, 18, static_cast<uint32_t>(width));
  // A negative height is stored in two's complement and marks the rows as stored top row first.
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint32_t>(bits));
  Put32(b, 30, compression);
  Put32(b, 46, static_cast<uint32_t>(palette.size() / 4));  // colours used; 0 would mean all 2^bits
  std::copy(palette.begin(), palette.end(), b.begin() + 14 + headerBytes);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// Expected pixels are 0xAARRGGBB. In the 24-bit case the bottom row is stored first as white then
// black, BGR byte order, with two pad bytes that bring 6 bytes up to 8. The top row is red
// (0,0,255) then blue (255,0,0). In the 4-bit case the high nibble is the first pixel: 0x23 is
// white then black.
TEST(BitmapReader, EveryDepthGivesTheSamePixelsTopRowFirst) {
  // 2 x 2: top row red, blue; bottom row white, black. Rows padded to 4 bytes.
  const std::vector<uint32_t> expected = {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000};
  // BGRx entries: index 0 red, 1 blue, 2 white, 3 black.
  const std::vector<uint8_t> palette = {0, 0, 255, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};  // red blue white black
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"24 bits", Bitmap(2, 2, 24, {}, {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0})},
      {"24 bits top-down", Bitmap(2, -2, 24, {}, {0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0})},
      {"32 bits, fourth bytes unused", Bitmap(2, 2, 32, {}, {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0})},
      {"8 bits", Bitmap(2, 2, 8, palette, {2, 3, 0, 0, 0, 1, 0, 0})},
      {"4 bits", Bitmap(2, 2, 4, palette, {0x23, 0, 0, 0, 0x01, 0, 0, 0})},
      {"1 bit", Bitmap(2, 2, 1, {255, 255, 255, 0, 0, 0, 0, 0}, {0x00, 0, 0, 0, 0x40, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> want = expected;
    // The 1-bit file has its own two colours, white at 0 and black at 1. The bottom row 0x00 is
    // two whites; the top row 0x40 has bits 0 then 1, so white then black. Read top row first:
    // white, black, white, white.
    if (std::string(c.what) == "1 bit") want = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
    const TPicture picture = ReadPictureFile(c.file);
    EXPECT_EQ(picture.width, 2) << c.what;
    EXPECT_EQ(picture.height, 2) << c.what;
    EXPECT_EQ(picture.pixels, want) << c.what;
  }
}

// When every fourth byte is zero, the pixels come out opaque, as in the case above. Here one is
// 128, so each fourth byte is kept as alpha, even the zero: BGR 10,20,30 gives 0x001E140A.
TEST(BitmapReader, ThirtyTwoBitsWithAlphaKeepIt) {
  const TPicture picture = ReadPictureFile(Bitmap(2, 1, 32, {}, {10, 20, 30, 0, 40, 50, 60, 128}));
  EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0x001E140A, 0x803C3228}));
  // Bit fields in whole bytes, alpha mask in a 56-byte header: B and R swapped.
  std::vector<uint8_t> masks(16);
  // Red is taken from the lowest byte and blue from the third, the reverse of the usual layout.
  // The stored little-endian word 0xFF1E140A therefore reads as R 10, G 20, B 30, A 255, which is
  // 0xFF0A141E.
  Put32(masks, 0, 0x000000FF), Put32(masks, 4, 0x0000FF00), Put32(masks, 8, 0x00FF0000), Put32(masks, 12, 0xFF000000);
  // Compression 3 is BMP's bit-field mode. The masks are written right after the first 40 bytes of
  // the 56-byte header.
  std::vector<uint8_t> file = Bitmap(1, 1, 32, {}, {10, 20, 30, 255}, 3, 56);
  std::memcpy(file.data() + 14 + 40, masks.data(), masks.size());
  EXPECT_EQ(ReadPictureFile(file).pixels, (std::vector<uint32_t>{0xFF0A141E}));
}

TEST(BitmapReader, RefusesWhatItCannotShow) {
  const std::vector<uint8_t> good = Bitmap(2, 2, 24, {}, std::vector<uint8_t>(16, 7));
  ASSERT_NO_THROW(ReadPictureFile(good));
  // Every cut of a valid 70-byte file short of its full length is refused, from zero bytes up to
  // one byte short.
  for (size_t length = 0; length < good.size(); ++length)
    EXPECT_THROW(ReadPictureFile(std::span(good.data(), length)), EBadPicture) << "length " << length;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"run-length compressed", Bitmap(2, 2, 8, std::vector<uint8_t>(1024), std::vector<uint8_t>(8), 1)},
      {"16 bits", Bitmap(2, 2, 16, {}, std::vector<uint8_t>(8))},
      {"width zero", Bitmap(0, 2, 24, {}, std::vector<uint8_t>(16))},
      {"wider than allowed", Bitmap(wendrix::kMaxPictureSide + 1, 1, 24, {}, std::vector<uint8_t>(6148 + 4))},
      {"a pixel past a short palette", [] {
         // One palette entry and a pixel of index 1, which points past it.
         std::vector<uint8_t> f = Bitmap(1, 1, 8, {1, 2, 3, 0}, {1, 0, 0, 0});
         Put32(f, 46, 1);  // one colour used
         return f;
       }()},
      {"a palette larger than the bits allow", [] {
         // Three colours declared for a 1-bit picture, which can address only two.
         std::vector<uint8_t> f = Bitmap(1, 1, 1, std::vector<uint8_t>(12), {0, 0, 0, 0});
         Put32(f, 46, 3);
         return f;
       }()},
      {"a height that outruns the rows", Bitmap(2, 2000, 24, {}, std::vector<uint8_t>(16))},
      {"pixels offset past the end", [] {
         std::vector<uint8_t> f = Bitmap(1, 1, 24, {}, {0, 0, 0, 0});
         // A pixel offset this large lies far past the file's end.
         Put32(f, 10, 0xFFFFFFF0);
         return f;
       }()},
      {"neither BMP nor PNG", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}},
  };
  for (const Case& c : cases) EXPECT_THROW(ReadPictureFile(c.file), EBadPicture) << c.what;
}

// libpng's simplified writer is called twice: first with a null buffer, which only reports the
// needed size, then into a buffer of that size. The row stride 0 lets libpng work out the stride
// from the width and the format. EXPECT is used rather than ASSERT because gtest's ASSERT macros
// only work in functions that return void.
std::vector<uint8_t> Png(uint32_t width, uint32_t height, uint32_t format, const std::vector<uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

TEST(PngReader, ReadsColourGreyAndAlpha) {
  ASSERT_TRUE(ReadsPng());
  // RGBA bytes become 0xAARRGGBB: (255,0,0,255) is 0xFFFF0000 and (0,0,255,64) is 0x400000FF.
  const TPicture rgba = ReadPictureFile(Png(2, 1, PNG_FORMAT_RGBA, {255, 0, 0, 255, 0, 0, 255, 64}));
  EXPECT_EQ(rgba.width, 2);
  EXPECT_EQ(rgba.height, 1);
  EXPECT_EQ(rgba.pixels, (std::vector<uint32_t>{0xFFFF0000, 0x400000FF}));
  // Grey values become opaque pixels with equal R, G and B.
  const TPicture grey = ReadPictureFile(Png(1, 2, PNG_FORMAT_GRAY, {0, 255}));
  EXPECT_EQ(grey.pixels, (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF}));
}

TEST(PngReader, RefusesDamageAndOversizedPictures) {
  std::vector<uint8_t> good = Png(4, 4, PNG_FORMAT_RGB, std::vector<uint8_t>(48, 9));
  ASSERT_NO_THROW(ReadPictureFile(good));
  // The cuts fall at the end of the signature, inside the header chunk, halfway, and past the
  // 12-byte IEND chunk into the byte before it.
  for (size_t length : {size_t{8}, size_t{20}, good.size() / 2, good.size() - 13})
    EXPECT_THROW(ReadPictureFile(std::span(good.data(), length)), EBadPicture) << "length " << length;
  std::vector<uint8_t> damaged = good;
  damaged[damaged.size() - 20] ^= 0xFF;  // inside the image data: its checksum fails
  EXPECT_THROW(ReadPictureFile(damaged), EBadPicture);
  const uint32_t side = wendrix::kMaxPictureSide + 1;
  // One pixel wider than the limit must be refused even though the PNG itself is sound.
  EXPECT_THROW(ReadPictureFile(Png(side, 1, PNG_FORMAT_GRAY, std::vector<uint8_t>(side))), EBadPicture);
}

}  // namespace
}  // namespace wpak
