// Standard output or standard error redirected onto VORNALIX.RPT or
// STUB.BAT: the run writes nothing, says so in one line and exits with 2;
// the file is found as the run finds its outputs, through links too.

#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

// Runs the program once per table row with a standard stream sent into a file of its own
// directory, and checks whether it refuses or goes on. A RedirectCase gives the files, the link
// and the redirection; the test body sets them up in a fresh TempDir, lists the directory, then
// starts the child and types its answer. An empty expectedLine selects the checks of a normal run,
// a set one those of a refusal.
constexpr int kExitStreamOnOutputFile = 2;
constexpr std::string_view kKept = "kept\r\n";
// A link case must also list this name in files: link() fails when its source does not exist.
constexpr std::string_view kScreen = "screen.txt";

// What stands in the directory besides PROG.BAS before the run.
enum class Beside { kNothing, kSymbolicLinkToScreen, kHardLinkToScreen };

struct RedirectCase {
  const char* label;
  // Has to include the redirected file, since one made by the redirection would count as a new
  // directory entry.
  std::vector<std::string> files;  // files of the directory, each holding kKept
  std::string output;              // standard output goes into this file
  std::string error;               // standard error too, when set
  std::string linkName;            // an output name linked to screen.txt
  Beside beside;
  std::string expectedLine;  // empty: the run goes on as usual
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RedirectCase; a failure then shows the label instead of the struct's raw bytes.
void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.label; }

// Takes the output's own name, not that of the redirected file: when STUB.BAT is a link to
// screen.txt, the line names STUB.BAT.
std::string LineFor(const std::string& stream, const std::string& file) {
  return "vornalix: " + stream + " is " + file + "; redirect it to another file\n";
}

class StreamOnOutputFile : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(StreamOnOutputFile, IsRefusedBeforeAnythingIsWritten) {
  const RedirectCase& c = GetParam();
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  for (const std::string& name : c.files) {
    dir.WriteFile(name, kKept);
    // Ageing follows the write, which would renew the file's time. IsAged can then reveal a write
    // that left the same bytes.
    dir.AgeFile(name);
  }
  if (c.beside == Beside::kSymbolicLinkToScreen) {
    // The target is stored as a bare name, which the system resolves from the directory of the
    // link, not from the test's working directory.
    ASSERT_EQ(symlink(std::string(kScreen).c_str(), dir.PathOf(c.linkName).c_str()), 0);
  } else if (c.beside == Beside::kHardLinkToScreen) {
    // Both paths are full because link() resolves relative ones from the test's working directory.
    // The two names then stand for one file with no link to follow, so only the file's identity
    // shows that screen.txt is the report.
    ASSERT_EQ(link(dir.PathOf(kScreen).c_str(), dir.PathOf(c.linkName).c_str()), 0);
  }
  // Listed after the link is made, so that the link is not taken for a file of the run.
  std::vector<std::string> before = dir.Entries();
  ChildStreams streams;
  streams.outputPath = c.output;
  streams.errorPath = c.error;

  StartedChild child(std::string(kBinary), dir.Path(), ChildLimits{}, {}, streams);
  ChildResult run = child.Finish("prog\r");

  if (c.expectedLine.empty()) {
    EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
    Usable usable{false, false, true, true};
    // The comparison covers the whole file, so the old text of kKept must be gone from it.
    EXPECT_TRUE(SameBytes(dir.ReadFile(c.output),
                          Accepted("prog") + NormalEnd(1, 1, usable, "PROG"), c.output));
    EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", usable), "STUB.BAT"));
    return;
  }
  // With standard error redirected, the line is in the file and the pipe must stay empty;
  // otherwise the pipe carries it.
  std::string errorOutput = c.error.empty() ? run.err : dir.ReadFile(c.error);
  EXPECT_TRUE(EndedWith(run, kExitStreamOnOutputFile, c.error.empty() ? c.expectedLine : ""));
  EXPECT_EQ(errorOutput, c.expectedLine);
  EXPECT_EQ(dir.Entries(), before) << "a file was made";
  for (const std::string& name : c.files) {
    // This file received the refusal line, so it cannot be unchanged; its content was compared
    // above.
    if (name == c.error) continue;
    EXPECT_EQ(dir.ReadFile(name), kKept) << name;
    EXPECT_TRUE(dir.IsAged(name)) << name << " was written";
  }
}

// The label becomes the end of the test's name, so labels must be unique and made of letters,
// digits and underscores. Lower-case vornalix.rpt is refused under the name VORNALIX.RPT, while
// VORNALIX.RPT1, one character longer, is not.
INSTANTIATE_TEST_SUITE_P(E2e, StreamOnOutputFile,
                         ::testing::Values(RedirectCase{"OutputIsTheReport",
                                                        {"VORNALIX.RPT"},
                                                        "VORNALIX.RPT",
                                                        "",
                                                        "",
                                                        Beside::kNothing,
                                                        LineFor("standard output", "VORNALIX.RPT")},
                                           RedirectCase{"OutputIsTheBatchFile",
                                                        {"STUB.BAT"},
                                                        "STUB.BAT",
                                                        "",
                                                        "",
                                                        Beside::kNothing,
                                                        LineFor("standard output", "STUB.BAT")},
                                           RedirectCase{"OutputIsTheReportInLowerCase",
                                                        {"vornalix.rpt"},
                                                        "vornalix.rpt",
                                                        "",
                                                        "",
                                                        Beside::kNothing,
                                                        LineFor("standard output", "VORNALIX.RPT")},
                                           RedirectCase{"OutputIsWhereTheBatchFileLinks",
                                                        {"screen.txt"},
                                                        "screen.txt",
                                                        "",
                                                        "STUB.BAT",
                                                        Beside::kSymbolicLinkToScreen,
                                                        LineFor("standard output", "STUB.BAT")},
                                           RedirectCase{"OutputIsTheReportUnderAnotherName",
                                                        {"screen.txt"},
                                                        "screen.txt",
                                                        "",
                                                        "VORNALIX.RPT",
                                                        Beside::kHardLinkToScreen,
                                                        LineFor("standard output", "VORNALIX.RPT")},
                                           RedirectCase{"ErrorIsTheBatchFile",
                                                        {"STUB.BAT"},
                                                        "",
                                                        "STUB.BAT",
                                                        "",
                                                        Beside::kNothing,
                                                        LineFor("standard error", "STUB.BAT")},
                                           // Not an output file: the run writes the screen into it.
                                           RedirectCase{"OutputIsAFileThatOnlyLooksLikeTheReport",
                                                        {"VORNALIX.RPT1"},
                                                        "VORNALIX.RPT1",
                                                        "",
                                                        "",
                                                        Beside::kNothing,
                                                        ""}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix::e2e
