// manifest: the three files of a multi-file winget manifest (version, default locale and
// installer) for a setup program of ours as it will be published, so that package managers and
// the fleet tools built on them can install, upgrade and find the product.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/core/install_registry_names.h"
#include "app/core/install_scope.h"
#include "app/core/setup_command_line.h"
#include "app/core/product_id.h"
#include "app/core/setup_config.h"
#include "app/core/setup_instance.h"
#include "manifest_values.h"
#include "setup_file.h"
#include "sha256.h"
#include "wpak.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;

// The schema version named in each file's header line and in its ManifestVersion field.
constexpr const char* kManifestVersion = "1.6.0";
constexpr const char* kLocale = "en-US";
// Removed from publisher and product names when a PackageIdentifier is derived from them.
constexpr const char* kCharactersNotInIds = ".\\/:*?\"<>|";
// The schema's limits on FileExtensions.
constexpr size_t kMaxExtensionLength = 64;
// Counted after duplicates are removed.
constexpr size_t kMaxExtensions = 512;

// A value the manifest cannot be written without, or one it cannot hold.
struct ManifestFailure {
  // Caught apart from other exceptions in RunManifest, which prints only the message.
  std::string message;
};

// Every string goes out single-quoted: nothing in it is then read as YAML syntax.
std::string Quoted(const std::string& value) {
  // Single quotes inside are doubled, so it's becomes 'it''s'.
  std::string out = "'";
  for (char c : value) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// True for any byte below 0x20 or DEL; bytes from 0x80 up, such as UTF-8 sequences, pass.
bool HasControlCharacter(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

bool IsWebAddress(const std::string& url) {
  // Only the first 8 characters are lowered, enough to compare the scheme without regard to case.
  const std::string lower = [&] {
    std::string l = url.substr(0, 8);
    for (char& c : l) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return l;
  }();
  const size_t scheme = lower.starts_with("https://") ? 8 : lower.starts_with("http://") ? 7 : 0;
  return scheme != 0 && url.size() > scheme && !HasControlCharacter(url) && url.find(' ') == std::string::npos;
}

// Segments of 1 to 32 characters joined by dots, 2 to 8 of them, no blank or character that
// a file name cannot hold.
bool IsPackageIdentifier(const std::string& id) {
  // 128 bounds the whole identifier; each segment is bounded below.
  if (id.empty() || id.size() > 128 || HasControlCharacter(id)) return false;
  int segments = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = id.find('.', start);
    // With no dot left, npos as the length takes the rest of the string.
    const std::string segment = id.substr(start, dot == std::string::npos ? dot : dot - start);
    // An empty segment rejects a leading, trailing or doubled dot, e.g. Acme..Pad.
    if (segment.empty() || segment.size() > 32 || segment.find_first_of(" \t\\/:*?\"<>|") != std::string::npos)
      return false;
    ++segments;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return segments >= 2 && segments <= 8;
}

// Drops blanks, tabs and every kCharactersNotInIds character, e.g. Acme Soft Inc. becomes
// AcmeSoftInc.
std::string WithoutBlanksAndDots(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t' && std::string_view(kCharactersNotInIds).find(c) == std::string_view::npos) out += c;
  return out;
}

// Returns the value unchanged so a field is checked and filled in one step; where tells the user
// what to supply when it is empty.
std::string Require(const std::string& value, const char* field, const std::string& where) {
  if (value.empty()) throw ManifestFailure{field + std::string(" is required and missing: ") + where};
  if (HasControlCharacter(value)) throw ManifestFailure{field + std::string(" holds a control character")};
  return value;
}

// Filled by MakeManifest, given its hash by RunManifest, then read by the three file writers.
struct Manifest {
  std::string id, version, name, publisher, publisherUrl, license, description;
  std::string architecture, url, sha256, productCode;
  std::string scope;  // the configured one: machine or user
  std::vector<std::string> extensions;  // the [FileTypes] extensions: lower case, no dot
};

// A schema comment line for the given manifest type, followed by a blank line.
std::string Header(const char* type) {
  return std::string("# yaml-language-server: $schema=https://aka.ms/winget-manifest.") + type + "." +
         kManifestVersion + ".schema.json\n\n";
}

std::string Footer(const char* type) {
  return std::string("ManifestType: ") + type + "\nManifestVersion: " + kManifestVersion + "\n";
}

// The two lines every file repeats so that all three name the same package and version.
std::string Identity(const Manifest& m) {
  return "PackageIdentifier: " + Quoted(m.id) + "\nPackageVersion: " + Quoted(m.version) + "\n";
}

std::string VersionFile(const Manifest& m) {
  return Header("version") + Identity(m) + "DefaultLocale: " + kLocale + "\n" + Footer("version");
}

std::string LocaleFile(const Manifest& m) {
  std::string text = Header("defaultLocale") + Identity(m) + "PackageLocale: " + kLocale + "\n";
  text += "Publisher: " + Quoted(m.publisher) + "\n";
  if (!m.publisherUrl.empty()) text += "PublisherUrl: " + Quoted(m.publisherUrl) + "\n";
  text += "PackageName: " + Quoted(m.name) + "\n";
  text += "License: " + Quoted(m.license) + "\n";
  text += "ShortDescription: " + Quoted(m.description) + "\n";
  return text + Footer("defaultLocale");
}

std::string InstallerFile(const Manifest& m) {
  std::string text = Header("installer") + Identity(m);
  text += "InstallerType: exe\n";
  // m.scope is only machine or user here, so it goes out unquoted like the other fixed values.
  text += "Scope: " + m.scope + "\n";
  text += "InstallerSwitches:\n  Silent: /S\n  SilentWithProgress: /SILENT\n  InstallLocation: /D=<INSTALLPATH>\n"
          "  Log: /LOG=\"<LOGPATH>\"\n";
  // The setup's exit codes besides 0 (README, "Exit codes"): 1 the installation failed and was
  // taken back, 2 a bad command line (or a cancel), 1618 another setup of the product runs,
  // 3010 installed with a restart to finish it.
  text += "ExpectedReturnCodes:\n- InstallerReturnCode: 1\n  ReturnResponse: contactSupport\n"
          "- InstallerReturnCode: 2\n  ReturnResponse: invalidParameter\n"
          "- InstallerReturnCode: " + std::to_string(wendrix::kExitSetupInProgress) + "\n  ReturnResponse: installInProgress\n"
          "- InstallerReturnCode: " + std::to_string(wendrix::kExitRestartNeeded) + "\n  ReturnResponse: rebootRequiredToFinish\n";
  // The restart code is also listed as a success, so an install that only waits for a restart is
  // not counted as failed.
  text += "InstallerSuccessCodes:\n- " + std::to_string(wendrix::kExitRestartNeeded) + "\n";
  // A new version installs over the old one, into its folder and its uninstall entry.
  text += "UpgradeBehavior: install\n";
  // FileExtensions is left out entirely when the setup registers none.
  if (!m.extensions.empty()) {
    text += "FileExtensions:\n";
    for (const std::string& extension : m.extensions) text += "- " + Quoted(extension) + "\n";
  }
  text += "ProductCode: " + Quoted(m.productCode) + "\n";
  text += "AppsAndFeaturesEntries:\n- DisplayName: " + Quoted(m.name) + "\n  Publisher: " + Quoted(m.publisher) +
          "\n  DisplayVersion: " + Quoted(m.version) + "\n  ProductCode: " + Quoted(m.productCode) + "\n";
  // Every setup installs for either scope on its switch: one installer per scope, the configured
  // one first, so that a package manager asked for a scope passes its switch.
  text += "Installers:\n";
  // The scope that was not configured.
  const std::string other = m.scope == wendrix::kScopeUser ? wendrix::kScopeMachine : wendrix::kScopeUser;
  // Two installers with the same URL and hash, differing only in Scope and the switch that selects
  // it.
  for (const std::string& scope : {m.scope, other})
    text += "- Architecture: " + m.architecture + "\n  Scope: " + scope + "\n  InstallerUrl: " + Quoted(m.url) +
            "\n  InstallerSha256: " + m.sha256 + "\n  InstallerSwitches:\n    Custom: " +
            (scope == wendrix::kScopeUser ? "/CURRENTUSER" : "/ALLUSERS") + "\n";
  return text + Footer("installer");
}

// Truncates any earlier file of that name.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing first flushes the buffer, so a failed write shows in the stream state tested next.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The extensions the setup registers, as winget lists them: lower case, without the dot, each once.
std::vector<std::string> FileExtensions(const wendrix::TSetupSections& sections) {
  std::vector<std::string> extensions;
  for (const wendrix::TFileTypeEntry& type : sections.FileTypes) {
    // One leading dot is dropped and letters lowered: .TXT becomes txt.
    std::string extension = type.Extension.substr(type.Extension.starts_with('.') ? 1 : 0);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Tested after the dot is removed, so a bare . is empty and rejected.
    if (extension.empty() || extension.size() > kMaxExtensionLength || HasControlCharacter(extension) ||
        extension.find_first_of("\\/:*?\"<>|") != std::string::npos)
      throw ManifestFailure{"FileExtensions cannot hold '" + type.Extension + "' (the configuration's [FileTypes]): "
                            "at most " + std::to_string(kMaxExtensionLength) + " characters, none of \\ / : * ? \" < > |"};
    // Duplicates after lowering, such as .TXT and .txt, are kept once, in first-seen order.
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) extensions.push_back(extension);
  }
  if (extensions.size() > kMaxExtensions)
    throw ManifestFailure{"FileExtensions holds at most " + std::to_string(kMaxExtensions) + " extensions, the configuration's "
                          "[FileTypes] registers " + std::to_string(extensions.size())};
  return extensions;
}

// Every value against the schema's lengths and patterns: a manifest the schema rejects is not written.
void CheckSchemaValues(const Manifest& m) {
  // PublisherUrl is passed even when empty; ManifestValueFault decides whether that is a fault.
  const std::pair<const char*, const std::string*> values[] = {
      {"PackageIdentifier", &m.id}, {"PackageVersion", &m.version},     {"Publisher", &m.publisher},
      {"PackageName", &m.name},     {"License", &m.license},            {"ShortDescription", &m.description},
      {"PublisherUrl", &m.publisherUrl}, {"InstallerUrl", &m.url},      {"ProductCode", &m.productCode}};
  for (const auto& [field, value] : values)
    if (const std::string fault = ManifestValueFault(field, *value); !fault.empty())
      throw ManifestFailure{std::string(field) + " cannot be '" + *value + "': " + fault + " (winget's manifest schema)"};
}

// Reads the embedded configuration and fills every field but sha256, throwing ManifestFailure at
// the first missing or unusable value.
Manifest MakeManifest(const Options& options, const SetupContents& contents) {
  wendrix::TSetupControl setup;
  try {
    setup = wendrix::ReadSetupConfig(contents.config);
  } catch (const wendrix::ESetupConfigError& e) {
    throw ManifestFailure{std::string("the setup's configuration is damaged: ") + e.what()};
  }
  Manifest m;
  m.name = Require(setup.ProgramName, "PackageName", "the setup's configuration gives no ProgramName");
  // Used both as ProductCode and inside AppsAndFeaturesEntries.
  m.productCode = wendrix::ProductId(setup);  // the uninstall entry's key
  m.version = Require(setup.ProgramVersion, "PackageVersion", "the setup's configuration gives no ProgramVersion");
  // Require rejects only empty values and control characters; these characters are refused
  // separately.
  if (m.version.find_first_of("\\/:*?\"<>|") != std::string::npos)
    throw ManifestFailure{"PackageVersion cannot be '" + m.version + "': a character a version may not hold"};
  m.publisher = Require(setup.Publisher, "Publisher", "the setup's configuration gives no Publisher");
  m.publisherUrl = setup.PublisherURL;
  if (!m.publisherUrl.empty() && !IsWebAddress(m.publisherUrl))
    throw ManifestFailure{"PublisherUrl cannot be '" + m.publisherUrl + "' (the configuration's PublisherURL): "
                          "not an http or https address"};
  m.license = Require(options.manifestLicense, "License", "give --license TEXT");
  // An explicit --description wins; otherwise CaptionName is used, and Require then fails only if
  // both are empty.
  m.description = options.manifestDescription.empty() ? setup.CaptionName : options.manifestDescription;
  Require(m.description, "ShortDescription", "give --description TEXT");
  m.url = Require(options.manifestUrl, "InstallerUrl", "give --url URL");
  if (!IsWebAddress(m.url)) throw ManifestFailure{"InstallerUrl cannot be '" + m.url + "': not an http or https address"};
  // Derived when --id is absent: publisher Acme Soft and name Word Pad give AcmeSoft.WordPad; a
  // name of only dots and blanks leaves an empty segment and fails the check below.
  m.id = options.manifestId.empty() ? WithoutBlanksAndDots(m.publisher) + "." + WithoutBlanksAndDots(m.name)
                                    : options.manifestId;
  if (!IsPackageIdentifier(m.id))
    throw ManifestFailure{"PackageIdentifier cannot be '" + m.id + "': it wants 2 to 8 parts of 1 to 32 characters "
                          "joined by dots, without blanks or \\ / : * ? \" < > | (give --id Publisher.Product)"};
  // Follows the setup program's bitness as ReadSetupFile reports it.
  m.architecture = contents.is64 ? "x64" : "x86";
  // Any scope other than user, an empty one included, is published as machine.
  m.scope = setup.Scope == wendrix::kScopeUser ? wendrix::kScopeUser : wendrix::kScopeMachine;
  m.extensions = FileExtensions(setup.Sections);
  // Run last, once every field including the derived identifier is set.
  CheckSchemaValues(m);
  return m;
}

}  // namespace

