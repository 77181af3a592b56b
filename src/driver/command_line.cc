/*
 * Turns the program's arguments into one CommandLine in a single pass from the left. The first
 * help or version request, or the first error, returns at once, so what stands after it is not
 * looked at. Nothing is written here: the text of an error travels back in the result.
 */
#include "driver/command_line.h"

#include "reasons/program_lines.h"

namespace vornalix {

namespace {

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kShortHelpOption = "-h";
constexpr std::string_view kVersionOption = "--version";
constexpr std::string_view kPlainOption = "--plain";
constexpr std::string_view kEndOfOptions = "--";

// A lone "-" has size 1 and so counts as a name. The size test also keeps an empty argument from
// having its first character read.
bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

CommandLine UsageError(Sentence sentence, std::string_view argument) {
  CommandLine line;
  line.request = CommandLineRequest::kUsageError;
  Holes holes;
  holes.argument = std::string(argument);
  AppendProgramLine(line.usageError, sentence, holes);
  return line;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const argv[]) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (!optionsEnded && IsOption(argument)) {
      if (argument == kHelpOption || argument == kShortHelpOption) {
        line.request = CommandLineRequest::kShowUsage;
        return line;
      }
      if (argument == kVersionOption) {
        line.request = CommandLineRequest::kShowVersion;
        return line;
      }
      if (argument == kPlainOption) {
        line.plain = true;
        continue;
      }
      if (argument == kEndOfOptions) {
        optionsEnded = true;
        continue;
      }
      return UsageError(Sentence::kUnknownOption, argument);
    }
    // The optional is tested, not its text, so an empty argument counts as the one name too.
    if (line.sourceName) return UsageError(Sentence::kSecondName, argument);
    line.sourceName = std::string(argument);
  }
  return line;
}

}  // namespace vornalix
