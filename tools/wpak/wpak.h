// wpak: the command-line archiver over the engine. Shared declarations of its commands.
#pragma once
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wendrix {
class TArchiveWriter;
}

namespace wpak {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDataError = 1;  // damaged archive, bad checksum, files that cannot be read or written
inline constexpr int kExitUsage = 2;

// A command line that asks for something wpak does not do.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string command;
  std::string method = "LH5";  // as given, checked by MethodNumber
  bool methodGiven = false;
  std::string targetDir;  // -C
  int64_t expandedSize = -1;  // -n
  std::string keyFile;        // --key-file
  bool skipCaseClashes = false;  // --skip-case-clashes
  std::string configFile;        // setup -c
  std::string outputFile;        // setup -o
  std::string stubFile;          // setup --stub
  std::string uninstallerFile;   // setup --uninstaller
  std::string signCommand;       // setup --sign
  bool showConfig = false;       // list --config
  std::string manifestUrl;       // manifest --url
  std::string manifestId;        // manifest --id
  std::string manifestLicense;   // manifest --license
  std::string manifestDescription;  // manifest --description
  bool x86 = false;              // setup --x86
  std::string payloadPlace = "auto";  // setup --payload: auto, inside or outside
  int64_t sliceSize = 0;              // setup --slice-size (0: slices only past 4 GB)
  int64_t dictionary = 0;        // --dictionary (LZM; 0: the default)
  bool best = false;             // --best (LZM)
  std::string programPath;       // argv[0], to find the stubs beside wpak
  std::vector<std::string> operands;
};

// Parses everything after the program name. Raises UsageError.
Options ParseCommandLine(int argc, char** argv);
// The method number of NON, RLE, LZH, LH5 or LZM (any letter case). Raises UsageError.
uint8_t MethodNumber(const std::string& name);
// The key from --key-file or WPAK_KEY (decimal, or hexadecimal with 0x), 0 when neither is
// given. Raises UsageError for a key that is no 32-bit number or a key file that cannot be read.
int32_t ReadKey(const Options& options);

// Threads that code files at once: one per core. Archives and files are the same whatever
// the count.
inline unsigned CodingThreads() { return std::max(1u, std::min(std::thread::hardware_concurrency(), 16u)); }

// LZM: a block's expanded bytes and the dictionary, from --dictionary; --best.
void ConfigureWriter(const Options& options, wendrix::TArchiveWriter& writer);

int RunCreate(const Options& options);
int RunList(const Options& options);
int RunExtract(const Options& options);
int RunTest(const Options& options);
int RunEncode(const Options& options);
int RunDecode(const Options& options);
int RunSetup(const Options& options);
int RunManifest(const Options& options);

// "wpak: " + the parts joined by ": ", on standard error.
void PrintError(const std::string& where, const std::string& message);

extern const char* const kHelpText;

}  // namespace wpak
