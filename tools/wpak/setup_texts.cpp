/*
 * Reads each page text the setup control names (license, info before, info after), resolves its
 * path against the configuration file's folder, checks it, and stores the form CarriedSetupText
 * returns as a resource of type WPAK under that page's name. ReadText does every check and raises
 * SetupFailure with the path and the key in front of the reason. AddSetupTexts walks a fixed table
 * of the three keys and skips any key left empty.
 */
#include "setup_texts.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/core/setup_text_pages.h"
#include "setup_failure.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;
using wendrix::pe::TResourceId;

std::string ReadText(const std::string& path, const std::string& key) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw SetupFailure{path, key + ": cannot read the file: " + ec.message()};
  // The size is checked before the file is opened, so a file over the limit is never read into
  // memory.
  if (size > wendrix::kLargestSetupText) throw SetupFailure{path, key + ": the file is larger than 1 MB"};
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The byte count must match the size taken beforehand, so a file that shrank or grew between the
  // two steps fails instead of being carried as it happened to be read.
  if (!in || bytes.size() != size) throw SetupFailure{path, key + ": cannot read the file"};
  if (const std::string fault = wendrix::SetupTextFault(bytes); !fault.empty()) throw SetupFailure{path, key + ": " + fault};
  return bytes;
}

}  // namespace

void AddSetupTexts(const wendrix::TSetupControl& setup, const std::string& configPath,
                   std::vector<wendrix::pe::TResource>& resources) {
  const struct {
    const char* key;
    // A reference into setup rather than a copy; the table lives only for this call.
    const std::string& file;
    const char* resource;
  } texts[] = {{"LicenseFile", setup.LicenseFile, wendrix::kLicenseResource},
               {"InfoBeforeFile", setup.InfoBeforeFile, wendrix::kInfoBeforeResource},
               {"InfoAfterFile", setup.InfoAfterFile, wendrix::kInfoAfterResource}};
  for (const auto& text : texts) {
    if (text.file.empty()) continue;
    const std::string path = (fs::path(configPath).parent_path() / text.file).string();
    const std::string carried = wendrix::CarriedSetupText(ReadText(path, text.key));
    wendrix::pe::SetResource(resources, TResourceId::Name("WPAK"), TResourceId::Name(text.resource),
                             std::vector<uint8_t>(carried.begin(), carried.end()));
  }
}

}  // namespace wpak
