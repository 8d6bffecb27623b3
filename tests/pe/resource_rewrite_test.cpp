// Rewriting executables with new resources: everything reads back, the headers stay
// consistent, every byte outside the resources is kept, and a second rewrite works as well.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "pe/byte_order.h"
#include "pe/pe_image.h"
#include "pe/resource_rewrite.h"
#include "pe/resources.h"
#include "pe_fixtures.h"

namespace wendrix::pe {
namespace {

using testing::kFixtures;
using testing::ReadFixture;

// The same seed always gives the same bytes, so the data and the files built from it repeat from
// run to run.
std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// expected is a copy, sorted here by type, then name, then language; stable_sort keeps entries
// with equal keys in their given order.
void ExpectSameResources(const std::vector<TResource>& actual, std::vector<TResource> expected) {
  // The directory's order, as the reader returns it.
  std::stable_sort(expected.begin(), expected.end(), [](const TResource& a, const TResource& b) {
    // Equality is tested as !(a == b), so the comparator uses only == and < on TResourceId.
    if (!(a.type == b.type)) return a.type < b.type;
    if (!(a.name == b.name)) return a.name < b.name;
    return a.language < b.language;
  });
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    // Ids are compared by their Describe text.
    EXPECT_EQ(actual[i].type.Describe(), expected[i].type.Describe()) << i;
    EXPECT_EQ(actual[i].name.Describe(), expected[i].name.Describe()) << i;
    EXPECT_EQ(actual[i].language, expected[i].language) << i;
    EXPECT_EQ(actual[i].codePage, expected[i].codePage) << i;
    EXPECT_EQ(actual[i].data, expected[i].data) << i;
  }
}

// Index of the section that holds the resource directory's address.
int ResourceSection(const TPeImage& image) { return image.SectionOf(image.Directory(kDirectoryResource).address); }

std::span<const uint8_t> RawData(const TPeImage& image, const TSection& s) {
  return {image.Bytes().data() + s.pointerToRawData, s.sizeOfRawData};
}

// What must hold of any rewrite: consistent headers and, outside the resources, the same bytes.
void ExpectConsistentRewrite(const TPeImage& before, const TPeImage& after) {
  // The stored checksum must equal the one computed over the new bytes.
  EXPECT_EQ(PeChecksum(after.Bytes(), after.CheckSumOffset()), after.CheckSum());
  const auto& a = before.Sections();
  const auto& b = after.Sections();
  ASSERT_EQ(a.size(), b.size());
  const int rsrc = ResourceSection(before);
  ASSERT_EQ(ResourceSection(after), rsrc);
  const TSection& last = b.back();
  // SizeOfImage is the last section's end rounded up: a section at 0x5000 with extent 0x234 and
  // alignment 0x1000 gives 0x6000.
  EXPECT_EQ(after.SizeOfImage(), AlignUp(uint64_t{last.virtualAddress} + last.VirtualExtent(), after.SectionAlignment()));
  // The resource directory's size equals the resource section's virtual size.
  EXPECT_EQ(after.Directory(kDirectoryResource).size, b[static_cast<size_t>(rsrc)].virtualSize);
  // The headers before the section table's changed fields and every other section's data.
  EXPECT_TRUE(std::equal(before.Bytes().begin(), before.Bytes().begin() + 0x40, after.Bytes().begin()));
  for (size_t i = 0; i < a.size(); ++i) {
    if (static_cast<int>(i) == rsrc) continue;
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].characteristics, b[i].characteristics);
    const auto x = RawData(before, a[i]);
    const auto y = RawData(after, b[i]);
    EXPECT_TRUE(std::equal(x.begin(), x.end(), y.begin(), y.end())) << a[i].name;
    // Sections before the resources keep their addresses; those after them may move as the
    // resources grow or shrink, but they keep their name, flags and bytes.
    if (static_cast<int>(i) < rsrc) {
      EXPECT_EQ(a[i].virtualAddress, b[i].virtualAddress) << a[i].name;
    }
  }
  // Each listed directory keeps its address; indices beyond the image's directory count are
  // skipped.
  for (int d : {0, 1, 3, 6, 9, 12}) {
    if (static_cast<int>(before.DirectoryCount()) <= d) continue;
    EXPECT_EQ(before.Directory(d).address, after.Directory(d).address) << d;
  }
  const TDataDirectory relocations = after.Directory(kDirectoryBaseRelocation);
  if (relocations.address != 0) {
    // The relocations may move, but their bytes, read at the old and the new address, must match.
    const auto x = before.Span(before.Directory(kDirectoryBaseRelocation).address, relocations.size, "relocations");
    const auto y = after.Span(relocations.address, relocations.size, "relocations");
    EXPECT_TRUE(std::equal(x.begin(), x.end(), y.begin(), y.end()));
  }
  // The COFF symbol table of an unstripped file moves with the end of the file.
  const uint32_t symbolsBefore = Get32(before.Bytes(), before.CoffHeaderOffset() + 8);
  const uint32_t symbolsAfter = Get32(after.Bytes(), after.CoffHeaderOffset() + 8);
  if (symbolsBefore != 0) {
    EXPECT_TRUE(std::equal(before.Bytes().begin() + symbolsBefore, before.Bytes().end(),
                           after.Bytes().begin() + symbolsAfter, after.Bytes().end()));
  }
}

