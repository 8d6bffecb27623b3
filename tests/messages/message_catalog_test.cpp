// A language's texts with English behind them, and the direction marks of right-to-left texts.
#include <gtest/gtest.h>

#include "messages/message_catalog.h"

namespace wendrix {
namespace {

TEST(MessageCatalogTest, LanguageThenEnglishThenTheId) {
  // The German table has only A, so B falls back to the English table, and C, found in neither,
  // comes back as its own id.
  const TMessageCatalog catalog(ReadMessageTable("[Language]\nCode=de\nName=Deutsch\n[Messages]\nA=%2 von %1\n"),
                                ReadMessageTable("[Language]\nCode=en\nName=English\n[Messages]\nA=%1 of %2\nB=only %1\n"));
  // Arguments go where the language's text puts them: "%2 von %1" with x and y gives "y von x".
  EXPECT_EQ(catalog.Text("A", {"x", "y"}), "y von x");
  EXPECT_EQ(catalog.Text("B", {"English"}), "only English");
  EXPECT_EQ(catalog.Text("C"), "C");
  EXPECT_FALSE(catalog.RightToLeft());
}

TEST(MessageCatalogTest, RightToLeftIsolatesEveryArgument) {
  const TMessageCatalog catalog(
      ReadMessageTable("[Language]\nCode=he\nName=x\nRightToLeft=yes\n[Messages]\nA=%1 %2 %1%n100%%\nB=plain\n"), {});
  EXPECT_TRUE(catalog.RightToLeft());
  // Each argument, the repeated %1 too, is wrapped in the same pair of marks, while %n becomes
  // \r\n and %% a plain %, both unwrapped. The literal is split after each opening mark that comes
  // before C, because C is a hex digit and would lengthen the escape.
  EXPECT_EQ(catalog.Text("A", {"C:\\a", "Zorbit 2"}),
            "\xE2\x81\xA8" "C:\\a\xE2\x81\xA9 \xE2\x81\xA8Zorbit 2\xE2\x81\xA9 \xE2\x81\xA8" "C:\\a\xE2\x81\xA9\r\n100%");
  // A text without arguments gets no marks, even in a right-to-left language.
  EXPECT_EQ(catalog.Text("B"), "plain");
}

}  // namespace
}  // namespace wendrix
