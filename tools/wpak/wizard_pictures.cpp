/*
 * Turns the two wizard picture keys into WPAK resources. Each key's comma-separated list is split
 * into file names. Each file is read relative to the configuration file's folder and decoded by
 * ReadPictureFile, and WritePictureSet stores the resulting set under that key's resource name. A
 * key with no file names erases every resource of that type and name, so the stub's own picture
 * does not remain. Read and decode failures become SetupFailure naming the file and the key.
 */
#include "wizard_pictures.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/core/wizard_picture.h"
#include "picture_file.h"
#include "setup_failure.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;
using wendrix::pe::TResourceId;

constexpr const char* kResourceType = "WPAK";
// 64 MiB; checked against the file's size before any byte is read.
constexpr uintmax_t kLargestPictureFile = 64 << 20;

struct TPictureKey {
  const char* key;
  const char* resource;
  // A pointer to a member of TSetupControl, so one loop serves both keys.
  std::string wendrix::TSetupControl::*files;
};
constexpr TPictureKey kPictureKeys[] = {
    {"WizardImageFile", "WIZIMAGE", &wendrix::TSetupControl::WizardImageFile},
    {"WizardSmallImageFile", "WIZSMALL", &wendrix::TSetupControl::WizardSmallImageFile},
};

std::vector<std::string> FileNames(const std::string& value) {
  std::vector<std::string> names;
  size_t start = 0;
  // The loop trims spaces and tabs from each part and drops blank parts. For example, " a.bmp ,
  // ,b.bmp" gives a.bmp and b.bmp, and an empty value gives no names.
  while (start <= value.size()) {
    const size_t comma = value.find(',', start);
    std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t first = name.find_first_not_of(" \t"), last = name.find_last_not_of(" \t");
    // When first is found, last is found too, so the substr bounds hold.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (!name.empty()) names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

std::vector<uint8_t> ReadPictureBytes(const std::string& path, const char* key) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw SetupFailure{path, std::string("cannot read the picture (") + key + "): " + ec.message()};
  if (size > kLargestPictureFile) throw SetupFailure{path, std::string(key) + ": the picture file is too large"};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != size) throw SetupFailure{path, std::string("cannot read the picture (") + key + ")"};
  return bytes;
}

}  // namespace

void ApplyWizardPictures(const wendrix::TSetupControl& setup, const std::string& configPath,
                         std::vector<wendrix::pe::TResource>& resources) {
  const TResourceId type = TResourceId::Name(kResourceType);
  for (const TPictureKey& key : kPictureKeys) {
    const TResourceId name = TResourceId::Name(key.resource);
    const std::vector<std::string> files = FileNames(setup.*key.files);
    if (files.empty()) {
      std::erase_if(resources, [&](const wendrix::pe::TResource& r) { return r.type == type && r.name == name; });
      continue;
    }
    // The count is checked before any file is read.
    if (files.size() > wendrix::kMaxPicturesInSet)
      throw SetupFailure{configPath, std::string(key.key) + ": more than " + std::to_string(wendrix::kMaxPicturesInSet) +
                                         " sizes of one picture"};
    std::vector<wendrix::TPicture> pictures;
    for (const std::string& file : files) {
      // A relative name is taken from the configuration file's folder, not from the working
      // directory.
      const std::string path = (fs::path(configPath).parent_path() / file).string();
      try {
        pictures.push_back(ReadPictureFile(ReadPictureBytes(path, key.key)));
      } catch (const wendrix::EBadPicture& e) {
        throw SetupFailure{path, std::string(key.key) + ": " + e.what()};
      }
    }
    wendrix::pe::SetResource(resources, type, name, wendrix::WritePictureSet(pictures));
  }
}

}  // namespace wpak
