// The constants of the sections' paths and values: which are known, how "{{" and faults read,
// and which folder each stands for in either scope.
#include <gtest/gtest.h>

#include <string>

#include "app/core/setup_constants.h"

namespace wendrix {
namespace {

// Each constant maps to its own distinct path, so a mix-up between two constants shows in the
// expected text. Only the scope differs between the two tables the tests build.
TConstantFolders Folders(TInstallScope scope) {
  TConstantFolders f;
  f.app = "C:\\Apps\\Zorbit";
  f.group = "C:\\Start\\Programs\\Zorbit";
  f.userdesktop = "C:\\U\\Desktop";
  f.commondesktop = "C:\\P\\Desktop";
  f.userprograms = "C:\\U\\Programs";
  f.commonprograms = "C:\\P\\Programs";
  f.userappdata = "C:\\U\\Roaming";
  f.localappdata = "C:\\U\\Local";
  f.commonappdata = "C:\\ProgramData";
  f.userdocs = "C:\\U\\Documents";
  f.sys = "C:\\Windows\\System32";
  f.win = "C:\\Windows";
  f.pf = "C:\\Program Files";
  f.sendto = "C:\\U\\SendTo";
  f.scope = scope;
  return f;
}

// Every text here must give an empty fault and expand under both scopes. The three auto constants
// are the only rows whose results differ by scope. For example, {autodesktop} gives C:\P\Desktop
// for Machine and C:\U\Desktop for User.
TEST(SetupConstantsTest, EachConstantByScope) {
  const struct {
    const char* text;
    const char* machine;
    const char* user;
  } cases[] = {
      {"{app}\\bin", "C:\\Apps\\Zorbit\\bin", "C:\\Apps\\Zorbit\\bin"},
      {"{group}\\Z", "C:\\Start\\Programs\\Zorbit\\Z", "C:\\Start\\Programs\\Zorbit\\Z"},
      {"{userdesktop}", "C:\\U\\Desktop", "C:\\U\\Desktop"},
      {"{commondesktop}", "C:\\P\\Desktop", "C:\\P\\Desktop"},
      {"{userprograms}", "C:\\U\\Programs", "C:\\U\\Programs"},
      {"{commonprograms}", "C:\\P\\Programs", "C:\\P\\Programs"},
      {"{userappdata}", "C:\\U\\Roaming", "C:\\U\\Roaming"},
      {"{localappdata}", "C:\\U\\Local", "C:\\U\\Local"},
      {"{commonappdata}", "C:\\ProgramData", "C:\\ProgramData"},
      {"{userdocs}", "C:\\U\\Documents", "C:\\U\\Documents"},
      {"{sys}", "C:\\Windows\\System32", "C:\\Windows\\System32"},
      {"{win}", "C:\\Windows", "C:\\Windows"},
      {"{pf}", "C:\\Program Files", "C:\\Program Files"},
      {"{sendto}", "C:\\U\\SendTo", "C:\\U\\SendTo"},
      {"{autodesktop}", "C:\\P\\Desktop", "C:\\U\\Desktop"},
      {"{autoprograms}", "C:\\P\\Programs", "C:\\U\\Programs"},
      {"{autoappdata}", "C:\\ProgramData", "C:\\U\\Roaming"},
      {"{APP}", "C:\\Apps\\Zorbit", "C:\\Apps\\Zorbit"},  // names in any case
      {"\"{app}\\z.exe\" \"%1\"", "\"C:\\Apps\\Zorbit\\z.exe\" \"%1\"", "\"C:\\Apps\\Zorbit\\z.exe\" \"%1\""},
      {"{{app}", "{app}", "{app}"},  // "{{" is a brace
      {"a}b{{", "a}b{", "a}b{"},
      {"", "", ""},
  };
  // The text is streamed after each expectation, so a failure names the case that broke.
  for (const auto& c : cases) {
    EXPECT_EQ(ConstantsFault(c.text), "") << c.text;
    EXPECT_EQ(ExpandConstants(c.text, Folders(TInstallScope::Machine)), c.machine) << c.text;
    EXPECT_EQ(ExpandConstants(c.text, Folders(TInstallScope::User)), c.user) << c.text;
  }
}

// Expansion stops at the first fault: what comes before it is expanded and the rest is kept as
// written. In "{{{x}", the "{{" becomes "{" and then "{x}" is unknown, giving "{{x}". A blank
// inside braces is not trimmed, so "{ app}" is reported as it stands.
TEST(SetupConstantsTest, FaultsAndWhatExpansionKeeps) {
  const struct {
    const char* text;
    const char* fault;
    const char* expanded;  // up to the fault expanded, the rest as it stands
  } cases[] = {
      {"{src}\\a", "unknown constant {src}", "{src}\\a"},
      {"{app}\\{break}", "unknown constant {break}", "C:\\Apps\\Zorbit\\{break}"},
      {"{}", "unknown constant {}", "{}"},
      {"{app", "a { without its }", "{app"},
      {"{app}\\x{", "a { without its }", "C:\\Apps\\Zorbit\\x{"},
      {"{ app}", "unknown constant { app}", "{ app}"},
      {"{{{x}", "unknown constant {x}", "{{x}"},
  };
  // None of these texts reaches an auto constant before its fault, so the machine table alone
  // decides each result.
  for (const auto& c : cases) {
    EXPECT_EQ(ConstantsFault(c.text), c.fault) << c.text;
    EXPECT_EQ(ExpandConstants(c.text, Folders(TInstallScope::Machine)), c.expanded) << c.text;
  }
}

}  // namespace
}  // namespace wendrix