// The operand is the finished setup program: its embedded configuration and its bytes both feed
// the manifest.
int RunManifest(const Options& options) {
  const std::string& setupPath = options.operands[0];
  try {
    // Tested before ReadSetupFile so that a file that is no executable gets a plain message.
    if (!LooksLikeExecutable(setupPath)) throw std::runtime_error("not a setup program (no executable)");
    const SetupContents contents = ReadSetupFile(setupPath);
    // A locator naming slices means the payload is split over several files.
    if (contents.locator.find("\nslice ") != std::string::npos)
      throw std::runtime_error("a setup in slices cannot be published: winget installs one file");
    Manifest m = MakeManifest(options, contents);
    // The hex digest is upper-cased by the next line before it goes into the manifest.
    m.sha256 = FileSha256(setupPath);
    for (char& c : m.sha256) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    const fs::path dir(options.outputFile);
    std::error_code ec;
    // The output folder may already exist; only a real error code fails.
    fs::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
    WriteText(dir / (m.id + ".yaml"), VersionFile(m));
    WriteText(dir / (m.id + ".locale." + kLocale + ".yaml"), LocaleFile(m));
    WriteText(dir / (m.id + ".installer.yaml"), InstallerFile(m));
    std::printf("%s: %s %s (%s), %s\n", dir.string().c_str(), m.id.c_str(), m.version.c_str(),
                m.architecture.c_str(), m.sha256.c_str());
    return kExitOk;
  } catch (const ManifestFailure& f) {
    PrintError(setupPath, f.message);
  } catch (const std::exception& e) {
    PrintError(setupPath, e.what());
  }
  return kExitDataError;
}

}  // namespace wpak
