#pragma once
// The command line. The program takes no arguments: the usual requests for
// help and for the version are answered without a run, and any other
// argument is ignored with a notice, so that the run stays as it is.

#include <string_view>

namespace vornalix {

enum class CommandLineRequest { kRun, kRunWithNotice, kShowUsage, kShowVersion };

// Only the first argument counts: "--help x" shows the usage, "--version
// --help" the version.
CommandLineRequest ReadCommandLine(int argc, const char* const argv[]);

constexpr std::string_view kUsageText =
    "Usage: vornalix [--help | --version]\n"
    "\n"
    "Tells which of the stub object files NOFLTIN, NOEDIT, NOCOM, NOLPT and\n"
    "SMALLERR a BASIC program can be linked with. vornalix takes no arguments:\n"
    "it clears the screen and asks for the name of the BASIC source file (.BAS\n"
    "is added to a name without a dot). To leave without scanning, press Enter\n"
    "on an empty answer; Ctrl-C and the other break keys are ignored.\n"
    "\n"
    "From a script, end the answer with a carriage return (a line feed does not\n"
    "end it):\n"
    "  printf 'prog\\r' | vornalix > screen.txt\n"
    "\n"
    "Files written into the current directory, replacing earlier ones:\n"
    "  VORNALIX.RPT  each line that conflicts with a stub (once the source opens)\n"
    "  STUB.BAT      the LINK command with the usable stubs (once it is all read)\n"
    "\n"
    "Exit status: 0 after a normal run or an empty answer, 1 after a failure\n"
    "message, 255 when a second failure arose while the first was handled.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "Any other argument is ignored, with a notice on standard error.\n"
    "\n"
    "More in the manual page: man vornalix\n";

// Followed by the version and a line end.
constexpr std::string_view kVersionPrefix = "vornalix ";

// Followed by the system's text for the error and a line end, on standard
// error, when the usage text or the version cannot be written.
constexpr std::string_view kCannotWriteAnswer = "vornalix: cannot write the answer: ";

// The notice for an argument that is ignored; written on standard error
// once the run is over, below the final screen.
constexpr std::string_view kArgumentsIgnoredNotice =
    "vornalix takes no arguments; it asks for the source name (see --help)\n";

}  // namespace vornalix
