// Icon files: what is read from a good one, every refusal of a bad one, and the icon group
// written into an executable naming each image by its number.
#include <gtest/gtest.h>

#include "pe/byte_order.h"
#include "pe/icon_file.h"
#include "pe/pe_image.h"
#include "pe/resource_rewrite.h"
#include "pe_fixtures.h"

namespace wendrix::pe {
namespace {

// Bitmap builds one icon image: a 40-byte header with width size, height 2 * size for the colour
// rows plus the mask rows, one plane and 32 bits per pixel, then size * size * 4 pixel bytes and
// size * 4 mask bytes. Bitmap(16, x) is 40 + 1024 + 64 = 1128 bytes.
std::vector<uint8_t> Bitmap(int size, uint8_t fill) {
  std::vector<uint8_t> b(40 + size * size * 4 + size * 4, fill);
  // Only the pixel and mask bytes keep fill; the header is zeroed before its fields are set.
  std::fill(b.begin(), b.begin() + 40, 0);
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<uint32_t>(size));
  Put32(b, 8, static_cast<uint32_t>(2 * size));
  Put16(b, 12, 1);
  Put16(b, 14, 32);
  return b;
}

// The eight-byte PNG signature and the start of an IHDR chunk, not a whole PNG; the reader still
// accepts it as a PNG image.
std::vector<uint8_t> Png() {
  return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1, 2, 3};
}

// One directory entry and its image bytes; size and offset stay -1 to be computed from the data
// and from where it lands.
struct TEntry {
  uint8_t width;
  std::vector<uint8_t> data;
  // Forged directory values, when set.
  int64_t size = -1;
  int64_t offset = -1;
};

// IconFile lays out a 6-byte header (reserved zero, type, count), one 16-byte directory entry per
// image, then the images in entry order. Type 1 is an icon and 2 a cursor; announced, when not
// negative, forges the count.
std::vector<uint8_t> IconFile(const std::vector<TEntry>& entries, uint16_t type = 1, int announced = -1) {
  std::vector<uint8_t> file(6 + 16 * entries.size(), 0);
  Put16(file, 2, type);
  Put16(file, 4, static_cast<uint16_t>(announced >= 0 ? announced : static_cast<int>(entries.size())));
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 6 + 16 * i;
    // Width and height bytes are equal; 0 is how the format writes 256.
    file[at] = file[at + 1] = entries[i].width;
    Put16(file, at + 4, 1);
    Put16(file, at + 6, 32);
    Put32(file, at + 8, static_cast<uint32_t>(entries[i].size >= 0 ? entries[i].size : entries[i].data.size()));
    // The whole directory was allocated up front, so file.size() here is where the next line puts
    // this image: with two entries, the first image starts at 6 + 2 * 16 = 38.
    Put32(file, at + 12, static_cast<uint32_t>(entries[i].offset >= 0 ? entries[i].offset : file.size()));
    file.insert(file.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return file;
}

// The reader keeps directory order and gives each image's bytes unchanged.
TEST(IconFile, ReadsBitmapAndPngImagesInTheirOrder) {
  const auto file = IconFile({{16, Bitmap(16, 0xAA)}, {32, Bitmap(32, 0x55)}, {0, Png()}});
  const std::vector<TIconImage> images = ReadIconFile(file);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].width, 16);
  EXPECT_EQ(images[0].data, Bitmap(16, 0xAA));
  EXPECT_EQ(images[1].height, 32);
  EXPECT_EQ(images[1].bitCount, 32);
  EXPECT_EQ(images[1].data, Bitmap(32, 0x55));
  EXPECT_EQ(images[2].width, 0);  // 256
  EXPECT_EQ(images[2].data, Png());
}

