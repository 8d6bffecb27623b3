// The expansion driver: selection, OnCheckFile, directories, locks, checksums, dates and
// attributes, and what it does with damaged and hostile archives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <functional>

#include "archive_test_support.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"
#include "compress/io/file_system.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

// Builds n bytes of letter runs. Each insert appends 1 + (size mod 37) copies of the letter 'a' +
// (size mod 26), so run lengths and letters keep changing and RLE has runs to pack. Example: at
// size 0 it adds one 'a', at size 1 two 'b's, at size 3 four 'd's. The resize then cuts the last
// run so the result is exactly n bytes.
Bytes Runs(size_t n) {
  Bytes b;
  while (b.size() < n) b.insert(b.end(), 1 + b.size() % 37, static_cast<uint8_t>('a' + b.size() % 26));
  b.resize(n);
  return b;
}

// Each test expands into a "target" directory inside a scratch directory. Every path OnCheckFile
// receives is recorded in checked. A test can set answer to rewrite that path; answer is given the
// 1-based number of the call.
class ArchiverTest : public ::testing::Test {
 protected:
  // The target directory is created before SetTargetPath. MakeDirectories is switched on so that
  // stored names with subdirectories get their parent directories created.
  void SetUp() override {
    target = dir.path() / "target";
    fs::create_directories(target);
    archiver.SetTargetPath(target.string());
    archiver.MakeDirectories = true;
    // The hook records the path before answer can change it. It passes the count taken after the
    // push, so the first file is call 1.
    archiver.OnCheckFile = [this](std::string& path, TCProcessMode mode) {
      EXPECT_EQ(mode, TCProcessMode::Expand);
      checked.push_back(path);
      if (answer) answer(path, static_cast<int>(checked.size()));
    };
  }

  // Wraps the archive bytes in a memory stream. With a null list no selection is made, and the
  // tests that pass none see every file expanded.
  void Expand(const Bytes& archive, TStringList* list = nullptr) {
    TMemoryStream stream(archive);
    archiver.ExpandArchive(&stream, list);
  }
  // The path OnCheckFile is given for a stored name.
  std::string Engine(const std::string& stored) const { return archiver.TargetPath() + stored; }
  // Maps the backslash path that OnCheckFile is given to the host path where the file actually
  // lands.
  fs::path Out(const std::string& stored) const { return HostPath(Engine(stored)); }
  Bytes Read(const std::string& stored) const { return ReadFileBytes(Out(stored).string()); }
  // Every file under the scratch directory, relative to it.
  std::vector<std::string> FilesOnDisk() const {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir.path()).generic_string());
    // The list is sorted so the comparisons do not depend on directory iteration order. Only
    // regular files are listed, so directories that were created but hold no file leave it empty.
    std::sort(files.begin(), files.end());
    return files;
  }
  // Returns the texts of a list in order, without the objects attached to them, so they can be
  // compared with plain vectors.
  static std::vector<std::string> Texts(const TStringList& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.text);
    return out;
  }

  // Declared first, so the scratch directory is built before the archiver and outlives it.
  ScratchDir dir;
  fs::path target;
  TArchiver archiver;
  std::vector<std::string> checked;
  // Optional. While it is empty, OnCheckFile leaves every path as given.
  std::function<void(std::string& path, int call)> answer;
};

// SetTargetPath appends one backslash unless the path already ends in either separator, and an
// empty path stays empty. Example: "/tmp/out" becomes "/tmp/out\\", with mixed separators, and
// "rel" becomes "rel\\".
TEST_F(ArchiverTest, TargetPathGetsOneTrailingSeparator) {
  struct Case {
    std::string given, stored;
  } cases[] = {
      {"C:\\Apps", "C:\\Apps\\"}, {"C:\\Apps\\", "C:\\Apps\\"}, {"", ""}, {"/tmp/out/", "/tmp/out/"},
      {"/tmp/out", "/tmp/out\\"}, {"rel", "rel\\"},
  };
  for (const auto& c : cases) {
    archiver.SetTargetPath(c.given);
    EXPECT_EQ(archiver.TargetPath(), c.stored) << c.given;
  }
}

