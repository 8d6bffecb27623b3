// The question and the report: they name what matters, and long lists are cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unwend/core/removal_texts.h"

namespace wendrix::unwend {
namespace {

// The plan gets kFilesShownInQuestion + 3 files, so the question must name f0 through
// f(kFilesShownInQuestion - 1), leave out every later one and sum up the remaining three in one
// phrase.
TEST(RemovalTexts, QuestionNamesTheProgramAndTheFilesUpToALimit) {
  TRemovalPlan plan;
  plan.appName = "Wendrix";
  std::vector<std::string> files;
  for (std::size_t i = 0; i < kFilesShownInQuestion + 3; ++i) files.push_back("C:\\W\\f" + std::to_string(i));
  const std::string text = ConfirmationText(plan, files);
  // rfind with position 0 returns 0 only when the text begins with the sentence, so this checks
  // the opening and not merely that the words appear somewhere.
  EXPECT_EQ(text.rfind("Wendrix will be removed", 0), 0u);
  // The trailing "\r\n" in each search ends the name, so that looking for f1 cannot match inside
  // f10 or f11.
  EXPECT_NE(text.find("C:\\W\\f0\r\n"), std::string::npos);
  EXPECT_NE(text.find("C:\\W\\f" + std::to_string(kFilesShownInQuestion - 1) + "\r\n"), std::string::npos);
  EXPECT_EQ(text.find("C:\\W\\f" + std::to_string(kFilesShownInQuestion) + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("and 3 more"), std::string::npos);
  // An empty file list gets its own wording instead of an empty list.
  EXPECT_NE(ConfirmationText(plan, {}).find("None of its files"), std::string::npos);
}

TEST(RemovalTexts, QuestionNamesFileTypesAndTheEnvironmentOnlyWhenThere) {
  TRemovalPlan plan;
  plan.appName = "Zorbit";
  // tail keeps the question from "then the install log" onward, where the list of other things to
  // remove ends. It captures plan by reference, so each later call sees the entries pushed since.
  const auto tail = [&] {
    const std::string text = ConfirmationText(plan, {});
    return text.substr(text.find("then the install log"));
  };
  EXPECT_EQ(tail(), "then the install log, the folders of the installation when they are empty, and its registry "
                    "entries.\r\n\r\nDo you want to continue?");
  // One environment change adds its own clause after the registry entries.
  plan.envAppends.push_back({.name = "Path", .entry = "C:\\Zorbit\\bin"});
  EXPECT_NE(tail().find("its registry entries and its changes to the environment."), std::string::npos) << tail();
  // With both a file type and an environment change, the items become a comma list with the file
  // types before the environment.
  plan.fileTypes.push_back({.extension = ".zrb", .progId = "Zorbit.Doc", .madeExtension = true, .madeProgId = true,
                            .former = ""});
  EXPECT_NE(tail().find("its registry entries, its file types and its changes to the environment."), std::string::npos)
      << tail();
}

// ReportText writes one heading per kind of item with the items below it. ReportLines gives one
// prefixed line per item, in the order removed, left, kept.
TEST(RemovalTexts, ReportListsLeftoversAndKeptItems) {
  TRemovalReport report;
  report.removed = {"C:\\W\\a"};
  EXPECT_EQ(ReportText("Wendrix", report), "Wendrix was removed from this computer.\r\n\r\nRemoved:\r\nC:\\W\\a\r\n");
  EXPECT_EQ(ReportLines(report), std::vector<std::string>{"Removed: C:\\W\\a"});
  // Leftovers and kept items are pairs of path and reason, and the reason is shown in parentheses
  // after the path.
  report.leftovers = {{"C:\\W\\b", "in use"}};
  report.kept = {{"C:\\W", "the folder is not empty"}};
  const std::string text = ReportText("Wendrix", report);
  EXPECT_NE(text.find("could not be:\r\nC:\\W\\b (in use)\r\n"), std::string::npos);
  EXPECT_NE(text.find("Kept:\r\nC:\\W (the folder is not empty)"), std::string::npos);
  EXPECT_EQ(ReportLines(report), (std::vector<std::string>{"Removed: C:\\W\\a", "Left: C:\\W\\b (in use)",
                                                          "Kept: C:\\W (the folder is not empty)"}));
}

}  // namespace
}  // namespace wendrix::unwend
