// wpak entry: picks the command and turns failures into exit statuses.
#include <cstdio>
#include <exception>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "wpak.h"

namespace wpak {

// The help command prints this text as is, to standard output. It is plain text only: nothing
// reads the option names or defaults written here, so a change to an option or its default must be
// made in this text by hand as well.
const char* const kHelpText =
    "Usage: wpak COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  create [-m METHOD] [--dictionary SIZE] [--best] [--skip-case-clashes] ARCHIVE PATH...\n"
    "                                       archive files and directories (recursively, in sorted order);\n"
    "                                       names are stored relative to each PATH's parent\n"
    "  list ARCHIVE                         show names, sizes, ratio, method, date, attributes, lock\n"
    "  list --config SETUP                  show the configuration a setup program carries\n"
    "  extract [-C DIR] ARCHIVE [NAME...]   expand every file, or the NAMEs given (letter case ignored)\n"
    "  test ARCHIVE                         expand every file into nothing and check its checksum\n"
    "  encode -m METHOD                     code standard input to standard output (raw method stream)\n"
    "  decode -m METHOD -n SIZE             expand a raw method stream of SIZE expanded bytes\n"
    "  setup -c CONFIG -o OUTPUT [--stub FILE] [--uninstaller FILE] [--x86] [-m METHOD]\n"
    "        [--dictionary SIZE] [--best] [--sign COMMAND] [--payload WHERE] [--slice-size SIZE] PATH...\n"
    "                                       write a setup program: the stub with the files below\n"
    "                                       each directory PATH (names relative to it), each file\n"
    "                                       PATH under its own name, in the order given, and the\n"
    "                                       configuration CONFIG (INI text, [Setup] KEY=VALUE)\n"
    "  manifest SETUP --url URL -o DIR [--id ID] [--license TEXT] [--description TEXT]\n"
    "                                       write a winget manifest (version, defaultLocale and\n"
    "                                       installer files) for SETUP as published at URL\n"
    "\n"
    "list, test and extract also take a setup program: they work on the archive it carries.\n"
    "\n"
    "Options:\n"
    "  -m METHOD        NON (stored), RLE, LZH, LH5, LZM or ZST; create uses LH5 unless told\n"
    "                   otherwise. In an archive, a file that the method would make larger is\n"
    "                   stored instead; encode codes a raw stream whatever its size becomes.\n"
    "                   LZM codes files together in solid blocks; the files below each PATH\n"
    "                   go in by kind, extension, then name, so that alike files stand together.\n"
    "                   ZST: the same with zstd, for large products: a few percent larger,\n"
    "                   expands about five times as fast (setup: setup-x64-zst.exe stub);\n"
    "                   products from 16 MB to twice the dictionary go in one block.\n"
    "  --dictionary SIZE\n"
    "                   LZM, ZST: a block's largest expanded size and its dictionary (64K to 256M,\n"
    "                   K or M suffix; default 32M). Expanding needs about this much memory per thread.\n"
    "  --best           LZM, ZST: the smallest archive, however long it takes: blocks up to twice\n"
    "                   the dictionary, coded and expanded on one core each\n"
    "  -C DIR           extract into DIR (default: the current directory)\n"
    "  -n SIZE          the expanded size of a raw stream (decode)\n"
    "  --skip-case-clashes\n"
    "                   names in an archive ignore letter case: of files whose names differ\n"
    "                   only in case, keep the first and leave out the others (create)\n"
    "  --key-file FILE  read the key for locked files from FILE\n"
    "  --stub FILE      the setup program to build on (setup; default: setup-x64.exe, or with\n"
    "                   --x86 setup-x86.exe, beside wpak); setup packs with LZM unless told\n"
    "                   otherwise. A signature of the stub is dropped: sign the result.\n"
    "  --uninstaller FILE\n"
    "                   the uninstaller that setup adds under the configured name (Uninstaller)\n"
    "                   when the files hold none (default: unwend-x64.exe, or unwend-x86.exe\n"
    "                   for a 32-bit stub, beside the stub)\n"
    "  --sign COMMAND   sign the uninstaller setup adds, then the setup, with COMMAND: words\n"
    "                   split as a shell would ('...', \"...\", \\), run without a shell, with\n"
    "                   {in} and {out} (or {file} for a tool that signs in place) replaced by\n"
    "                   the file names\n"
    "  --payload WHERE  where setup puts the product's archive: inside (a resource of the\n"
    "                   program, up to 256 MB), outside (after the program's image) or auto\n"
    "                   (inside up to 256 MB, else outside; the default)\n"
    "  --slice-size SIZE\n"
    "                   setup writes the archive into slices of at most SIZE bytes (K, M or G\n"
    "                   suffix, at least 1M) beside the program, OUTPUT-1.bin, OUTPUT-2.bin, ...;\n"
    "                   a setup that would pass 4 GB is sliced at 2G without this option\n"
    "  -h, --help       show this text\n"
    "\n"
    "Keys: create locks every file when a key is given; test and extract need it to read\n"
    "locked files. The key is a 32-bit number (decimal, or hexadecimal with 0x) taken from the\n"
    "environment variable WPAK_KEY or from --key-file, never from the command line; encode and\n"
    "decode take no key.\n"
    "The lock is a 32-bit XOR scramble, not encryption: it keeps no secret from anyone who\n"
    "wants to read the files.\n"
    "\n"
    "Exit status: 0 success, 1 damaged archive or failed file, 2 usage error.\n";

// An empty where drops the separator. For example, ("a.wpk", "bad") prints "wpak: a.wpk: bad", and
// ("", "bad") prints "wpak: bad". Output goes to standard error, so it never mixes with listings
// or expanded data written to standard output.
void PrintError(const std::string& where, const std::string& message) {
  std::fprintf(stderr, "wpak: %s%s%s\n", where.c_str(), where.empty() ? "" : ": ", message.c_str());
}

namespace {

// Compares the command word exactly, so letter case matters, and "help" never gets here because
// main answers it first. Each command function returns its own exit status, which main passes on
// unchanged. An unknown word raises UsageError, which main turns into the usage status and the
// hint line. A new command needs a branch here and its text in kHelpText.
int Dispatch(const Options& options) {
  if (options.command == "create") return RunCreate(options);
  if (options.command == "setup") return RunSetup(options);
  if (options.command == "manifest") return RunManifest(options);
  if (options.command == "list") return RunList(options);
  if (options.command == "extract") return RunExtract(options);
  if (options.command == "test") return RunTest(options);
  if (options.command == "encode") return RunEncode(options);
  if (options.command == "decode") return RunDecode(options);
  throw UsageError("unknown command '" + options.command + "'");
}

}  // namespace
}  // namespace wpak

