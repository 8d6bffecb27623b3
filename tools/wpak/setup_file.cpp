#include "setup_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pe/pe_image.h"
#include "pe/resources.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;
using wendrix::pe::TResourceId;

constexpr uintmax_t kMaxSetupFile = 0x7FFFFFFF;

}  // namespace

bool LooksLikeExecutable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

SetupContents ReadSetupFile(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw std::runtime_error("cannot read the setup program: " + ec.message());
  if (size > kMaxSetupFile) throw std::runtime_error("setup program too large");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != size) throw std::runtime_error("cannot read the setup program");
  SetupContents contents;
  std::vector<wendrix::pe::TResource> resources;
  try {
    const wendrix::pe::TPeImage image(std::move(bytes));
    contents.is64 = image.Is64();
    resources = wendrix::pe::ReadResources(image);
  } catch (const wendrix::pe::EBadExecutable& e) {
    throw std::runtime_error(std::string("not a usable executable: ") + e.what());
  }
  const TResourceId type = TResourceId::Name("WPAK");
  const auto* config = wendrix::pe::FindResource(resources, type, TResourceId::Name("SETUP"));
  if (!config) throw std::runtime_error("not a setup program of ours (it has no WPAK SETUP resource)");
  contents.config.assign(config->data.begin(), config->data.end());
  if (const auto* archive = wendrix::pe::FindResource(resources, type, TResourceId::Name("DATA")))
    contents.archive = archive->data;
  if (const auto* version = wendrix::pe::FindResource(resources, TResourceId::Number(wendrix::pe::kResourceTypeVersion),
                                                      TResourceId::Number(1))) {
    try {
      contents.version = wendrix::pe::ReadVersionResource(version->data);
    } catch (const wendrix::pe::EBadVersionResource& e) {
      contents.versionFault = e.what();
    }
  }
  return contents;
}

}  // namespace wpak
