// The names Windows can hold, as wpak setup checks the product's files.
#include <gtest/gtest.h>

#include <string>

#include "app/core/windows_names.h"

namespace wendrix {
namespace {

// A device name is refused only when the part before the first dot is exactly that name, so
// CONSOLE.txt, COM10, LPT0.txt, "con x.txt" and a folder named AUXILIARY all pass.
TEST(WindowsNamesTest, AcceptsNamesInAnyScript) {
  for (const char* name : {"Zoë.exe", "Café.txt", "Données\\naïve.txt", "文档\\说明.txt", "Ελληνικά\\αρχείο.txt",
                           "😀 party.txt", "a.b.c", ".hidden", "CONSOLE.txt", "COM10", "LPT0.txt", "con x.txt",
                           "nul-device", "x\\AUXILIARY\\y"})
    EXPECT_EQ(WindowsNameFault(name), "") << name;
}

// The ending check decides first: "nul." reports its dot, while "NUL .txt" names the device with
// its blank, since the stem runs up to the first dot.
TEST(WindowsNamesTest, RefusesWhatWindowsCannotHold) {
  const struct {
    const char* name;
    // Only the start of the message is expected, so further detail may follow it.
    const char* fault;
  } cases[] = {
      {"Caf\xE9.txt", "not valid UTF-8 (byte 4)"},
      {"ok\\\xC0\xAF", "not valid UTF-8 (byte 4)"},
      {"tab\there", "a control character"},
      {"line\x1F", "a control character"},
      {"a<b", "the character <"},
      {"a>b", "the character >"},
      {"dir\\c:d", "the character :"},
      {"say \"hi\"", "the character \""},
      {"a|b", "the character |"},
      {"why?", "the character ?"},
      {"all*.txt", "the character *"},
      {"trailing.", "a name that ends in a dot or a blank"},
      {"dir.\\file", "a name that ends in a dot or a blank"},
      {"blank ", "a name that ends in a dot or a blank"},
      {"a\\\\b", "an empty name"},
      {"CON", "the device name CON"},
      {"con.txt", "the device name con"},
      {"docs\\Prn.tar.gz", "the device name Prn"},
      {"AUX", "the device name AUX"},
      {"nul.", "a name that ends in a dot"},
      {"NUL .txt", "the device name NUL "},
      {"COM1", "the device name COM1"},
      {"com9.log", "the device name com9"},
      {"LPT1", "the device name LPT1"},
      {"x\\lpt9.dat", "the device name lpt9"},
  };
  for (const auto& c : cases) {
    const std::string fault = WindowsNameFault(c.name);
    // rfind at position 0 yields 0 only when the message begins with the expected text; byte
    // positions count from 1, so the bad byte in "Caf\xE9.txt" is byte 4.
    EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.name << ": " << fault;
  }
}

}  // namespace
}  // namespace wendrix
