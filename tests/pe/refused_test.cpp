// Damaged and foreign files are refused with a message naming the fault, never read wrongly.
#include <gtest/gtest.h>

#include <functional>

#include "pe/byte_order.h"
#include "pe/pe_image.h"
#include "pe/resource_rewrite.h"
#include "pe/resources.h"
#include "pe_fixtures.h"

namespace wendrix::pe {
namespace {

using testing::ReadFixture;

// Where things lie in the fixture, from its own headers.
struct Layout {
  // File offsets of the PE header, COFF header, optional header and section table; rsrcHeader is
  // the resource section's header and rsrc its raw data.
  size_t pe, coff, optional, sections, rsrcHeader, rsrc;
  size_t dataEntry;  // of the first resource, in the file
  uint32_t rsrcAddress, rsrcExtent;
  // Measured on the undamaged fixture, so each damage knows where to write.
  explicit Layout(const std::vector<uint8_t>& bytes) {
    const TPeImage image(bytes);
    // The PE header's offset is the 32-bit value at 0x3C of the MZ header.
    pe = Get32(bytes, 0x3C);
    coff = image.CoffHeaderOffset();
    optional = image.OptionalHeaderOffset();
    // The section table follows the optional header, whose size is the 16-bit field at COFF offset
    // 16.
    sections = optional + Get16(bytes, coff + 16);
    // The resource section is the one holding the resource directory's address.
    const TSection& s = image.Sections()[static_cast<size_t>(image.SectionOf(image.Directory(kDirectoryResource).address))];
    rsrcHeader = s.headerOffset;
    rsrc = s.pointerToRawData;
    rsrcAddress = s.virtualAddress;
    rsrcExtent = s.VirtualExtent();
    // First entry of the root, of its table, of that one's table: the first data entry.
    auto firstTarget = [&](size_t table) { return Get32(bytes, rsrc + table + 16 + 4) & 0x7FFFFFFF; };
    // Three levels down, the offset is the first data entry's: its first 4 bytes give the data's
    // address and the next 4 its size, which the Data damages change.
    dataEntry = rsrc + firstTarget(firstTarget(firstTarget(0)));
  }
};

// apply edits the bytes using the layout; message need only be part of what is thrown.
struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&, const Layout&)> apply;
  const char* message;  // part of the refusal
};

// Offsets follow the layout: coff + 2 is the section count, coff + 16 the optional header size,
// rsrc + 14 the root's count of numbered entries, rsrc + 16 the first root entry's id and rsrc +
// 20 its offset. 0x80000000 as that offset marks a table at offset 0, the root itself; 0x10
// without the high bit claims data at the type level.
const Damage kDamages[] = {
    {"Empty", [](auto& b, auto&) { b.clear(); }, "no MZ header"},
    {"NoMz", [](auto& b, auto&) { b[0] = 'X'; }, "no MZ header"},
    {"HeaderPointerPastEnd", [](auto& b, auto&) { Put32(b, 0x3C, 0xFFFFFFF0); }, "no PE header"},
    {"NoPeSignature", [](auto& b, auto& l) { b[l.pe + 1] = 'X'; }, "no PE header"},
    {"CutInHeaders", [](auto& b, auto& l) { b.resize(l.optional + 10); }, "optional header is cut short"},
    {"UnknownMagic", [](auto& b, auto& l) { Put16(b, l.optional, 0x107); }, "unknown optional header kind"},
    {"TinyOptionalHeader", [](auto& b, auto& l) { Put16(b, l.coff + 16, 40); }, "cut short"},
    {"FileAlignmentNotPowerOfTwo", [](auto& b, auto& l) { Put32(b, l.optional + 36, 0x300); }, "alignment"},
    {"SectionAlignmentZero", [](auto& b, auto& l) { Put32(b, l.optional + 32, 0); }, "alignment"},
    {"NoSections", [](auto& b, auto& l) { Put16(b, l.coff + 2, 0); }, "no sections"},
    {"TooManySections", [](auto& b, auto& l) { Put16(b, l.coff + 2, 0xFFFF); }, "does not fit in the headers"},
    {"SectionPastEndOfFile", [](auto& b, auto& l) { Put32(b, l.rsrcHeader + 16, 0x7FFFF000); }, "beyond the end of the file"},
    {"TruncatedFile", [](auto& b, auto& l) { b.resize(l.rsrc + 8); }, "beyond the end of the file"},
    {"SectionsOutOfOrder", [](auto& b, auto& l) { Put32(b, l.sections + 40 + 12, 0x1000); }, "out of order in memory"},
    {"ImageTooSmall", [](auto& b, auto& l) { Put32(b, l.optional + 56, 0x2000); }, "beyond the end of the image"},
    {"RootCountHuge", [](auto& b, auto& l) { Put16(b, l.rsrc + 14, 0xFFFF); }, "more entries than the section"},
    {"TableLoopsToRoot", [](auto& b, auto& l) { Put32(b, l.rsrc + 16 + 4, 0x80000000); }, "reached twice"},
    {"TableOutside", [](auto& b, auto& l) { Put32(b, l.rsrc + 16 + 4, 0x8FFFFFF0); }, "outside the resource section"},
    {"DataAtTypeLevel", [](auto& b, auto& l) { Put32(b, l.rsrc + 16 + 4, 0x10); }, "data where a table belongs"},
    {"NameOutside", [](auto& b, auto& l) { Put32(b, l.rsrc + 16, 0xFFFFFF00); }, "a name lies outside"},
    {"DataOutsideTheImage", [](auto& b, auto& l) { Put32(b, l.dataEntry, 0xFFFFFF00); }, "outside every section"},
    {"DataPastItsSection",
     [](auto& b, auto& l) {
       // The data starts 4 bytes before the resource section's end, so 1000 bytes cannot fit.
       Put32(b, l.dataEntry, l.rsrcAddress + l.rsrcExtent - 4);
       Put32(b, l.dataEntry + 4, 1000);
     },
     "runs past its section's data"},
    {"DataLargerThanTheFile", [](auto& b, auto& l) { Put32(b, l.dataEntry + 4, 0x7FFFFFFF); }, "more than the file"},
    {"NumberTooLarge", [](auto& b, auto& l) { Put32(b, l.rsrc + 16, 0x10000); }, "number is out of range"},
};