// Every failure ends in an exit status, not an uncaught std::exception. Usage errors are handled
// first, then any other standard exception counts as a data error.
int main(int argc, char** argv) {
  using namespace wpak;
#if defined(__GLIBC__)
  // wpak codes file after file through buffers of a few sizes. Freed memory is kept for the next
  // file instead of going back to the system, which would hand it out again as fresh pages to
  // be faulted in and zeroed one by one.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Together with the mapping threshold above: only blocks of 32 MiB (32 << 20 = 33,554,432 bytes)
  // or more still get their own mapping, and free memory at the top of the heap goes back to the
  // system only when it passes 64 MiB. Setting fixed values also stops glibc from adjusting these
  // thresholds by itself. Other C libraries skip this block entirely.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
  try {
    // Parsing happens inside the try, so a failing parse is reported in the same way as a failing
    // command.
    const Options options = ParseCommandLine(argc, argv);
    // Help is answered here, so Dispatch needs no branch for it. It prints the whole text to
    // standard output and succeeds.
    if (options.command == "help") {
      std::fputs(kHelpText, stdout);
      return kExitOk;
    }
    return Dispatch(options);
  } catch (const UsageError& e) {
    PrintError("", e.what());
    std::fputs("Try 'wpak --help'.\n", stderr);
    return kExitUsage;
  } catch (const std::exception& e) {
    PrintError("", e.what());
    return kExitDataError;
  }
}
