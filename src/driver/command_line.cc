#include "driver/command_line.h"

namespace vornalix {

namespace {
constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kShortHelpOption = "-h";
constexpr std::string_view kVersionOption = "--version";
}  // namespace

CommandLineRequest ReadCommandLine(int argc, const char* const argv[]) {
  if (argc < 2) return CommandLineRequest::kRun;
  std::string_view first = argv[1];
  if (first == kHelpOption || first == kShortHelpOption) return CommandLineRequest::kShowUsage;
  if (first == kVersionOption) return CommandLineRequest::kShowVersion;
  return CommandLineRequest::kRunWithNotice;
}

}  // namespace vornalix
