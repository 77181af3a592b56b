/*
 * Checks how an argument vector turns into a request, a source name, a plain flag or a usage
 * error, and that the usage text suits a plain terminal. The table tests send their rows through
 * one helper that puts a program name in front, then compare the resulting fields with the row. A
 * second helper adds the arguments to a failure message, since the loops run many rows under one
 * test name. The tests share no state, so their order does not matter.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vornalix {
namespace {

// The vector is taken by value, so the insertion leaves the caller's table row alone. No null
// pointer follows the last argument, unlike in main's argv, so the reader has to go by the count.
CommandLine Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "vornalix");
  return ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// The brackets keep empty arguments and inner spaces visible: one empty argument shows as " []",
// no arguments as nothing.
std::string Shown(const std::vector<const char*>& arguments) {
  std::string shown;
  for (const char* argument : arguments) shown += std::string(" [") + argument + "]";
  return shown;
}

// The arguments count in order: a request is answered as it comes, a name
// is the first answer, and what follows "--" is a name whatever it looks
// like.
TEST(ReadCommandLine, TakesRequestsAndOneName) {
  struct Case {
    std::vector<const char*> arguments;
    CommandLineRequest request;
    // No value means that no name was given; an empty string is a name that was given empty.
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {{}, CommandLineRequest::kRun, std::nullopt},
      {{"--help"}, CommandLineRequest::kShowUsage, std::nullopt},
      {{"-h"}, CommandLineRequest::kShowUsage, std::nullopt},
      {{"--version"}, CommandLineRequest::kShowVersion, std::nullopt},
      {{"--help", "x"}, CommandLineRequest::kShowUsage, std::nullopt},
      {{"--version", "--help"}, CommandLineRequest::kShowVersion, std::nullopt},
      {{"-h", "--version"}, CommandLineRequest::kShowUsage, std::nullopt},
      {{"prog.bas"}, CommandLineRequest::kRun, "prog.bas"},
      {{"x", "--help"}, CommandLineRequest::kShowUsage, "x"},
      {{"--", "-odd"}, CommandLineRequest::kRun, "-odd"},
      {{"--", "--help"}, CommandLineRequest::kRun, "--help"},
      {{"--", "--"}, CommandLineRequest::kRun, "--"},
      {{"--"}, CommandLineRequest::kRun, std::nullopt},
      {{"-"}, CommandLineRequest::kRun, "-"},
      {{""}, CommandLineRequest::kRun, ""},
      {{"a b,c"}, CommandLineRequest::kRun, "a b,c"},
  };
  for (const Case& c : cases) {
    CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, c.request) << "arguments" << Shown(c.arguments);
    // The name column counts only for a run: in the row "x", "--help" it is not compared.
    if (c.request == CommandLineRequest::kRun) {
      EXPECT_EQ(line.sourceName, c.name) << "arguments" << Shown(c.arguments);
    }
  }
}

// --plain may stand anywhere before "--", and is a name after it.
TEST(ReadCommandLine, TakesPlainAsAnOptionBeforeTheEndOfTheOptions) {
  struct Case {
    std::vector<const char*> arguments;
    bool plain;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {{"prog"}, false, "prog"},
      {{"--plain"}, true, std::nullopt},
      {{"--plain", "prog"}, true, "prog"},
      {{"prog", "--plain"}, true, "prog"},
      {{"--", "--plain"}, false, "--plain"},
  };
  for (const Case& c : cases) {
    CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, CommandLineRequest::kRun) << "arguments" << Shown(c.arguments);
    EXPECT_EQ(line.plain, c.plain) << "arguments" << Shown(c.arguments);
    EXPECT_EQ(line.sourceName, c.name) << "arguments" << Shown(c.arguments);
  }
}

// The first offending argument decides, so "-x" before "--help" is an error and not a request for
// help. After "--" a dash no longer makes an option, hence "-b" is reported as a second name.
TEST(ReadCommandLine, RefusesAnUnknownOptionAndASecondName) {
  struct Case {
    std::vector<const char*> arguments;
    std::string line;
  };
  const std::string tail =
      "; usage: vornalix [--plain] [--] [NAME], vornalix --help or vornalix --version\n";
  const Case cases[] = {
      {{"--HELP"}, "vornalix: unknown option '--HELP'" + tail},
      {{"--help=x"}, "vornalix: unknown option '--help=x'" + tail},
      {{"-v"}, "vornalix: unknown option '-v'" + tail},
      {{"prog", "-x"}, "vornalix: unknown option '-x'" + tail},
      {{"-x", "--help"}, "vornalix: unknown option '-x'" + tail},
      {{"a", "b"}, "vornalix: a second name, 'b', while one source is screened at a time" + tail},
      {{"a", "--", "b"},
       "vornalix: a second name, 'b', while one source is screened at a time" + tail},
      {{"--", "a", "-b"},
       "vornalix: a second name, '-b', while one source is screened at a time" + tail},
      {{"-\n\x1b"},
       "vornalix: unknown option '-?"
       "?'" +
           tail},
  };
  for (const Case& c : cases) {
    CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, CommandLineRequest::kUsageError) << "arguments" << Shown(c.arguments);
    EXPECT_EQ(line.usageError, c.line) << "arguments" << Shown(c.arguments);
  }
}

// A terminal shows the texts as they are: plain lines of at most 79
// columns, the last one ended.
TEST(CommandLineTexts, AreShortPlainLines) {
  std::string_view text = kUsageText;
  // Stops the test here on an empty text, for which back() would be undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // The braces matter: with parentheses this would declare a function.
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
    // Accepts 0x20 to 0x7E. Where char is signed, bytes from 0x80 up are negative and fail the
    // first comparison.
    for (char c : line) EXPECT_TRUE(c >= ' ' && c < 0x7F) << "byte " << int(c) << " in: " << line;
  }
  EXPECT_EQ(text.substr(0, text.find('\n')), "Usage: vornalix [--plain] [--] [NAME]")
      << "the name form comes first";
}

}  // namespace
}  // namespace vornalix