// The archive holds a plain file, a 20000-byte RLE file two directories deep, and a read-only file
// with its own DOS date. OnCheckFile must see them in archive order, each prefixed with
// TargetPath.
TEST_F(ArchiverTest, ExpandsEveryFileWithDateAndAttributes) {
  ArchiveEntry readme = CodeFile("readme.txt", TextBytes("read me\n"));
  ArchiveEntry guide = CodeFile("doc\\sub\\guide.txt", Runs(20000), kMethodRle);
  ArchiveEntry locked = CodeFile("bin\\tool.exe", Runs(300));
  locked.record.Attributes = kAttrArchive | kAttrReadOnly;
  locked.record.FileDate = 0x50D38A21;  // 2020-06-19 17:17:02
  ASSERT_EQ(guide.record.Method, kMethodRle);
  Expand(ArchiveBytes({readme, guide, locked}, "RLE"));

  EXPECT_EQ(checked, (std::vector<std::string>{Engine("readme.txt"), Engine("doc\\sub\\guide.txt"),
                                                Engine("bin\\tool.exe")}));
  EXPECT_EQ(Read("readme.txt"), TextBytes("read me\n"));
  EXPECT_EQ(Read("doc\\sub\\guide.txt"), Runs(20000));
  EXPECT_EQ(Read("bin\\tool.exe"), Runs(300));

  // For readme and locked, the stored DOS date is unpacked to local time and passed through
  // mktime; the result must equal the file's mtime. The owner-write bit must be clear exactly when
  // kAttrReadOnly is set.
  for (const auto& e : {readme, locked}) {
    std::tm local{};
    ASSERT_TRUE(UnpackDosDateTime(e.record.FileDate, local));
    struct stat st {};
    ASSERT_EQ(stat(Out(e.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, std::mktime(&local)) << e.name;
    EXPECT_EQ((st.st_mode & S_IWUSR) == 0, (e.record.Attributes & kAttrReadOnly) != 0) << e.name;
  }
}

// Selected names match without regard to case. On return the list holds the full paths written, in
// archive order and with the archive's spelling. A name that matches nothing, such as
// "missing.txt", drops out.
TEST_F(ArchiverTest, SelectionIgnoresCaseAndBecomesThePathsWritten) {
  std::vector<ArchiveEntry> files = {CodeFile("readme.txt", TextBytes("1")), CodeFile("other.txt", TextBytes("2")),
                                     CodeFile("doc\\Guide.txt", TextBytes("3"))};
  TStringList list;
  list.Add("README.TXT");
  list.Add("missing.txt");
  list.Add("DOC\\GUIDE.TXT");
  Expand(ArchiveBytes(files), &list);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{Engine("readme.txt"), Engine("doc\\Guide.txt")}));
  // FilesOnDisk gives host paths with forward slashes, so "doc\\Guide.txt" shows up as
  // target/doc/Guide.txt.
  EXPECT_EQ(FilesOnDisk(), (std::vector<std::string>{"target/doc/Guide.txt", "target/readme.txt"}));

  // remove_all clears the previous output first. A selection that matches no file then empties the
  // list and writes nothing.
  TStringList none;
  none.Add("nothing.txt");
  fs::remove_all(target);
  Expand(ArchiveBytes(files), &none);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_TRUE(FilesOnDisk().empty());
}

// Answering "*" on the third file ends the walk, so only a and b are written. Answering with an
// empty path skips c alone, and d still follows. In both cases the list ends up holding only the
// files written.
TEST_F(ArchiverTest, CheckFileAnswersStopOrSkip) {
  struct Case {
    std::string answerForThird;
    std::vector<std::string> written;
  } cases[] = {
      {"*", {"a.txt", "b.txt"}},
      {"", {"a.txt", "b.txt", "d.txt"}},
  };
  std::vector<ArchiveEntry> files = {CodeFile("a.txt", TextBytes("a")), CodeFile("b.txt", TextBytes("bb")),
                                     CodeFile("c.txt", TextBytes("ccc")), CodeFile("d.txt", TextBytes("dddd"))};
  for (const auto& c : cases) {
    SCOPED_TRACE("answer \"" + c.answerForThird + "\"");
    fs::remove_all(target);
    checked.clear();
    // The lambda captures c by reference. This holds because Expand runs inside the same
    // iteration.
    answer = [&](std::string& path, int call) {
      if (call == 3) path = c.answerForThird;
    };
    TStringList list;
    for (const auto& f : files) list.Add(f.name);
    Expand(ArchiveBytes(files), &list);
    std::vector<std::string> paths, onDisk;
    for (const auto& name : c.written) {
      paths.push_back(Engine(name));
      onDisk.push_back("target/" + name);
    }
    EXPECT_EQ(Texts(list), paths);
    EXPECT_EQ(FilesOnDisk(), onDisk);
  }
}

