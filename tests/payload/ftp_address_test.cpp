/*
 * Checks that FtpAddressFromArguments turns the program's argument text into one address:
 * whitespace around it and one enclosing pair of quotes are stripped, inner spaces are kept, text
 * with an opening quote but no closing one is kept whole, and empty or quote-only input gives an
 * empty address.
 */
#include "wendrix/ftp_address.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* arguments;
  const char* address;
};

TEST(FtpAddress, FromArguments) {
  const Case cases[] = {
      {"", ""},
      {" \t ", ""},
      {"ftp://example.org/pub", "ftp://example.org/pub"},
      {"  ftp://example.org/pub \r\n", "ftp://example.org/pub"},
      {"\"ftp://example.org/pub\"", "ftp://example.org/pub"},
      {" \"C:\\My Files\\site list.txt\" ", "C:\\My Files\\site list.txt"},
      {"ftp://example.org/a b", "ftp://example.org/a b"},  // the shell's %1 comes unquoted
      {"\"ftp://example.org/pub", "\"ftp://example.org/pub"},  // no closing quote: taken as it is
      {"\"\"", ""},
      {"\"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wendrix_product::FtpAddressFromArguments(c.arguments), c.address) << "arguments: " << c.arguments;
}

}  // namespace
