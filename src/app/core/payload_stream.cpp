/*
 * Joins a locator's parts into one read-only stream. The constructor opens every part, checks each
 * file is long enough, and records where each part starts in the stream. Read maps the position to
 * its part through those starts and reads from that part's file. It hashes the bytes while a part
 * is read in order from its first byte. A part whose hash matches is marked in the TPartChecks
 * shared between streams, so it is not hashed again.
 */
#include "app/core/payload_stream.h"

#include <algorithm>

#include "app/core/sha256.h"

namespace wendrix {

struct TPayloadStream::TOpenPart {
  std::unique_ptr<TFileStream> file;
  TSha256 hash;
  int64_t hashedTo = 0;  // bytes of the part hashed so far from its start
  int64_t filePos = -1;  // where the file stands, so that reads in a row need no seek
  bool broken = false;   // a seek went around it: its hash is not followed
};

std::string PartName(const TPayloadPart& part) {
  return part.file.empty() ? std::string("the setup program") : "the setup's file " + part.file;
}

namespace {

// PartName starts in lower case for use mid-sentence; this turns only an ASCII first letter to
// upper case when the name opens a message.
std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

TPayloadStream::TPayloadStream(TPayloadLocator locator, const std::string& selfPath, const std::string& folder,
                               std::shared_ptr<TPartChecks> checks)
    : locator_(std::move(locator)), checks_(std::move(checks)) {
  // Without a shared record, the stream keeps its own, so parts are checked once per stream only.
  if (!checks_) checks_ = std::make_shared<TPartChecks>();
  checks_->verified.resize(locator_.parts.size(), false);
  for (const TPayloadPart& part : locator_.parts) {
    auto open = std::make_unique<TOpenPart>();
    // The folder is prefixed as it stands, so it must already end with a separator or be empty.
    const std::string path = part.file.empty() ? selfPath : folder + part.file;
    try {
      // Any failure to open is reported as a missing part.
      open->file = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
    } catch (const std::exception&) {
      throw EPayloadPartFault(Capitalized(PartName(part)) +
                              " is missing: it belongs in the folder of the setup program. Please download it again.");
    }
    const int64_t have = open->file->Size();
    // offset + size cannot overflow after DecodeLocator. Example: offset 100, size 50, a file of
    // 120 bytes gives "it holds 120 of 150 bytes".
    if (have < part.offset + part.size)
      throw EPayloadPartFault(Capitalized(PartName(part)) + " is incomplete: it holds " + std::to_string(have) +
                              " of " + std::to_string(part.offset + part.size) +
                              " bytes. Please download it again.");
    // starts_ holds running sums. For sizes 10, 0 and 5 it is 0, 10, 10, and size_ becomes 15.
    starts_.push_back(size_);
    size_ += part.size;
    parts_.push_back(std::move(open));
  }
}

TPayloadStream::~TPayloadStream() = default;

void TPayloadStream::Hash(size_t index, int64_t at, const void* bytes, int32_t count) {
  TOpenPart& open = *parts_[index];
  // A part already verified, by this stream or another sharing checks_, or one whose order was
  // broken, is not hashed.
  if (checks_->verified[index] || open.broken) return;
  // Bytes that do not continue exactly where hashing stopped mark the part broken. Nothing resets
  // the flag, so this stream no longer checks that part.
  if (at != open.hashedTo) {
    open.broken = true;
    return;
  }
  open.hash.Update(bytes, static_cast<size_t>(count));
  open.hashedTo += count;
  const TPayloadPart& part = locator_.parts[index];
  // The digest is compared only once the whole part has been hashed.
  if (open.hashedTo < part.size) return;
  if (open.hash.HexDigest() != part.sha256)
    throw EPayloadPartFault(Capitalized(PartName(part)) +
                            " is damaged: its data does not match the check stored with it. Please download it again.");
  checks_->verified[index] = true;
}

int32_t TPayloadStream::Read(void* buffer, int32_t count) {
  int32_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count && pos_ < size_) {
    // The part that holds pos_: the last one that starts at or before it (empty parts skipped).
    const size_t index = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), pos_) - starts_.begin() - 1);
    const TPayloadPart& part = locator_.parts[index];
    const int64_t within = pos_ - starts_[index];
    // The request is capped at the bytes left in this part, so one call never reads across a
    // part's end; the loop moves on to the next part.
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(count - done, part.size - within));
    if (want <= 0) break;
    TFileStream& file = *parts_[index]->file;
    TOpenPart& open = *parts_[index];
    // A seek happens only when the file is not already where this read begins; a filePos of -1
    // always forces one.
    if (open.filePos != part.offset + within) file.SetPosition(part.offset + within);
    const int32_t got = file.Read(out + done, want);
    // After a failed or empty read the file's place is unknown, so the next read seeks.
    open.filePos = got > 0 ? part.offset + within + got : -1;
    if (got <= 0) break;  // the file shrank since it was opened
    Hash(index, within, out + done, got);
    done += got;
    pos_ += got;
  }
  return done;
}

void TPayloadStream::Write(const void*, int32_t) { throw EWriteError("Stream write error: the payload is read-only"); }

int64_t TPayloadStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
  // Positions below zero clamp to zero. A position past the end is kept, and Read then returns 0.
  // Seeking leaves the hash state alone: Hash notices the gap.
  pos_ = std::max<int64_t>(0, base + offset);
  return pos_;
}

void ReadThrough(TStream& stream) {
  std::vector<uint8_t> buffer(1 << 16);
  // Starting at 0 and reading until Read returns 0 passes every part in order, which is what lets
  // each one be hashed whole.
  stream.SetPosition(0);
  while (stream.Read(buffer.data(), static_cast<int32_t>(buffer.size())) > 0) {
  }
}

}  // namespace wendrix