// The redirected path points into directories that do not exist yet. The file is still written,
// because MakeDirectories creates "other", "deep" and "er".
TEST_F(ArchiverTest, RedirectedFileGetsItsDirectories) {
  const std::string elsewhere = (dir.path() / "other").string() + "\\deep\\er\\x.txt";
  answer = [&](std::string& path, int call) {
    if (call == 1) path = elsewhere;
  };
  Expand(ArchiveBytes({CodeFile("x.txt", TextBytes("moved"))}));
  EXPECT_EQ(ReadFileBytes(HostPath(elsewhere)), TextBytes("moved"));

  // Without MakeDirectories the target cannot be created: skipped, or raised on request.
  archiver.MakeDirectories = false;
  const std::string missingDir = (dir.path() / "missing").string() + "\\x.txt";
  answer = [&](std::string& path, int call) {
    // Only x.txt is sent into the missing directory. y.txt keeps its place under target, so y.txt
    // is the only entry left in the list.
    if (path.find("x.txt") != std::string::npos) path = missingDir;
  };
  TStringList list;
  list.Add("x.txt");
  list.Add("y.txt");
  Expand(ArchiveBytes({CodeFile("x.txt", TextBytes("1")), CodeFile("y.txt", TextBytes("2"))}), &list);
  EXPECT_EQ(Texts(list), std::vector<std::string>{Engine("y.txt")});
  archiver.ExceptionOnFileError = true;
  // With ExceptionOnFileError set, the same failed creation raises EFCreateError instead of
  // skipping the file.
  EXPECT_THROW(Expand(ArchiveBytes({CodeFile("x.txt", TextBytes("1"))})), EFCreateError);
}

// Each case expands one file named "f" with its own archiver Key. A case that fails must raise
// EInvalidKey, write no file, and leave the selection list as it was given.
TEST_F(ArchiverTest, LockedFilesNeedTheirKey) {
  constexpr int32_t kKey = 0x12345678;
  const Bytes plain = Runs(5000);
  ArchiveEntry unscrambled = CodeFile("f", plain, kMethodRle);  // Lock 1: checked with the key, not scrambled
  unscrambled.record.Lock = 1;
  // The stored checksum is the plain byte sum plus kKey, so with Key 0 it is off by kKey. That
  // case is reported as EInvalidKey, not as a bad checksum.
  unscrambled.record.Checksum = static_cast<int32_t>(ByteSum(plain) + kKey);
  struct Case {
    std::string what;
    ArchiveEntry entry;
    int32_t key;
    bool expands;
  } cases[] = {
      {"stored, no key", CodeFile("f", plain, kMethodStore, kKey), 0, false},
      {"stored, right key", CodeFile("f", plain, kMethodStore, kKey), kKey, true},
      {"stored, wrong key", CodeFile("f", plain, kMethodStore, kKey), kKey + 1, false},
      {"RLE, right key", CodeFile("f", plain, kMethodRle, kKey), kKey, true},
      {"RLE, wrong key", CodeFile("f", plain, kMethodRle, kKey), -kKey, false},
      {"lock 1, right key", unscrambled, kKey, true},
      {"lock 1, no key", unscrambled, 0, false},
  };
  // Clearing target for each case means the exists check below sees only this case's output.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    archiver.Key = c.key;
    TStringList list;
    list.Add("f");
    if (c.expands) {
      Expand(ArchiveBytes({c.entry}), &list);
      EXPECT_EQ(Read("f"), plain);
      EXPECT_EQ(list.Count(), 1);
    } else {
      try {
        Expand(ArchiveBytes({c.entry}), &list);
        ADD_FAILURE() << "expanded without the right key";
      } catch (const EInvalidKey& e) {
        EXPECT_EQ(e.Message(), "File locked -- valid key required");
      }
      EXPECT_FALSE(fs::exists(Out("f")));
      EXPECT_EQ(Texts(list), std::vector<std::string>{"f"});  // left as it was
    }
  }
}

