#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vornalix {
namespace {

CommandLineRequest Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "vornalix");
  return ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ReadCommandLine, OnlyTheFirstArgumentCounts) {
  struct Case {
    std::vector<const char*> arguments;
    CommandLineRequest request;
  };
  const Case cases[] = {
      {{}, CommandLineRequest::kRun},
      {{"--help"}, CommandLineRequest::kShowUsage},
      {{"-h"}, CommandLineRequest::kShowUsage},
      {{"--version"}, CommandLineRequest::kShowVersion},
      {{"--help", "x"}, CommandLineRequest::kShowUsage},
      {{"--version", "--help"}, CommandLineRequest::kShowVersion},
      {{"-h", "--version"}, CommandLineRequest::kShowUsage},
      {{"prog.bas"}, CommandLineRequest::kRunWithNotice},
      {{"x", "--help"}, CommandLineRequest::kRunWithNotice},
      {{"--HELP"}, CommandLineRequest::kRunWithNotice},
      {{"--help=x"}, CommandLineRequest::kRunWithNotice},
      {{"-help"}, CommandLineRequest::kRunWithNotice},
      {{"--versio"}, CommandLineRequest::kRunWithNotice},
      {{"-v"}, CommandLineRequest::kRunWithNotice},
      {{"--"}, CommandLineRequest::kRunWithNotice},
      {{"-"}, CommandLineRequest::kRunWithNotice},
      {{""}, CommandLineRequest::kRunWithNotice},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" [") + argument + "]";
    EXPECT_EQ(Read(c.arguments), c.request) << "arguments" << shown;
  }
}

// A terminal shows the texts as they are: plain lines of at most 79
// columns, the last one ended.
TEST(CommandLineTexts, AreShortPlainLines) {
  for (std::string_view text : {kUsageText, kArgumentsIgnoredNotice}) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << line;
      for (char c : line) EXPECT_TRUE(c >= ' ' && c < 0x7F) << "byte " << int(c) << " in: " << line;
    }
  }
  EXPECT_EQ(kArgumentsIgnoredNotice.find('\n'), kArgumentsIgnoredNotice.size() - 1)
      << "more than one line";
}

}  // namespace
}  // namespace vornalix
