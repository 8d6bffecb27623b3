// setup: writes a setup program for any product from a configuration and a folder: the stub
// (a setup program of ours) with its "WPAK" "SETUP" (the configuration) resource replaced and
// the product's archive where setup_payload.h puts it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "app/core/setup_config.h"
#include "compress/archive/archive_pipeline.h"
#include "compress/archive/archive_writer.h"
#include "compress/string_list.h"
#include "input_files.h"
#include "pe/pe_image.h"
#include "pe/resource_rewrite.h"
#include "pe/resources.h"
#include "build_dates.h"
#include "product_identity.h"
#include "setup_failure.h"
#include "setup_files.h"
#include "setup_payload.h"
#include "setup_texts.h"
#include "wizard_pictures.h"
#include "wpak.h"
#include "app/core/windows_names.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;
using wendrix::pe::TResourceId;

constexpr const char* kResourceType = "WPAK";
constexpr const char* kConfigResource = "SETUP";
constexpr const char* kStub64 = "setup-x64.exe";
constexpr const char* kStub32 = "setup-x86.exe";
// The same program with the zstd decoder linked in, for -m ZST: the ordinary stub stays without
// its 40-90 KB.
constexpr const char* kStubZst64 = "setup-x64-zst.exe";
constexpr const char* kStubZst32 = "setup-x86-zst.exe";
// The uninstaller built with each stub, shipped beside it.
constexpr const char* kUninstaller64 = "unwend-x64.exe";
constexpr const char* kUninstaller32 = "unwend-x86.exe";
// The smallest setup.
constexpr const char* kDefaultMethod = "LZM";
constexpr int64_t kMaxInputFile = 0x7FFFFFFF;

std::vector<uint8_t> ReadWholeFile(const std::string& path, const char* what) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw SetupFailure{path, "cannot read the " + std::string(what) + ": " + ec.message()};
  if (size > static_cast<uintmax_t>(kMaxInputFile)) throw SetupFailure{path, std::string(what) + " too large"};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw SetupFailure{path, "cannot read the " + std::string(what)};
  return bytes;
}

// The stubs are installed beside wpak; on Linux the running program is found through /proc
// when it was started by a bare name from the PATH.
std::string DefaultStub(const Options& options, uint8_t method) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) self = fs::absolute(options.programPath, ec);
  const bool zst = method == wendrix::kMethodZst;
  return (self.parent_path() / (options.x86 ? (zst ? kStubZst32 : kStub32) : (zst ? kStubZst64 : kStub64))).string();
}

wendrix::TSetupControl ReadConfig(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path, "configuration");
  try {
    return wendrix::ReadSetupConfig(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const wendrix::ESetupConfigError& e) {
    throw SetupFailure{path, e.what()};
  }
}

std::vector<InputFile> ProductFiles(const Options& options) {
  std::vector<std::string> paths;
  for (const std::string& operand : options.operands) {
    std::error_code ec;
    // "DIR/." stores the directory's contents without DIR's own name; a file goes in under its
    // own name, where it stands among the operands (the order of the archive and the log).
    if (fs::is_directory(operand, ec)) paths.push_back((fs::path(operand) / ".").string());
    else if (fs::is_regular_file(operand, ec)) paths.push_back(operand);
    else throw SetupFailure{operand, "not a file or directory"};
  }
  std::vector<InputFile> files;
  try {
    files = CollectInputFiles(paths, options.outputFile);
  } catch (const std::runtime_error& e) {
    throw SetupFailure{"", e.what()};
  }
  // Every name must be one Windows can create, in the UTF-8 the setup reads it in.
  for (const auto& f : files)
    if (const std::string fault = wendrix::WindowsNameFault(f.storedName); !fault.empty())
      throw SetupFailure{f.path, "cannot be installed under the name " + f.storedName + ": " + fault};
  std::set<std::string> seen;
  for (const auto& f : files)
    if (!seen.insert(wendrix::UpperCase(f.storedName)).second)
      throw SetupFailure{f.path, "a second file named " + f.storedName + " (names ignore letter case)"};
  if (files.empty()) throw SetupFailure{"", "no files to install"};
  return files;
}

// The product's archive, into out.
void PackFiles(const Options& options, const std::vector<InputFile>& files, const std::vector<int32_t>& dates,
               uint8_t method, wendrix::TStream& out, int64_t& expanded) {
  wendrix::TArchiver archiver;
  wendrix::TArchiveWriter writer(archiver, out, method);
  ConfigureWriter(options, writer);
  std::vector<wendrix::TDiskFileToAdd> toAdd;
  toAdd.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) toAdd.push_back({files[i].storedName, files[i].path, dates[i]});
  const InputFile* current = nullptr;
  try {
    wendrix::AddDiskFiles(writer, toAdd, CodingThreads(), [&](size_t i) { current = &files[i]; }, nullptr);
  } catch (const std::exception& e) {
    throw SetupFailure{current ? current->path : "", e.what()};
  }
  writer.Finish();
  expanded = writer.TotalSize();
}

bool AmongFiles(const std::vector<InputFile>& files, const std::string& name) {
  for (const auto& f : files)
    if (wendrix::UpperCase(f.storedName) == wendrix::UpperCase(name)) return true;
  return false;
}

// The setup would end in a program, README or what's-new shortcut that leads nowhere.
void RequireAmongFiles(const std::vector<InputFile>& files, const std::string& name, const char* key,
                       const std::string& configPath) {
  if (!name.empty() && !AmongFiles(files, name))
    throw SetupFailure{configPath, std::string(key) + " " + name + " is not among the files to install"};
}