// Decides which stored checksums pass. A file that is rejected stays on disk with the attributes
// from its record.
TEST_F(ArchiverTest, ChecksumDecidesAndBadFilesStayWithTheirAttributes) {
  const Bytes plain = Runs(3000);
  auto withChecksum = [](ArchiveEntry e, int32_t checksum) {
    e.record.Checksum = checksum;
    return e;
  };
  ArchiveEntry damaged = CodeFile("f", plain, kMethodStore);
  // XOR with 0x40 moves byte 100 by 64, so the byte sum no longer matches the stored checksum. The
  // read-only attribute shows that attributes are set even when the check fails.
  damaged.data[100] ^= 0x40;
  damaged.record.Attributes = kAttrReadOnly;
  struct Case {
    std::string what;
    ArchiveEntry entry;
    bool accepted;
  } cases[] = {
      {"stored, checksum 0", withChecksum(CodeFile("f", plain, kMethodStore), 0), true},
      {"RLE, checksum 0", withChecksum(CodeFile("f", plain, kMethodRle), 0), false},
      {"stored, wrong checksum", withChecksum(CodeFile("f", plain, kMethodStore), 1), false},
      {"stored, a byte flipped", damaged, false},
      {"unknown method 9, checksum 0", withChecksum(CodeFile("f", {}, kMethodStore), 0), true},
  };
  // The fifth case's method is changed to 9 after the cases are built. It has no data and checksum
  // 0, and it is accepted.
  cases[4].entry.record.Method = 9;
  // For a rejected case, the list keeps "f" as given and the partly written file stays. Its
  // owner-write bit follows kAttrReadOnly, and write permission is added back before the next case
  // writes the same name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TStringList list;
    list.Add("f");
    if (c.accepted) {
      EXPECT_NO_THROW(Expand(ArchiveBytes({c.entry}), &list));
      EXPECT_EQ(list.Count(), 1);
      continue;
    }
    try {
      Expand(ArchiveBytes({c.entry}), &list);
      ADD_FAILURE() << "accepted";
    } catch (const EBadChecksum& e) {
      EXPECT_EQ(e.Message(), "Bad checksum during expansion -- data may be invalid");
    }
    EXPECT_EQ(Texts(list), std::vector<std::string>{"f"});
    ASSERT_TRUE(fs::exists(Out("f")));  // the partly written file stays
    const bool writable = (fs::status(Out("f")).permissions() & fs::perms::owner_write) != fs::perms::none;
    EXPECT_EQ(writable, (c.entry.record.Attributes & kAttrReadOnly) == 0);
    fs::permissions(Out("f"), fs::perms::owner_write, fs::perm_options::add);
  }
}

TEST_F(ArchiverTest, CustomMethodRunsThroughOnExpand) {
  ArchiveEntry custom = CodeFile("c.bin", TextBytes("abc"));
  custom.record.Method = kMethodCustom;
  // No handler: an empty file, accepted only when the stored checksum is 0.
  EXPECT_THROW(Expand(ArchiveBytes({custom}, "CUS")), EBadChecksum);
  // The file that failed is left behind with no bytes in it.
  EXPECT_EQ(fs::file_size(Out("c.bin")), 0u);

  std::string idSeen;
  // OnRecognize accepts only the id "ZIP", and the archive below is written with that id. OnExpand
  // reads sourceSize bytes, writes them reversed, and reports their byte sum as the checksum.
  // Reversing leaves the sum unchanged, so it matches the sum of "abc".
  archiver.OnRecognize = [](const std::string& id, bool& recognized) { recognized = id == "ZIP"; };
  archiver.OnExpand = [&](TStream* dest, TStream* source, int32_t sourceSize, int32_t destSize,
                          const std::string& id, int32_t& checksum) {
    idSeen = id;
    Bytes data(static_cast<size_t>(sourceSize));
    source->ReadBuffer(data.data(), sourceSize);
    std::reverse(data.begin(), data.end());
    dest->Write(data.data(), destSize);
    checksum = static_cast<int32_t>(ByteSum(data));
  };
  // After the custom file, the walk goes on to the next record.
  Expand(ArchiveBytes({custom, CodeFile("after.txt", TextBytes("next"))}, "ZIP"));
  EXPECT_EQ(idSeen, "ZIP");
  EXPECT_EQ(Read("c.bin"), TextBytes("cba"));
  EXPECT_EQ(Read("after.txt"), TextBytes("next"));
}

