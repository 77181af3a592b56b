#pragma once
// Every line the program writes on standard error, as a table of whole
// sentences with named holes: the reason (what happened) and, apart from
// it, the hint (what to do). A line is one row with its holes filled in:
// the reason, the row's joint and the hint.
//
// In a row's texts, {hole} stands for the field of that name in Holes, and
// [[ ... ]] is a part that is left out, with its words, when a hole in it is
// empty (such parts may nest). A hint that is left empty takes its joint
// with it. The table is checked when the program is built: every hole has a
// field, and every part is closed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vornalix {

// The row of every line, in the order of the table.
enum class Sentence {
  // The frame of a failure's line, around its reasons.
  kErrorLine,
  kErrorLineThenSecond,
  kReasonLost,
  kCannotStart,
  // Where in the run a failure arose.
  kPhaseBeforeFiles,
  kPhaseOpenSource,
  kPhaseOpenReport,
  kPhaseScan,
  kPhaseAfterScan,
  kPhaseConflictLine,
  kPhaseEndOfRun,

  // The answer to the prompt.
  kTerminalEnded,
  kAnswerEndedBeforeAnswer,
  kAnswerEndedBeforeAnother,
  kAnswerEndedAfterTyping,
  kAnswerEndedBeforeReturn,
  kAnswerUnreadable,
  kAnswerRefusedThen,
  kGivenNameRefusedThen,
  kPipedEndsWithReturn,
  kEndPipedWithReturn,
  kFileEndsWithLineFeeds,
  kEndAnswerInFile,
  kGiveNameFirst,
  kInputFile,
  kInputDirectory,

  // The scan, and failures that no record explains.
  kLongLine,
  kLongLineOfLinuxText,
  kTooManyLines,
  kOutOfMemoryUnderLimit,
  kOutOfMemoryWithoutLimit,
  kOutOfMemory,
  kFailedAt,
  kLineFeedCount,
  kOneLineFeed,

  // A name that leads to no file.
  kNoSuchDrive,
  kBadCharacter,
  kColonAfterDriveOnly,
  kTwoDots,
  kCutToTwoDots,
  kPathTooLong,
  kNoWorkingDirectory,
  kNoDirectory,
  kNotADirectory,
  kDirectoryNotListed,
  kNoValidName,
  kNoFile,
  kNoFileButOneWithoutExtension,
  kDeviceForOutputOnly,
  kDeviceNotOpened,
  kNoPipeDevice,
  kFileWithoutShortName,
  kDirectoryWithoutShortName,
  kRenameFileWithoutShortName,
  kRenameDirectoryWithoutShortName,
  kFileWithoutShortNameOfLinuxText,
  kNoFileButDotKeepsExtension,

  // What the system answered for a file.
  kSourceIsDirectory,
  kOutputIsDirectory,
  kSourceNotRegular,
  kOutputNotRegular,
  kLinkOfAnotherUser,
  kLinkToFileOfAnotherUser,
  kFileOfAnotherUser,
  kLinkToFileWithMoreNames,
  kFileWithMoreNames,
  kPseudoFile,
  kCannotCreate,
  kCannotCreateInDirectory,
  kReadOnlyFile,
  kRefusedByOwner,
  kRefusedOnPath,
  kReadOnlyFileSystem,
  kInUse,
  kNoFreeHandle,
  kNoRoomForEntry,
  kDanglingLink,
  kCannotFollow,
  kSystemOutOfMemory,
  kInputOutputError,
  kNoMedium,
  kUnknownMedium,
  kCouldNot,
  kWrittenByAnotherRun,
  kSourceLocked,
  kOutputLocked,
  kSameFileAsReport,
  kSameFileAsSource,
  kFileSizeLimitReached,
  kQuotaReached,
  kNoSpaceLeft,
  kDiskFilled,
  kKeptNothing,
  kKeptBytes,

  // Notes on the source, once the run is over.
  kTokenizedSource,
  kProtectedSource,
  kBinaryImageSource,
  kLinuxLineEnds,
  kConvertInPlaceNote,
  kConvertLinkNote,
  kConvertInPlace,
  kConvertLink,
  kBatchFromEarlierRun,

