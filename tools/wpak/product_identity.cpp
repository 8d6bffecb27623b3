/*
 * Gives the setup and uninstaller programs the product's icon and version resources, optionally
 * signs them, and sets their PE time stamps from the build epoch. TProductIdentity reads and
 * checks its inputs in the constructor (the icon file, UninstallDisplayIcon, the sign command), so
 * later calls only apply them. It keeps a reference to the setup control, which therefore must
 * outlive it. Finish and SignSetup write into a temporary beside the target, sign into a second
 * temporary, and rename it over the target. TWorkFolder gives a scratch folder for the signer's
 * log, created on the first File call and removed by its destructor.
 */
#include "product_identity.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/core/setup_constants.h"
#include "build_dates.h"
#include "pe/pe_image.h"
#include "pe/resource_rewrite.h"
#include "setup_failure.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;
using wendrix::pe::kLanguageEnglishUs;

// 16 MiB is the largest icon file read.
constexpr uintmax_t kLargestIcon = 16 << 20;

// Checks the size before reading, so an oversized file is refused unread. Comparing the bytes read
// with that size turns a short or failed read into a SetupFailure.
std::vector<uint8_t> ReadBytes(const std::string& path, const char* what, uintmax_t largest) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw SetupFailure{path, std::string("cannot read the ") + what + ": " + ec.message()};
  if (size > largest) throw SetupFailure{path, std::string("the ") + what + " is too large"};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != size) throw SetupFailure{path, std::string("cannot read the ") + what};
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream is closed before it is tested, so a failure to flush the last bytes is also caught.
  out.close();
  if (!out) throw SetupFailure{path, "cannot write it"};
}

