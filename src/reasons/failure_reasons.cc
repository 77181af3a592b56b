#include "reasons/failure_reasons.h"

#include <utility>

#include "linkbatch/link_batch.h"
#include "platform/error_numbers.h"
#include "reasons/file_reasons.h"
#include "reasons/line_end_advice.h"
#include "reasons/name_reasons.h"
#include "reasons/program_lines.h"
#include "scanner/line_reader.h"
#include "scanner/scan_state.h"

namespace vornalix {

namespace {

using S = Sentence;

// Why an answer met "Redo from start".
constexpr std::string_view kCommaOutsideQuotes = "a comma outside double quotes";
constexpr std::string_view kTextAfterQuote = "text after the closing double quote";
// What standard input was.
constexpr std::string_view kAPipe = "a pipe";
constexpr std::string_view kASocket = "a socket";
constexpr std::string_view kAFile = "a file";
constexpr std::string_view kADirectory = "a directory";
constexpr std::string_view kADevice = "a device";
constexpr std::string_view kTheTerminal = "the terminal";
constexpr std::string_view kOfAnUnknownKind = "of an unknown kind";
// What a failure whose number has no meaning of its own is called.
constexpr std::string_view kAFailure = "a failure";
// Stands in a printf example when the answer cannot.
constexpr std::string_view kExampleAnswer = "prog";
constexpr std::size_t kBytesPerKiB = 1024;

std::string Filled(Sentence sentence, const Holes& holes) {
  std::string text;
  AppendSentence(text, sentence, holes);
  return text;
}

// Where in the run a failure arose, as words.
std::string PhaseText(const FailureRecord& failure, const RunFacts& run) {
  Holes holes;
  holes.source = std::string(run.sourceName);
  switch (failure.region) {
    case ErrorRegion::kBeforeFiles: return Filled(S::kPhaseBeforeFiles, holes);
    case ErrorRegion::kOpenSource: return Filled(S::kPhaseOpenSource, holes);
    case ErrorRegion::kOpenReport: return Filled(S::kPhaseOpenReport, holes);
    case ErrorRegion::kScan:
      if (run.scanFinished) return Filled(S::kPhaseAfterScan, holes);
      holes.line = std::to_string(static_cast<std::int64_t>(run.lineCounter) + 1);
      return Filled(S::kPhaseScan, holes);
    case ErrorRegion::kConflictLine: return Filled(S::kPhaseConflictLine, holes);
    case ErrorRegion::kEndOfRun: return Filled(S::kPhaseEndOfRun, holes);
  }
  return {};
}

std::string InputText(const StreamFacts& input) {
  Holes holes;
  holes.path = input.path;
  switch (input.type) {
    case StreamType::kPipe: return std::string(kAPipe);
    case StreamType::kSocket: return std::string(kASocket);
    case StreamType::kFile:
      return input.path.empty() ? std::string(kAFile) : Filled(S::kInputFile, holes);
    case StreamType::kDirectory:
      return input.path.empty() ? std::string(kADirectory) : Filled(S::kInputDirectory, holes);
    case StreamType::kDevice: return input.path.empty() ? std::string(kADevice) : input.path;
    case StreamType::kTerminal: return std::string(kTheTerminal);
    case StreamType::kUnknown: break;
  }
  return std::string(kOfAnUnknownKind);
}

// The answer as it may stand in a printf example: the one typed so far
// when printf takes it as it is, else a made-up one.
std::string_view ExampleAnswer(const AnswerFacts& answer) {
  if (answer.entryLine.empty()) return kExampleAnswer;
  for (char c : answer.entryLine) {
    if (c == '\'' || c == '\\' || c == '%' || c == ',' || c == '"' ||
        static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return kExampleAnswer;
  }
  return answer.entryLine;
}

StreamFacts StandardInput(ReasonLook& look) {
  return look.facts != nullptr ? look.facts->StandardInput() : StreamFacts{};
}

// How an answer that the input ended goes on: what to do, by what the
// input is.
Sentence EndedAnswerHint(StreamType input, const AnswerFacts& answer) {
  switch (input) {
    case StreamType::kPipe:
      return answer.lineFeedLast ? S::kPipedEndsWithReturn : S::kEndPipedWithReturn;
    case StreamType::kFile:
      return answer.lineFeedLast ? S::kFileEndsWithLineFeeds : S::kEndAnswerInFile;
    default: return S::kGiveNameFirst;
  }
}

// The input ended before an answer was accepted (62).
std::string AnswerEndedReason(const RunFacts& run, ReasonLook& look) {
  AnswerFacts none;
  const AnswerFacts& answer = run.answer != nullptr ? *run.answer : none;
  StreamFacts input = StandardInput(look);
  std::string ended;
  if (input.type == StreamType::kTerminal) {
    ended = Filled(S::kTerminalEnded, {});
  } else {
    Said said;
    said.holes.input = InputText(input);
    std::string_view example = ExampleAnswer(answer);
    said.holes.example = std::string(example);
    said.holes.word = ShellWord(example);
    if (!answer.answerStarted) {
      said.sentence =
          answer.refusedEntry.empty() ? S::kAnswerEndedBeforeAnswer : S::kAnswerEndedBeforeAnother;
    } else if (!answer.entryLine.empty()) {
      said.sentence = S::kAnswerEndedAfterTyping;
      said.holes.typed = ShellQuoted(answer.entryLine);
    } else {
      said.sentence = S::kAnswerEndedBeforeReturn;
    }
    said.hintFrom = EndedAnswerHint(input.type, answer);
    AppendSaid(ended, said);
  }
  if (answer.refusedEntry.empty()) return ended;
  // An answer met with "Redo from start" before the input ended, and why.
  Holes holes;
  holes.refused = ShellQuoted(answer.refusedEntry);
  std::size_t first = answer.refusedEntry.find_first_not_of(' ');
  bool quoted = first != std::string::npos && answer.refusedEntry[first] == '"';
  holes.rule = std::string(quoted ? kTextAfterQuote : kCommaOutsideQuotes);
  holes.reason = std::move(ended);
  return Filled(answer.givenAnswerRefused ? S::kGivenNameRefusedThen : S::kAnswerRefusedThen,
                holes);
}

std::string AnswerUnreadableReason(const RunFacts& run, ReasonLook& look) {
  Holes holes;
  holes.input = InputText(StandardInput(look));
  holes.system = SystemText(run.keyInputError);
  return Filled(S::kAnswerUnreadable, holes);
}

// A line too long: its number and what was read of it, and the line
// feeds that show a file with Linux line ends, with the command that
// converts it.
Said LongLineReason(const RunFacts& run, ReasonLook& look) {
  Said said{run.lineFeeds == 0 ? S::kLongLine : S::kLongLineOfLinuxText};
  said.holes.source = std::string(run.sourceName);
  said.holes.line = std::to_string(static_cast<std::int64_t>(run.lineCounter) + 1);
  said.holes.bytes = std::to_string(run.longLineBytes);
  said.holes.longest = std::to_string(kLongestLine);
  if (run.lineFeeds == 0) return said;
  said.holes.lineFeeds = LineFeedsPhrase(run.lineFeeds, run.scanFinished);
  LineEndAdvice advice = AdviceForLinuxLineEnds(run.sourcePath, look);
  said.hintFrom = advice.reason;
  said.holes.command = advice.command;
  return said;
}

Said OutOfMemoryReason(const FailureRecord& failure, const RunFacts& run, ReasonLook& look) {
  Said said{S::kOutOfMemory};
  said.holes.phase = PhaseText(failure, run);
  if (look.facts == nullptr) return said;
  if (std::optional<std::uint64_t> limit = look.facts->AddressSpaceLimit()) {
    said.sentence = S::kOutOfMemoryUnderLimit;
    said.holes.limit = std::to_string(*limit / kBytesPerKiB);
  } else {
    said.sentence = S::kOutOfMemoryWithoutLimit;
  }
  return said;
}

bool CauseTells(const FailureRecord& failure) {
  return failure.cause.call != FailedCall::kNone && failure.cause.number == failure.number;
}

// The reason of one failure, and whether it told of the line feeds read
// into lines.
struct Reason {
  std::string text;
  bool lineFeedsTold = false;
};

Reason SaidReason(const Said& said) {
  Reason reason;
  AppendSaid(reason.text, said);
  reason.lineFeedsTold = said.sentence == S::kLongLineOfLinuxText;
  return reason;
}

// What is said of one failure: the channels' record when it tells of it,
// else what the run knew.
Reason ReasonOf(const FailureRecord& failure, const RunFacts& run, ReasonLook& look) {
  if (CauseTells(failure)) {
    FailedCall call = failure.cause.call;
    bool ofName = call == FailedCall::kResolveName || call == FailedCall::kDevice;
    return SaidReason(ofName ? NameReason(failure.cause, look) : FileReason(failure.cause, look));
  }
  bool beforeFiles = failure.region == ErrorRegion::kBeforeFiles;
  if (beforeFiles && run.keyInputError != 0 &&
      failure.number == KeysEndedNumber(run.keyInputError)) {
    return {AnswerUnreadableReason(run, look)};
  }
  if (beforeFiles && failure.number == error_number::kInputPastEnd)
    return {AnswerEndedReason(run, look)};
  if (failure.number == error_number::kOutOfMemory)
    return SaidReason(OutOfMemoryReason(failure, run, look));
  bool inScan = failure.region == ErrorRegion::kScan && !run.scanFinished;
  if (inScan && failure.number == error_number::kArgumentOutOfRange && run.longLineBytes > 0)
    return SaidReason(LongLineReason(run, look));
  Said said{S::kFailedAt};
  if (inScan && failure.number == error_number::kOverflow) {
    said.sentence = S::kTooManyLines;
    said.holes.source = std::string(run.sourceName);
    said.holes.most = std::to_string(kMostLines);
    return SaidReason(said);
  }
  std::string_view meaning = ErrorNumberMeaning(failure.number);
  said.holes.meaning = std::string(meaning.empty() ? kAFailure : meaning);
  said.holes.phase = PhaseText(failure, run);
  return SaidReason(said);
}

// Whether this run wrote the STUB.BAT that is there: it reached the end of
// the run, or the failure was a write of the batch file itself.
bool WroteTheBatchFile(const FailureRecord& failure) {
  if (failure.region == ErrorRegion::kEndOfRun) return true;
  const FailureCause& cause = failure.cause;
  return CauseTells(failure) && cause.name == kBatchFileName &&
         (cause.call == FailedCall::kWrite || cause.call == FailedCall::kClose);
}

// A STUB.BAT file left from an earlier run stands beside the new report;
// the line says so, unless the failure itself is about STUB.BAT, or that is
// a link.
std::string EarlierBatchFile(const FailureRecord& failure, ReasonLook& look) {
  if (WroteTheBatchFile(failure)) return {};
  if (CauseTells(failure) && failure.cause.name == kBatchFileName) return {};
  std::string batch(kBatchFileName);
  if (look.files.Status(batch).kind != EntryKind::kFile) return {};
  if (look.facts != nullptr && look.facts->LinkTarget(batch)) return {};
  std::string text;
  AppendSentence(text, S::kBatchFromEarlierRun, {});
  return text;
}

}  // namespace

bool AppendFailureLine(std::string& out, const FailureRecord& first, const FailureRecord* second,
                       const RunFacts& run, ReasonLook& look) {
  Reason firstReason = ReasonOf(first, run, look);
  Holes holes;
  holes.number = std::to_string(first.number);
  holes.reason = std::move(firstReason.text);
  bool lineFeedsTold = firstReason.lineFeedsTold;
  if (second != nullptr) {
    Reason secondReason = ReasonOf(*second, run, look);
    holes.secondNumber = std::to_string(second->number);
    holes.secondReason = std::move(secondReason.text);
    lineFeedsTold = lineFeedsTold || secondReason.lineFeedsTold;
  }
  holes.earlier = EarlierBatchFile(first, look);
  AppendProgramLine(out, second != nullptr ? S::kErrorLineThenSecond : S::kErrorLine, holes);
  return lineFeedsTold;
}

}  // namespace vornalix
