// The wizard pictures' carried form (what the setup reads from its own resources), the choice
// among sizes and the resampling the setup does for its DPI.
#include "app/core/wizard_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace wendrix {
namespace {

TPicture Solid(int width, int height, uint32_t pixel) {
  return TPicture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel)};
}

// Left half one colour, right half another; with an odd width the middle column is the left's.
TPicture Halves(int width, int height, uint32_t left, uint32_t right) {
  TPicture picture = Solid(width, height, left);
  for (int y = 0; y < height; ++y)
    for (int x = (width + 1) / 2; x < width; ++x) picture.pixels[static_cast<size_t>(y) * width + x] = right;
  return picture;
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

TEST(WizardPictureSet, RoundTripKeepsEveryPixelAndSize) {
  TPicture a = Solid(3, 2, 0xFF102030);
  a.pixels[4] = 0x80FFEEDD;
  const std::vector<TPicture> set = {a, Solid(1, 1, 0x00000000), Solid(kMaxPictureSide, 1, 0xFFFFFFFF)};
  const std::vector<TPicture> back = ReadPictureSet(WritePictureSet(set));
  ASSERT_EQ(back.size(), set.size());
  for (size_t i = 0; i < set.size(); ++i) {
    EXPECT_EQ(back[i].width, set[i].width);
    EXPECT_EQ(back[i].height, set[i].height);
    EXPECT_EQ(back[i].pixels, set[i].pixels);
  }
}

TEST(WizardPictureSet, WriterRefusesWhatTheReaderWould) {
  EXPECT_THROW(WritePictureSet({}), EBadPicture);
  EXPECT_THROW(WritePictureSet(std::vector<TPicture>(kMaxPicturesInSet + 1, Solid(1, 1, 0))), EBadPicture);
  EXPECT_THROW(WritePictureSet({Solid(kMaxPictureSide + 1, 1, 0)}), EBadPicture);
  EXPECT_THROW(WritePictureSet({TPicture{0, 5, {}}}), EBadPicture);
  EXPECT_THROW(WritePictureSet({TPicture{2, 2, {0, 0, 0}}}), EBadPicture);
}

TEST(WizardPictureSet, EveryShortenedFormIsRefused) {
  const std::vector<uint8_t> bytes = WritePictureSet({Solid(2, 3, 0xFF00FF00), Solid(1, 2, 0xFF0000FF)});
  for (size_t length = 0; length < bytes.size(); ++length)
    EXPECT_THROW(ReadPictureSet(std::span(bytes.data(), length)), EBadPicture) << "length " << length;
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_THROW(ReadPictureSet(longer), EBadPicture);
}

TEST(WizardPictureSet, ForgedHeadersAreRefusedBeforeAllocating) {
  const std::vector<uint8_t> good = WritePictureSet({Solid(2, 2, 0xFFFFFFFF)});
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"magic", 0, 'X'},          {"count zero", 4, 0},      {"count nine", 4, 9},
      {"reserved", 6, 1},         {"width zero", 8, 0},      {"height zero", 10, 0},
      {"width too large", 9, 0xFF}, {"height too large", 11, 0xFF},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> forged = good;
    forged[c.at] = c.value;
    if (c.at == 8 || c.at == 10) forged[c.at + 1] = 0;
    EXPECT_THROW(ReadPictureSet(forged), EBadPicture) << c.what;
  }
  // A size that claims far more pixels than the bytes hold (2048 x 2048 in 24 bytes).
  std::vector<uint8_t> huge = good;
  huge[8] = 0x00, huge[9] = 0x08, huge[10] = 0x00, huge[11] = 0x08;
  EXPECT_THROW(ReadPictureSet(huge), EBadPicture);
}

