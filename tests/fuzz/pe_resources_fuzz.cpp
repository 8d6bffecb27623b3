// Reads any bytes as an executable and its resources; what is read is written back into a new
// resource section, which must read back the same and survive a second rewrite.
//
// Seed corpus (corpus/pe_resources_fuzz/): the tiny executables of tests/data/pe (x64 with the
// resources last, i686 with relocations after them, i686 with debug sections and symbols).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "pe/pe_image.h"
#include "pe/resource_rewrite.h"
#include "pe/resources.h"

namespace {

using namespace wendrix::pe;

bool Same(const std::vector<TResource>& a, const std::vector<TResource>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i].type == b[i].type) || !(a[i].name == b[i].name) || a[i].language != b[i].language ||
        a[i].codePage != b[i].codePage || a[i].data != b[i].data)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TResource> resources;
  std::vector<uint8_t> rewritten;
  try {
    const TPeImage image(std::vector<uint8_t>(data, data + size));
    resources = ReadResources(image);
    rewritten = RewriteResources(image, resources).bytes;
  } catch (const EBadExecutable&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;  // two resources of one type, name and language: nothing to write
  }
  // From here on the input was accepted: what was written must read back the same.
  const TPeImage once(rewritten);
  std::vector<TResource> back = ReadResources(once);
  std::vector<TResource> sorted = resources;
  std::stable_sort(sorted.begin(), sorted.end(), [](const TResource& a, const TResource& b) {
    if (!(a.type == b.type)) return a.type < b.type;
    if (!(a.name == b.name)) return a.name < b.name;
    return a.language < b.language;
  });
  if (!Same(back, sorted)) std::abort();
  if (RewriteResources(once, back).bytes != rewritten) std::abort();
  if (PeChecksum(rewritten, once.CheckSumOffset()) != once.CheckSum()) std::abort();
  return 0;
}