// ListArchiveFiles appends one entry per record after any existing items. Each entry carries a
// TCompressedFileInfo with the record's fields and its offset. It reads up to the stream's end,
// calls no OnCheckFile and writes no file.
TEST_F(ArchiverTest, ListsRecordsWithOffsets) {
  ArchiveEntry a = CodeFile("a.txt", Runs(1000), kMethodRle);
  ArchiveEntry b = CodeFile("dir\\b.bin", Runs(10), kMethodStore, 77);
  Bytes archive = ArchiveBytes({a, b}, "RLE");
  TMemoryStream stream(archive);
  TStringList list;
  list.Add("kept");
  archiver.ListArchiveFiles(&stream, &list);
  ASSERT_EQ(Texts(list), (std::vector<std::string>{"kept", "a.txt", "dir\\b.bin"}));
  const auto* ia = dynamic_cast<TCompressedFileInfo*>(list.Objects(1));
  const auto* ib = dynamic_cast<TCompressedFileInfo*>(list.Objects(2));
  ASSERT_TRUE(ia && ib);
  EXPECT_EQ(ia->RecordOffset, kArchiveHeaderSize);
  // Offset of b's record: the header, a's fixed record, the 5 bytes of the name "a.txt", then a's
  // compressed data.
  EXPECT_EQ(ib->RecordOffset, kArchiveHeaderSize + kFileRecordSize + 5 + a.record.CompressedSize);
  EXPECT_EQ(ia->Method, kMethodRle);
  EXPECT_EQ(ia->ExpandedSize, 1000);
  EXPECT_EQ(ia->CompressedSize, a.record.CompressedSize);
  EXPECT_EQ(ia->Checksum, a.record.Checksum);
  EXPECT_EQ(ia->FileDate, a.record.FileDate);
  EXPECT_EQ(ia->Attributes, a.record.Attributes);
  EXPECT_FALSE(ia->Locked);
  // b was coded with key 77, so it is listed as locked.
  EXPECT_TRUE(ib->Locked);
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(archive.size()));
  EXPECT_TRUE(checked.empty());
  EXPECT_TRUE(FilesOnDisk().empty());
}

TEST_F(ArchiverTest, ShortAndTruncatedStreams) {
  // 45 bytes cannot hold a file: not even a bad header is looked at.
  TMemoryStream garbage(Bytes(45, 0xEE));
  TStringList list;
  EXPECT_NO_THROW(archiver.ListArchiveFiles(&garbage, &list));
  EXPECT_EQ(list.Count(), 0);
  // One byte more is enough for the stream to be read as a header, and the 0xEE bytes fail that
  // check.
  TMemoryStream garbage46(Bytes(46, 0xEE));
  EXPECT_THROW(archiver.ListArchiveFiles(&garbage46, &list), EInvalidHeader);

  // Fewer than 21 bytes: no files, and the given list ends up empty.
  TStringList given;
  given.Add("readme.txt");
  // Expanding a stream this short clears the selection. The bare header after it, with id "NON",
  // reaches OnCheckFile for no file.
  Expand(Bytes(20, 0xEE), &given);
  EXPECT_EQ(given.Count(), 0);
  Expand(ArchiveHeaderBytes("NON", 0));
  EXPECT_TRUE(checked.empty());

  const std::vector<ArchiveEntry> files = {CodeFile("a", Runs(100)), CodeFile("b", Runs(200)),
                                           CodeFile("c", Runs(300), kMethodRle)};
  const Bytes whole = ArchiveBytes(files);
  // c's record starts at the archive's length minus the length of c's whole entry.
  const size_t cStart = whole.size() - EntryBytes(files[2]).size();
  // Cut inside c's record: the walk ends quietly after b.
  TStringList cutRecord;
  for (auto& f : files) cutRecord.Add(f.name);
  Expand(Bytes(whole.begin(), whole.begin() + static_cast<long>(cStart) + 10), &cutRecord);
  EXPECT_EQ(Texts(cutRecord), (std::vector<std::string>{Engine("a"), Engine("b")}));
  // Listing the same cut stream also stops after b, without raising.
  TMemoryStream listing(Bytes(whole.begin(), whole.begin() + static_cast<long>(cStart) + 10));
  TStringList listed;
  archiver.ListArchiveFiles(&listing, &listed);
  EXPECT_EQ(Texts(listed), (std::vector<std::string>{"a", "b"}));
  // Cut inside c's data: c fails its checksum.
  EXPECT_THROW(Expand(Bytes(whole.begin(), whole.end() - 3)), EBadChecksum);
  // a was written before c failed, and it stays intact.
  EXPECT_EQ(Read("a"), Runs(100));
}