// The product's uninstaller, when the vendor brings none: the one built from the same sources
// as the stub, for the stub's machine, beside the stub (or --uninstaller).
InputFile OurUninstaller(const Options& options, const std::string& stubPath, bool stubIs64,
                         const std::string& name) {
  const std::string path = !options.uninstallerFile.empty()
                               ? options.uninstallerFile
                               : (fs::path(stubPath).parent_path() / (stubIs64 ? kUninstaller64 : kUninstaller32)).string();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    throw SetupFailure{path, "the uninstaller to install as " + name +
                                 " is missing (the product's files hold none; give one with --uninstaller)"};
  try {
    const wendrix::pe::TPeImage image(ReadWholeFile(path, "uninstaller"));
    if (image.Is64() != stubIs64)
      throw SetupFailure{path, std::string("the uninstaller is built for ") + (image.Is64() ? "x64" : "x86") +
                                   ", the setup stub for " + (stubIs64 ? "x64" : "x86")};
  } catch (const wendrix::pe::EBadExecutable& e) {
    throw SetupFailure{path, std::string("not a usable uninstaller: ") + e.what()};
  }
  return InputFile{path, name};
}

int BuildSetup(const Options& options) {
  const uint8_t method = MethodNumber(options.methodGiven ? options.method : kDefaultMethod);
  wendrix::TSetupControl setup = ReadConfig(options.configFile);
  if (setup.ProgramName.empty())
    throw SetupFailure{options.configFile, "ProgramName is not given (it names the product)"};
  const std::string stubPath = options.stubFile.empty() ? DefaultStub(options, method) : options.stubFile;
  const TProductIdentity identity(setup, options.configFile, options.signCommand);
  TWorkFolder work(options.outputFile);

  std::vector<wendrix::pe::TResource> resources;
  std::unique_ptr<wendrix::pe::TPeImage> stub;
  try {
    std::vector<uint8_t> stubBytes = ReadWholeFile(stubPath, "setup stub");
    identity.StampSetup(stubBytes);
    stub = std::make_unique<wendrix::pe::TPeImage>(std::move(stubBytes));
    resources = wendrix::pe::ReadResources(*stub);
  } catch (const wendrix::pe::EBadExecutable& e) {
    throw SetupFailure{stubPath, std::string("not a usable setup stub: ") + e.what()};
  }
  const TResourceId type = TResourceId::Name(kResourceType);
  if (!wendrix::pe::FindResource(resources, type, TResourceId::Name(kConfigResource)))
    throw SetupFailure{stubPath, "not a setup stub of ours (it has no WPAK SETUP resource)"};
  AddSetupTexts(setup, options.configFile, resources);  // checked before anything is packed or signed

  std::vector<InputFile> files = ProductFiles(options);
  RequireAmongFiles(files, setup.ExeName, "ExeName", options.configFile);
  RequireAmongFiles(files, setup.ReadmeFile, "ReadmeFile", options.configFile);
  RequireAmongFiles(files, setup.WhatsNewFile, "WhatsNewFile", options.configFile);
  const bool addUninstaller = !AmongFiles(files, setup.Uninstaller);
  try {  // the setup carries [Files] as one entry per archive file; checked before anything is signed
    std::vector<std::string> names;
    for (const InputFile& f : files) names.push_back(f.storedName);
    if (addUninstaller) names.push_back(setup.Uninstaller);
    setup.Sections.Files = ResolveFileEntries(setup, names);
    CheckRunPrograms(setup, names);
  } catch (const FilesError& e) {
    throw SetupFailure{options.configFile, e.what()};
  }
  if (addUninstaller) {
    files.push_back(OurUninstaller(options, stubPath, stub->Is64(), setup.Uninstaller));
    files.back().path = identity.PrepareUninstaller(files.back().path, setup.Uninstaller, work);
  }
  OrderForMethod(method, files);
  identity.ApplyToSetup(resources, options.outputFile);
  ApplyWizardPictures(setup, options.configFile, resources);
  int64_t expanded = 0;
  SetupWritten written;
  try {
    PackedArchive archive(options.outputFile);
    PackFiles(options, files, ArchiveDates(files, identity.Epoch()), method, archive.Stream(), expanded);
    written = WriteSetupProgram(*stub, std::move(resources), archive, wendrix::WriteSetupConfig(setup), options);
  } catch (const PayloadFailure& f) {
    throw SetupFailure{f.where, f.message};
  } catch (const wendrix::pe::EBadExecutable& e) {
    throw SetupFailure{stubPath, std::string("cannot rewrite the setup stub: ") + e.what()};
  }
  if (written.signatureDropped)
    std::fprintf(stderr, "wpak: %s: the stub's signature is dropped; sign the new setup program\n", stubPath.c_str());
  identity.SignSetup(options.outputFile, work);
  std::printf("%s: %zu file%s, %lld bytes packed in %lld; %lld bytes", options.outputFile.c_str(), files.size(),
              files.size() == 1 ? "" : "s", static_cast<long long>(expanded),
              static_cast<long long>(written.packedBytes), static_cast<long long>(written.programBytes));
  if (written.slices > 0) std::printf(", and %zu slice%s beside it", written.slices, written.slices == 1 ? "" : "s");
  std::printf("\n");
  return kExitOk;
}

}  // namespace

int RunSetup(const Options& options) {
  try {
    return BuildSetup(options);
  } catch (const SetupFailure& f) {
    PrintError(f.where, f.message);
    return kExitDataError;
  }
}

}  // namespace wpak