// Lets gtest print a Damage by its name instead of its bytes.
void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

class RefusedTest : public ::testing::TestWithParam<Damage> {};

// Every damage is tried on each fixture, each time on freshly read bytes; the refusal may come
// from TPeImage or from ReadResources, and either way it must be an EBadExecutable naming the
// fault.
TEST_P(RefusedTest, NamesTheFault) {
  for (const std::string& fixture : testing::kFixtures) {
    std::vector<uint8_t> bytes = ReadFixture(fixture);
    const Layout layout(bytes);
    GetParam().apply(bytes, layout);
    try {
      const TPeImage image(bytes);
      ReadResources(image);
      ADD_FAILURE() << fixture << " was read";
    } catch (const EBadExecutable& e) {
      EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << fixture << ": " << e.what();
    }
  }
}

// The Damage's name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Damages, RefusedTest, ::testing::ValuesIn(kDamages),
                         [](const auto& p) { return std::string(p.param.name); });

// Images whose resource section cannot be rebuilt without breaking them.
TEST(RewriteRefusedTest, SectionsThatCannotMove) {
  std::vector<uint8_t> bytes = ReadFixture("tiny-x86.exe");
  const Layout layout(bytes);
  const TPeImage plain(bytes);
  // The resources come from the undamaged image and are given unchanged to each damaged one.
  const std::vector<TResource> resources = ReadResources(plain);
  // Section headers are 40 bytes, so this is the header after the resource section's, that of the
  // .reloc section asserted last.
  const size_t relocHeader = layout.rsrcHeader + 40;
  ASSERT_EQ(plain.Sections().back().name, ".reloc");

  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* message;
  } cases[] = {
      // Not the relocations any more, and not discardable: code may point into it.
      {"PlainSectionAfter",
       [&](auto& b) {
         // With its directory entry zeroed and its discardable flag, at header offset 36, cleared,
         // .reloc is a plain section after the resources.
         Put32(b, plain.DirectoryOffset(kDirectoryBaseRelocation), 0);
         Put32(b, relocHeader + 36, Get32(b, relocHeader + 36) & ~kSectionDiscardable);
       },
       "cannot be moved"},
      {"ImportsAfter", [&](auto& b) { Put32(b, plain.DirectoryOffset(1), plain.Sections().back().virtualAddress); },
       "follows the resources"},
      {"DirectoryInside", [&](auto& b) { Put32(b, plain.DirectoryOffset(kDirectoryResource), Get32(b, layout.rsrcHeader + 12) + 8); },
       "do not begin their section"},
      {"ImportsInside", [&](auto& b) { Put32(b, plain.DirectoryOffset(1), Get32(b, layout.rsrcHeader + 12) + 8); },
       "holds other data"},
      {"NoResources", [&](auto& b) { Put32(b, plain.DirectoryOffset(kDirectoryResource), 0); }, "has no resources"},
      {"SignatureNotLast",
       [&](auto& b) {
         // A certificate table at file offset 0x200 with 16 bytes lies inside the file, not after
         // the sections.
         Put32(b, plain.DirectoryOffset(kDirectoryCertificate), 0x200);
         Put32(b, plain.DirectoryOffset(kDirectoryCertificate) + 4, 16);
       },
       "signature is not at the end"},
  };
  // Each case damages its own copy. Header offset 12 is the section's virtual address, so + 8
  // points a directory into the resource section's middle, and directory 1 pointed at the last
  // section puts it after the resources.
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = bytes;
    c.apply(damaged);
    try {
      RewriteResources(TPeImage(damaged), resources);
      ADD_FAILURE() << c.name << " was rewritten";
    } catch (const EBadExecutable& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace wendrix::pe
