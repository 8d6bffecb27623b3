// The page step driven through a fake wizard window: pages, Next's state, the questions on
// leaving the destination page (answered from a script), directory creation and the finish
// actions.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/core/wizard_flow.h"
#include "app/core/wizard_texts.h"
#include "compress/exceptions.h"
#include "shell/fake_directories.h"

namespace wendrix {
namespace {

using testing::TFakeDirectories;

constexpr const char* kDestination = "C:\\Program Files\\Wendrix";
constexpr const char* kExeName = "Wendrix.exe";

// Holds the window's state as the form would show it, answers questions from a script and
// records what was asked and started, in order.
class TFakeWizardWindow : public TWizardWindow {
 public:
  void SetPageVisible(TWizardPage page, bool visible) override { pageVisible.at(page) = visible; }
  void SetNextEnabled(bool enabled) override { nextEnabled = enabled; }
  void SetNextCaption(const std::string& caption) override { nextCaption = caption; }
  void FocusUserName() override { userFocused = true; }
  void SetWizardVisible(bool visible) override { wizardVisible = visible; }
  std::string UserName() const override { return userName; }
  std::string Password() const override { return password; }
  std::string Destination() const override { return destination; }
  bool RunProgramChecked() const override { return runProgram; }
  bool ReadmeChecked() const override { return readme; }
  bool LicenseAccepted() const override { return licenseAccepted; }
  TConfirmAnswer Confirm(const std::string& text) override {
    questions.push_back(text);
    events.push_back("confirm");
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return TConfirmAnswer::Neither;
    }
    const TConfirmAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void StartProgram(const std::string& program, const std::string& arguments) override {
    events.push_back("start " + program + " | " + arguments);
  }
  void Terminate() override { events.push_back("terminate"); }

  std::array<bool, 9> pageVisible{true, false, false, false, false, false, false, false, false};  // as StartWizard leaves them
  bool nextEnabled = true;
  std::string nextCaption = kNextCaption;
  bool userFocused = false;
  bool wizardVisible = true;
  std::string userName, password;
  std::string destination = kDestination;
  bool runProgram = false, readme = false;
  bool licenseAccepted = false;  // "I do not accept" starts selected
  std::deque<TConfirmAnswer> answers;
  std::vector<std::string> questions;
  std::vector<std::string> events;
};

class WizardFlowTest : public ::testing::Test {
 protected:
  void MakeFlow(bool custom) {
    flow = std::make_unique<TWizardFlow>(currentPage, window, dirs,
                                         TWizardSettings{custom, kExeName, "readme.txt", "C:\\windows\\"});
  }

  // Exactly the given page is visible.
  void ExpectOnlyPage(TWizardPage page) {
    for (int p = wpWelcome; p <= wpPrograms; ++p) EXPECT_EQ(window.pageVisible[p], p == page) << "page " << p;
  }

  // Walks from the welcome page to the destination page without the account page.
  void ReachDestination() {
    MakeFlow(false);
    flow->Next();
    ASSERT_EQ(currentPage, wpDestination);
  }