struct Change {
  const char* name;
  std::function<void(std::vector<TResource>&)> apply;
};

// Each change is a resource list to write: WPAK/DATA grown to 300000 bytes or emptied, new named
// and numbered types and names, or no resources at all.
const Change kChanges[] = {
    {"Unchanged", [](std::vector<TResource>&) {}},
    {"LargerData", [](std::vector<TResource>& r) {
       SetResource(r, TResourceId::Name("WPAK"), TResourceId::Name("DATA"), RandomBytes(300000, 1));
     }},
    {"SmallerData", [](std::vector<TResource>& r) {
       SetResource(r, TResourceId::Name("WPAK"), TResourceId::Name("DATA"), {});
       SetResource(r, TResourceId::Name("WPAK"), TResourceId::Name("SETUP"), {'[', ']'});
     }},
    {"NewTypesAndNames", [](std::vector<TResource>& r) {
       r.push_back({TResourceId::Name("OTHER"), TResourceId::Name("Mixed Case"), 0, 1252, RandomBytes(13, 2)});
       r.push_back({TResourceId::Number(10), TResourceId::Name("NAMED"), 0x409, 0, RandomBytes(5000, 3)});
       r.push_back({TResourceId::Number(3), TResourceId::Number(7), 0, 0, RandomBytes(1, 4)});
     }},
    {"NothingLeft", [](std::vector<TResource>& r) { r.clear(); }},
};

class RewriteTest : public ::testing::TestWithParam<std::tuple<std::string, Change>> {};

TEST_P(RewriteTest, ReadsBackAndRewritesAgain) {
  const auto& [fixture, change] = GetParam();
  const TPeImage original(ReadFixture(fixture));
  const std::vector<TResource> originalResources = ReadResources(original);
  std::vector<TResource> wanted = originalResources;
  change.apply(wanted);

  // The fixtures are unsigned, so no signature is dropped.
  const TRewritten first = RewriteResources(original, wanted);
  EXPECT_FALSE(first.signatureDropped);
  const TPeImage once(first.bytes);
  ExpectSameResources(ReadResources(once), wanted);
  ExpectConsistentRewrite(original, once);

  // A rewritten file rewritten back gives the original resources, and the same list written
  // twice gives the same bytes.
  const TPeImage twice(RewriteResources(once, originalResources).bytes);
  ExpectSameResources(ReadResources(twice), originalResources);
  ExpectConsistentRewrite(once, twice);
  // Writing the same list again gives exactly the first rewrite's bytes, whatever layout the input
  // had.
  EXPECT_EQ(RewriteResources(twice, wanted).bytes, first.bytes);
}

INSTANTIATE_TEST_SUITE_P(FixturesAndChanges, RewriteTest,
                         ::testing::Combine(::testing::ValuesIn(kFixtures), ::testing::ValuesIn(kChanges)),
                         [](const auto& p) {
                           // Combine varies the change fastest, so index / number of changes is
                           // the fixture's index: with five changes, index 7 is fixture 1 with
                           // kChanges[2], named 1_SmallerData. The fixture names hold - and .,
                           // which are not valid in test names.
                           return std::to_string(p.index / std::size(kChanges)) + "_" + std::get<1>(p.param).name;
                         });

// A signed file: the certificate table follows the sections, 8-byte aligned, as signing tools
// append it.
std::vector<uint8_t> Signed(std::vector<uint8_t> bytes) {
  // Parsed before resizing, so the certificate and checksum offsets come from the unsigned
  // headers.
  const TPeImage image(bytes);
  // The file is padded to 8 bytes and 24 random bytes are appended; the directory gets their file
  // offset and size, and the checksum is recomputed.
  bytes.resize(AlignUp(bytes.size(), 8), 0);
  const size_t at = bytes.size();
  const std::vector<uint8_t> certificate = RandomBytes(24, 5);
  bytes.insert(bytes.end(), certificate.begin(), certificate.end());
  Put32(bytes, image.DirectoryOffset(kDirectoryCertificate), static_cast<uint32_t>(at));
  Put32(bytes, image.DirectoryOffset(kDirectoryCertificate) + 4, static_cast<uint32_t>(certificate.size()));
  Put32(bytes, image.CheckSumOffset(), PeChecksum(bytes, image.CheckSumOffset()));
  return bytes;
}

// For each fixture, the rewrite drops the signature and clears its directory, and the file ends no
// later than the padded unsigned file, so the certificate bytes are not kept.
TEST(RewriteSignedTest, DropsTheSignature) {
  for (const std::string& fixture : kFixtures) {
    const std::vector<uint8_t> plain = ReadFixture(fixture);
    const TPeImage image(Signed(plain));
    const TRewritten result = RewriteResources(image, ReadResources(image));
    EXPECT_TRUE(result.signatureDropped) << fixture;
    const TPeImage after(result.bytes);
    EXPECT_EQ(after.Directory(kDirectoryCertificate).address, 0u);
    EXPECT_EQ(after.Directory(kDirectoryCertificate).size, 0u);
    EXPECT_LE(after.Bytes().size(), AlignUp(plain.size(), 8)) << fixture;
    EXPECT_EQ(PeChecksum(after.Bytes(), after.CheckSumOffset()), after.CheckSum());
  }
}

}  // namespace
}  // namespace wendrix::pe
