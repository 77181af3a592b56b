// The commands that the program's lines tell the user to run, run as given
// (through a shell, as a user would paste them) on realistic programs: the
// next run of vornalix then succeeds, and the original file is unchanged
// unless the advice said that it converts it in place.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr const char* kShell = "/bin/sh";
constexpr const char* kUnix2dos = "/usr/bin/unix2dos";

// A program as found in public repositories, with Linux line ends.
const std::string kHello =
    "10 REM hello world, with a greeting for the user\n"
    "20 PRINT \"WHAT IS YOUR NAME\";\n"
    "30 INPUT N$\n"
    "40 PRINT \"HELLO, \"; N$\n"
    "50 LPRINT \"GREETED \"; N$\n"
    "60 END\n";

// The command that a line advises: from its marker to the text that follows
// it in the line.
std::string CommandIn(const std::string& line, const std::string& from, const std::string& to) {
  std::size_t start = line.find(from);
  if (start == std::string::npos) return "";
  std::size_t end = line.find(to, start + from.size());
  if (end == std::string::npos) return "";
  return line.substr(start, end - start);
}

ChildResult RunVornalixWith(const TempDir& dir, const std::vector<std::string>& arguments) {
  return RunChildWithArguments(std::string(kBinary), arguments, dir.Path(), "");
}

ChildResult RunInShell(const TempDir& dir, const std::string& command) {
  return RunChildWithArguments(kShell, {"-c", command}, dir.Path(), "");
}

// The short link for a long name that holds a single quote and blanks, run
// as the line gives it: the shell must take the quoting back to the name.
TEST(E2eAdviceQuoting, ALinkForANameWithAQuoteWorksAsGiven) {
  TempDir dir;
  const std::string name = "Joe's old  game__CHESS.BAS";
  const std::string program = "10 INPUT \"MOVE\"; M$\r\n20 PRINT M$\r\n";
  dir.WriteFile(name, program);

  ChildResult refused = RunVornalixWith(dir, {name});
  ASSERT_EQ(refused.exitStatus, 1) << refused.err;
  std::string command = CommandIn(refused.err, "ln -s ", ", then type");
  EXPECT_EQ(command, "ln -s 'Joe'\\''s old  game__CHESS.BAS' CHESS.BAS") << refused.err;

  ChildResult linked = RunInShell(dir, command);
  ASSERT_EQ(linked.exitStatus, 0) << linked.err;
  EXPECT_TRUE(EndedWith(RunVornalixWith(dir, {"CHESS.BAS"}), 0, StringInputNote(1)));
  EXPECT_EQ(dir.ReadFile(name), program);
}

class E2eAdvice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kUnix2dos, X_OK) != 0)
      GTEST_SKIP() << kUnix2dos << " is not installed (Debian package dos2unix)";
  }
  TempDir dir_;
};

// A long Linux name with Linux line ends: the reason gives the one command
// that makes the short copy with DOS line ends.
TEST_F(E2eAdvice, ALongNameWithLinuxLineEndsGetsAShortDosCopy) {
  dir_.WriteFile("kevinbyrom__HELLO.BAS", kHello);

  ChildResult refused = RunVornalixWith(dir_, {"kevinbyrom__HELLO.BAS"});
  ASSERT_EQ(refused.exitStatus, 1);
  std::string command = CommandIn(refused.err, "unix2dos -n ", ", then type");
  EXPECT_EQ(command, "unix2dos -n kevinbyrom__HELLO.BAS HELLO.BAS") << refused.err;
  EXPECT_NE(refused.err.find("then type HELLO.BAS (unix2dos is in the Debian package dos2unix)"),
            std::string::npos)
      << refused.err;

  ChildResult converted = RunInShell(dir_, command);
  ASSERT_EQ(converted.exitStatus, 0) << converted.err;
  ChildResult run = RunVornalixWith(dir_, {"HELLO.BAS"});
  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(3)));
  EXPECT_NE(dir_.ReadFile("STUB.BAT").find("HELLO.OBJ+NOCOM+SMALLERR;"), std::string::npos)
      << dir_.ReadFile("STUB.BAT");
  EXPECT_EQ(dir_.ReadFile("kevinbyrom__HELLO.BAS"), kHello);
}