  int currentPage = wpWelcome;
  TFakeWizardWindow window;
  TFakeDirectories dirs{"C:\\", "C:\\Program Files"};
  std::unique_ptr<TWizardFlow> flow;
};

TEST_F(WizardFlowTest, WelcomeLeadsToTheAccountPageOnlyWhenCustom) {
  struct Case {
    bool custom;
    TWizardPage next;
    bool nextEnabled;
  };
  for (const Case& c : {Case{false, wpDestination, true}, Case{true, wpAccount, false}}) {
    SCOPED_TRACE(c.custom ? "Custom" : "not Custom");
    currentPage = wpWelcome;
    window = TFakeWizardWindow();
    MakeFlow(c.custom);
    flow->Next();
    EXPECT_EQ(currentPage, c.next);
    ExpectOnlyPage(c.next);
    EXPECT_EQ(window.nextEnabled, c.nextEnabled);
    EXPECT_EQ(window.userFocused, c.custom);
    EXPECT_EQ(window.nextCaption, kNextCaption);
    EXPECT_TRUE(window.questions.empty());
  }
}

TEST_F(WizardFlowTest, AccountPageEnablesNextOnlyWithUserNameAndPassword) {
  MakeFlow(true);
  flow->Next();
  ASSERT_EQ(currentPage, wpAccount);
  EXPECT_FALSE(window.nextEnabled);

  struct Typed {
    const char* user;
    const char* password;
    bool enabled;
  };
  const Typed steps[] = {
      {"j", "", false},           // user name alone
      {"jane", "", false},
      {"jane", "*", true},        // one character of password is enough
      {"jane", "secret", true},
      {"", "secret", false},      // user name cleared
      {"jane", "secret", true},
      {"jane", "", false},        // password cleared
      {"", "", false},
  };
  for (const Typed& step : steps) {
    SCOPED_TRACE(std::string(step.user) + "/" + step.password);
    window.userName = step.user;
    window.password = step.password;
    flow->AccountChanged();
    EXPECT_EQ(window.nextEnabled, step.enabled);
  }

  window.userName = "jane";
  window.password = "secret";
  flow->AccountChanged();
  flow->Next();
  EXPECT_EQ(currentPage, wpDestination);
  ExpectOnlyPage(wpDestination);
  EXPECT_TRUE(window.questions.empty());
}

// A product with tasks: their page follows the destination page, with the destination's
// defaults; the backup question and the installation follow it. Without tasks there is no
// such page (every other test).
TEST_F(WizardFlowTest, TasksPageFollowsTheDestinationPage) {
  dirs.Add(kDestination);
  flow = std::make_unique<TWizardFlow>(currentPage, window, dirs,
                                       TWizardSettings{false, kExeName, "", "C:\\windows\\", true});
  std::vector<std::string> shownFor;
  int installs = 0;
  flow->onShowTasks = [&](const std::string& destination) { shownFor.push_back(destination); };
  flow->onInstall = [&] {
    ++installs;
    EXPECT_FALSE(window.wizardVisible);
    return true;
  };
  flow->Next();
  ASSERT_EQ(currentPage, wpDestination);
  flow->Next();
  EXPECT_EQ(currentPage, wpTasks);
  ExpectOnlyPage(wpTasks);
  EXPECT_EQ(shownFor, std::vector<std::string>{kDestination});
  EXPECT_TRUE(window.questions.empty());
  EXPECT_EQ(installs, 0);
  EXPECT_TRUE(window.wizardVisible);

  window.answers = {TConfirmAnswer::No};
  flow->Next();
  EXPECT_EQ(window.questions, std::vector<std::string>{kBackupQuestion});
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(currentPage, wpFinish);
  ExpectOnlyPage(wpFinish);
  EXPECT_EQ(flow->DestDir(), std::string(kDestination) + "\\");
}

// Programs that use the destination: their page comes after the destination (and tasks) page,
// before anything is asked or installed; Next there goes on to the installation. Without
// programs found the installation follows at once.
TEST_F(WizardFlowTest, ProgramsPageComesBeforeTheInstallationWhenProgramsAreFound) {
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found);
    currentPage = wpWelcome;
    window = TFakeWizardWindow();
    dirs.Add(kDestination);
    ReachDestination();
    std::vector<std::string> askedFor;
    int installs = 0;
    flow->onFindPrograms = [&](const std::string& destination) {
      askedFor.push_back(destination);
      return found;
    };
    flow->onInstall = [&] { return ++installs, true; };
    if (found) {
      flow->Next();
      EXPECT_EQ(askedFor, std::vector<std::string>{kDestination});
      EXPECT_EQ(currentPage, wpPrograms);
      ExpectOnlyPage(wpPrograms);
      EXPECT_TRUE(window.wizardVisible);
      EXPECT_TRUE(window.questions.empty());
      EXPECT_EQ(installs, 0);
    }
    window.answers = {TConfirmAnswer::No};
    flow->Next();
    EXPECT_EQ(askedFor.size(), 1u);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(window.questions, std::vector<std::string>{kBackupQuestion});
    EXPECT_EQ(currentPage, wpFinish);
    ExpectOnlyPage(wpFinish);
  }
}

