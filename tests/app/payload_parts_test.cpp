// The payload outside the image: the locator's text, and the stream over its parts (after the
// program's image, or slices beside it) with each part's size and SHA-256 checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "app/core/payload_locator.h"
#include "app/core/payload_stream.h"
#include "app/core/sha256.h"

namespace wendrix {
namespace {

namespace fs = std::filesystem;

std::string Sha(const std::string& bytes) {
  TSha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return hash.HexDigest();
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadAll(TStream& stream) {
  std::string bytes;
  char buffer[7000];  // not a divisor of the parts' sizes: reads cross their borders
  stream.SetPosition(0);
  for (int32_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
  return bytes;
}

TEST(PayloadLocator, RoundTripsAtTheEdgesOfThirtyTwoBitsWithALengthThatDoesNotDependOnTheNumbers) {
  const std::string digest(64, 'a');
  std::string firstText;
  for (int64_t v : {int64_t{0}, int64_t{0x7FFFFFFF}, int64_t{0x80000000}, int64_t{0xFFFFFFFF}, int64_t{0x100000000},
                    int64_t{0x100000001}, int64_t{0x3FFFFFFFFFFFFFFF}}) {
    SCOPED_TRACE(v);
    TPayloadLocator locator;
    locator.parts.push_back({"", v, v, digest});
    locator.parts.push_back({"Product Setup-1.bin", 0, v, std::string(64, '0')});
    const std::string text = EncodeLocator(locator);
    if (firstText.empty()) firstText = text;
    EXPECT_EQ(text.size(), firstText.size());
    const TPayloadLocator back = DecodeLocator(text);
    ASSERT_EQ(back.parts.size(), 2u);
    EXPECT_EQ(back.parts[0].file, "");
    EXPECT_EQ(back.parts[0].offset, v);
    EXPECT_EQ(back.parts[0].size, v);
    EXPECT_EQ(back.parts[1].file, "Product Setup-1.bin");
    EXPECT_EQ(back.TotalSize(), 2 * v);
  }
}

TEST(PayloadLocator, RefusesTextThatIsNoLocatorOfOurs) {
  const std::string digest(64, 'b');
  const std::string good = "self 0000000000000000010 0000000000000000020 " + digest + "\n";
  const std::string big = "9223372036854775807";
  for (const std::string& text : std::vector<std::string>{
           "",
           "WPAK payload 1\n",  // no part
           "WPAK payload 2\n" + good,                                    // another version
           "WPAK payload 1\nself 10 20 " + digest.substr(1) + "\n",      // short digest
           "WPAK payload 1\nself 10 20 " + std::string(64, 'G') + "\n",  // no hex
           "WPAK payload 1\nself -1 20 " + digest + "\n",
           "WPAK payload 1\nself 10 x " + digest + "\n",
           "WPAK payload 1\nself 10 20 " + digest + " extra\n",
           "WPAK payload 1\nslice 0 20 " + digest + "\n",                  // no name
           "WPAK payload 1\nslice 0 20 " + digest + " ..\\evil.bin\n",     // leads elsewhere
           "WPAK payload 1\nslice 0 20 " + digest + " C:evil.bin\n",
           "WPAK payload 1\nslice 0 20 " + digest + " sub/evil.bin\n",
           "WPAK payload 1\npart 0 20 " + digest + "\n",
           "WPAK payload 1\nself " + big + " 1 " + digest + "\n",           // offset + size overflows
           "WPAK payload 1\nself 0 " + big + " " + digest + "\nself 0 1 " + digest + "\n",  // total overflows
       }) {
    SCOPED_TRACE(text);
    EXPECT_THROW(DecodeLocator(text), EPayloadPartFault);
  }
  EXPECT_NO_THROW(DecodeLocator("WPAK payload 1\n" + good));
  std::string many = "WPAK payload 1\n";
  for (size_t i = 0; i <= kMostPayloadParts; ++i) many += good;
  EXPECT_THROW(DecodeLocator(many), EPayloadPartFault);
}

class PayloadStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("wendrix-parts-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    payload_ = RandomBytes(100000, 7);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The payload in slices of sliceSize bytes beside a program "Setup.exe".
  TPayloadLocator Slice(size_t sliceSize) {
    TPayloadLocator locator;
    for (size_t at = 0, n = 1; at < payload_.size(); at += sliceSize, ++n) {
      const std::string bytes = payload_.substr(at, sliceSize);
      const std::string name = "Setup-" + std::to_string(n) + ".bin";
      WriteFile(dir_ / name, bytes);
      locator.parts.push_back({name, 0, static_cast<int64_t>(bytes.size()), Sha(bytes)});
    }
    return locator;
  }
  std::unique_ptr<TPayloadStream> Open(const TPayloadLocator& locator) {
    return std::make_unique<TPayloadStream>(locator, (dir_ / "Setup.exe").string(), dir_.string() + "/", nullptr);
  }
  // The message of the fault that opening and reading the whole stream raises ("" for none).
  std::string FaultOf(const TPayloadLocator& locator) {
    try {
      auto stream = Open(locator);
      ReadThrough(*stream);
    } catch (const EPayloadPartFault& fault) {
      return fault.what();
    }
    return "";
  }

  fs::path dir_;
  std::string payload_;
};

// After the image: bytes before it (the program) and after it (a signature) are not payload.
TEST_F(PayloadStreamTest, APayloadAfterTheImageIsReadBetweenTheProgramAndItsSignature) {
  WriteFile(dir_ / "Setup.exe", "MZ program image" + payload_ + "signature appended later");
  const TPayloadLocator locator{{{"", 16, static_cast<int64_t>(payload_.size()), Sha(payload_)}}};
  auto stream = Open(locator);
  EXPECT_EQ(stream->Size(), static_cast<int64_t>(payload_.size()));
  EXPECT_EQ(ReadAll(*stream), payload_);
  // Seeks anywhere, reads across the end.
  char bytes[10];
  stream->SetPosition(static_cast<int64_t>(payload_.size()) - 4);
  EXPECT_EQ(stream->Read(bytes, 10), 4);
  EXPECT_EQ(std::string(bytes, 4), payload_.substr(payload_.size() - 4));
  EXPECT_EQ(stream->Read(bytes, 10), 0);
  EXPECT_THROW(stream->Write(bytes, 1), EWriteError);
}

TEST_F(PayloadStreamTest, SlicesReadAsOneStreamAcrossTheirBorders) {
  for (size_t sliceSize : {size_t{1 << 20}, size_t{30000}, size_t{7000}, size_t{4096}}) {
    SCOPED_TRACE(sliceSize);
    const TPayloadLocator locator = Slice(sliceSize);
    EXPECT_EQ(FaultOf(locator), "");
    auto stream = Open(locator);
    EXPECT_EQ(ReadAll(*stream), payload_);
    // A read that starts inside one slice and ends in another.
    std::string piece(9000, '\0');
    stream->SetPosition(25000);
    ASSERT_EQ(stream->Read(piece.data(), 9000), 9000);
    EXPECT_EQ(piece, payload_.substr(25000, 9000));
  }
}

TEST_F(PayloadStreamTest, AMissingShortSwappedOrDamagedSliceIsNamed) {
  const TPayloadLocator locator = Slice(30000);  // Setup-1 .. Setup-4, the last 10000 bytes
  const auto restore = [&] { Slice(30000); };

  fs::remove(dir_ / "Setup-3.bin");
  EXPECT_EQ(FaultOf(locator),
            "The setup's file Setup-3.bin is missing: it belongs in the folder of the setup program. Please download it "
            "again.");
  restore();

  fs::resize_file(dir_ / "Setup-2.bin", 29999);
  EXPECT_EQ(FaultOf(locator), "The setup's file Setup-2.bin is incomplete: it holds 29999 of 30000 bytes. Please "
                              "download it again.");
  restore();

  // Two slices of the same size swapped: both are whole, the first read is the one named.
  fs::rename(dir_ / "Setup-1.bin", dir_ / "swap");
  fs::rename(dir_ / "Setup-2.bin", dir_ / "Setup-1.bin");
  fs::rename(dir_ / "swap", dir_ / "Setup-2.bin");
  EXPECT_EQ(FaultOf(locator), "The setup's file Setup-1.bin is damaged: its data does not match the check stored "
                              "with it. Please download it again.");
  restore();

  // One flipped bit in the last byte of the last slice.
  std::string last = payload_.substr(90000);
  last.back() = static_cast<char>(last.back() ^ 1);
  WriteFile(dir_ / "Setup-4.bin", last);
  EXPECT_NE(FaultOf(locator).find("Setup-4.bin is damaged"), std::string::npos);
  restore();

  // A slice longer than recorded is read no further than its size: its tail is not payload.
  WriteFile(dir_ / "Setup-4.bin", payload_.substr(90000) + "more");
  EXPECT_EQ(FaultOf(locator), "");
}

TEST_F(PayloadStreamTest, EachPartIsCheckedOnceForAllStreamsThatShareTheChecks) {
  const TPayloadLocator locator = Slice(30000);
  auto checks = std::make_shared<TPartChecks>();
  {
    TPayloadStream first(locator, (dir_ / "Setup.exe").string(), dir_.string() + "/", checks);
    ReadThrough(first);
  }
  EXPECT_EQ(checks->verified, std::vector<bool>(4, true));
  // Damaged after the check: the run has checked it already, as the setup checks before it
  // writes anything (a stream of a new run would find it).
  std::string first = payload_.substr(0, 30000);
  first[0] = static_cast<char>(first[0] ^ 1);
  WriteFile(dir_ / "Setup-1.bin", first);
  TPayloadStream again(locator, (dir_ / "Setup.exe").string(), dir_.string() + "/", checks);
  EXPECT_NO_THROW(ReadThrough(again));
  EXPECT_NE(FaultOf(locator).find("Setup-1.bin is damaged"), std::string::npos);
}

// A read that skips part of a slice cannot check it: it raises nothing for it, and the check
// is left to a read through.
TEST_F(PayloadStreamTest, AReadThatSkipsNeitherChecksNorRefusesThePartItSkipped) {
  const TPayloadLocator locator = Slice(30000);
  std::string first = payload_.substr(0, 30000);
  first[100] = static_cast<char>(first[100] ^ 1);
  WriteFile(dir_ / "Setup-1.bin", first);
  auto stream = Open(locator);
  std::string tail(29000, '\0');
  stream->SetPosition(1000);
  EXPECT_EQ(stream->Read(tail.data(), 29000), 29000);
  EXPECT_NE(FaultOf(locator).find("Setup-1.bin is damaged"), std::string::npos);
}

}  // namespace
}  // namespace wendrix