  // Notes on what the rules' patterns cannot see, once a normal run is over.
  kNamedLine,
  kTwoNamedLines,
  kThreeNamedLines,
  kNamedLinesAndMore,
  kRuledOutByOneFalseAlarm,
  kRuledOutByFalseAlarms,
  kMatchInQuotedText,
  kMatchInComment,
  kMatchInData,
  kMatchInLongerName,
  kInputReadsAFile,
  kInputReadsOnlyStrings,
  kFormOnLineForStub,
  kFormOnLinesForStub,
  kFormOnLineForStubs,
  kFormOnLinesForStubs,
  kIncludeBesideSource,
  kIncludeNotBesideSource,
  kIncludeAtPath,
  kIncludeNotAtPath,
  kIncludeNotLookedFor,
  kOneMoreInclude,
  kMoreIncludes,

  // Lines of a run refused at the start, and of --help and --version.
  kUnknownOption,
  kSecondName,
  kGivenNameTooLong,
  kGivenNameDropsByte,
  kGivenNameHoldsComma,
  kGivenNameTextAfterQuote,
  kGivenNameEmpty,
  kGivenNameBlank,
  kOneMoreByte,
  kMoreBytes,
  kGiveAShortLink,
  kRenameTheFile,
  kNameInPlainBytes,
  kGiveTheCommaAShortLink,
  kStreamOnOutputFile,
  kCannotWriteAnswer,

  kCount,  // not a row: the number of rows
};

// How a row's hint follows its reason.
enum class Joint {
  kSemicolon,  // "reason; hint"
  kColon,      // "reason: hint"
  kSentence,   // "Reason. Hint.": a hint of its own sentence
};

struct SentenceRow {
  Sentence sentence;
  std::string_view reason;
  std::string_view hint = {};
  Joint joint = Joint::kSemicolon;
};

// The facts a line is made from, one field per hole. Names, paths and the
// other texts from outside are put in as they are: the writer of the line
// shows their control bytes as '?'.
struct Holes {
  // The failure and where it arose.
  std::string number;
  std::string reason;
  std::string secondNumber;
  std::string secondReason;
  std::string meaning;
  std::string phase;
  // The source and the scan.
  std::string source;
  std::string line;
  std::string bytes;
  std::string longest;
  std::string lineFeeds;
  std::string count;
  std::string most;
  std::string saveName;
  // The answer to the prompt.
  std::string input;
  std::string typed;
  std::string refused;
  std::string rule;
  std::string example;
  std::string word;
  // A name and the file it leads to.
  std::string subject;
  std::string name;
  std::string path;
  std::string directory;
  std::string part;
  std::string character;
  std::string cut;
  std::string length;
  std::string drive;
  std::string device;
  std::string entry;
  std::string link;
  std::string quoted;
  std::string shortName;
  std::string base;
  std::string target;
  std::string kind;
  std::string fileSystem;
  std::string owner;
  std::string user;
  std::string verb;
  std::string access;
  std::string doing;
  std::string system;
  // Limits, processes and the room of the disk.
  std::string limit;
  std::string kept;
  std::string reserve;
  std::string pid;
  std::string process;
  std::string command;
  std::string earlier;
  // A run refused at the start.
  std::string argument;
  std::string byte;
  std::string place;
  std::string others;
  std::string stream;
  std::string output;
  // The notes on what the rules' patterns cannot see.
  std::string stub;
  std::string otherStub;
  std::string lines;
  std::string secondLine;
  std::string lastLine;
  std::string match;
  std::string clause;
  std::string use;
  std::string form;
  std::string qualifier;
  std::string file;
};

// A line to be written: a row, the row whose hint it takes (its own,
// unless another is named), and the facts of its holes.
struct Said {
  Sentence sentence = Sentence::kCount;
  Holes holes{};
  Sentence hintFrom = Sentence::kCount;
};

// The row of a sentence.
const SentenceRow& RowOf(Sentence sentence);

// Appends the row's reason, its joint and its hint (the hint of hintFrom's
// row in place of its own, when given) with the holes filled in.
void AppendSentence(std::string& out, Sentence sentence, const Holes& holes);
void AppendSentence(std::string& out, Sentence sentence, Sentence hintFrom, const Holes& holes);
void AppendSaid(std::string& out, const Said& said);
// Fills the holes of one text of a row.
void AppendFilled(std::string& out, std::string_view text, const Holes& holes);
// The same into a buffer of a fixed size, where nothing may be allocated:
// the length written, cut at the end of the buffer.
std::size_t FillSentenceInto(char* buffer, std::size_t size, Sentence sentence, const Holes& holes);

// "3 line feeds", "1 line feed", or "at least 3 line feeds" when the count
// is not exact.
std::string LineFeedsPhrase(std::uint64_t count, bool exact);

}  // namespace vornalix
