// Reading the headers and resources of executables made by a real linker and resource compiler.
#include <gtest/gtest.h>

#include "pe/pe_image.h"
#include "pe/resources.h"
#include "pe_fixtures.h"

namespace wendrix::pe {
namespace {

using testing::kFixtures;
using testing::ReadFixture;

// Copies the bytes into a std::string so that a failing EXPECT_EQ prints both sides as readable
// text instead of as lists of numbers.
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Each instance runs the same expectations against one fixture file name taken from kFixtures.
class FixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FixtureTest, ChecksumMatchesTheLinkers) {
  const TPeImage image(ReadFixture(GetParam()));
  // A stored checksum of zero is ruled out first, since a zero sum would make the comparison below
  // prove nothing.
  ASSERT_NE(image.CheckSum(), 0u);
  EXPECT_EQ(PeChecksum(image.Bytes(), image.CheckSumOffset()), image.CheckSum());
}

TEST_P(FixtureTest, ReadsEveryResourceInDirectoryOrder) {
  const TPeImage image(ReadFixture(GetParam()));
  // Only the fixture named "tiny-x64.exe" must read as a 64-bit image; every other fixture must
  // read as 32-bit.
  EXPECT_EQ(image.Is64(), GetParam() == "tiny-x64.exe");
  const std::vector<TResource> r = ReadResources(image);
  // ASSERT rather than EXPECT, so the index loop below never reads past the end of a shorter
  // vector.
  ASSERT_EQ(r.size(), 5u);
  // Named types first (WPAK), then numbers: 10 (RCDATA) before 24 (manifest).
  const std::vector<std::tuple<std::string, std::string, uint16_t>> expected = {
      {"WPAK", "DATA", 0x409}, {"WPAK", "SETUP", 0x409}, {"#10", "#1", 0x407}, {"#10", "#1", 0x409},
      {"#24", "#1", 0x409}};
  // Each failure message carries the index i, so a mismatch names the resource's position in
  // directory order.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r[i].type.Describe(), std::get<0>(expected[i])) << i;
    EXPECT_EQ(r[i].name.Describe(), std::get<1>(expected[i])) << i;
    EXPECT_EQ(r[i].language, std::get<2>(expected[i])) << i;
  }
  // The payloads are compared with the files they were built from. The two RCDATA entries share
  // type and name and differ only in language, and 0x407 ("eins") comes before 0x409 ("one").
  EXPECT_EQ(Text(r[0].data), Text(ReadFixture("tiny.c")));
  EXPECT_EQ(Text(r[1].data), Text(ReadFixture("tiny.manifest")));
  EXPECT_EQ(Text(r[4].data), Text(ReadFixture("tiny.manifest")));
  EXPECT_EQ(Text(r[2].data), std::string("eins"));
  EXPECT_EQ(Text(r[3].data), std::string("one"));
  // The type and name are given in different case from the stored ones, and the lookup must still
  // return the stored element at index 1 itself.
  const TResource* setup = FindResource(r, TResourceId::Name("wpak"), TResourceId::Name("Setup"));
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup, &r[1]);
  // A numeric name never matches a string name, even though the WPAK type is present.
  EXPECT_EQ(FindResource(r, TResourceId::Name("WPAK"), TResourceId::Number(1)), nullptr);
}

// Test names come from the parameter's index, so instances are named 0, 1, ... instead of after
// file names that contain dots.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const auto& p) { return std::to_string(p.index); });

TEST(ResourceIdTest, NamesIgnoreCaseAndComeBeforeNumbers) {
  EXPECT_EQ(TResourceId::Name("Wpak"), TResourceId::Name("WPAK"));
  EXPECT_FALSE(TResourceId::Name("WPAK") == TResourceId::Name("WPAKS"));
  EXPECT_FALSE(TResourceId::Name("1") == TResourceId::Number(1));
  // A name sorts before any number, even before Number(0).
  EXPECT_LT(TResourceId::Name("ZZZ"), TResourceId::Number(0));
  EXPECT_LT(TResourceId::Name("abc"), TResourceId::Name("ABD"));
  // Names compare without case, so neither "abc" nor "ABC" is less than the other.
  EXPECT_FALSE(TResourceId::Name("abc") < TResourceId::Name("ABC"));
  EXPECT_LT(TResourceId::Number(3), TResourceId::Number(24));
}

// The two DATA entries differ only in case and count as one resource. SetResource keeps the first
// of them, with its language 0x409 and code page 1252, gives it the new data and drops the other.
// A name not yet present is appended with language 0, and the Number(10) entry is left as it was.
TEST(SetResourceTest, ReplacesAllLanguagesKeepingTheFirstOrAdds) {
  const TResourceId wpak = TResourceId::Name("WPAK");
  std::vector<TResource> r = {{TResourceId::Number(10), TResourceId::Number(1), 0x407, 0, {1}},
                              {wpak, TResourceId::Name("DATA"), 0x409, 1252, {2}},
                              {wpak, TResourceId::Name("data"), 0x407, 0, {3}}};
  SetResource(r, wpak, TResourceId::Name("Data"), {9, 9});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].language, 0x409);
  EXPECT_EQ(r[1].codePage, 1252u);
  EXPECT_EQ(r[1].data, (std::vector<uint8_t>{9, 9}));
  SetResource(r, wpak, TResourceId::Name("SETUP"), {7});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].name.Describe(), "SETUP");
  EXPECT_EQ(r[2].language, 0);
  EXPECT_EQ(r[0].data, (std::vector<uint8_t>{1}));
}

// "A" and "a" name the same resource once case is ignored, and both use language 0, so building
// the section must throw.
TEST(BuildResourceSectionTest, RefusesTwoResourcesOfOneLanguage) {
  const std::vector<TResource> r = {{TResourceId::Number(10), TResourceId::Name("A"), 0, 0, {1}},
                                    {TResourceId::Number(10), TResourceId::Name("a"), 0, 0, {2}}};
  EXPECT_THROW(BuildResourceSection(r, 0x1000), std::invalid_argument);
}

}  // namespace
}  // namespace wendrix::pe
