/*
 * Builds the one line that explains a failed run: the error number, then the most specific reason
 * that the known facts support. AppendFailureLine writes the prefix and has AppendReason explain
 * the first failure and, if there was one, the second. AppendReason tries a recorded cause, then
 * the special cases, and at last the plain meaning of the number with the place from AppendPhase.
 * What the run learned comes in the RunKnowledge, what must be asked of the system through the
 * ReasonLook. The text grows in the caller's string, and a bool goes back up to say whether it
 * told of line feeds.
 */
#include "driver/failure_reasons.h"

#include <array>
#include <limits>
#include <utility>

#include "driver/file_reasons.h"
#include "driver/key_source.h"
#include "driver/name_reasons.h"
#include "platform/error_numbers.h"
#include "scanner/line_reader.h"

namespace vornalix {

namespace {

constexpr std::string_view kLinePrefix = "vornalix: error ";
constexpr std::string_view kAfterNumber = ": ";
constexpr std::string_view kThenSecond = "; then, while that failure was handled, error ";
constexpr std::string_view kLineEnd = "\n";
constexpr char kShownForControlByte = '?';

constexpr std::string_view kTerminalEnded =
    "the terminal ended (it hung up) before Enter ended the answer";
constexpr std::string_view kTheAnswer = "the answer ";
constexpr std::string_view kTheGivenName = "the name ";
constexpr std::string_view kGivenOnCommandLine = " given on the command line";
// Opens a parenthesis that kAndThen closes, so the two have to be used together around the cause.
constexpr std::string_view kWasRefused = " was refused (Redo from start: ";
constexpr std::string_view kCommaOutsideQuotes = "a comma outside double quotes";
constexpr std::string_view kTextAfterQuote = "text after the closing double quote";
constexpr std::string_view kAndThen = "), and then ";
constexpr std::string_view kStandardInputIs = "standard input, ";
constexpr std::string_view kEndedBeforeAnswer = ", ended before an answer came";
constexpr std::string_view kEndedBeforeAnother = ", ended before another answer came";
constexpr std::string_view kEnded = ", ended ";
constexpr std::string_view kAfter = "after ";
constexpr std::string_view kBeforeReturn = "before a carriage return ended the answer";
constexpr std::string_view kPipedEndsWithReturn =
    "; a piped answer ends with a carriage return, as in printf '";
constexpr std::string_view kEndPipedWithReturn =
    "; end a piped answer with a carriage return, as in printf '";
// Closes the quote that the printf constants leave open. The backslash is doubled so that the
// reader sees \r as two characters to type, not a carriage return.
constexpr std::string_view kPrintfTail = "\\r' | vornalix";
constexpr std::string_view kFileHasLineFeeds =
    "; the file ends its lines with line feeds alone: end the answer with a carriage return "
    "(unix2dos converts the file)";
constexpr std::string_view kEndAnswerInFile = "; end the answer in the file with a carriage return";
constexpr std::string_view kOrCommandLine = ", or give the name on the command line: vornalix ";
constexpr std::string_view kCommandLineFirst =
    "; give the name on the command line, as in vornalix ";
constexpr std::string_view kOrPipeIt = ", or pipe the answer in, as in printf '";
constexpr std::string_view kCouldNotBeRead = ", could not be read";
constexpr std::string_view kAnswerAnotherWay =
    "; give the answer another way: type it, pipe it in, or give the name on the command line";
constexpr std::string_view kExampleAnswer = "prog";

constexpr std::string_view kLongLine = ": line ";
constexpr std::string_view kAtLeast = " is at least ";
constexpr std::string_view kBytesLong = " bytes long, and a line holds ";
constexpr std::string_view kAtMost = " at most";
constexpr std::string_view kHoldsLineFeeds = "; the file holds ";
constexpr std::string_view kLineFeedsRead =
    " without a carriage return, read into its lines: it has Linux line ends; convert it first, "
    "for example with unix2dos";
constexpr std::string_view kSplitTheLine = "; split the line";
constexpr std::string_view kMoreLines = " has more than ";
constexpr std::string_view kMostLines = " lines, the most the line counter holds; split the file";

constexpr std::string_view kOutOfMemory = "out of memory ";
constexpr std::string_view kAllocationFailed = ": an allocation failed";
constexpr std::string_view kAddressSpaceLimit = "; the address-space limit (ulimit -v) is ";
constexpr std::string_view kKiBRaiseIt = " KiB: raise it";
constexpr std::string_view kNoAddressLimit =
    "; no address-space limit is set, so the system itself is short of memory";

constexpr std::string_view kBeforeWhere = " ";
constexpr std::string_view kAFailure = "a failure";

// Where in the run a failure arose.
constexpr std::string_view kBeforeTheSource = "before the source was opened";
constexpr std::string_view kWhile = "while ";
constexpr std::string_view kWasOpened = " was opened";
constexpr std::string_view kWhileTheReportWasOpened = "while VORNALIX.RPT was opened";
constexpr std::string_view kAfterTheScan = "after the scan";
// Put after kWhile: "while line " as one constant is stored as immediates
// whose bytes lintian reads as the misspelling "liK".
constexpr std::string_view kLine = "line ";
constexpr std::string_view kOf = " of ";
constexpr std::string_view kWasScanned = " was scanned";
constexpr std::string_view kWhileAConflictLine = "while a line of VORNALIX.RPT was written";
constexpr std::string_view kAtTheEnd = "at the end of the run";

// What standard input was.
constexpr std::string_view kAPipe = "a pipe";
constexpr std::string_view kASocket = "a socket";
constexpr std::string_view kTheFile = "the file ";
constexpr std::string_view kAFile = "a file";
constexpr std::string_view kTheDirectory = "the directory ";
constexpr std::string_view kADirectory = "a directory";
constexpr std::string_view kADevice = "a device";
constexpr std::string_view kTheTerminal = "the terminal";
constexpr std::string_view kOfAnUnknownKind = "of an unknown kind";

constexpr std::string_view kAtLeastCount = "at least ";
constexpr std::string_view kOneLineFeed = " line feed";
constexpr std::string_view kLineFeeds = " line feeds";
constexpr std::string_view kBlank = " ";

// The short meanings of the numbers, for a failure no reason of its own
// explains.
constexpr std::array<std::pair<int, std::string_view>, 20> kMeanings = {{
    {5, "an argument out of range"},
    {6, "an overflow"},
    {7, "out of memory"},
    {14, "out of string space"},
    {52, "a bad file number"},
    {53, "file not found"},
    {54, "a bad file mode"},
    {55, "a file already open"},
    {57, "a device I/O error"},
    {61, "the disk is full"},
    {62, "input past its end"},
    {64, "a bad file name"},
    {67, "too many files"},
    {68, "a device unavailable"},
    {70, "permission denied"},
    {71, "a disk not ready"},
    {72, "a disk media error"},
    {75, "a path or file access error"},
    {76, "path not found"},
    {80, "a feature unavailable"},
}};

std::string_view Meaning(int number) {
  for (const auto& [known, meaning] : kMeanings) {
    if (known == number) return meaning;
  }
  // An unlisted number still makes a sentence, as in "a failure at the end of the run"; the number
  // itself already stands in front of it.
  return kAFailure;
}

// Where in the run a failure arose, as words. Appended piece by piece, so
// that a run out of memory can still say it.
void AppendPhase(std::string& out, const FailureRecord& failure, const RunKnowledge& run) {
  switch (failure.region) {
    case ErrorRegion::kBeforeFiles: out.append(kBeforeTheSource); return;
    case ErrorRegion::kOpenSource:
      out.append(kWhile).append(run.sourceName).append(kWasOpened);
      return;
    case ErrorRegion::kOpenReport: out.append(kWhileTheReportWasOpened); return;
    case ErrorRegion::kScan:
      // The region stays kScan after the last line has been read, so this flag is needed to avoid
      // naming a line that was never begun.
      if (run.scanFinished) {
        out.append(kAfterTheScan);
        return;
      }
      out.append(kWhile).append(kLine).append(
          std::to_string(static_cast<std::int64_t>(run.lineCounter) + 1));
      out.append(kOf).append(run.sourceName).append(kWasScanned);
      return;
    case ErrorRegion::kConflictLine: out.append(kWhileAConflictLine); return;
    case ErrorRegion::kEndOfRun: out.append(kAtTheEnd); return;
  }
}

// The view returned may point into owned or into input.path, so both must outlive its use; that is
// why the callers keep owned as a local beside the text they build. A file or directory without a
// known path gets the general words, such as "a file".
std::string_view StreamWhat(const StreamFacts& input, std::string& owned) {
  switch (input.type) {
    case StreamType::kPipe: return kAPipe;
    case StreamType::kSocket: return kASocket;
    case StreamType::kFile:
      owned = std::string(kTheFile) + input.path;
      return input.path.empty() ? kAFile : std::string_view(owned);
    case StreamType::kDirectory:
      owned = std::string(kTheDirectory) + input.path;
      return input.path.empty() ? kADirectory : std::string_view(owned);
    case StreamType::kDevice: return input.path.empty() ? kADevice : std::string_view(input.path);
    case StreamType::kTerminal: return kTheTerminal;
    case StreamType::kUnknown: break;
  }
  return kOfAnUnknownKind;
}

// The answer as it may stand in a printf example: the one typed so far
// when printf takes it as it is, else a made-up one.
std::string_view ExampleAnswer(const AnswerFacts* answer) {
  if (answer == nullptr || answer->entryLine.empty()) return kExampleAnswer;
  for (char c : answer->entryLine) {
    // Each of these would spoil the example: a single quote ends the shell's quoting, a backslash
    // or percent sign means something to printf, and a comma or double quote changes how the
    // prompt splits the answer. The cast keeps bytes above 0x7F from turning negative where char
    // is signed and being taken for control bytes.
    if (c == '\'' || c == '\\' || c == '%' || c == ',' || c == '"' ||
        static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return kExampleAnswer;
  }
  return answer->entryLine;
}

// An answer met with "Redo from start" before the input ended, and why.
void AppendRefusal(std::string& out, const AnswerFacts& answer) {
  out.append(answer.givenAnswerRefused ? kTheGivenName : kTheAnswer);
  out.append(ShellQuoted(answer.refusedEntry));
  if (answer.givenAnswerRefused) out.append(kGivenOnCommandLine);
  // The cause is worked out again from the entry. If its first character other than a space is a
  // double quote, as in "a" b, text followed the closing quote; otherwise, as in a,b, a comma was
  // the trouble. An entry of spaces alone gives npos, which must not be used as an index.
  std::size_t first = answer.refusedEntry.find_first_not_of(' ');
  bool quoted = first != std::string::npos && answer.refusedEntry[first] == '"';
  out.append(kWasRefused).append(quoted ? kTextAfterQuote : kCommaOutsideQuotes).append(kAndThen);
}

// Joins up to four parts: an earlier refusal, what standard input was, how far the answer had
// come, and advice on giving it that suits the kind of stream.
void AppendAnswerEnded(std::string& out, const RunKnowledge& run, ReasonLook& look) {
  // Takes the place of missing answer facts, so that the code below can read them without testing
  // the pointer each time.
  AnswerFacts none;
  const AnswerFacts& answer = run.answer != nullptr ? *run.answer : none;
  bool refused = !answer.refusedEntry.empty();
  if (refused) AppendRefusal(out, answer);
  StreamFacts input = look.facts != nullptr ? look.facts->StandardInput() : StreamFacts{};
  // The line ends here for a terminal, since the advice below is about answers that come from a
  // pipe or a file.
  if (input.type == StreamType::kTerminal) {
    out.append(kTerminalEnded);
    return;
  }
  std::string owned;
  out.append(kStandardInputIs).append(StreamWhat(input, owned));
  if (!answer.answerStarted) {
    out.append(refused ? kEndedBeforeAnother : kEndedBeforeAnswer);
  } else {
    out.append(kEnded);
    if (!answer.entryLine.empty())
      out.append(kAfter).append(ShellQuoted(answer.entryLine)).append(kBlank);
    out.append(kBeforeReturn);
  }
  // The same example is used in two ways. Inside printf's quotes it stands as it is, which
  // ExampleAnswer has checked; on the command line it goes through ShellWord, because an answer
  // such as "my prog" may hold a space that would split it into two names.
  std::string_view example = ExampleAnswer(&answer);
  std::string commandLine = ShellWord(example);
  switch (input.type) {
    case StreamType::kPipe:
      // When the last byte was a line feed, the sender most likely thought it ended the answer, so
      // the wording states the rule instead of only asking for a carriage return.
      out.append(answer.lineFeedLast ? kPipedEndsWithReturn : kEndPipedWithReturn);
      out.append(example).append(kPrintfTail).append(kOrCommandLine).append(commandLine);
      break;
    case StreamType::kFile:
      out.append(answer.lineFeedLast ? kFileHasLineFeeds : kEndAnswerInFile);
      out.append(kOrCommandLine).append(commandLine);
      break;
    default:
      out.append(kCommandLineFirst).append(commandLine).append(kOrPipeIt).append(example);
      out.append(kPrintfTail);
      break;
  }
}

// Used when reading the keys failed with an error, not when they merely ran out. It relies on
// keyInputError being nonzero, since the system's text for it is the reason given.
void AppendAnswerUnreadable(std::string& out, const RunKnowledge& run, ReasonLook& look) {
  StreamFacts input = look.facts != nullptr ? look.facts->StandardInput() : StreamFacts{};
  std::string owned;
  out.append(kStandardInputIs).append(StreamWhat(input, owned)).append(kCouldNotBeRead);
  AppendSystemText(out, run.keyInputError);
  out.append(kAnswerAnotherWay);
}

// A line too long: its number and what was read of it, and the line
// feeds that show a file with Linux line ends. True when it told of them.
bool AppendLongLine(std::string& out, const RunKnowledge& run) {
  out.append(run.sourceName).append(kLongLine);
  out.append(std::to_string(static_cast<std::int64_t>(run.lineCounter) + 1));
  out.append(kAtLeast).append(std::to_string(run.longLineBytes)).append(kBytesLong);
  out.append(std::to_string(kLongestLine)).append(kAtMost);
  if (run.lineFeeds == 0) {
    out.append(kSplitTheLine);
    return false;
  }
  // Until the scan has finished, the unread part may hold more line feeds, so the count is only a
  // lower bound: 3 reads "at least 3 line feeds".
  out.append(kHoldsLineFeeds).append(run.scanFinished ? std::string_view() : kAtLeastCount);
  out.append(std::to_string(run.lineFeeds)).append(run.lineFeeds == 1 ? kOneLineFeed : kLineFeeds);
  out.append(kLineFeedsRead);
  return true;
}

void AppendOutOfMemory(std::string& out, const FailureRecord& failure, const RunKnowledge& run,
                       ReasonLook& look) {
  out.append(kOutOfMemory);
  AppendPhase(out, failure, run);
  out.append(kAllocationFailed);
  // Without system facts nothing can be said about a limit, and the line stops at the failed
  // allocation.
  if (look.facts == nullptr) return;
  if (std::optional<std::uint64_t> limit = look.facts->AddressSpaceLimit()) {
    // Bytes are turned into KiB, the unit ulimit -v takes: 1073741824 becomes 1048576.
    out.append(kAddressSpaceLimit).append(std::to_string(*limit / 1024)).append(kKiBRaiseIt);
  } else {
    out.append(kNoAddressLimit);
  }
}

// A recorded cause explains a failure only if the numbers agree. A call that failed with 53 says
// nothing about a later failure 7, which then goes on to the other cases of AppendReason.
bool CauseTells(const FailureRecord& failure) {
  return failure.cause.call != FailedCall::kNone && failure.cause.number == failure.number;
}

// The reason of one failure, without the line's prefix; true when it told
// of the line feeds read into lines.
bool AppendReason(std::string& out, const FailureRecord& failure, const RunKnowledge& run,
                  ReasonLook& look) {
  out.append(std::to_string(failure.number)).append(kAfterNumber);
  // The first case that fits returns, so the order matters: a recorded cause names the very call
  // that failed and goes before anything inferred from the number and the region.
  if (CauseTells(failure)) {
    FailedCall call = failure.cause.call;
    if (call == FailedCall::kResolveName || call == FailedCall::kDevice) {
      AppendNameReason(out, failure.cause, look);
    } else {
      AppendFileReason(out, failure.cause, look);
    }
    return false;
  }
  bool beforeFiles = failure.region == ErrorRegion::kBeforeFiles;
  // Tried before the plain end of input, so that a read error is told as such even if
  // KeysEndedNumber maps it to that same number.
  if (beforeFiles && run.keyInputError != 0 &&
      failure.number == KeysEndedNumber(run.keyInputError)) {
    AppendAnswerUnreadable(out, run, look);
    return false;
  }
  // Only before the files are opened does this number mean that the prompt got no answer; in other
  // regions it falls through to its general meaning.
  if (beforeFiles && failure.number == error_number::kInputPastEnd) {
    AppendAnswerEnded(out, run, look);
    return false;
  }
  if (failure.number == error_number::kOutOfMemory) {
    AppendOutOfMemory(out, failure, run, look);
    return false;
  }
  // Both cases below speak of the line being read, which makes sense only while lines are still
  // coming.
  bool inScan = failure.region == ErrorRegion::kScan && !run.scanFinished;
  // The number alone does not prove a long line, since other bad arguments may raise it; a nonzero
  // longLineBytes does.
  if (inScan && failure.number == error_number::kArgumentOutOfRange && run.longLineBytes > 0) {
    return AppendLongLine(out, run);
  }
  // During the scan an overflow is put down to the line counter, whose limit prints as 2147483647.
  if (inScan && failure.number == error_number::kOverflow) {
    out.append(run.sourceName).append(kMoreLines);
    out.append(std::to_string(std::numeric_limits<std::int32_t>::max())).append(kMostLines);
    return false;
  }
  // The general form, as in "permission denied while VORNALIX.RPT was opened" for number 70 in the
  // region kOpenReport.
  out.append(Meaning(failure.number)).append(kBeforeWhere);
  AppendPhase(out, failure, run);
  return false;
}

}  // namespace

bool AppendFailureLine(std::string& out, const FailureRecord& first, const FailureRecord* second,
                       const RunKnowledge& run, ReasonLook& look) {
  // The string may already hold text of the caller's, which the replacement of control bytes below
  // must leave alone.
  std::size_t start = out.size();
  out.append(kLinePrefix);
  bool lineFeedsTold = AppendReason(out, first, run, look);
  if (second != nullptr) {
    out.append(kThenSecond);
    // AppendReason has to stand on the left of ||. The other way round, a first reason that told
    // of line feeds would skip the call, and the second failure would lack its text.
    lineFeedsTold = AppendReason(out, *second, run, look) || lineFeedsTold;
  }
  // Names and paths come from outside: a control byte in them would end
  // the line or reach the terminal as a command.
  for (std::size_t i = start; i < out.size(); ++i) {
    auto byte = static_cast<unsigned char>(out[i]);
    // Done once over the joined text, so that it covers names from every source. Bytes from 0x80
    // up stay, which keeps UTF-8 names readable.
    if (byte < 0x20 || byte == 0x7F) out[i] = kShownForControlByte;
  }
  // Added after the loop, which would otherwise turn the line end into a question mark too.
  out.append(kLineEnd);
  return lineFeedsTold;
}

}  // namespace vornalix
