#pragma once
// The command line: the source's name, as if typed at the prompt, or one
// of the usual requests for help and for the version, answered without a
// run. Anything else is a usage error, said in one line on standard error
// before anything is touched.

#include <optional>
#include <string>
#include <string_view>

namespace vornalix {

enum class CommandLineRequest { kRun, kShowUsage, kShowVersion, kUsageError };

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::kRun;
  // The name given, when one was: the answer to the first prompt.
  std::optional<std::string> sourceName;
  // For kUsageError: the line for standard error, with its line end.
  std::string usageError;
  // --plain: the lines of a redirected run on a terminal too, in place of
  // the 80x25 screen.
  bool plain = false;
};

// The arguments in order: --plain asks for plain lines; --help (or -h)
// and --version are answered as they come, so "--help x" shows the usage and "--version --help" the
// version; "--" ends the options, so that a name may begin with "-"; a
// lone "-" is a name. An unknown option, or a second name, is a usage
// error.
CommandLine ReadCommandLine(int argc, const char* const argv[]);

constexpr std::string_view kUsageText =
    "Usage: vornalix [--plain] [--] [NAME]\n"
    "       vornalix --help | --version\n"
    "\n"
    "Tells which of the stub object files NOFLTIN, NOEDIT, NOCOM, NOLPT and\n"
    "SMALLERR a BASIC program can be linked with. vornalix NAME screens the BASIC\n"
    "source NAME as if NAME had been typed at the prompt and Enter pressed;\n"
    "vornalix alone clears the screen and asks for the name. .BAS is added to a\n"
    "name without a dot. An empty answer leaves without scanning; Ctrl-C and the\n"
    "other break keys are ignored. A NAME the prompt would not take as given (a\n"
    "byte outside 32 to 127, more than 255 characters, a comma, nothing) is\n"
    "refused with status 2, before anything is touched.\n"
    "\n"
    "What bites most:\n"
    "  line ends  the source is read as DOS text: only a carriage return ends a\n"
    "             line. Convert a file with Linux line ends first, in place:\n"
    "             unix2dos PROG.BAS (Debian package dos2unix)\n"
    "  8.3 names  each part of a name has at most 8 characters before its dot\n"
    "             and 3 after it. Reach a longer Linux name through a short link:\n"
    "             ln -s 'Zannick__CHESS.BAS' CHESS.BAS\n"
    "  KYBD:      as the name, reads the source from standard input:\n"
    "             printf 'input a$\\r\\n' | vornalix kybd:\n"
    "\n"
    "From a script, give the name on the command line, or end a piped answer\n"
    "with a carriage return (a line feed does not end it):\n"
    "  vornalix prog > screen.txt\n"
    "  printf 'prog\\r' | vornalix > screen.txt\n"
    "\n"
    "Files written into the current directory, replacing earlier ones:\n"
    "  VORNALIX.RPT  each line that conflicts with a stub (once the source opens)\n"
    "  STUB.BAT      the LINK command with the usable stubs (once it is all read)\n"
    "\n"
    "Notes (vornalix: note: ...) point at false alarms, misses and $INCLUDE files.\n"
    "\n"
    "Exit status:\n"
    "  0    a normal run, or an empty answer\n"
    "  1    a failure message; a line on standard error says why\n"
    "  2    a usage error on the command line, or a NAME refused\n"
    "  3    a normal run over a source that is not DOS text (Linux line ends, or\n"
    "       a tokenized file): STUB.BAT may link stubs the program conflicts with\n"
    "  255  a second failure arose while the first was handled\n"
    "\n"
    "      --plain    plain lines, as to a file or a pipe, in place of the 80x25\n"
    "                 screen: a build log on a terminal is not cleared\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "  --             end of the options: vornalix -- -odd screens -ODD.BAS\n"
    "\n"
    "More in the manual page: man vornalix\n";

// Followed by the version and a line end.
constexpr std::string_view kVersionPrefix = "vornalix ";

}  // namespace vornalix