// The software list's icon may name the destination only: the other folders are not known when
// the uninstall entry is written.
std::string DisplayIconFault(const std::string& value) {
  // Malformed constants are reported first. Then every folder except {app} is set to a marker and
  // the value is expanded; if the marker shows up, some other folder was named.
  if (const std::string fault = wendrix::ConstantsFault(value); !fault.empty()) return fault;
  wendrix::TConstantFolders others;
  const std::string marker = "\x01";
  for (std::string* folder : {&others.group, &others.userdesktop, &others.commondesktop, &others.userprograms,
                              &others.commonprograms, &others.userappdata, &others.localappdata,
                              &others.commonappdata, &others.userdocs, &others.sys, &others.win, &others.pf,
                              &others.sendto})
    *folder = marker;
  if (wendrix::ExpandConstants(value, others).find(marker) != std::string::npos)
    return "the one constant it may hold is {app}";
  return {};
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

// For example, "out/setup.exe" gives the folder "out/setup.exe.wpak-work".
TWorkFolder::TWorkFolder(const std::string& outputPath) : path_(outputPath + ".wpak-work") {}

TWorkFolder::~TWorkFolder() {
  std::error_code ec;
  // Removes the folder only if File made it during this object's life.
  if (made_) fs::remove_all(path_, ec);
}

std::string TWorkFolder::File(const std::string& name) {
  if (!made_) {
    std::error_code ec;
    // Clears anything left under that name by an earlier run, so create_directory does not fail on
    // an existing folder.
    fs::remove_all(path_, ec);
    if (!fs::create_directory(path_, ec)) throw SetupFailure{path_, "cannot create a work folder: " + ec.message()};
    made_ = true;
  }
  return (fs::path(path_) / name).string();
}

wendrix::pe::TVersionInfo ProductVersionInfo(const wendrix::TSetupControl& setup, const std::string& description,
                                             const std::string& originalFilename) {
  wendrix::pe::TVersionInfo info;
  // ProgramVersion sets both the file and product version numbers and appears as both version
  // strings.
  info.fileVersion = info.productVersion = wendrix::pe::VersionNumbers(setup.ProgramVersion);
  info.language = kLanguageEnglishUs;
  info.strings = {{"CompanyName", setup.Publisher},        {"FileDescription", description},
                  {"FileVersion", setup.ProgramVersion},   {"LegalCopyright", setup.Copyright},
                  {"OriginalFilename", originalFilename},  {"ProductName", setup.ProgramName},
                  {"ProductVersion", setup.ProgramVersion}};
  return info;
}

TProductIdentity::TProductIdentity(const wendrix::TSetupControl& setup, const std::string& configPath,
                                   const std::string& signCommand)
    : setup_(setup), epoch_(SourceDateEpoch()) {
  if (!setup.SetupIconFile.empty()) {
    // Resolved against the configuration file's folder. An absolute SetupIconFile replaces that
    // folder entirely under path's operator/.
    const std::string path = (fs::path(configPath).parent_path() / setup.SetupIconFile).string();
    try {
      icon_ = wendrix::pe::ReadIconFile(ReadBytes(path, "icon (SetupIconFile)", kLargestIcon));
    } catch (const wendrix::pe::EBadIcon& e) {
      throw SetupFailure{path, std::string("SetupIconFile: ") + e.what()};
    }
  }
  if (const std::string fault = DisplayIconFault(setup.UninstallDisplayIcon); !fault.empty())
    throw SetupFailure{configPath, "UninstallDisplayIcon cannot be '" + setup.UninstallDisplayIcon + "': " + fault};
  if (!signCommand.empty()) {
    try {
      // A rejected sign command (std::invalid_argument) is reported under the option's name,
      // "--sign".
      sign_.emplace(signCommand);
    } catch (const std::invalid_argument& e) {
      throw SetupFailure{"--sign", e.what()};
    }
  }
}

void TProductIdentity::Apply(std::vector<wendrix::pe::TResource>& resources, const std::string& description,
                             const std::string& originalFilename) const {
  // icon_ is empty when there is no SetupIconFile; the resources' icons are then left as they are.
  if (!icon_.empty()) wendrix::pe::SetMainIcon(resources, icon_, kLanguageEnglishUs);
  try {
    wendrix::pe::SetVersionResource(resources, ProductVersionInfo(setup_, description, originalFilename));
  } catch (const std::invalid_argument& e) {
    // Version faults are reported with an empty path.
    throw SetupFailure{"", e.what()};
  }
}

void TProductIdentity::ApplyToSetup(std::vector<wendrix::pe::TResource>& resources, const std::string& outputPath) const {
  // For example, ProgramName "Foo" and output "dist/foo-setup.exe" give the description "Foo
  // Setup" and the original file name "foo-setup.exe".
  Apply(resources, setup_.ProgramName + " Setup", FileName(outputPath));
}

std::string TProductIdentity::PrepareUninstaller(const std::string& path, const std::string& installedName,
                                                 TWorkFolder& work) const {
  std::vector<uint8_t> bytes;
  try {
    const wendrix::pe::TPeImage image(ReadBytes(path, "uninstaller", 0x7FFFFFFF));
    std::vector<wendrix::pe::TResource> resources = wendrix::pe::ReadResources(image);
    Apply(resources, setup_.ProgramName + " Uninstaller", installedName);
    bytes = wendrix::pe::RewriteResources(image, std::move(resources)).bytes;
  } catch (const wendrix::pe::EBadExecutable& e) {
    throw SetupFailure{path, std::string("cannot give the uninstaller the product's icon and version: ") + e.what()};
  }
  // The stamp is set before Finish signs, so the signature covers the stamped bytes.
  if (epoch_) SetTimeDateStamp(bytes, *epoch_);
  const std::string made = work.File("uninstaller.exe");
  Finish(made, bytes, work, "the uninstaller");
  // Its archive date is the original's, so that it does not depend on when the setup was made.
  std::error_code ec;
  // A failure to read the source's time lands in ec as well, and is reported by the same check as
  // a failure to set it.
  const auto written = fs::last_write_time(path, ec);
  if (!ec) fs::last_write_time(made, written, ec);
  if (ec) throw SetupFailure{made, "cannot set its time: " + ec.message()};
  return made;
}

void TProductIdentity::StampSetup(std::vector<uint8_t>& stub) const {
  if (epoch_) SetTimeDateStamp(stub, *epoch_);
}

void TProductIdentity::SignSetup(const std::string& outputPath, TWorkFolder& work) const {
  if (!sign_) return;
  // The signer writes into this temporary, which replaces outputPath only after signing succeeds.
  const std::string ready = outputPath + ".signed.tmp";
  std::error_code ec;
  try {
    sign_->Sign(outputPath, ready, work.File("sign.log"));
  } catch (const std::runtime_error& e) {
    // Removes the unsigned output so no setup program is left behind.
    fs::remove(outputPath, ec);
    throw SetupFailure{outputPath, std::string("signing the setup program: ") + e.what()};
  }
  fs::rename(ready, outputPath, ec);
  if (ec) {
    fs::remove(ready, ec);
    fs::remove(outputPath, ec);
    throw SetupFailure{outputPath, "cannot write the signed setup program: " + ec.message()};
  }
  fs::permissions(outputPath, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
}

void TProductIdentity::Finish(const std::string& path, const std::vector<uint8_t>& bytes, TWorkFolder& work,
                              const char* what) const {
  // Two temporaries beside path: path + ".tmp" holds the bytes, and path + ".signed.tmp" holds the
  // signer's output when signing is asked for.
  const std::string unsigned_ = path + ".tmp";
  std::error_code ec;
  try {
    WriteBytes(unsigned_, bytes);
  } catch (const SetupFailure&) {
    fs::remove(unsigned_, ec);
    throw SetupFailure{path, std::string("cannot write ") + what};
  }
  std::string ready = unsigned_;
  if (sign_) {
    ready = path + ".signed.tmp";
    try {
      sign_->Sign(unsigned_, ready, work.File("sign.log"));
    } catch (const std::runtime_error& e) {
      fs::remove(unsigned_, ec);
      throw SetupFailure{path, std::string("signing ") + what + ": " + e.what()};
    }
  }
  // The rename is the last step, so path appears only once the bytes are written (and signed, when
  // asked).
  fs::rename(ready, path, ec);
  if (ec) {
    fs::remove(ready, ec);
    throw SetupFailure{path, std::string("cannot write ") + what + ": " + ec.message()};
  }
}

std::vector<int32_t> ArchiveDates(const std::vector<InputFile>& files, const std::optional<uint32_t>& epoch) {
  std::vector<int32_t> dates;
  // One date per file, in the same order as files.
  for (const InputFile& f : files) dates.push_back(DosTimeUtc(StoredFileTime(f.path, epoch)));
  return dates;
}

}  // namespace wpak
