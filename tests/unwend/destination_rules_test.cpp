// The setup's destination rule and the uninstaller's rule for the folder of an install log,
// pinned together: the setup accepts a destination exactly when the uninstaller would remove an
// installation whose log lies there. (The setup refuses more on purpose: the Windows folder,
// the system's own folders themselves, paths too long for the product; the tables keep to the
// forms of a path, where the two rules must agree.)
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/core/destination_rule.h"
#include "unwend/core/command_line.h"
#include "unwend/core/log_path.h"
#include "unwend/core/log_places.h"

namespace wendrix::unwend {
namespace {

class TEmptyMachine : public TDestinationMachine {
 public:
  std::string WindowsDirectory() const override { return "C:\\windows"; }
  std::vector<TSystemFolder> SystemFolders() const override { return {{"C:\\Program Files", "Program Files"}}; }
  std::string CurrentDirectory() const override { return "C:\\src"; }
  TFolderContents Contents(const std::string&) const override { return TFolderContents::Missing; }
  std::optional<std::string> ReadFileStart(const std::string&, size_t) const override { return std::nullopt; }
  std::optional<std::string> UninstallString(const std::string&) const override { return std::nullopt; }
};

struct TBothRules {
  bool setup = false;
  bool uninstaller = false;
  std::string folder;  // what the setup would install into and log
  std::string why;     // the refusals, for the failure message
};

// The destination through the setup's rule, and the log the setup would write there through
// the uninstaller's command line and place rule.
TBothRules Judge(const std::string& typed) {
  TBothRules rules;
  const TDestinationCheck check =
      CheckDestination(typed, TEmptyMachine(), TDestinationNeeds{"Zorbit", "zorbit.exe", 0});
  rules.setup = check.Accepted();
  rules.folder = check.folder;
  const std::string logPath = check.folder + "\\" + kInstallLogName;
  const TCommandLine line = ParseCommandLine("/S \"" + logPath + "\"");
  const std::string place = line.error.empty() ? DestinationPlaceProblem(ParentFolder(line.logPath)) : line.error;
  rules.uninstaller = place.empty();
  rules.why = "setup: " + (check.refusal.empty() ? std::string("accepted") : check.refusal) +
              "; uninstaller: " + (place.empty() ? std::string("accepted") : place);
  return rules;
}

TEST(DestinationRules, TheSetupAcceptsWhatTheUninstallerRemovesFrom) {
  const char* destinations[] = {
      "C:\\Program Files\\Zorbit",
      "d:/Apps//Zorbit/",
      "  C:\\Apps\\Zorbit  ",
      "C:\\A\\..\\..\\B",
      "C:\\Apps\\.\\Tools\\..\\Zorbit",
      "E:\\\xE8\xBD\xAF\xE4\xBB\xB6\\Zorbit",
      "C:\\Apps\\console\\Zorbit",
      "C:\\Apps\\.hidden\\Zorbit",
      "C:\\Apps\\com10",
      "C:\\Apps\\ lead",
      "\\\\server\\share\\Zorbit",
      "//server/share/Zorbit",
      "\\\\server\\share\\..\\Zorbit",
      "\\\\server\\share",
      "\\\\server",
      "\\\\?\\C:\\Apps\\Zorbit",
      "\\\\.\\C:\\Apps\\Zorbit",
      "C:\\",
      "C:\\A\\..\\..",
      "C:Apps",
      "\\Apps\\Zorbit",
      "relative\\dir",
      "C:\\Apps\\con",
      "C:\\Apps\\NUL.txt\\Zorbit",
      "C:\\Apps\\COM0",
      "C:\\Apps\\lpt9.log",
      "C:\\Apps\\CONIN$",
      "C:\\Apps\\conout$.x",
      "C:\\Apps\\Zorbit.",
      "C:\\Apps \\Zorbit",
      "C:\\Apps\\...",
      "C:\\Apps\\a<b",
      "C:\\Apps\\a|b",
      "C:\\Apps\\a:b",
      "C:\\Apps\\a\"b",
      "C:\\Apps\\a?b",
      "C:\\Apps\\a*b",
      "C:\\Apps\\a\tb",
      "1:\\Apps\\Zorbit",
  };
  for (const char* typed : destinations) {
    const TBothRules rules = Judge(typed);
    EXPECT_EQ(rules.setup, rules.uninstaller) << typed << " -> " << rules.folder << ": " << rules.why;
  }
}

// The same over many paths made of the pieces where rules tend to part: separators, dots,
// blanks, device names, roots of drives and shares.
TEST(DestinationRules, AgreeOnGeneratedPaths) {
  const std::vector<std::string> roots = {"C:", "c:", "C:\\", "\\\\srv\\sh", "\\\\srv", "\\\\?\\C:", "", "\\", "Z:/"};
  const std::vector<std::string> names = {"Zorbit", "..", ".", "...", " ", "a.", "a ", " a", "con", "COM0", "com1.txt",
                                          "LPT", "conin$", "nul ", "a<", "a%b", "\xC3\xBC", "$", "a b", ".a"};
  const std::vector<std::string> separators = {"\\", "/", "\\\\"};
  std::mt19937 random(20261217);
  for (int round = 0; round < 3000; ++round) {
    std::string typed = roots[random() % roots.size()];
    const int depth = static_cast<int>(random() % 4);
    for (int i = 0; i < depth; ++i) typed += separators[random() % separators.size()] + names[random() % names.size()];
    const TBothRules rules = Judge(typed);
    // The setup's policy refusals are not the uninstaller's business: judged by form only.
    if (!rules.setup && rules.why.find("the Program Files folder itself") != std::string::npos) continue;
    EXPECT_EQ(rules.setup, rules.uninstaller) << typed << " -> " << rules.folder << ": " << rules.why;
  }
}

}  // namespace
}  // namespace wendrix::unwend