// Each case puts a record with a negative size between two good ones. Expanding writes first.txt,
// then raises ECorruptArchive at bad.txt, and the list keeps both names as given.
TEST_F(ArchiverTest, NegativeSizesAreCorruptInBothWalks) {
  struct Case {
    int32_t compressed, expanded;
  } cases[] = {{-1, 5}, {5, -1}, {INT_MIN, INT_MIN}, {-26, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.compressed) + "/" + std::to_string(c.expanded));
    fs::remove_all(target);
    ArchiveEntry bad = CodeFile("bad.txt", TextBytes("12345"));
    bad.record.CompressedSize = c.compressed;
    bad.record.ExpandedSize = c.expanded;
    // The total of 100 is larger than first.txt, so the walk reaches bad.txt before the total
    // could end it.
    const Bytes archive = ArchiveBytes({CodeFile("first.txt", TextBytes("1")), bad, CodeFile("last.txt", {})},
                                       "NON", 100);
    TStringList list;
    list.Add("first.txt");
    list.Add("bad.txt");
    try {
      Expand(archive, &list);
      ADD_FAILURE() << "expanded";
    } catch (const ECorruptArchive& e) {
      EXPECT_EQ(e.Message(), "Corrupt file record in archive");
    }
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"target/first.txt"});
    EXPECT_EQ(list.Count(), 2);
    // Passing over the record unselected would have to move backwards: just as corrupt.
    TStringList onlyLast;
    onlyLast.Add("last.txt");
    EXPECT_THROW(Expand(archive, &onlyLast), ECorruptArchive);
    TMemoryStream stream(archive);
    TStringList listed;
    // Listing the archive rejects the same record.
    EXPECT_THROW(archiver.ListArchiveFiles(&stream, &listed), ECorruptArchive);
  }
}

// Each name points outside the target: parent references with either separator, a leading
// separator, a drive prefix, a bare "..", and ".. " with a space. Expansion raises EUnsafeFileName
// quoting the name, before OnCheckFile is called or any file is written.
TEST_F(ArchiverTest, HostileNamesAreRefusedBeforeAnythingIsWritten) {
  const char* names[] = {"..\\evil.txt", "\\abs.txt", "/abs.txt", "C:evil.txt", "sub\\..\\..\\evil.txt",
                         "sub/../../evil.txt", "..", ".. \\evil.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    checked.clear();
    TStringList list;
    list.Add(name);
    try {
      Expand(ArchiveBytes({CodeFile(name, TextBytes("evil"))}), &list);
      ADD_FAILURE() << "expanded";
    } catch (const EUnsafeFileName& e) {
      EXPECT_EQ(e.Message(), std::string("Unsafe file name in archive: ") + name);
    }
    EXPECT_TRUE(checked.empty());
    EXPECT_TRUE(FilesOnDisk().empty());
    EXPECT_EQ(list.Count(), 1);
  }
}

TEST_F(ArchiverTest, AbsoluteNamesAndCallerPathsWhenAllowed) {
  // A name starting with a backslash is a path of its own when the caller allows it.
  std::string absolute = (dir.path() / "abs.txt").string();
  // Separators become backslashes, as in stored names. With AllowAbsolutePaths set, OnCheckFile
  // gets the name unchanged, with no TargetPath in front.
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  archiver.AllowAbsolutePaths = true;
  Expand(ArchiveBytes({CodeFile(absolute, TextBytes("abs"))}));
  EXPECT_EQ(checked, std::vector<std::string>{absolute});
  EXPECT_EQ(ReadFileBytes((dir.path() / "abs.txt").string()), TextBytes("abs"));

  // What OnCheckFile answers is the caller's choice, outside TargetPath or not.
  archiver.AllowAbsolutePaths = false;
  const std::string outside = (dir.path() / "outside.txt").string();
  // The path OnCheckFile returns is used as it is, even with AllowAbsolutePaths off.
  answer = [&](std::string& path, int) { path = outside; };
  Expand(ArchiveBytes({CodeFile("inside.txt", TextBytes("out"))}));
  EXPECT_EQ(ReadFileBytes(outside), TextBytes("out"));
}

