// Standard output or standard error that is one of the run's output files:
// which file counts is decided as the run opens its outputs, by their
// whole name, and only a regular file counts.

#include "driver/output_file_streams.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/fake_files.h"

namespace vornalix {
namespace {

constexpr const char* kNoLine = "";

struct StreamCase {
  const char* label;
  std::vector<std::string> files;  // regular files of the working directory
  std::string output;              // the file standard output is, if any
  std::string error;               // the file standard error is, if any
  std::string expected;
  std::string device = "";  // a device of the working directory
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.label; }

class StreamOnOutputFile : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamOnOutputFile, NamesTheStreamAndTheFile) {
  const StreamCase& c = GetParam();
  FakeFiles files;
  for (const std::string& name : c.files) files.AddFile(name, "");
  if (!c.device.empty()) files.AddDevice(c.device);
  // A pipe or a terminal: no file of the directory.
  EntryStatus pipe;
  pipe.kind = EntryKind::kOther;
  StandardStreams streams{c.output.empty() ? pipe : files.Status(c.output),
                          c.error.empty() ? pipe : files.Status(c.error)};

  EXPECT_EQ(StreamOnOutputFileLine(files, streams), c.expected);
}

std::string LineFor(const std::string& stream, const std::string& file) {
  return "vornalix: " + stream + " is " + file + "; redirect it to another file\n";
}

INSTANTIATE_TEST_SUITE_P(
    Driver, StreamOnOutputFile,
    ::testing::Values(
        StreamCase{"OutputIsTheReport",
                   {"PROG.BAS", "VORNALIX.RPT"},
                   "VORNALIX.RPT",
                   "",
                   LineFor("standard output", "VORNALIX.RPT")},
        StreamCase{"OutputIsTheBatchFile",
                   {"STUB.BAT"},
                   "STUB.BAT",
                   "",
                   LineFor("standard output", "STUB.BAT")},
        StreamCase{"ErrorIsTheBatchFile",
                   {"STUB.BAT"},
                   "",
                   "STUB.BAT",
                   LineFor("standard error", "STUB.BAT")},
        StreamCase{"OutputIsTheReportInAnotherCase",
                   {"vornalix.rpt"},
                   "vornalix.rpt",
                   "",
                   LineFor("standard output", "VORNALIX.RPT")},
        StreamCase{"BothAreOutputsAndStandardOutputIsNamed",
                   {"STUB.BAT", "VORNALIX.RPT"},
                   "STUB.BAT",
                   "VORNALIX.RPT",
                   LineFor("standard output", "STUB.BAT")},
        // The run would replace VORNALIX.RPT, not the other spelling.
        StreamCase{"AnotherSpellingBesideTheExactOne",
                   {"VORNALIX.RPT", "vornalix.rpt"},
                   "vornalix.rpt",
                   "",
                   kNoLine},
        StreamCase{"AFileThatOnlyLooksLikeTheReport",
                   {"VORNALIX.RPT1", "stub.bat~"},
                   "VORNALIX.RPT1",
                   "stub.bat~",
                   kNoLine},
        StreamCase{"AnotherFileBesideTheOutputs",
                   {"screen.txt", "VORNALIX.RPT", "STUB.BAT"},
                   "screen.txt",
                   "screen.txt",
                   kNoLine},
        StreamCase{"NoOutputFileYet", {"screen.txt"}, "screen.txt", "", kNoLine},
        StreamCase{"AnOutputNameThatIsADevice", {}, "VORNALIX.RPT", "", kNoLine, "VORNALIX.RPT"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix
