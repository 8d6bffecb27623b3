// Command-line parsing and the key.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "compress/archive/archive_writer.h"
#include "compress/lzm/lzm.h"
#include "compress/method/run_method.h"
#include "compress/string_list.h"
#include "wpak.h"

namespace wpak {
namespace {

constexpr const char* kKeyVariable = "WPAK_KEY";

// Which options each command takes.
bool Accepts(const std::string& command, std::string_view option) {
  if (option == "--skip-case-clashes") return command == "create";
  if (option == "--dictionary" || option == "--best") return command == "create" || command == "setup";
  if (option == "--config") return command == "list";
  if (option == "-o") return command == "setup" || command == "manifest";
  if (option == "--url" || option == "--id" || option == "--license" || option == "--description")
    return command == "manifest";
  if (option == "-c" || option == "--stub" || option == "--uninstaller" || option == "--x86" || option == "--sign")
    return command == "setup";
  if (option == "--payload" || option == "--slice-size") return command == "setup";
  if (option == "--key-file") return command == "create" || command == "extract" || command == "test";
  if (option == "-m") return command == "create" || command == "encode" || command == "decode" || command == "setup";
  if (option == "-C") return command == "extract";
  if (option == "-n") return command == "decode";
  return false;
}

void CheckOperandCount(const Options& o) {
  const size_t n = o.operands.size();
  const std::string& c = o.command;
  if (c == "create" && n < 2) throw UsageError("create needs an archive and at least one path");
  if ((c == "list" || c == "test") && n != 1) throw UsageError(c + " needs exactly one archive");
  if (c == "extract" && n < 1) throw UsageError("extract needs an archive");
  if ((c == "encode" || c == "decode") && n != 0) throw UsageError(c + " reads standard input and takes no operands");
  if ((c == "encode" || c == "decode") && !o.methodGiven) throw UsageError(c + " needs -m METHOD");
  if (c == "decode" && o.expandedSize < 0) throw UsageError("decode needs -n EXPANDED_SIZE");
  if (c == "manifest" && (n != 1 || o.outputFile.empty()))
    throw UsageError("manifest needs one setup program and -o DIR");
  if (c == "setup" && (o.configFile.empty() || o.outputFile.empty() || n < 1))
    throw UsageError("setup needs -c CONFIG, -o OUTPUT and at least one directory");
}

int64_t ParseSize(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < 0 || v > 0x7FFFFFFF)
    throw UsageError("-n wants a size from 0 to 2147483647, not '" + text + "'");
  return v;
}

// A size with an optional K or M (powers of 1024), within LZM's dictionary limits.
int64_t ParseDictionary(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (end && (*end == 'K' || *end == 'k')) v <<= 10, ++end;
  else if (end && (*end == 'M' || *end == 'm')) v <<= 20, ++end;
  if (text.empty() || *end != '\0' || errno == ERANGE || v < (64 << 10) || v > wendrix::kLzmLargestDictionary)
    throw UsageError("--dictionary wants a size from 64K to 256M, not '" + text + "'");
  return v;
}

// A slice's size: bytes, or with K, M or G (powers of 1024).
int64_t ParseSliceSize(const std::string& text) {
  constexpr int64_t kSmallest = 1 << 20, kLargest = int64_t{1} << 62;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  int shift = 0;
  if (end && (*end == 'K' || *end == 'k')) shift = 10, ++end;
  else if (end && (*end == 'M' || *end == 'm')) shift = 20, ++end;
  else if (end && (*end == 'G' || *end == 'g')) shift = 30, ++end;
  if (text.empty() || *end != '\0' || errno == ERANGE || v < 1 || v > (kLargest >> shift) || (v << shift) < kSmallest)
    throw UsageError("--slice-size wants a size from 1M to 4194304G (K, M or G after the number), not '" + text + "'");
  return static_cast<int64_t>(v) << shift;
}

int32_t ParseKey(const std::string& text, const std::string& from) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ' || t.back() == '\t')) t.pop_back();
  size_t start = t.find_first_not_of(" \t");
  t = start == std::string::npos ? std::string() : t.substr(start);
  const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, hex ? 16 : 10);
  if (t.empty() || *end != '\0' || errno == ERANGE || v < -2147483648LL || v > 0xFFFFFFFFLL)
    throw UsageError("the key in " + from + " is no 32-bit number");
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace

Options ParseCommandLine(int argc, char** argv) {
  Options o;
  if (argc > 0 && argv[0]) o.programPath = argv[0];
  if (argc < 2) throw UsageError("no command given");
  o.command = argv[1];
  if (o.command == "--help" || o.command == "-h" || o.command == "help") {
    o.command = "help";
    return o;
  }
  if (o.command.size() > 0 && o.command[0] == '-') throw UsageError("a command comes first, not '" + o.command + "'");
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      o.command = "help";
      return o;
    }
    if (!Accepts(o.command, arg)) throw UsageError("'" + o.command + "' takes no option '" + arg + "'");
    if (arg == "--skip-case-clashes") {
      o.skipCaseClashes = true;
      continue;
    }
    if (arg == "--x86") {
      o.x86 = true;
      continue;
    }
    if (arg == "--best") {
      o.best = true;
      continue;
    }
    if (arg == "--config") {
      o.showConfig = true;
      continue;
    }
    if (i + 1 >= argc) throw UsageError("option " + arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "-m") {
      MethodNumber(value);
      o.method = value;
      o.methodGiven = true;
    } else if (arg == "--dictionary") {
      o.dictionary = ParseDictionary(value);
    } else if (arg == "-C") {
      o.targetDir = value;
    } else if (arg == "-n") {
      o.expandedSize = ParseSize(value);
    } else if (arg == "--key-file") {
      o.keyFile = value;
    } else if (arg == "-c") {
      o.configFile = value;
    } else if (arg == "-o") {
      o.outputFile = value;
    } else if (arg == "--payload") {
      if (value != "auto" && value != "inside" && value != "outside")
        throw UsageError("--payload wants auto, inside or outside, not '" + value + "'");
      o.payloadPlace = value;
    } else if (arg == "--slice-size") {
      o.sliceSize = ParseSliceSize(value);
    } else if (arg == "--stub") {
      o.stubFile = value;
    } else if (arg == "--uninstaller") {
      o.uninstallerFile = value;
    } else if (arg == "--sign") {
      o.signCommand = value;
    } else if (arg == "--url") {
      o.manifestUrl = value;
    } else if (arg == "--id") {
      o.manifestId = value;
    } else if (arg == "--license") {
      o.manifestLicense = value;
    } else if (arg == "--description") {
      o.manifestDescription = value;
    }
  }
  if (o.command != "create" && o.command != "list" && o.command != "extract" && o.command != "test" &&
      o.command != "encode" && o.command != "decode" && o.command != "setup" &&
      o.command != "manifest")
    throw UsageError("unknown command '" + o.command + "'");
  CheckOperandCount(o);
  return o;
}

uint8_t MethodNumber(const std::string& name) {
  const std::string upper = wendrix::UpperCase(name);
  for (uint8_t m : {wendrix::kMethodStore, wendrix::kMethodRle, wendrix::kMethodLzh, wendrix::kMethodLH5,
                    wendrix::kMethodLzm, wendrix::kMethodZst})
    if (upper == wendrix::kMethodIds[m]) return m;
  throw UsageError("unknown method '" + name + "' (NON, RLE, LZH, LH5, LZM or ZST)");
}

int32_t ReadKey(const Options& options) {
  if (!options.keyFile.empty()) {
    std::ifstream in(options.keyFile, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) throw UsageError("cannot read the key file " + options.keyFile);
    return ParseKey(line, options.keyFile);
  }
  const char* env = std::getenv(kKeyVariable);
  if (!env || !*env) return 0;
  return ParseKey(env, kKeyVariable);
}

void ConfigureWriter(const Options& options, wendrix::TArchiveWriter& writer) {
  writer.SetLzmBest(options.best);
  if (options.dictionary <= 0) return;
  writer.SetBlockBytes(options.dictionary);
  writer.SetDictionary(static_cast<uint32_t>(options.dictionary));
}

}  // namespace wpak
