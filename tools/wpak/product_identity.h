// What a setup made by wpak setup shows of its product before it runs: the vendor's icon
// (SetupIconFile) and version information (ProgramName, ProgramVersion, Publisher, Copyright) in
// the setup and in the uninstaller it adds, both signed by the vendor's command (--sign), with
// the time stamp SOURCE_DATE_EPOCH gives. Every file is made beside the output under a temporary
// name and renamed at the end, so a failure leaves no half-made or half-signed program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/setup_control.h"
#include "input_files.h"
#include "pe/icon_file.h"
#include "pe/resources.h"
#include "pe/version_resource.h"
#include "sign_command.h"

namespace wpak {

// A folder beside the output for the files made on the way; removed with everything in it.
class TWorkFolder {
 public:
  explicit TWorkFolder(const std::string& outputPath);
  ~TWorkFolder();
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;
  // Created on first use. Raises SetupFailure when it cannot be.
  std::string File(const std::string& name);

 private:
  std::string path_;
  bool made_ = false;
};

// The version information of a program of the product: ProductName, versions, CompanyName,
// LegalCopyright from the configuration, with its own description and original file name.
wendrix::pe::TVersionInfo ProductVersionInfo(const wendrix::TSetupControl& setup, const std::string& description,
                                             const std::string& originalFilename);

class TProductIdentity {
 public:
  // Reads SetupIconFile (relative to the configuration's folder) and checks UninstallDisplayIcon
  // and the sign command. Raises SetupFailure naming the file or key at fault.
  TProductIdentity(const wendrix::TSetupControl& setup, const std::string& configPath, const std::string& signCommand);

  // The setup's icon and version resources.
  void ApplyToSetup(std::vector<wendrix::pe::TResource>& resources, const std::string& outputPath) const;

  // Our uninstaller at path, with the product's icon and version information, stamped and
  // signed, made in work and given path's time: returns the new file's path.
  std::string PrepareUninstaller(const std::string& path, const std::string& installedName, TWorkFolder& work) const;

  // Sets the setup stub's time stamp from SOURCE_DATE_EPOCH, when it is set, before the setup is
  // written from it.
  void StampSetup(std::vector<uint8_t>& stub) const;

  // Signs the setup program written at outputPath, when asked, through a temporary renamed over
  // it; a failing signer leaves no setup program behind.
  void SignSetup(const std::string& outputPath, TWorkFolder& work) const;

  const std::optional<uint32_t>& Epoch() const { return epoch_; }

 private:
  void Apply(std::vector<wendrix::pe::TResource>& resources, const std::string& description,
             const std::string& originalFilename) const;
  // Writes bytes to a temporary, signs it when asked, renames it to path.
  void Finish(const std::string& path, const std::vector<uint8_t>& bytes, TWorkFolder& work, const char* what) const;

  const wendrix::TSetupControl& setup_;
  std::vector<wendrix::pe::TIconImage> icon_;
  std::optional<TSignCommand> sign_;
  std::optional<uint32_t> epoch_;
};

// The archive dates of the files in their archive order: UTC, capped by SOURCE_DATE_EPOCH.
std::vector<int32_t> ArchiveDates(const std::vector<InputFile>& files, const std::optional<uint32_t>& epoch);

}  // namespace wpak