TEST(NearestPicture, TakesTheSizeThatScalesLeastAndTheLargerOnATie) {
  const std::vector<TPicture> set = {Solid(100, 200, 0), Solid(150, 300, 0), Solid(200, 400, 0)};
  struct Case {
    int width, height, expectedWidth;
  } cases[] = {
      {100, 200, 100}, {120, 240, 100}, {125, 250, 150},  // 125 is 1.25x of 100, 1.2x below 150
      {150, 300, 150}, {180, 360, 200}, {400, 800, 200}, {50, 100, 100},
      {200, 200, 100},  // the height binds: 200 x 400 needs 0.5, 100 x 200 fills at 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(NearestPicture(set, c.width, c.height).width, c.expectedWidth) << c.width << " x " << c.height;
  // 100 -> 200 and 400 -> 200 are the same ratio away: the larger one, which only shrinks.
  const std::vector<TPicture> pair = {Solid(100, 100, 0), Solid(400, 400, 0)};
  EXPECT_EQ(NearestPicture(pair, 200, 200).width, 400);
}

TEST(ScalePicture, SameSizeIsExact) {
  TPicture picture = Halves(5, 3, 0xFF112233, 0xFFAABBCC);
  EXPECT_EQ(ScalePicture(picture, 5, 3).pixels, picture.pixels);
}

TEST(ScalePicture, ShrinkingAveragesTheCoveredPixels) {
  // A 1-pixel checkerboard halved becomes one even grey, not a sample of either colour.
  TPicture board = Solid(4, 4, 0xFF000000);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2) board.pixels[static_cast<size_t>(y) * 4 + x] = 0xFFFFFFFF;
  const TPicture half = ScalePicture(board, 2, 2);
  for (uint32_t pixel : half.pixels)
    for (int shift : {0, 8, 16}) EXPECT_NEAR(Channel(pixel, shift), 128, 1);
  // A non-integer step (3 -> 2): the middle pixel is shared half and half.
  const TPicture third = ScalePicture(TPicture{3, 1, {0xFF000000, 0xFF000000 | 90, 0xFF000000 | 180}}, 2, 1);
  EXPECT_EQ(Channel(third.pixels[0], 0), 30);   // (0 * 1 + 90 * 0.5) / 1.5
  EXPECT_EQ(Channel(third.pixels[1], 0), 150);  // (90 * 0.5 + 180 * 1) / 1.5
}

TEST(ScalePicture, GrowingInterpolatesAndKeepsTheEdgesColours) {
  const TPicture grown = ScalePicture(Halves(2, 1, 0xFF000000, 0xFFC8C8C8), 8, 2);
  ASSERT_EQ(grown.width, 8);
  ASSERT_EQ(grown.height, 2);
  // The outer pixels keep the source's colours; between them the values rise step by step.
  EXPECT_EQ(grown.pixels[0], 0xFF000000u);
  EXPECT_EQ(grown.pixels[7], 0xFFC8C8C8u);
  for (int x = 1; x < 8; ++x) EXPECT_GE(Channel(grown.pixels[x], 0), Channel(grown.pixels[x - 1], 0));
  EXPECT_GT(Channel(grown.pixels[3], 0), 0);
  EXPECT_LT(Channel(grown.pixels[4], 0), 200);
  EXPECT_EQ(grown.pixels[8], grown.pixels[0]);  // the second row repeats the only source row
}

TEST(ScalePicture, ClearPixelsLendNoColour) {
  // Opaque red beside fully clear green: shrinking keeps red, half covered, never a brown.
  const TPicture shrunk = ScalePicture(TPicture{2, 1, {0xFFFF0000, 0x0000FF00}}, 1, 1);
  EXPECT_EQ(Channel(shrunk.pixels[0], 24), 128);
  EXPECT_EQ(Channel(shrunk.pixels[0], 16), 255);
  EXPECT_EQ(Channel(shrunk.pixels[0], 8), 0);
}

TEST(OnBackground, MixesByAlphaAndComesOutOpaque) {
  const TPicture mixed = OnBackground(TPicture{3, 1, {0xFF102030, 0x00102030, 0x80FF0000}}, 0x0000FF);
  EXPECT_EQ(mixed.pixels[0], 0xFF102030u);
  EXPECT_EQ(mixed.pixels[1], 0xFF0000FFu);
  EXPECT_EQ(mixed.pixels[2], 0xFF80007Fu);
}

TEST(FitInside, KeepsTheProportionsInsideTheBox) {
  const TPicture tall = Solid(164, 314, 0);
  struct Case {
    int boxWidth, boxHeight, width, height;
  } cases[] = {{164, 314, 164, 314}, {118, 255, 118, 226}, {236, 510, 236, 452}, {200, 200, 104, 200}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    const TPictureSize size = FitInside(tall, c.boxWidth, c.boxHeight);
    EXPECT_EQ(size.width, c.width) << c.boxWidth << " x " << c.boxHeight;
    EXPECT_EQ(size.height, c.height) << c.boxWidth << " x " << c.boxHeight;
  }
}

}  // namespace
}  // namespace wendrix
