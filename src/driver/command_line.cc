/*
 * Reads the arguments from left to right into one CommandLine, stopping at the first help request,
 * version request or error, so later arguments go unread. Error text is returned in the result,
 * not printed.
 */
#include "driver/command_line.h"

namespace vornalix {

namespace {

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kShortHelpOption = "-h";
constexpr std::string_view kVersionOption = "--version";
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kUnknownOption = "vornalix: unknown option '";
constexpr std::string_view kSecondName = "vornalix: a second name, '";
constexpr std::string_view kOneSourceAtATime = "', while one source is screened at a time";
constexpr std::string_view kUsageLineTail =
    "; usage: vornalix [--] [NAME], vornalix --help or vornalix --version\n";
// Stands for a control byte of an argument, so that the usage error stays
// one line.
constexpr char kShownForControlByte = '?';

// An empty argument and a lone "-" both fail the size test and so count as names.
bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

std::string Shown(std::string_view argument) {
  std::string shown(argument);
  for (char& c : shown) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and would
    // be replaced too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = kShownForControlByte;
  }
  return shown;
}

CommandLine UsageError(std::string_view start, std::string_view argument, std::string_view end) {
  CommandLine line;
  line.request = CommandLineRequest::kUsageError;
  line.usageError.append(start).append(Shown(argument)).append(end).append(kUsageLineTail);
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
        // A name read earlier stays in sourceName: "prog --help" gives kShowUsage with a name set.
        line.request = CommandLineRequest::kShowUsage;
        return line;
      }
      if (argument == kVersionOption) {
        line.request = CommandLineRequest::kShowVersion;
        return line;
      }
      if (argument == kEndOfOptions) {
        // From here a further "--" is a name like any other.
        optionsEnded = true;
        continue;
      }
      return UsageError(kUnknownOption, argument, "'");
    }
    // Tests whether a name was given, not whether it has text, so an empty first name still makes
    // the next one an error.
    if (line.sourceName) return UsageError(kSecondName, argument, kOneSourceAtATime);
    line.sourceName = std::string(argument);
  }
  return line;
}

}  // namespace vornalix
