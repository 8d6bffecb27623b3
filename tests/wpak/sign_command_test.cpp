// The sign command of wpak setup --sign: its words split as a shell splits them, the file names
// put in whole or inside words, and small shell scripts standing in for signing tools: one that
// signs into {out}, one that signs {file} in place, ones that fail or write nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sign_command.h"

namespace wpak {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Blanks, tabs and newlines separate words. Single quotes keep everything literally. Inside double
// quotes a backslash escapes " and $ but stays in front of other characters, so "a\b" stays a\b.
// Outside quotes a backslash escapes the next character. Quoted pieces that touch make one word,
// '' makes an empty word, and ;, | and > stay plain text.
TEST(SignCommand, SplitsWordsAsAShellDoes) {
  const struct {
    const char* text;
    Words words;
  } cases[] = {
      {"osslsigncode sign -in {in} -out {out}", {"osslsigncode", "sign", "-in", "{in}", "-out", "{out}"}},
      {"  tool\t a  \n b ", {"tool", "a", "b"}},
      {"tool 'two words' \"and two\"", {"tool", "two words", "and two"}},
      {"tool 'it''s' \"say \\\"hi\\\"\"", {"tool", "its", "say \"hi\""}},
      {"tool a\\ b \\'c\\'", {"tool", "a b", "'c'"}},
      {"tool '$HOME' \"\\$HOME\" \"a\\b\"", {"tool", "$HOME", "$HOME", "a\\b"}},
      {"tool 'x'\"y\"z", {"tool", "xyz"}},
      {"tool '' \"\"", {"tool", "", ""}},
      {"tool ';' '|' '&&' '>out'", {"tool", ";", "|", "&&", ">out"}},
      {"tool -pass-file='my keys/pass.txt'", {"tool", "-pass-file=my keys/pass.txt"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandWords(c.text), c.words) << c.text;
}

// Refused: text with no words, an unclosed quote, a trailing backslash, and any command that does
// not name exactly {in} with {out}, or {file} alone.
TEST(SignCommand, RefusesTextThatDoesNotSplitOrNamesNoFile) {
  for (const char* text : {"", "   ", "tool 'open", "tool \"open", "tool end\\", "tool -in x -out y",
                           "tool -in {in}", "tool {file} {out}", "tool -out {out}"})
    EXPECT_THROW(TSignCommand{text}, std::invalid_argument) << text;
}

TEST(SignCommand, PutsTheFileNamesInWholeWordsAndInsideWords) {
  // Every occurrence of a name is replaced, inside words too. The names go in verbatim, so blanks,
  // quotes, $( ) and backquotes in them stay part of one word.
  const TSignCommand command("tool -in {in} --out={out} 'x{in}y' {out}{out}");
  EXPECT_FALSE(command.InPlace());
  const std::string in = "/tmp/a b/it's $(rm -rf) `x`.exe";
  EXPECT_EQ(command.Words(in, "o;ut"),
            (Words{"tool", "-in", in, "--out=o;ut", "x" + in + "y", "o;uto;ut"}));
  const TSignCommand inPlace("signtool sign /f cert.pfx {file}");
  // A {file} command signs in place, so the second name given to Words is not used.
  EXPECT_TRUE(inPlace.InPlace());
  EXPECT_EQ(inPlace.Words("C:\\a b.exe", "unused"), (Words{"signtool", "sign", "/f", "cert.pfx", "C:\\a b.exe"}));
}

// The process id in the folder name keeps separate runs of this binary from sharing files. The
// file names hold a blank, a quote, $ and ; so any command built by pasting them into shell text
// would break on them.
class FakeSigner : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("wpak-sign-test-" + std::to_string(getpid()));
    // Clears anything left behind by an earlier run that had the same process id.
    fs::remove_all(dir);
    fs::create_directories(dir / "with space");
    in = (dir / "with space" / "it's $1.exe").string();
    out = (dir / "with space" / "signed;.exe").string();
    log = (dir / "sign.log").string();
    Write(in, "program");
  }
  void TearDown() override { fs::remove_all(dir); }

  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = (dir / name).string();
    Write(path, "#!/bin/sh\n" + body);
    // Replaces the file's permissions with read, write and execute for the owner, so the script
    // can be run.
    fs::permissions(path, fs::perms::owner_all);
    // The quotes keep the script's path one word when split, even if the temporary folder's path
    // holds blanks.
    return "'" + path + "'";
  }

  fs::path dir;
  std::string in, out, log;
};

// The script exits 9 unless it gets -in and -out in that order. After a successful run the signed
// file holds the script's output, and neither the unsigned input nor the log is left.
TEST_F(FakeSigner, SignsIntoOutAndRemovesTheUnsignedFile) {
  const std::string signer = Script("signer.sh", "[ \"$1\" = -in ] && [ \"$3\" = -out ] || exit 9\n"
                                                 "cat \"$2\" > \"$4\" && printf ' signed' >> \"$4\"\n");
  TSignCommand(signer + " -in {in} -out {out}").Sign(in, out, log);
  EXPECT_EQ(Read(out), "program signed");
  EXPECT_FALSE(fs::exists(in));
  EXPECT_FALSE(fs::exists(log));
}

// The script appends to its second argument, {file}. Afterwards the signed content is under the
// out name and the input name is gone.
TEST_F(FakeSigner, SignsFileInPlaceAndRenamesIt) {
  const std::string signer = Script("inplace.sh", "printf ' signed' >> \"$2\"\n");
  TSignCommand(signer + " sign {file}").Sign(in, out, log);
  EXPECT_EQ(Read(out), "program signed");
  EXPECT_FALSE(fs::exists(in));
}

// A failure reports the exit status and what the tool printed on either stream. Neither a
// half-written out nor the log remains. A run that exits 0 but writes no out file is also a
// failure. A shell killed by signal 9 shows as status 137, which is 128 plus 9.
TEST_F(FakeSigner, AFailingCommandReportsItsStatusAndOutputAndLeavesNoFile) {
  const struct {
    const char* name;
    std::string body;
    std::string form;
    const char* message;
  } cases[] = {
      {"fails after a partial write", "echo 'bad password' >&2; echo half > \"$2\"; exit 3\n", " {in} {out}",
       "exit status 3: bad password"},
      {"in place, fails", "echo 'no key here'; printf half >> \"$1\"; exit 4\n", " {file}", "exit status 4: no key here"},
      {"writes nothing", "echo 'did nothing'\n", " {in} {out}", "wrote no signed file: did nothing"},
      {"killed", "kill -9 $$\n", " {in} {out}", "exit status 137"},
  };
  for (const auto& c : cases) {
    // The input is written again for each case, because the case before may have changed or
    // removed it.
    Write(in, "program");
    const std::string signer = Script("failing.sh", c.body);
    try {
      TSignCommand(signer + c.form).Sign(in, out, log);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_FALSE(fs::exists(out)) << c.name;
    EXPECT_FALSE(fs::exists(log)) << c.name;
  }
}

// A program that cannot be started is named in the error, and no out file is made.
TEST_F(FakeSigner, AMissingProgramIsNamed) {
  try {
    TSignCommand("/no/such/signer {in} {out}").Sign(in, out, log);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/no/such/signer"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace wpak