// Reached through a link, the note's command puts a converted copy in the
// link's place, and the file the link led to stays as it was.
TEST_F(E2eAdvice, ALinkToALinuxFileIsReplacedByAConvertedCopy) {
  dir_.WriteFile("kevinbyrom__HELLO.BAS", kHello);
  ASSERT_EQ(symlink("kevinbyrom__HELLO.BAS", dir_.PathOf("HELLO.BAS").c_str()), 0);

  ChildResult first = RunVornalixWith(dir_, {"hello"});
  ASSERT_EQ(first.exitStatus, 3) << first.err;
  std::string command = CommandIn(first.err, "rm ", " puts a converted copy");
  EXPECT_EQ(command, "rm HELLO.BAS && unix2dos -n kevinbyrom__HELLO.BAS HELLO.BAS") << first.err;

  ChildResult converted = RunInShell(dir_, command);
  ASSERT_EQ(converted.exitStatus, 0) << converted.err;
  ChildResult run = RunVornalixWith(dir_, {"hello"});
  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(3)));
  EXPECT_EQ(dir_.ReadFile("kevinbyrom__HELLO.BAS"), kHello);
}

// A short name of its own is converted in place, as the note says.
TEST_F(E2eAdvice, APlainFileIsConvertedInPlace) {
  dir_.WriteFile("HELLO.BAS", kHello);

  ChildResult first = RunVornalixWith(dir_, {"hello"});
  ASSERT_EQ(first.exitStatus, 3) << first.err;
  std::string command = CommandIn(first.err, "unix2dos ", " changes the file in place");
  EXPECT_EQ(command, "unix2dos HELLO.BAS") << first.err;

  ChildResult converted = RunInShell(dir_, command);
  ASSERT_EQ(converted.exitStatus, 0) << converted.err;
  ChildResult run = RunVornalixWith(dir_, {"hello"});
  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(3)));
  std::string dosText;
  for (char c : kHello) dosText += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(dir_.ReadFile("HELLO.BAS"), dosText);
}

// A long program with Linux line ends is one line too long: the reason's
// command converts it too.
TEST_F(E2eAdvice, ALinuxFileTooLongForOneLineIsConvertedAsTheReasonSays) {
  std::string big;
  long copies = 0;
  for (; big.size() < 40000; ++copies) big += kHello;
  dir_.WriteFile("BIG.BAS", big);

  ChildResult first = RunVornalixWith(dir_, {"big"});
  ASSERT_EQ(first.exitStatus, 1) << first.err;
  std::string command = CommandIn(first.err, "unix2dos ", " changes the file in place");
  EXPECT_EQ(command, "unix2dos BIG.BAS") << first.err;

  ChildResult converted = RunInShell(dir_, command);
  ASSERT_EQ(converted.exitStatus, 0) << converted.err;
  // Each copy's INPUT N$, six lines apart.
  EXPECT_TRUE(EndedWith(RunVornalixWith(dir_, {"big"}), 0, StringInputNote(3, 9, 15, copies - 3)));
}

// The dot of "./" keeps .BAS from being added; the names the reason offers
// open the file.
TEST_F(E2eAdvice, ADotOfTheWorkingDirectoryGetsTheNamesThatOpenTheFile) {
  dir_.WriteFile("PROG.BAS", ReadWholeFile(std::string(kExamples) + "/PROG.BAS"));

  for (const std::string& given : {std::string("./PROG"), std::string(".\\PROG")}) {
    SCOPED_TRACE(given);
    unlink(dir_.PathOf("STUB.BAT").c_str());
    ChildResult refused = RunVornalixWith(dir_, {given});
    std::string part = given.substr(0, 2);
    EXPECT_TRUE(EndedWith(refused, 1,
                          Reason("53: " + given +
                                     ": there is no file {dir}/PROG, under any case "
                                     "of its letters or as a DOS 8.3 name; the dot of " +
                                     part +
                                     " keeps .BAS from being added to the name: type prog, "
                                     "or " +
                                     part + "prog.bas",
                                 dir_)));
    for (const std::string& advised : {std::string("prog"), part + "prog.bas"}) {
      EXPECT_TRUE(EndedWith(RunVornalixWith(dir_, {advised}), 0)) << advised;
    }
  }
}

}  // namespace
}  // namespace vornalix::e2e
