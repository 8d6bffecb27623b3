// A reader built without the zstd decoder, as the ordinary setup is (zst_absent.cpp linked in
// place of zst_decode.cpp): a ZST archive is refused as an unrecognized method at its header,
// before a record is read or a file written.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_test_support.h"
#include "compress/archive/archive_writer.h"
#include "compress/archive/archiver.h"
#include "compress/zst/zst.h"

namespace wendrix::test {
namespace {

TEST(ZstAbsent, TheArchiveIsRefusedAsUnrecognizedBeforeAnythingIsWritten) {
  ASSERT_FALSE(ZstDecoderPresent());
  TArchiver writing;
  TMemoryStream out;
  TArchiveWriter writer(writing, out, kMethodZst);
  const Bytes text = TextBytes(std::string(20'000, 'z') + "the end");
  TMemoryStream source(text);
  EXPECT_EQ(writer.AddFile("a.txt", source, static_cast<int32_t>(text.size()), 0, 0).Method, kMethodZst);
  writer.Finish();

  ScratchDir dir;
  TArchiver reader;
  reader.MakeDirectories = true;
  reader.SetTargetPath(dir.path().string());
  TMemoryStream in(out.Bytes());
  try {
    reader.ExpandArchive(&in, nullptr);
    ADD_FAILURE() << "a ZST archive expanded without the decoder";
  } catch (const EUnrecognizedCompressionMethod& e) {
    EXPECT_STREQ(e.what(), "Unrecognized compression method: \"ZST\" in header");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  TMemoryStream listed(out.Bytes());
  TStringList names;
  EXPECT_THROW(reader.ListArchiveFiles(&listed, &names), EUnrecognizedCompressionMethod);
}

}  // namespace
}  // namespace wendrix::test
