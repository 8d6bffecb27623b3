// The archive layout: header and record bytes, header checks, record reading, name safety.
#include <gtest/gtest.h>

#include <functional>

#include "archive_test_support.h"
#include "compress/archive/archive.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"

namespace wendrix::test {
namespace {

// The setup's own archive begins with these bytes: header, then the first file record.
const char* const kSetupHeader = "57 50 41 4B 1A 4C 5A 48 35 47 11 00 01 00 00 00 00 00 00 00 00";
const char* const kSetupFirstRecord = "0B 00 60 BD 63 2A 20 00 00 FA 0E 00 CF A4 07 00 02 04 63 30 06 00 00 00 00";

// Decodes a record whose bytes come from an existing archive and checks each field. It then checks
// that unpacking and repacking its date/time, re-encoding the record and building a header give
// back exactly the same values and bytes, so that the encoder and decoder invert each other on
// real data and not only on hand-made values.
TEST(ArchiveFormat, RecordAndHeaderMatchTheSetupArchive) {
  Bytes bytes = FromHex(kSetupFirstRecord);
  TFileRecord r = DecodeFileRecord(bytes.data());
  EXPECT_EQ(r.NameLength, 11);
  EXPECT_EQ(r.Attributes, 0x20);
  EXPECT_EQ(r.ExpandedSize, 981504);
  EXPECT_EQ(r.CompressedSize, 500943);
  EXPECT_EQ(r.Method, kMethodLzh);
  EXPECT_EQ(r.Checksum, 103834372);
  EXPECT_EQ(r.Lock, 0);
  std::tm t{};
  // ASSERT rather than EXPECT, because the field checks that follow read t, which means nothing if
  // the value was rejected.
  ASSERT_TRUE(UnpackDosDateTime(r.FileDate, t));
  EXPECT_EQ(t.tm_year + 1900, 2001);
  EXPECT_EQ(t.tm_mon + 1, 3);
  EXPECT_EQ(t.tm_mday, 3);
  EXPECT_EQ(t.tm_hour, 23);
  EXPECT_EQ(t.tm_min, 43);
  EXPECT_EQ(t.tm_sec, 0);
  // Repacking must reproduce FileDate exactly; a zero seconds field loses nothing to the
  // two-second step checked in DosDateTimes.
  EXPECT_EQ(PackDosDateTime(t), r.FileDate);

  Bytes again(kFileRecordSize);
  // Encoding the decoded record must give back the input bytes, so no field is dropped or
  // normalised on the way through.
  EncodeFileRecord(r, again.data());
  EXPECT_EQ(again, bytes);

  Bytes header(kArchiveHeaderSize);
  BuildArchiveHeader(header.data(), "LZH", caMulti, 1132341, 0);
  EXPECT_EQ(ToHex(header), kSetupHeader);
}

// Only a positive key sets the lock to 2; zero and a negative key both give 0, and the largest
// positive key behaves like 1.
TEST(ArchiveFormat, HeaderLockFollowsThePositiveKey) {
  struct Case {
    int32_t key;
    uint8_t lock;
  } cases[] = {{0, 0}, {1, 2}, {0x7FFFFFFF, 2}, {-5, 0}};
  for (const auto& c : cases) {
    TArchiver archiver;
    archiver.Key = c.key;
    // Prefilled with 0xEE so that any byte the builder leaves unwritten shows up in the comparison
    // instead of passing as zero.
    Bytes header(kArchiveHeaderSize, 0xEE);
    archiver.BuildArchiveHeader(header.data(), "RLE", caMulti, 7);
    // Bytes 0 to 16 must match the helper's header, whose bytes 13 to 16 are zero, and bytes 17 to
    // 20 hold the lock as a little-endian 32-bit value; 17*3 characters cover seventeen two-digit
    // bytes with their separating spaces.
    EXPECT_EQ(ToHex(header), ToHex(ArchiveHeaderBytes("RLE", 7)).substr(0, 17 * 3) + ToHex({c.lock, 0, 0, 0}))
        << c.key;
  }
}

// A named header and a check that is run against a fresh archiver and a stream over those bytes.
struct HeaderCase {
  std::string name;
  Bytes bytes;
  std::function<void(TArchiver&, TStream&)> expect;
};

// Takes b by value, so each case derives its own altered copy and good stays unchanged.
Bytes WithByte(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

TEST(ArchiveFormat, ReadArchiveHeaderChecksInOrder) {
  // The tag is used only for its type, through decltype, to catch exactly that exception class and
  // compare its message; the position check after the catch requires the whole header to be
  // consumed even when it is refused.
  auto throwsWith = [](auto tag, std::string message) {
    return [tag, message](TArchiver& a, TStream& s) {
      uint8_t header[kArchiveHeaderSize];
      std::string id;
      try {
        a.ReadArchiveHeader(&s, header, id);
        // Reached only when nothing was thrown; an exception of another type escapes the catch and
        // fails the test.
        ADD_FAILURE() << "no exception";
      } catch (const decltype(tag)& e) {
        EXPECT_EQ(e.Message(), message);
      }
      EXPECT_EQ(s.Position(), kArchiveHeaderSize);  // nothing read past the header
    };
  };
  auto readsAs = [](std::string wantId) {
    return [wantId](TArchiver& a, TStream& s) {
      uint8_t header[kArchiveHeaderSize];
      std::string id;
      a.ReadArchiveHeader(&s, header, id);
      EXPECT_EQ(id, wantId);
      EXPECT_EQ(s.Position(), kArchiveHeaderSize);
    };
  };
  const Bytes good = ArchiveHeaderBytes("LZH", 10);
  Bytes noisyTail = good;
  for (size_t i = 13; i < 21; ++i) noisyTail[i] = static_cast<uint8_t>(0xA0 + i);
  // Cases with two faults show the order of the checks: a bad signature is reported before a bad
  // type, and a bad type before an unknown identifier. Identifiers are matched case-sensitively,
  // so "lzh" is refused.
  const HeaderCase cases[] = {
      {"sound", good, readsAs("LZH")},
      {"bytes 13-20 are never read", noisyTail, readsAs("LZH")},
      {"custom identifier is built in", ArchiveHeaderBytes("CUS", 0), readsAs("CUS")},
      {"bad signature before type", WithByte(WithByte(good, 4, 0x1B), 12, 0),
       throwsWith(EInvalidHeader(""), "Can't recognize compressed file header")},
      {"bad type before identifier", WithByte(ArchiveHeaderBytes("xyz", 0), 12, 0),
       throwsWith(EInvalidHeaderArchiveType(""), "Archive type must be caMulti")},
      // Type 2 is the large form (archive_large_test.cpp); readers before it refused it here,
      // with this error, as they refuse any other type.
      {"type 2", WithByte(good, 12, 2), readsAs("LZH")},
      {"type 3", WithByte(good, 12, 3), throwsWith(EInvalidHeaderArchiveType(""), "Archive type must be caMulti")},
      {"lower case identifier", ArchiveHeaderBytes("lzh", 0),
       throwsWith(EUnrecognizedCompressionMethod(""), "Unrecognized compression method: \"lzh\" in header")},
  };
  // A fresh archiver and stream for each case, so nothing carries over from one case to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TArchiver archiver;
    TMemoryStream stream(c.bytes);
    c.expect(archiver, stream);
  }
}

// A stream shorter than a header is treated as an empty archive: nothing is consumed and id keeps
// its old value.
TEST(ArchiveFormat, ShortStreamIsAnEmptyArchiveAndIsNotRead) {
  TArchiver archiver;
  TMemoryStream stream(Bytes(20, 0x55));
  uint8_t header[kArchiveHeaderSize];
  std::string id = "abc";
  archiver.ReadArchiveHeader(&stream, header, id);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(id.size(), 3u);
  // header is uninitialised before the call, so these checks show that the call itself writes the
  // zero total and the caMulti type.
  EXPECT_EQ(LoadInt32(header + kHeaderTotalSizeAt), 0);
  EXPECT_EQ(header[kHeaderArchiveTypeAt], caMulti);
}

// The five built-in identifiers map to 0 through 4 without the callback; only unknown ones reach
// OnRecognize, which either accepts them as kMethodCustom or leads to a throw.
TEST(ArchiveFormat, RecognizeMethodAsksOnlyAboutUnknownIdentifiers) {
  TArchiver archiver;
  std::vector<std::string> asked;
  archiver.OnRecognize = [&](const std::string& id, bool& recognized) {
    asked.push_back(id);
    recognized = id == "ZIP";
  };
  EXPECT_EQ(archiver.RecognizeMethod("NON"), 0);
  EXPECT_EQ(archiver.RecognizeMethod("RLE"), 1);
  EXPECT_EQ(archiver.RecognizeMethod("LZH"), 2);
  EXPECT_EQ(archiver.RecognizeMethod("CUS"), 3);
  EXPECT_EQ(archiver.RecognizeMethod("LH5"), 4);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(archiver.RecognizeMethod("ZIP"), kMethodCustom);
  EXPECT_THROW(archiver.RecognizeMethod("Lh5"), EUnrecognizedCompressionMethod);
  EXPECT_EQ(asked, (std::vector<std::string>{"ZIP", "Lh5"}));
}

// ReadFileHeader returns true only when the full record and NameLength bytes of name were read; a
// negative length is refused even when bytes follow.
TEST(ArchiveFormat, ReadFileHeaderNeedsTheWholeRecordAndName) {
  auto record = [](int16_t nameLength) {
    TFileRecord r;
    r.NameLength = nameLength;
    Bytes b(kFileRecordSize);
    EncodeFileRecord(r, b.data());
    return b;
  };
  auto append = [](Bytes b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return b;
  };
  struct Case {
    std::string what;
    Bytes bytes;
    bool whole;
    std::string name;
  } cases[] = {
      {"name of 5", append(record(5), "a\\b.c"), true, "a\\b.c"},
      {"empty name", record(0), true, ""},
      {"negative length", append(record(-3), "abc"), false, ""},
      {"record cut short", Bytes(kFileRecordSize - 1, 0), false, ""},
      {"name cut short", append(record(6), "abc"), false, "abc"},
      {"huge length, little data", append(record(32767), "0123456789"), false, "0123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream stream(c.bytes);
    uint8_t buf[kFileRecordSize];
    // Starts as "stale" so that a successful read must replace it, with an empty string when
    // NameLength is 0.
    std::string name = "stale";
    EXPECT_EQ(ReadFileHeader(stream, buf, name), c.whole);
    if (c.whole) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(stream.Position(), static_cast<int64_t>(c.bytes.size()));
    } else {
      // On failure only a bound is checked: name may hold part of what was read, but never more
      // than the stream held.
      EXPECT_LE(name.size(), c.bytes.size());
    }
  }
}

// From the lists: a leading slash or backslash, a drive letter followed by a colon, or any
// component made only of dots and spaces other than a single "." is unsafe. Names like "1:x",
// "a..b", "..a" and "x.." are accepted.
TEST(ArchiveFormat, UnsafeNames) {
  const char* unsafe[] = {"\\abs.txt", "/abs.txt", "\\\\server\\share\\x", "C:evil", "c:\\windows\\x",
                          "..", "..\\evil", "a\\..\\..\\evil", "a/../evil", "a\\..", ".. \\x", "...\\x",
                          "a\\. .\\x"};
  const char* safe[] = {"", "readme.txt", "doc\\sub\\file", "a..b", "..a\\x", "dir\\.hidden", ".\\x", "1:x",
                        "a\\b:c", "x..\\y"};
  for (const char* name : unsafe) EXPECT_TRUE(IsUnsafeStoredName(name)) << name;
  for (const char* name : safe) EXPECT_FALSE(IsUnsafeStoredName(name)) << name;
  // The eleven-byte string carries a NUL; cut at the NUL it would read "ok" and pass, so the whole
  // string must be examined.
  EXPECT_TRUE(IsUnsafeStoredName(std::string("ok\0/../../x", 11)));
}

TEST(ArchiveFormat, DosDateTimes) {
  struct Case {
    int32_t dos;
    bool valid;
  } cases[] = {
      {0x2A63BD60, true},
      {static_cast<int32_t>(0x00210000), true},   // 1980-01-01 00:00:00
      {static_cast<int32_t>(0xFF9FBF7D), true},   // 2107-12-31 23:59:58
      {0x00000000, false},                        // month 0, day 0
      {static_cast<int32_t>(0x0021C000), false},  // hour 24
      {static_cast<int32_t>(0x00210780), false},  // minute 60
      {static_cast<int32_t>(0x0021001E), false},  // 60 seconds
  };
  for (const auto& c : cases) {
    std::tm t{};
    EXPECT_EQ(UnpackDosDateTime(c.dos, t), c.valid) << std::hex << c.dos;
    if (c.valid) {
      EXPECT_EQ(PackDosDateTime(t), c.dos) << std::hex << c.dos;
    }
  }
  // A year earlier than the format can hold packs to the same value as the earliest valid case
  // above.
  std::tm early{};
  early.tm_year = 70;
  early.tm_mday = 1;
  EXPECT_EQ(PackDosDateTime(early), 0x00210000);
  std::tm odd{};
  odd.tm_year = 101;
  odd.tm_mday = 1;
  odd.tm_sec = 59;
  std::tm back{};
  ASSERT_TRUE(UnpackDosDateTime(PackDosDateTime(odd), back));
  // 59 seconds comes back as 58, because seconds are stored in two-second steps and the odd second
  // is lost.
  EXPECT_EQ(back.tm_sec, 58);  // two-second steps
}

}  // namespace
}  // namespace wendrix::test