// Leaving the destination page with every combination of existing destination and answers.
TEST_F(WizardFlowTest, DestinationStepAsksCreatesAndTurnsToFinish) {
  struct Case {
    const char* name;
    bool destinationExists;
    std::vector<TConfirmAnswer> answers;  // creation question (when asked), then backup question
    bool left;                             // the page was left for the finish page
    bool backup;
    std::vector<std::string> created;
  };
  const std::vector<Case> cases = {
      {"existing, no backup", true, {TConfirmAnswer::No}, true, false, {}},
      {"existing, backup", true, {TConfirmAnswer::Yes}, true, true, {}},
      {"existing, backup box closed", true, {TConfirmAnswer::Neither}, true, false, {}},
      // The installation makes the folders (and takes them back when it fails).
      {"missing, create, no backup", false, {TConfirmAnswer::Yes, TConfirmAnswer::No}, true, false, {}},
      {"missing, create, backup", false, {TConfirmAnswer::Yes, TConfirmAnswer::Yes}, true, true, {}},
      {"missing, declined", false, {TConfirmAnswer::No}, false, false, {}},
      {"missing, box closed", false, {TConfirmAnswer::Neither}, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    currentPage = wpWelcome;
    window = TFakeWizardWindow();
    dirs = TFakeDirectories{"C:\\", "C:\\Program Files"};
    if (c.destinationExists) dirs.Add(kDestination);
    window.answers.assign(c.answers.begin(), c.answers.end());
    ReachDestination();

    flow->Next();

    EXPECT_TRUE(window.answers.empty()) << "a question was not asked";
    std::vector<std::string> expectedQuestions;
    if (!c.destinationExists) expectedQuestions.push_back(CreationQuestion(kDestination));
    if (c.left) expectedQuestions.push_back(kBackupQuestion);
    EXPECT_EQ(window.questions, expectedQuestions);
    EXPECT_EQ(dirs.created, c.created);
    EXPECT_TRUE(window.wizardVisible);
    EXPECT_TRUE(window.nextEnabled);
    if (c.left) {
      EXPECT_EQ(currentPage, wpFinish);
      ExpectOnlyPage(wpFinish);
      EXPECT_EQ(window.nextCaption, kFinishCaption);
      EXPECT_EQ(flow->DestDir(), std::string(kDestination) + "\\");
    } else {
      EXPECT_EQ(currentPage, wpDestination);
      ExpectOnlyPage(wpDestination);
      EXPECT_EQ(window.nextCaption, kNextCaption);
      EXPECT_EQ(flow->DestDir(), "");
    }
    EXPECT_EQ(flow->BackupFiles(), c.backup);
  }
}

// The missing levels are left to the installation, which records what it makes.
TEST_F(WizardFlowTest, MissingParentsAreLeftToTheInstallation) {
  window.destination = "D:\\Apps\\Tools\\Wendrix";
  dirs.Add("D:\\");
  window.answers = {TConfirmAnswer::Yes, TConfirmAnswer::Yes};
  ReachDestination();
  flow->Next();
  EXPECT_TRUE(dirs.created.empty());
  EXPECT_EQ(flow->DestDir(), "D:\\Apps\\Tools\\Wendrix\\");
  EXPECT_EQ(currentPage, wpFinish);
}

// A destination on no such drive goes on to the installation, which reports it.
TEST_F(WizardFlowTest, FailedCreationStillGoesOn) {
  window.destination = "Q:\\Wendrix";
  window.answers = {TConfirmAnswer::Yes, TConfirmAnswer::No};
  ReachDestination();
  flow->Next();
  EXPECT_TRUE(dirs.created.empty());
  EXPECT_EQ(currentPage, wpFinish);
  EXPECT_EQ(flow->DestDir(), "Q:\\Wendrix\\");
}

TEST_F(WizardFlowTest, EmptyDestinationFailsAndStaysOnThePage) {
  window.destination = "";
  window.answers = {TConfirmAnswer::Yes};
  ReachDestination();
  try {
    flow->Next();
    FAIL() << "no error for an empty destination";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Unable to create directory");
  }
  EXPECT_EQ(window.questions, std::vector<std::string>{"The directory: \r\r\r\r does not exist.  Do you want to create it ? "});
  EXPECT_EQ(currentPage, wpDestination);
  ExpectOnlyPage(wpDestination);
  EXPECT_TRUE(window.wizardVisible);
  EXPECT_TRUE(window.nextEnabled);
  EXPECT_TRUE(dirs.created.empty());
}

// The destination check comes first: a refusal keeps the page with nothing asked or made; an
// admitted folder (in its full form) is the one asked about, created and installed into.
TEST_F(WizardFlowTest, DestinationCheckRunsBeforeAnythingIsAskedOrMade) {
  struct Case {
    const char* name;
    std::optional<std::string> admitted;
    std::vector<TConfirmAnswer> answers;
    std::vector<std::string> questions;
    std::vector<std::string> created;
    std::string destDir;
  };
  const std::vector<Case> cases = {
      {"refused", std::nullopt, {}, {}, {}, ""},
      {"resolved", "D:\\B", {TConfirmAnswer::Yes, TConfirmAnswer::No},
       {CreationQuestion("D:\\B"), kBackupQuestion}, {}, "D:\\B\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    currentPage = wpWelcome;
    window = TFakeWizardWindow();
    window.destination = "D:\\A\\..\\..\\B";
    dirs = TFakeDirectories{"D:\\"};
    window.answers.assign(c.answers.begin(), c.answers.end());
    ReachDestination();
    std::vector<std::string> checked;
    flow->onCheckDestination = [&](const std::string& destination) {
      checked.push_back(destination);
      return c.admitted;
    };
    bool installed = false;
    flow->onInstall = [&] {
      installed = true;
      return true;
    };

    flow->Next();

    EXPECT_EQ(checked, std::vector<std::string>{"D:\\A\\..\\..\\B"});
    EXPECT_EQ(window.questions, c.questions);
    EXPECT_EQ(dirs.created, c.created);
    EXPECT_EQ(flow->DestDir(), c.destDir);
    EXPECT_EQ(installed, c.admitted.has_value());
    EXPECT_EQ(currentPage, c.admitted ? wpFinish : wpDestination);
    EXPECT_TRUE(window.wizardVisible);
    if (!c.admitted) ExpectOnlyPage(wpDestination);
  }
}

TEST_F(WizardFlowTest, InstallHookRunsHiddenWithTheAnswersSet) {
  dirs.Add(kDestination);
  window.answers = {TConfirmAnswer::Yes};
  ReachDestination();
  int calls = 0;
  flow->onInstall = [&] {
    ++calls;
    EXPECT_FALSE(window.wizardVisible);
    EXPECT_EQ(currentPage, wpDestination);
    for (bool visible : window.pageVisible) EXPECT_FALSE(visible);
    EXPECT_EQ(flow->DestDir(), std::string(kDestination) + "\\");
    EXPECT_TRUE(flow->BackupFiles());
    EXPECT_EQ(window.questions.size(), 1u) << "the backup question comes before the installation";
    return true;
  };
  flow->Next();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(currentPage, wpFinish);
  EXPECT_TRUE(window.wizardVisible);
}

TEST_F(WizardFlowTest, FailedInstallLeavesTheWizardHidden) {
  dirs.Add(kDestination);
  window.answers = {TConfirmAnswer::No};
  ReachDestination();
  flow->onInstall = []() -> bool { throw EFCreateError("Cannot create file install.log"); };
  EXPECT_THROW(flow->Next(), EFCreateError);
  EXPECT_FALSE(window.wizardVisible);
  EXPECT_EQ(currentPage, wpDestination);
  EXPECT_FALSE(window.pageVisible[wpFinish]);
  EXPECT_EQ(window.nextCaption, kNextCaption);
}

TEST_F(WizardFlowTest, CancelledInstallShowsNoFinishPage) {
  dirs.Add(kDestination);
  window.answers = {TConfirmAnswer::No};
  ReachDestination();
  flow->onInstall = [] { return false; };
  flow->Next();
  EXPECT_FALSE(window.wizardVisible);
  EXPECT_EQ(currentPage, wpDestination);
  EXPECT_FALSE(window.pageVisible[wpFinish]);
  EXPECT_EQ(window.nextCaption, kNextCaption);
}

TEST_F(WizardFlowTest, FinishStartsTheCheckedProgramsThenEnds) {
  struct Case {
    bool runProgram, readme;
    std::vector<std::string> events;
  };
  // Both by full path; the README's path quoted, since it may hold blanks.
  const std::string program = "start D:\\Apps\\Wendrix\\Wendrix.exe | ";
  const std::string notepad = "start C:\\windows\\notepad.exe | \"D:\\Apps\\Wendrix\\readme.txt\"";
  const std::vector<Case> cases = {
      {false, false, {"finish hook", "terminate"}},
      {true, false, {"finish hook", program, "terminate"}},
      {false, true, {"finish hook", notepad, "terminate"}},
      {true, true, {"finish hook", program, notepad, "terminate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.runProgram) + std::to_string(c.readme));
    currentPage = wpWelcome;
    window = TFakeWizardWindow();
    window.destination = "D:\\Apps\\Wendrix";
    dirs = TFakeDirectories{"D:\\", "D:\\Apps", "D:\\Apps\\Wendrix"};
    window.answers = {TConfirmAnswer::No};
    ReachDestination();
    flow->Next();
    ASSERT_EQ(currentPage, wpFinish);

    window.events.clear();
    // The restart's choice is read first: the programs start, the setup ends after it.
    flow->onFinish = [&] { window.events.push_back("finish hook"); };
    window.runProgram = c.runProgram;
    window.readme = c.readme;
    flow->Next();
    EXPECT_EQ(window.events, c.events);
  }
}

TEST_F(WizardFlowTest, NextDoesNothingOnAnUnknownPage) {
  MakeFlow(true);
  const TFakeWizardWindow before = window;
  // (The tasks page's number is no page for a product without tasks, nor the programs' page's
  // before it was shown.)
  for (int page : {-1, int{wpTasks}, int{wpPrograms}, int{wpPrograms} + 1, 1025}) {
    currentPage = page;
    flow->Next();
    EXPECT_EQ(currentPage, page);
  }
  EXPECT_EQ(window.pageVisible, before.pageVisible);
  EXPECT_TRUE(window.events.empty());
}

// The license after the welcome page (Next only while accepted), then the account page, the
// notes before the destination page; after the installation the notes, then the finish page.
TEST_F(WizardFlowTest, TextPagesStandWhereTheyBelong) {
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "Custom" : "not Custom");
    currentPage = wpWelcome;
    window = TFakeWizardWindow();
    TWizardSettings settings{custom, kExeName, "readme.txt", "C:\\windows\\"};
    settings.License = settings.InfoBefore = settings.InfoAfter = true;
    flow = std::make_unique<TWizardFlow>(currentPage, window, dirs, settings);
    bool installed = false;
    flow->onInstall = [&] { return installed = true; };

    flow->Next();
    ASSERT_EQ(currentPage, wpLicense);
    ExpectOnlyPage(wpLicense);
    EXPECT_FALSE(window.nextEnabled);
    // A Next that comes while not accepted (a keyboard's Enter, a message) keeps the page.
    flow->Next();
    EXPECT_EQ(currentPage, wpLicense);
    window.licenseAccepted = true;
    flow->LicenseChanged();
    EXPECT_TRUE(window.nextEnabled);
    window.licenseAccepted = false;
    flow->LicenseChanged();
    EXPECT_FALSE(window.nextEnabled);
    window.licenseAccepted = true;
    flow->LicenseChanged();
    flow->Next();
    if (custom) {
      ASSERT_EQ(currentPage, wpAccount);
      EXPECT_FALSE(window.nextEnabled);  // now waiting for the account fields
      window.userName = window.password = "x";
      flow->AccountChanged();
      flow->Next();
    } else {
      EXPECT_TRUE(window.nextEnabled);
    }
    ASSERT_EQ(currentPage, wpInfoBefore);
    ExpectOnlyPage(wpInfoBefore);
    flow->Next();
    ASSERT_EQ(currentPage, wpDestination);
    ExpectOnlyPage(wpDestination);
    // A later change of the license's choice (no page of it shown) leaves Next alone.
    window.licenseAccepted = false;
    flow->LicenseChanged();
    EXPECT_TRUE(window.nextEnabled);

    window.answers = {TConfirmAnswer::Yes, TConfirmAnswer::No};  // create the folder; no backups
    flow->Next();
    ASSERT_TRUE(installed);
    ASSERT_EQ(currentPage, wpInfoAfter);
    ExpectOnlyPage(wpInfoAfter);
    EXPECT_TRUE(window.wizardVisible);
    EXPECT_EQ(window.nextCaption, kNextCaption);
    flow->Next();
    ASSERT_EQ(currentPage, wpFinish);
    ExpectOnlyPage(wpFinish);
    EXPECT_EQ(window.nextCaption, kFinishCaption);
  }
}

}  // namespace
}  // namespace wendrix