TEST(IconFile, RefusesWhatIsNoUsableIcon) {
  const std::vector<uint8_t> good = IconFile({{16, Bitmap(16, 1)}, {0, Png()}});
  // Byte 0 is part of the reserved field, which must be zero.
  std::vector<uint8_t> badReserved = good;
  badReserved[0] = 1;
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  } cases[] = {
      {"empty file", {}, "too short for an icon file's header"},
      {"five bytes", {0, 0, 1, 0, 1}, "too short"},
      {"reserved field set", badReserved, "its header is wrong"},
      {"a cursor", IconFile({{16, Bitmap(16, 1)}}, 2), "a cursor file"},
      {"unknown type", IconFile({{16, Bitmap(16, 1)}}, 7), "its header is wrong"},
      {"a bitmap file", {'B', 'M', 0x36, 0, 0, 0, 0, 0}, "its header is wrong"},
      {"no images", IconFile({}), "holds no images"},
      {"directory cut short", IconFile({{16, Png()}}, 1, 40), "directory is cut short (40 images"},
      {"image past the end", IconFile({{16, Bitmap(16, 1)}, {0, Png(), 4000}}), "image 2 lies past the file's end"},
      {"offset past the end", IconFile({{16, Bitmap(16, 1), -1, 0x7FFFFFFF}}), "image 1 lies past the file's end"},
      {"size wraps 32 bits", IconFile({{16, Bitmap(16, 1), 0xFFFFFFF0, 6}}), "image 1 lies past the file's end"},
      {"empty image", IconFile({{16, Bitmap(16, 1)}, {0, {}}}), "image 2 is empty"},
      {"neither bitmap nor PNG", IconFile({{16, {1, 2, 3, 4, 5, 6, 7, 8}}}), "image 1 is neither a bitmap nor a PNG"},
      {"bitmap header longer than the image", IconFile({{16, {40, 0, 0, 0, 1, 2}}}), "image 1 is neither"},
  };
  // Each case must throw EBadIcon whose message contains the reason. Announcing 40 images needs 6
  // + 40 * 16 bytes of directory; the last case starts with 40 as a bitmap header length but holds
  // only 6 bytes.
  for (const auto& c : cases) {
    try {
      ReadIconFile(c.file);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const EBadIcon& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// The stub gets its own icon numbered 7, a group numbered 1, and a named group in another
// language; after SetMainIcon and a rewrite, only the new group and its three images remain.
TEST(IconFile, MainIconReplacesEveryIconAndReadsBackFromTheExecutable) {
  const TPeImage stub(testing::ReadFixture("tiny-x64.exe"));
  std::vector<TResource> resources = ReadResources(stub);
  // An icon of the stub's own, in a group and an image numbered as ours will be, and another group.
  resources.push_back({TResourceId::Number(kResourceTypeIcon), TResourceId::Number(7), 1033, 0, {9, 9}});
  resources.push_back({TResourceId::Number(kResourceTypeGroupIcon), TResourceId::Number(1), 1033, 0, {8}});
  resources.push_back({TResourceId::Number(kResourceTypeGroupIcon), TResourceId::Name("OTHER"), 1031, 0, {7}});
  const std::vector<TIconImage> images = ReadIconFile(IconFile({{16, Bitmap(16, 3)}, {48, Bitmap(48, 4)}, {0, Png()}}));
  SetMainIcon(resources, images, 1033);
  const TPeImage rewritten(RewriteResources(stub, resources).bytes);
  const std::vector<TResource> back = ReadResources(rewritten);

  std::vector<const TResource*> icons, groups;
  for (const TResource& r : back) {
    if (r.type == TResourceId::Number(kResourceTypeIcon)) icons.push_back(&r);
    if (r.type == TResourceId::Number(kResourceTypeGroupIcon)) groups.push_back(&r);
  }
  // Group #1 is the only group left, so the stale group with the same number was replaced, not
  // kept beside the new one.
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(groups[0]->name.Describe(), "#1");
  const std::vector<uint8_t>& g = groups[0]->data;
  // A group in an executable has a 6-byte header and 14-byte entries: the file's 4-byte image
  // offset gives way to a 2-byte image number.
  ASSERT_EQ(g.size(), 6u + 3 * 14);
  EXPECT_EQ(Get16(g, 2), 1);
  EXPECT_EQ(Get16(g, 4), 3);
  // In each entry, width is at 0, bit count at 6, byte size at 8 and the image number at 12; entry
  // i names image i + 1, and the icons read back in that order carry the same bytes and language
  // 1033.
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 6 + 14 * i;
    EXPECT_EQ(g[at], images[i].width);
    EXPECT_EQ(Get16(g, at + 6), images[i].bitCount);
    EXPECT_EQ(Get32(g, at + 8), images[i].data.size());
    EXPECT_EQ(Get16(g, at + 12), i + 1);
    EXPECT_EQ(icons[i]->name.Describe(), "#" + std::to_string(i + 1));
    EXPECT_EQ(icons[i]->data, images[i].data);
    EXPECT_EQ(icons[i]->language, 1033);
  }
}

}  // namespace
}  // namespace wendrix::pe
