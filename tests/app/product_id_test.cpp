// The product's own id on the machine (AppId or derived), its refusals, and the order of
// versions that the downgrade question rests on.
#include <gtest/gtest.h>

#include <string>

#include "app/core/downgrade.h"
#include "app/core/install_log_lines.h"
#include "app/core/product_id.h"
#include "app/core/setup_config.h"
#include "app/core/version_order.h"
#include "wendrix_setup.h"

namespace wendrix {
namespace {

TEST(ProductIdTest, GivenOrDerivedFromPublisherAndName) {
  const struct {
    const char* config;
    const char* id;
  } cases[] = {
      {"ProgramName=Viewer\n", "Viewer"},  // no publisher: the bare name, as every earlier setup keyed it
      {"ProgramName=Viewer\nPublisher=Zorbit Works\n", "Zorbit Works/Viewer"},
      {"ProgramName=Viewer\nPublisher=Quillo Labs\n", "Quillo Labs/Viewer"},
      // Blanks trimmed and runs made one (quotes keep them in the value); a backslash made "/".
      {"ProgramName=Viewer\nPublisher=\"  Zorbit    Works \"\n", "Zorbit Works/Viewer"},
      {"ProgramName=Viewer\nPublisher=Zorbit\\Works\n", "Zorbit/Works/Viewer"},
      {"ProgramName=Viewer\nPublisher=Zorbit Works\nAppId={8F0E-11AA}\n", "{8F0E-11AA}"},
      {"ProgramName=Viewer\nAppId=Zorbit.Viewer\n", "Zorbit.Viewer"},
      {"ProgramName=Viewer\nPublisher=Zorbit Works\nAppId=\xC3\x9C" "ber Viewer\n", "\xC3\x9C" "ber Viewer"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductId(ReadSetupConfig(c.config)), c.id) << c.config;
  EXPECT_EQ(ProductId(TSetupControl{}), "");
}

// Our own configuration keeps the key its installations have always had.
TEST(ProductIdTest, WendrixKeepsItsKey) {
  const TSetupControl wendrix = WendrixSetup();
  EXPECT_EQ(ProductId(wendrix), "Wendrix");
  EXPECT_EQ(WriteSetupConfig(wendrix).find("AppId"), std::string::npos);
}

TEST(ProductIdTest, AppIdSurvivesTheRoundTrip) {
  const TSetupControl s = ReadSetupConfig("ProgramName=Viewer\nAppId={A1B2C3D4-0000-4000-8000-00000000ABCD}\n");
  EXPECT_EQ(ReadSetupConfig(WriteSetupConfig(s)).AppId, "{A1B2C3D4-0000-4000-8000-00000000ABCD}");
}

TEST(ProductIdTest, FaultsOfAnId) {
  const struct {
    std::string id;
    const char* fault;  // "" when taken
  } cases[] = {
      {"{8F0E5A10-1111-4222-8333-944455556666}", ""},
      {"Zorbit Works/Zorbit", ""},
      {std::string(255, 'a'), ""},
      {std::string(254, 'a') + "\xF0\x9F\x98\x80", "longer than 255"},  // a character outside the BMP counts twice
      {std::string(254, 'a') + "\xC3\xA9", ""},
      {std::string(256, 'a'), "longer than 255"},
      {"", "empty"},
      {"Zorbit\\Viewer", "backslash"},
      {"..\\..\\Run", "backslash"},
      {"Zorbit\tViewer", "control character"},
      {"Zorbit\x7FViewer", "control character"},
      {" Zorbit", "blank"},
      {"Zorbit ", "blank"},
  };
  for (const auto& c : cases) {
    const std::string fault = ProductIdFault(c.id);
    if (*c.fault == '\0') EXPECT_EQ(fault, "") << c.id;
    else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.id << ": " << fault;
  }
}

TEST(ProductIdTest, ConfigurationRefusesABadIdWithItsLine) {
  try {
    ReadSetupConfig("ProgramName=Viewer\nAppId=Zorbit\\Viewer\n");
    FAIL() << "a backslash was taken";
  } catch (const ESetupConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2: AppId"), std::string::npos) << e.what();
  }
  // A derived id too long for a registry key: the vendor is told to give AppId.
  try {
    ReadSetupConfig("ProgramName=Viewer\nPublisher=" + std::string(250, 'p') + "\n");
    FAIL() << "a 257-character id was taken";
  } catch (const ESetupConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("give AppId"), std::string::npos) << e.what();
  }
  EXPECT_NO_THROW(ReadSetupConfig("ProgramName=Viewer\nPublisher=" + std::string(250, 'p') + "\nAppId=Viewer\n"));
}

// An earlier installation is the product's when its log names the same id: the AppId line's,
// or the AppName's in a log without one.
TEST(ProductIdTest, LoggedIdIsTheAppIdLineOrTheName) {
  EXPECT_EQ(LoggedProductId({"*** Install started: x", "AppName: Viewer", "AppId: Zorbit Works/Viewer"}),
            "Zorbit Works/Viewer");
  EXPECT_EQ(LoggedProductId({"*** Install started: x", "AppName: Wendrix", "Copy: C:\\W\\a"}), "Wendrix");
  EXPECT_EQ(LoggedProductId({"*** Install started: x"}), "");
}

TEST(VersionOrderTest, DottedNumbersThenText) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"1.10", "1.9", 1},       {"1.9", "1.10", -1},     {"2.0", "2.0", 0},
      {"2.1", "2.1.0", 0},      {"2.1.0.0", "2.1", 0},   {"2.1.1", "2.1", 1},
      {"01.002", "1.2", 0},     {"3", "2.99.99", 1},     {" 1.2 ", "1.2", 0},
      {"2.", "2.0", 0},         {"2..1", "2.0.1", 0},
      // Longer than any integer: still compared as numbers.
      {"1.123456789012345678901234567890", "1.123456789012345678901234567889", 1},
      // Parts that are not all digits compare as text.
      {"2.0.3-beta", "2.0.3", 1},  {"2.0.b", "2.0.a", 1},  {"2.0.a", "2.0.10", 1},
      {"", "1", -1},            {"", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " against " << c.b;
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " against " << c.a;
  }
}

TEST(VersionOrderTest, DowngradeOnlyWhenBothAreKnownAndOursIsOlder) {
  EXPECT_TRUE(IsDowngrade("2.10", "2.9"));
  EXPECT_FALSE(IsDowngrade("2.9", "2.10"));
  EXPECT_FALSE(IsDowngrade("2.1", "2.1.0"));  // a reinstall
  EXPECT_FALSE(IsDowngrade("", "1.0"));       // no version installed, or an entry without one
  EXPECT_FALSE(IsDowngrade("2.0", ""));       // a setup that gives no version of its own
  const std::string refusal = DowngradeRefusal("Zorbit", "2.0", "1.0");
  EXPECT_NE(refusal.find("2.0"), std::string::npos);
  EXPECT_NE(refusal.find("1.0"), std::string::npos);
  EXPECT_NE(refusal.find("/ALLOWDOWNGRADE"), std::string::npos);
}

}  // namespace
}  // namespace wendrix