// The third argument is the header's total. Once that many bytes are written the walk ends, but
// empty files that follow are still written. Example: with total 10, a (10 bytes) reaches it, so
// empty is written and b is not. With total 5, a is still written, then the walk stops.
TEST_F(ArchiverTest, TotalSizeEndsTheWalkButNotBeforeEmptyFiles) {
  const ArchiveEntry a = CodeFile("a", Runs(10)), empty = CodeFile("empty", {}), b = CodeFile("b", Runs(20));
  struct Case {
    std::string what;
    std::vector<ArchiveEntry> files;
    int64_t total;
    std::vector<std::string> written;
  } cases[] = {
      {"total reached before b", {a, empty, b}, 10, {"a", "empty"}},
      {"empty file last", {a, b, empty}, 30, {"a", "b", "empty"}},
      {"only empty files", {empty, CodeFile("empty2", {})}, 0, {"empty", "empty2"}},
      {"total smaller than the first file", {a, b}, 5, {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    TStringList list;
    for (const auto& f : c.files) list.Add(f.name);
    Expand(ArchiveBytes(c.files, "NON", c.total), &list);
    std::vector<std::string> paths;
    for (const auto& name : c.written) paths.push_back(Engine(name));
    EXPECT_EQ(Texts(list), paths);
  }
}

TEST_F(ArchiverTest, FileInTheWayIsSkippedOrRaised) {
  // A directory with the file's name makes creation fail. Without ExceptionOnFileError the file is
  // skipped and free.txt is still written.
  fs::create_directories(target / "taken.txt");  // a directory where the file should go
  const Bytes archive = ArchiveBytes({CodeFile("taken.txt", TextBytes("x")), CodeFile("free.txt", TextBytes("y"))});
  TStringList list;
  list.Add("taken.txt");
  list.Add("free.txt");
  Expand(archive, &list);
  EXPECT_EQ(Texts(list), std::vector<std::string>{Engine("free.txt")});
  archiver.ExceptionOnFileError = true;
  EXPECT_THROW(Expand(archive), EFCreateError);
}

// A full disk refuses the last buffered bytes of a small file only when they are handed over:
// that refusal must end the walk instead of leaving a short file counted as written.
TEST_F(ArchiverTest, FullDiskOnTheLastBytesRaises) {
  // /dev/full opens but fails every write for lack of space, so the small file's buffered bytes
  // fail when they are handed over.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  const Bytes archive = ArchiveBytes({CodeFile("small.txt", TextBytes("fits in any write buffer"))});
  answer = [](std::string& path, int) { path = "/dev/full"; };
  TStringList list;
  list.Add("small.txt");
  EXPECT_THROW(Expand(archive, &list), EWriteError);
  EXPECT_EQ(Texts(list), std::vector<std::string>{"small.txt"});  // left as it was
}

// SpaceFromFreeBytes truncates the free bytes and adds the size of a replaced file unless that
// size is -1. A sum past the int32 range gives kUnlimitedSpace. Examples: 1000.75 gives 1000; 1000
// + 500 gives 1500; 2e9 + 2e8 gives unlimited; -1 + 10 gives 9. 2147483647.0f rounds to 2^31 as a
// float, which is one past the maximum.
TEST(ArchiverSpace, FreeBytesArithmetic) {
  struct Case {
    float free;
    int64_t replaced;
    int32_t space;
  } cases[] = {
      {1000.75f, -1, 1000},
      {3e9f, -1, kUnlimitedSpace},
      {2147483647.0f, -1, kUnlimitedSpace},
      {1000.0f, 500, 1500},
      {2000000000.0f, 200000000, kUnlimitedSpace},
      {-1.0f, -1, -1},
      {-1.0f, 10, 9},  // a failed query still lets a file replace a larger one
  };
  for (const auto& c : cases) EXPECT_EQ(SpaceFromFreeBytes(c.free, c.replaced), c.space) << c.free << " " << c.replaced;
}

TEST_F(ArchiverTest, SpaceIsCheckedOnlyWhenAsked) {
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "needs a file system with no free space (/proc)";
  // /proc has no free blocks, and nothing can be created there.
  answer = [](std::string& path, int) { path = "/proc/wendrix-space\\x.bin"; };
  TStringList list;
  list.Add("x.bin");
  archiver.CheckSpaceBeforeExpand = true;
  try {
    Expand(ArchiveBytes({CodeFile("x.bin", Runs(10))}), &list);
    ADD_FAILURE() << "expanded";
  } catch (const EInsufficientDiskSpace& e) {
    EXPECT_EQ(e.Message(), "Not enough disk space to expand /proc/wendrix-space\\x.bin");
  }
  EXPECT_EQ(list.Count(), 1);
  // Unasked, nothing is measured: the directory creation is what fails.
  archiver.CheckSpaceBeforeExpand = false;
  // With the check off, SpaceForFile returns kUnlimitedSpace without measuring. The expansion then
  // fails creating "wendrix-space" under /proc, which raises EInOutError.
  EXPECT_EQ(archiver.SpaceForFile("/proc/x"), kUnlimitedSpace);
  EXPECT_THROW(Expand(ArchiveBytes({CodeFile("x.bin", Runs(10))})), EInOutError);
}

TEST_F(ArchiverTest, ReplacedFileCountsAsSpace) {
  archiver.CheckSpaceBeforeExpand = true;
  const std::string existing = (dir.path() / "existing.bin").string();
  const std::string fresh = (dir.path() / "fresh.bin").string();
  { TFileStream f(existing, TFileMode::fmCreate); f.Write(Runs(5000).data(), 5000); }
  const int32_t freshSpace = archiver.SpaceForFile(fresh);
  const int32_t existingSpace = archiver.SpaceForFile(existing);
  // If the free space is already past the int32 range, the existing file's size cannot change the
  // answer, so both calls are unlimited.
  if (freshSpace == kUnlimitedSpace) {
    EXPECT_EQ(existingSpace, kUnlimitedSpace);
  } else {
    EXPECT_GE(freshSpace, 0);
    EXPECT_NEAR(existingSpace - freshSpace, 5000, 64 * 1024);  // free space may move meanwhile
  }
}

TEST_F(ArchiverTest, CreateDirectoryPathMakesEveryMissingParent) {
  const std::string deep = target.string() + "\\a\\b\\\\c\\";
  // Every missing level is created. The doubled backslash and the trailing one add no empty level.
  archiver.CreateDirectoryPath(deep);
  EXPECT_TRUE(fs::is_directory(target / "a" / "b" / "c"));
  EXPECT_TRUE(archiver.IsDirectory(target.string() + "\\a\\b"));
  EXPECT_FALSE(archiver.IsDirectory(target.string() + "\\a\\nothing"));
  archiver.CreateDirectoryPath("");  // nothing to do
  { TFileStream f((target / "file").string(), TFileMode::fmCreate); }
  // A regular file standing where a directory is needed raises EInOutError.
  EXPECT_THROW(archiver.CreateDirectoryPath(target.string() + "\\file\\sub"), EInOutError);
}

TEST_F(ArchiverTest, CancelledProgressFailsTheChecksum) {
  // Answering -1 at the first report stops the coding before anything is read. The file stays
  // empty, and the stored checksum does not match.
  archiver.OnShowProgress = [](int32_t& percent) { percent = -1; };
  EXPECT_THROW(Expand(ArchiveBytes({CodeFile("r", Runs(3000), kMethodRle)})), EBadChecksum);
  EXPECT_EQ(fs::file_size(Out("r")), 0u);
}

TEST_F(ArchiverTest, ProgressIsReportedPerFile) {
  std::vector<int32_t> reported;
  archiver.OnShowProgress = [&](int32_t& percent) { reported.push_back(percent); };
  Expand(ArchiveBytes({CodeFile("big", Runs(20000)), CodeFile("small", Runs(10))}));
  // Progress is reported for each file: 0 at the start, one value after each 8192-byte refill,
  // then 100 twice. For 20000 bytes: 8192/20000 gives 40, 16384/20000 gives 81, then 100, 100. The
  // 10-byte file gives 0, 100, 100.
  EXPECT_EQ(reported, (std::vector<int32_t>{0, 40, 81, 100, 100, 0, 100, 100}));
}

}  // namespace
}  // namespace wendrix::test
