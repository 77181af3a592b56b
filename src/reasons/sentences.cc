/*
 * Turns a Sentence and its Holes into English text: a reason and, where there is one, a hint on
 * what to do about it. The wording lies in one constant table, whose texts carry {hole} names and
 * optional [[parts]] that drop out when a hole of theirs is empty. The entry functions look up a
 * row, or two when the hint comes from another sentence, and FillSentence sends both texts through
 * FillPart into a FilledOut: a string, a fixed buffer or a counter. The table's order, hole names
 * and brackets are proved while compiling, so the filling code looks rows and fields up without
 * checks of its own. Nothing here changes state beyond the caller's string or buffer.
 */
#include "reasons/sentences.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace vornalix {

namespace {

using S = Sentence;
// The joint is read from the row that gives the hint, not from the one that gives the reason. A
// row that names this one puts ": " before its hint.
constexpr Joint kColon = Joint::kColon;
// Only a blank goes before such a hint, so the hint starts with a capital and the reason before it
// has to end with its own full stop, as the one of kLinuxLineEnds does.
constexpr Joint kOwnSentence = Joint::kSentence;

// The hints named here are templates like the rows' own texts and go through FillPart, so a brace
// would open a hole. The single brackets in this one are copied as they stand; two of a kind side
// by side would be taken for the mark of an optional part.
constexpr std::string_view kUsageHint =
    "usage: vornalix [--plain] [--] [NAME], vornalix --help or vornalix --version";
// Shared by the three rows for devices that cannot serve as a source, so that they end in the same
// advice.
constexpr std::string_view kOnlyKeyboardHint =
    "only KYBD: (standard input) can be read as a source";
// For a file that another process holds for now: waiting is enough, so removal is not advised,
// unlike in the next hint.
constexpr std::string_view kWaitOrMoveHint = "wait for it to end, or run in another directory";
// For an output name taken by a directory or by something that is not a regular file, where
// waiting would change nothing.
constexpr std::string_view kRemoveOrMoveHint = "remove it, or run in another directory";
// Shared by the rows for a full disk and a reached quota. The row for the file-size limit has its
// own hint, since freeing space does not raise that limit.
constexpr std::string_view kFreeSpaceHint = "free some space and run again";
// For the five rows about links and files in a directory that others may write; in a directory of
// the user's own, the condition they describe does not arise.
constexpr std::string_view kOwnDirectoryHint = "remove it, or run in a directory of your own";
// Begins in lower case because it follows a joint within a sentence. kLinuxLineEnds spells out
// nearly the same advice with a capital and a full stop, as its hint stands as a sentence of its
// own.
constexpr std::string_view kConvertHint =
    "convert it first, for example with unix2dos (in the Debian package dos2unix)";
// Used after the reason that names the dropped byte, and also in a row without a reason, from
// which another sentence can borrow it.
constexpr std::string_view kPlainBytesHint = "give the name in bytes 32 to 127";
// Kept cautious, since the false alarms are found by likelihood: the reasons before it say what
// the match looks like, not that the stub is fit for use.
constexpr std::string_view kMayStillBeUsableHint = "it may still be usable";
// Ends each of the five notes on a single $INCLUDE line, whether or not the file was found. The
// other directory matters because a second run here would write the same two output names again.
constexpr std::string_view kScreenIncludeHint =
    "screen it in a run of its own from another directory, so that this run's VORNALIX.RPT and "
    "STUB.BAT stay as they are";
// Serves both the empty name and the name of blanks, which differ in their reason only.
constexpr std::string_view kNameTheSourceHint =
    "name the source to screen, as in vornalix prog, or run vornalix alone to be asked for it";

// One row per Sentence, in its order.
constexpr std::array<SentenceRow, static_cast<std::size_t>(S::kCount)> kSentences = {{
    {S::kErrorLine, "error {number}: {reason}[[; {earlier}]]"},
    {S::kErrorLineThenSecond,
     "error {number}: {reason}; then, while that failure was handled, error {secondNumber}: "
     "{secondReason}[[; {earlier}]]"},
    {S::kReasonLost, "error {number}: no memory was left to say more"},
    {S::kCannotStart,
     "error {number}: out of memory before the start: not even the {reserve} KiB the program "
     "keeps in reserve could be had",
     "raise the address-space limit (ulimit -v)"},
    {S::kPhaseBeforeFiles, "before the source was opened"},
    {S::kPhaseOpenSource, "while {source} was opened"},
    {S::kPhaseOpenReport, "while VORNALIX.RPT was opened"},
    {S::kPhaseScan, "while line {line} of {source} was scanned"},
    {S::kPhaseAfterScan, "after the scan"},
    {S::kPhaseConflictLine, "while a line of VORNALIX.RPT was written"},
    {S::kPhaseEndOfRun, "at the end of the run"},

    {S::kTerminalEnded, "the terminal ended (it hung up) before Enter ended the answer"},
    {S::kAnswerEndedBeforeAnswer, "standard input, {input}, ended before an answer came"},
    {S::kAnswerEndedBeforeAnother, "standard input, {input}, ended before another answer came"},
    {S::kAnswerEndedAfterTyping,
     "standard input, {input}, ended after {typed} before a carriage return ended the answer"},
    {S::kAnswerEndedBeforeReturn,
     "standard input, {input}, ended before a carriage return ended the answer"},
    {S::kAnswerUnreadable, "standard input, {input}, could not be read ({system})",
     "give the answer another way: type it, pipe it in, or give the name on the command line"},
    {S::kAnswerRefusedThen,
     "the answer {refused} was refused (Redo from start: {rule}), and then {reason}"},
    {S::kGivenNameRefusedThen,
     "the name {refused} given on the command line was refused (Redo from start: {rule}), and "
     "then {reason}"},
    {S::kPipedEndsWithReturn, "",
     "a piped answer ends with a carriage return, as in printf '{example}\\r' | vornalix, or "
     "give the name on the command line: vornalix {word}"},
    {S::kEndPipedWithReturn, "",
     "end a piped answer with a carriage return, as in printf '{example}\\r' | vornalix, or give "
     "the name on the command line: vornalix {word}"},
    {S::kFileEndsWithLineFeeds, "",
     "the file ends its lines with line feeds alone: end the answer with a carriage return "
     "(unix2dos converts the file), or give the name on the command line: vornalix {word}"},
    {S::kEndAnswerInFile, "",
     "end the answer in the file with a carriage return, or give the name on the command line: "
     "vornalix {word}"},
    {S::kGiveNameFirst, "",
     "give the name on the command line, as in vornalix {word}, or pipe the answer in, as in "
     "printf '{example}\\r' | vornalix"},
    {S::kInputFile, "the file {path}"},
    {S::kInputDirectory, "the directory {path}"},

    {S::kLongLine,
     "{source}: line {line} is at least {bytes} bytes long, and a line holds {longest} at most",
     "split the line"},
    {S::kLongLineOfLinuxText,
     "{source}: line {line} is at least {bytes} bytes long, and a line holds {longest} at most; "
     "the file holds {lineFeeds} without a carriage return, read into its lines: it has Linux "
     "line ends",
     kConvertHint},
    {S::kTooManyLines, "{source} has more than {most} lines, the most the line counter holds",
     "split the file"},
    {S::kOutOfMemoryUnderLimit, "out of memory {phase}: an allocation failed",
     "the address-space limit (ulimit -v) is {limit} KiB: raise it"},
    {S::kOutOfMemoryWithoutLimit, "out of memory {phase}: an allocation failed",
     "no address-space limit is set, so the system itself is short of memory"},
    {S::kOutOfMemory, "out of memory {phase}: an allocation failed"},
    {S::kFailedAt, "{meaning} {phase}"},
    {S::kLineFeedCount, "{count} line feeds"},
    {S::kOneLineFeed, "{count} line feed"},

    {S::kNoSuchDrive,
     "{name}: {drive} is no drive here: C: is the only one, C:\\ the Linux root and C: alone the "
     "working directory"},
    {S::kBadCharacter,
     "{name} is not a valid DOS name: {part} holds {character}, which DOS names cannot hold"},
    {S::kColonAfterDriveOnly,
     "{name} is not a valid DOS name: {part} holds {character}, which a DOS name holds only "
     "after a drive letter (C:)"},
    {S::kTwoDots,
     "{name} is not a valid DOS name: {part} has two dots, and a part of a DOS name has one at "
     "most"},
    {S::kCutToTwoDots,
     "{name} is not a valid DOS name: {part} has more than {most} characters before its dot, so "
     "DOS cuts it to {cut}, which has two dots"},
    {S::kPathTooLong,
     "{name}: its full DOS path would be {length} characters long (C:\\, the working directory "
     "up to {most} of them, and the name), and DOS allows {limit} at most",
     "use a shorter name, or change into the file's directory first"},
    {S::kNoWorkingDirectory, "{name}: the working directory cannot be read ({system})",
     "it may have been removed: change into another directory"},
    {S::kNoDirectory,
     "{name}: there is no directory {path}, under any case of its letters or as a DOS 8.3 name"},
    {S::kNotADirectory, "{name}: {path} is not a directory"},
    {S::kDirectoryNotListed, "{name}: the directory cannot be listed: {path} ({system})"},
    {S::kNoValidName, "{name} is not a valid DOS name"},
    {S::kNoFile,
     "{name}: there is no file {path}, under any case of its letters or as a DOS 8.3 name",
     "check the name and the directory"},
    {S::kNoFileButOneWithoutExtension,
     "{name}: there is no file {path}, under any case of its letters or as a DOS 8.3 name",
     "there is a file {entry} without an extension: type {base}. (with the final dot) to open "
     "it"},
    {S::kDeviceForOutputOnly, "{name}: {device} is a DOS device that only takes output",
     kOnlyKeyboardHint},
    {S::kDeviceNotOpened, "{name}: {device} is a DOS device that cannot be opened here",
     kOnlyKeyboardHint},
    {S::kNoPipeDevice, "{name}: PIPE: is no device here", kOnlyKeyboardHint},
    {S::kFileWithoutShortName, "",
     "the file {entry} in {directory} has no DOS 8.3 name: give it one with ln -s {quoted} "
     "{link}, then type {typed}"},
    {S::kDirectoryWithoutShortName, "",
     "the directory {entry} in {directory} has no DOS 8.3 name: give it one with ln -s {quoted} "
     "{link}, then type {typed}"},
    {S::kRenameFileWithoutShortName, "",
     "the file {entry} in {directory} has no DOS 8.3 name: rename it, or give it a short link "
     "(ln -s)"},
    {S::kRenameDirectoryWithoutShortName, "",
     "the directory {entry} in {directory} has no DOS 8.3 name: rename it, or give it a short "
     "link (ln -s)"},

    {S::kFileWithoutShortNameOfLinuxText, "",
     "the file {entry} in {directory} has no DOS 8.3 name, and Linux line ends: make a short copy "
     "with DOS line ends, {command}, then type {typed} (unix2dos is in the Debian package "
     "dos2unix)"},
    {S::kNoFileButDotKeepsExtension,
     "{name}: there is no file {path}, under any case of its letters or as a DOS 8.3 name",
     "the dot of {part} keeps .BAS from being added to the name: type {typed}[[, or {word}]]"},
    {S::kSourceIsDirectory, "{subject}: {path} is a directory, not a file", "name a file in it"},
    {S::kOutputIsDirectory, "{subject}: {path} is a directory, not a file", kRemoveOrMoveHint},
    {S::kSourceNotRegular,
     "{subject}: {path} is {kind}, not a regular file; only regular files are read",
     "save what it gives in a file first, or type KYBD: and pipe it in", kColon},
    {S::kOutputNotRegular,
     "{subject}: {path} is {kind}, not a regular file; only regular files are written",
     kRemoveOrMoveHint},
    {S::kLinkOfAnotherUser,
     "{subject}: {path} is a symbolic link of user {owner} in {directory}, a directory that "
     "others may write, so it is not followed",
     kOwnDirectoryHint},
    {S::kLinkToFileOfAnotherUser,
     "{subject}: {path} is a symbolic link to a file of user {owner}, in {directory}, a "
     "directory that others may write, so it is not followed",
     kOwnDirectoryHint},
    {S::kFileOfAnotherUser,
     "{subject}: {path} is a file of user {owner} in {directory}, a directory that others may "
     "write, so nothing is written into it",
     kOwnDirectoryHint},
    {S::kLinkToFileWithMoreNames,
     "{subject}: {path} is a symbolic link to a file with more than one name (hard links), in "
     "{directory}, a directory that others may write, so it is not followed",
     kOwnDirectoryHint},
    {S::kFileWithMoreNames,
     "{subject}: {path} is a file with more than one name (hard links) in {directory}, a "
     "directory that others may write, where another user may have linked it, so nothing is "
     "written into it",
     kOwnDirectoryHint},
    {S::kPseudoFile,
     "{subject}: {path} is a file of the kernel's {fileSystem} file system, which may never end "
     "or may wait for more, so it is not read",
     "copy what you need of it into a regular file first"},
    {S::kCannotCreate, "{subject}: cannot create {path} ({system})"},
    {S::kCannotCreateInDirectory,
     "{subject}: cannot create {path} ({system}); the directory {directory} belongs to {owner}, "
     "and {user} may not write in it",
     "run vornalix in a directory you may write to", kColon},
    {S::kReadOnlyFile, "{subject}: {path} is read-only (its owner-write permission is off)",
     "make it writable (chmod u+w {word}) or remove it"},
    {S::kRefusedByOwner,
     "{subject}: Linux refused to {verb} {path} ({system}); it belongs to {owner}, and {user} "
     "may not {access} it"},
    {S::kRefusedOnPath,
     "{subject}: Linux refused to {verb} {path} ({system}); a directory on its path is closed to "
     "{user}"},
    {S::kReadOnlyFileSystem, "{subject}: {path} lies on a read-only file system",
     "run vornalix in a directory on a writable one", kColon},
    {S::kInUse, "{subject}: {path} is in use by another process ({system})"},
    {S::kNoFreeHandle, "{subject}: no file handle is free to {doing} {path} ({system})",
     "[[the open-files limit (ulimit -n) is {limit}: raise it]]"},
    {S::kNoRoomForEntry, "{subject}: there is no room for a new file in {directory} ({system})"},
    {S::kDanglingLink, "{subject}: {path} is a symbolic link to {target}, which does not exist",
     "remove the link, or create what it leads to"},
    {S::kCannotFollow, "{subject}: Linux cannot follow the path to {path} ({system})"},
    {S::kSystemOutOfMemory, "{subject}: the system ran out of memory for {path}"},
    {S::kInputOutputError,
     "{subject}: an I/O error, a disk or device failure, on {path} ({system})"},
    {S::kNoMedium, "{subject}: there is no medium in the drive of {path}"},
    {S::kUnknownMedium, "{subject}: the drive of {path} holds a medium of a type it does not know"},
    {S::kCouldNot, "{subject}: Linux could not {verb} {path}[[ ({system})]]"},
    {S::kWrittenByAnotherRun,
     "{subject}: {path} is being written by another run of vornalix (process {pid})",
     kWaitOrMoveHint},
    {S::kSourceLocked,
     "{subject}: {path} is locked by another process[[ (process {pid}[[, {process}]])]]",
     "wait until that program lets it go"},
    {S::kOutputLocked,
     "{subject}: {path} is locked by another process[[ (process {pid}[[, {process}]])]]",
     kWaitOrMoveHint},
    {S::kSameFileAsReport,
     "{subject}: {path} is the file this run writes as VORNALIX.RPT, which it cannot be too",
     "remove the link"},
    {S::kSameFileAsSource,
     "{subject}: {path} is the source this run reads, and the report cannot be its own source",
     "name another source"},
    {S::kFileSizeLimitReached,
     "{subject}: the file-size limit (ulimit -f) of {limit} bytes was reached while it was "
     "written[[ ({system})]][[; {kept}]]",
     "raise the limit (ulimit -f unlimited)"},
    {S::kQuotaReached,
     "{subject}: the disk quota of {user} was reached while it was written[[ ({system})]][[; "
     "{kept}]]",
     kFreeSpaceHint},
    {S::kNoSpaceLeft,
     "{subject}: no space is left on the file system of {directory} while it was written[[ "
     "({system})]][[; {kept}]]",
     kFreeSpaceHint},
    {S::kDiskFilled,
     "{subject}: the disk filled, or a quota was reached, while it was written[[ ({system})]][[; "
     "{kept}]]",
     kFreeSpaceHint},
    {S::kKeptNothing, "the file is left empty"},
    {S::kKeptBytes, "the file keeps the {bytes} bytes that reached the disk"},

    {S::kTokenizedSource, "{source} looks like a tokenized BASIC file",
     "save it as text (SAVE \"{saveName}\",A) and scan that."},
    {S::kProtectedSource,
     "{source} looks like a protected BASIC file, which cannot be listed or saved as text",
     "screen the program's text source instead."},
    {S::kBinaryImageSource, "{source} looks like a binary image of a BASIC program, not its text",
     "it must be saved as text where it was made; scan that."},
    {S::kLinuxLineEnds,
     "{source} has {lineFeeds} without a carriage return; it was read as DOS text, so those "
     "lines ran together.",
     "Convert it first, for example with unix2dos (in the Debian package dos2unix).", kOwnSentence},
    {S::kConvertInPlaceNote, "",
     "Convert it first: {command} changes the file in place (unix2dos is in the Debian package "
     "dos2unix).",
     kOwnSentence},
    {S::kConvertLinkNote, "",
     "Convert it first: {command} puts a converted copy in the place of the link (unix2dos is in "
     "the Debian package dos2unix).",
     kOwnSentence},
    {S::kConvertInPlace, "",
     "convert it first: {command} changes the file in place (unix2dos is in the Debian package "
     "dos2unix)"},
    {S::kConvertLink, "",
     "convert it first: {command} puts a converted copy in the place of the link (unix2dos is in "
     "the Debian package dos2unix)"},
    {S::kBatchFromEarlierRun, "the STUB.BAT here is from an earlier run, not this one"},

    {S::kNamedLine, "line {line}"},
    {S::kTwoNamedLines, "lines {line} and {lastLine}"},
    {S::kThreeNamedLines, "lines {line}, {secondLine} and {lastLine}"},
    {S::kNamedLinesAndMore, "lines {line}, {secondLine}, {lastLine} and {count} more"},
    {S::kRuledOutByOneFalseAlarm,
     "note: {stub} was ruled out only by {lines} of the source (as in VORNALIX.RPT), where "
     "{clause}",
     kMayStillBeUsableHint},
    {S::kRuledOutByFalseAlarms,
     "note: {stub} was ruled out only by {lines} of the source (as in VORNALIX.RPT), likely false "
     "alarms: on line {line}, {clause}",
     kMayStillBeUsableHint},
    {S::kMatchInQuotedText, "{match} stands in quoted text"},
    {S::kMatchInComment, "{match} stands in a comment"},
    {S::kMatchInData, "{match} stands in a DATA statement"},
    {S::kMatchInLongerName, "{match} is part of the name {name}"},
    {S::kInputReadsAFile, "{match} reads a file, not the keyboard"},
    {S::kInputReadsOnlyStrings, "{match} reads only strings"},
    {S::kFormOnLineForStub,
     "note: {lines} of the source {use} {form}[[ {qualifier}]], which the {stub} rule does not see",
     "check it before you link {stub}"},
    {S::kFormOnLinesForStub,
     "note: each of {lines} of the source {use} {form}[[ {qualifier}]], which the {stub} rule "
     "does not see",
     "check them before you link {stub}"},
    {S::kFormOnLineForStubs,
     "note: {lines} of the source {use} {form}[[ {qualifier}]], which the {stub} and {otherStub} "
     "rules do not see",
     "check it before you link {stub} or {otherStub}"},
    {S::kFormOnLinesForStubs,
     "note: each of {lines} of the source {use} {form}[[ {qualifier}]], which the {stub} and "
     "{otherStub} rules do not see",
     "check them before you link {stub} or {otherStub}"},
    {S::kIncludeBesideSource,
     "note: line {line} of the source includes {file} with $INCLUDE, which was not screened; a "
     "file of that name is in the source's directory: {path}",
     kScreenIncludeHint},
    {S::kIncludeNotBesideSource,
     "note: line {line} of the source includes {file} with $INCLUDE, which was not screened; no "
     "file of that name is in the source's directory, {directory}",
     kScreenIncludeHint},
    {S::kIncludeAtPath,
     "note: line {line} of the source includes {file} with $INCLUDE, which was not screened; the "
     "file is {path}",
     kScreenIncludeHint},
    {S::kIncludeNotAtPath,
     "note: line {line} of the source includes {file} with $INCLUDE, which was not screened; no "
     "file of that name is found",
     kScreenIncludeHint},
    {S::kIncludeNotLookedFor,
     "note: line {line} of the source includes {file} with $INCLUDE, which was not screened",
     kScreenIncludeHint},
    {S::kOneMoreInclude,
     "note: {count} more $INCLUDE metacommand includes a file that was not screened either"},
    {S::kMoreIncludes,
     "note: {count} more $INCLUDE metacommands include files that were not screened either"},

    {S::kUnknownOption, "unknown option '{argument}'", kUsageHint},
    {S::kSecondName, "a second name, '{argument}', while one source is screened at a time",
     kUsageHint},
    {S::kGivenNameTooLong,
     "the name given is {length} characters long, and the prompt takes {limit} at most",
     "give the file a shorter name, or a short link (ln -s), and name that"},
    {S::kGivenNameDropsByte,
     "the name {name} holds the byte {byte} at byte {place}[[ and {others}]], which the prompt "
     "drops: it takes bytes 32 to 127 only",
     kPlainBytesHint},
    {S::kGivenNameHoldsComma,
     "the name {name} holds a comma outside double quotes, where the prompt ends the answer and "
     "refuses it (Redo from start)",
     "no DOS name holds a comma, so such a file needs a short link (ln -s)"},
    {S::kGivenNameTextAfterQuote,
     "the name {name} has text after its closing double quote, which the prompt refuses (Redo "
     "from start)",
     "put all of the name inside the double quotes"},
    {S::kGivenNameEmpty, "the name given is empty", kNameTheSourceHint},
    {S::kGivenNameBlank, "the name given holds only blanks", kNameTheSourceHint},
    {S::kOneMoreByte, "{count} more such byte"},
    {S::kMoreBytes, "{count} more such bytes"},
    {S::kGiveAShortLink, "",
     "give the file a short link: ln -s {quoted} {link}, then run vornalix {word}"},
    {S::kRenameTheFile, "",
     "the file's own name holds a control byte, which a command cannot give safely: rename the "
     "file to a name of bytes 32 to 127"},
    {S::kNameInPlainBytes, "", kPlainBytesHint},
    {S::kGiveTheCommaAShortLink, "",
     "no DOS name holds a comma: give the file a short link, ln -s {quoted} {link}, then run "
     "vornalix {word}"},
    {S::kStreamOnOutputFile, "{stream} is {output}", "redirect it to another file"},
    {S::kCannotWriteAnswer, "cannot write the answer: {system}"},
}};

// The field of each hole.
constexpr auto kHoleFields = std::to_array<std::pair<std::string_view, std::string Holes::*>>({
    {"number", &Holes::number},
    {"reason", &Holes::reason},
    {"secondNumber", &Holes::secondNumber},
    {"secondReason", &Holes::secondReason},
    {"meaning", &Holes::meaning},
    {"phase", &Holes::phase},
    {"source", &Holes::source},
    {"line", &Holes::line},
    {"bytes", &Holes::bytes},
    {"longest", &Holes::longest},
    {"lineFeeds", &Holes::lineFeeds},
    {"count", &Holes::count},
    {"most", &Holes::most},
    {"saveName", &Holes::saveName},
    {"input", &Holes::input},
    {"typed", &Holes::typed},
    {"refused", &Holes::refused},
    {"rule", &Holes::rule},
    {"example", &Holes::example},
    {"word", &Holes::word},
    {"subject", &Holes::subject},
    {"name", &Holes::name},
    {"path", &Holes::path},
    {"directory", &Holes::directory},
    {"part", &Holes::part},
    {"character", &Holes::character},
    {"cut", &Holes::cut},
    {"length", &Holes::length},
    {"drive", &Holes::drive},
    {"device", &Holes::device},
    {"entry", &Holes::entry},
    {"link", &Holes::link},
    {"quoted", &Holes::quoted},
    {"shortName", &Holes::shortName},
    {"base", &Holes::base},
    {"target", &Holes::target},
    {"kind", &Holes::kind},
    {"fileSystem", &Holes::fileSystem},
    {"owner", &Holes::owner},
    {"user", &Holes::user},
    {"verb", &Holes::verb},
    {"access", &Holes::access},
    {"doing", &Holes::doing},
    {"system", &Holes::system},
    {"limit", &Holes::limit},
    {"kept", &Holes::kept},
    {"reserve", &Holes::reserve},
    {"pid", &Holes::pid},
    {"process", &Holes::process},
    {"command", &Holes::command},
    {"earlier", &Holes::earlier},
    {"argument", &Holes::argument},
    {"byte", &Holes::byte},
    {"place", &Holes::place},
    {"others", &Holes::others},
    {"stream", &Holes::stream},
    {"output", &Holes::output},
    {"stub", &Holes::stub},
    {"otherStub", &Holes::otherStub},
    {"lines", &Holes::lines},
    {"secondLine", &Holes::secondLine},
    {"lastLine", &Holes::lastLine},
    {"match", &Holes::match},
    {"clause", &Holes::clause},
    {"use", &Holes::use},
    {"form", &Holes::form},
    {"qualifier", &Holes::qualifier},
    {"file", &Holes::file},
});
// Compares sizes, as the language offers no count of a struct's fields. It works because Holes
// consists of strings alone: one more field makes Holes larger by one string, and the build stops
// until the table above has an entry for it. A field of another type would upset the sum.
static_assert(kHoleFields.size() * sizeof(std::string) == sizeof(Holes),
              "every field of Holes has the name of its hole");

// The blank at the end separates it from the number that LineFeedsPhrase puts behind it.
constexpr std::string_view kAtLeast = "at least ";
// Text between these marks stays only when each hole directly in it has a value. "could not {verb}
// {path}[[ ({system})]]" therefore ends after the path when system is empty, with no stray blank
// or empty parentheses, because these stand inside the part.
constexpr std::string_view kPartOpens = "[[";
// Both marks must stay two bytes long: MarkAt compares exactly two, and the loops below step over
// a mark by adding 2.
constexpr std::string_view kPartCloses = "]]";

// Gives a pointer to member, so that one table serves each Holes object. It is constexpr because
// the checks below run it on the hole names while compiling.
constexpr std::string Holes::*FieldOf(std::string_view hole) {
  for (const auto& [name, field] : kHoleFields) {
    if (name == hole) return field;
  }
  // Null tells WellFormed that a name is misspelt or has no field. HoleValue does not test for it,
  // so a text must have passed that check, or keep to the same names, before it is filled.
  return nullptr;
}

// Whether the two bytes at at are mark.
constexpr bool MarkAt(std::string_view text, std::size_t at, std::string_view mark) {
  // The length is tested first, so a bracket that is the text's last byte is no mark and nothing
  // behind the end is read.
  return at + 1 < text.size() && text[at] == mark[0] && text[at + 1] == mark[1];
}

// Whether a text's holes all have fields, each {hole} is closed and each
// part is closed once.
constexpr bool WellFormed(std::string_view text) {
  // Counts the parts that are open, as parts may nest: the rows for locked files put the process
  // name in a part inside the one for its number.
  int depth = 0;
  for (std::size_t at = 0; at < text.size();) {
    char c = text[at];
    // Only these four bytes mean something in a text; the rest is plain wording and is passed over
    // one byte at a time.
    if (c != '[' && c != ']' && c != '{' && c != '}') {
      ++at;
    } else if (MarkAt(text, at, kPartOpens)) {
      ++depth;
      at += 2;
    } else if (MarkAt(text, at, kPartCloses)) {
      // A close without an open part would end FillPart's outermost call early and lose the rest
      // of the sentence, so it is refused at once. A depth that came back to 0 later would hide
      // it.
      if (--depth < 0) return false;
      at += 2;
    } else if (c == '{') {
      std::size_t close = text.find('}', at);
      // The hole ends at the first closing brace, and what lies between must be exactly a field's
      // name. A hole with a blank, a bracket or a second opening brace in it is refused this way
      // too.
      if (close == std::string_view::npos ||
          FieldOf(text.substr(at + 1, close - at - 1)) == nullptr)
        return false;
      at = close + 1;
    } else if (c == '}') {
      // Holes are stepped over whole, so a closing brace met here belongs to none of them.
      return false;
    } else {
      // A lone bracket is ordinary text, as in the usage hint.
      ++at;
    }
  }
  // A part left open would make FillPart take all the text up to the end as belonging to it, and
  // drop it all when one hole is empty.
  return depth == 0;
}

// Whether the rows from one place up to another stand at their Sentence
// and are well formed. The table is checked in parts, so that no one
// constant expression takes more steps than a compiler allows it.
constexpr bool RowsWellFormed(std::size_t from, std::size_t to) {
  // The second bound lets the last range reach past the table, so the ranges need not be adjusted
  // to the exact number of rows.
  for (std::size_t i = from; i < to && i < kSentences.size(); ++i) {
    const SentenceRow& row = kSentences[i];
    // RowOf uses the enumerator as an index, so a row that is missing, doubled or out of order
    // would show the wrong sentence for those after it. Comparing each row with its place turns
    // that into a build error.
    if (static_cast<std::size_t>(row.sentence) != i) return false;
    // Both texts are tested, since both go through FillPart. An empty text passes: the loop does
    // not run and the depth is 0.
    if (!WellFormed(row.reason) || !WellFormed(row.hint)) return false;
  }
  return true;
}
// The size of one range. The assertions below walk the table in five of them, which gives room for
// 200 rows.
constexpr std::size_t kRowsCheckedAtOnce = 40;
// Without this, a row at place 200 or later would be compiled unchecked. When it fails, add an
// assertion for another range and raise the 5 together with it.
static_assert(kSentences.size() <= 5 * kRowsCheckedAtOnce, "check the table's new rows too");
// Covers places 0 to 39 and 40 to 79. The upper bound of a range is not part of it, so the next
// one starts at that same number.
static_assert(RowsWellFormed(0, kRowsCheckedAtOnce) &&
                  RowsWellFormed(kRowsCheckedAtOnce, 2 * kRowsCheckedAtOnce),
              "each row stands at its Sentence, and its holes have fields and its parts close");
// Covers places 80 to 119.
static_assert(RowsWellFormed(2 * kRowsCheckedAtOnce, 3 * kRowsCheckedAtOnce),
              "each row stands at its Sentence, and its holes have fields and its parts close");
// Covers places 120 to 159.
static_assert(RowsWellFormed(3 * kRowsCheckedAtOnce, 4 * kRowsCheckedAtOnce),
              "each row stands at its Sentence, and its holes have fields and its parts close");
// Covers places 160 to 199, as far as the table reaches.
static_assert(RowsWellFormed(4 * kRowsCheckedAtOnce, 5 * kRowsCheckedAtOnce),
              "each row stands at its Sentence, and its holes have fields and its parts close");

// Where filled text goes: a string, a fixed buffer, or only a count.
class FilledOut {
 public:
  virtual ~FilledOut() = default;
  // Receives the text piece by piece, in order. A piece may be empty, as between two holes side by
  // side, and an implementation must copy or count it during the call, since the view is not
  // promised to last longer.
  virtual void Append(std::string_view text) = 0;
};

// Adds to what the string already holds and never clears it, so callers can build a line from
// several sentences.
class StringOut : public FilledOut {
 public:
  explicit StringOut(std::string& out) : out_(out) {}
  void Append(std::string_view text) override { out_.append(text); }

 private:
  // The caller's string, which must outlive this object. It should not be a field of the Holes
  // being read, or a value would grow while it is filled in; the false-alarm notes use a second
  // Holes for their clause for such a case.
  std::string& out_;
};

// Writes into memory the caller owns and allocates nothing. Text beyond the room is dropped
// without an error, and no zero byte is put at the end, so length() is the only sign of where the
// text stops.
class BufferOut : public FilledOut {
 public:
  BufferOut(char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}
  void Append(std::string_view text) override {
    // With 10 bytes of room and 7 in use, a piece of 5 gives 3. The buffer is then full, and later
    // pieces give 0.
    std::size_t taken = std::min(text.size(), size_ - length_);
    std::memcpy(buffer_ + length_, text.data(), taken);
    // Grows by what was copied, not by the size of the piece, which keeps length_ at or below
    // size_. The subtraction above relies on this, as it is unsigned and would wrap round.
    length_ += taken;
  }
  std::size_t length() const { return length_; }

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t length_ = 0;
};

// Measures a text without storing it. FillSentence needs this to learn whether a hint comes to
// anything before it writes the joint.
class CountOut : public FilledOut {
 public:
  void Append(std::string_view text) override { count_ += text.size(); }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

// Both positions are those of the braces themselves. In "line {line}" they are 5 and 10, so the
// name is the 4 bytes from 6 on. The result refers into holes and lives as long as they do.
const std::string& HoleValue(std::string_view text, std::size_t open, std::size_t close,
                             const Holes& holes) {
  return holes.*FieldOf(text.substr(open + 1, close - open - 1));
}

// The position behind the part that begins at at (behind its "[["), or the
// text's end.
std::size_t PartEnd(std::string_view text, std::size_t at) {
  // Starts at 1 because the caller has already stepped over the opening mark.
  int depth = 1;
  while (at < text.size()) {
    // Near the end, substr gives a single byte, which equals neither mark, so the comparison needs
    // no bounds test of its own.
    if (text.substr(at, 2) == kPartOpens) {
      ++depth;
      at += 2;
    } else if (text.substr(at, 2) == kPartCloses) {
      at += 2;
      // The position has moved behind the mark before the depth is tested, so the caller goes on
      // with the text after the part. Closes of inner parts only lower the depth.
      if (--depth == 0) return at;
    } else {
      ++at;
    }
  }
  return at;
}

// Whether every hole of the text from at up to the close of its part is
// filled, apart from the parts inside it, which go or stay on their own.
bool PartFilled(std::string_view text, std::size_t at, const Holes& holes) {
  while (at < text.size()) {
    if (text.substr(at, 2) == kPartOpens) {
      // Jumps over the inner part, so an empty hole in it does not count against the outer one: a
      // lock whose process name is unknown can still show the process number.
      at = PartEnd(text, at + 2);
    } else if (text.substr(at, 2) == kPartCloses) {
      // Inner parts were jumped over, so this close is that of the part being asked about.
      return true;
    } else if (text[at] == '{') {
      std::size_t close = text.find('}', at);
      // A single empty hole is enough to drop the whole part, including its other holes that have
      // values.
      if (HoleValue(text, at, close, holes).empty()) return false;
      at = close + 1;
    } else {
      ++at;
    }
  }
  // Reached only when no close follows, which does not happen for a part of a checked text.
  return true;
}

// Fills the text from at up to the close of its part; the position behind
// the close.
std::size_t FillPart(FilledOut& out, std::string_view text, std::size_t at, const Holes& holes) {
  while (at < text.size()) {
    // Finds the next byte that may need treatment, so the plain wording before it goes out in one
    // piece. A closing brace is not searched for, as each one is consumed with its hole.
    std::size_t next = text.find_first_of("[]{", at);
    if (next == std::string_view::npos) next = text.size();
    out.Append(text.substr(at, next - at));
    at = next;
    if (at == text.size()) break;
    if (text.substr(at, 2) == kPartOpens) {
      at += 2;
      // Either way the position ends up behind the part. For "[[ (process {pid}[[,
      // {process}]])]]", pid 12 and process "cat" give " (process 12, cat)", and an empty process
      // gives " (process 12)". With an empty pid nothing is written, even if the process name is
      // known.
      at = PartFilled(text, at, holes) ? FillPart(out, text, at, holes) : PartEnd(text, at);
    } else if (text.substr(at, 2) == kPartCloses) {
      // Ends the call for this part and hands the position back to the call around it. In a
      // well-formed text the outermost call does not get here and runs to the end.
      return at + 2;
    } else if (text[at] == '{') {
      std::size_t close = text.find('}', at);
      // The value is written as it is and not searched for holes or marks, so a file name with
      // braces or double brackets comes out unchanged. Outside a part, an empty value leaves the
      // words around it standing.
      out.Append(HoleValue(text, at, close, holes));
      at = close + 1;
    } else {
      // A bracket that is no mark is copied alone. The step forward is needed, as the search would
      // otherwise find the same byte again without end.
      out.Append(text.substr(at, 1));
      ++at;
    }
  }
  return at;
}

// Each text brings its own blank, so neither the reason nor the hint should have one where they
// meet.
std::string_view JointText(Joint joint) {
  switch (joint) {
    case Joint::kSemicolon: return "; ";
    case Joint::kColon: return ": ";
    case Joint::kSentence: return " ";
  }
  // For a value outside the enumeration, which the switch lets through; the function must return
  // something on that path too.
  return "; ";
}

// The reason of row, then the hint of hintRow after its joint.
void FillSentence(FilledOut& out, const SentenceRow& row, const SentenceRow& hintRow,
                  const Holes& holes) {
  // The reason goes out before the hint is looked at, so with a small buffer it is the hint that
  // gets cut first.
  FillPart(out, row.reason, 0, holes);
  CountOut hintLength;
  // A hint can have text in the table and still come to nothing: that of kNoFreeHandle is one
  // optional part, which vanishes when limit is empty. Testing the row's text would then leave a
  // joint hanging at the end of the line.
  FillPart(hintLength, hintRow.hint, 0, holes);
  if (hintLength.count() == 0) return;
  // A row without a reason yields its hint alone, with no joint before it. The joint comes from
  // the hint's row because only that row knows whether its hint is a sentence of its own.
  if (!row.reason.empty()) out.Append(JointText(hintRow.joint));
  FillPart(out, hintRow.hint, 0, holes);
}

}  // namespace

// The sentence must be a real one: kCount has no row, and the index is not checked. The reference
// is to a constant and stays valid throughout the run.
const SentenceRow& RowOf(Sentence sentence) {
  return kSentences[static_cast<std::size_t>(sentence)];
}

// Adds no line end and no blank before the text; what stands between sentences is left to the
// caller.
void AppendSentence(std::string& out, Sentence sentence, const Holes& holes) {
  StringOut text(out);
  FillSentence(text, RowOf(sentence), RowOf(sentence), holes);
}

// Takes the reason from one row and the hint with its joint from the other; the first row's own
// hint is not shown. Both are filled from the same holes, so these must cover the two texts
// together.
void AppendSentence(std::string& out, Sentence sentence, Sentence hintFrom, const Holes& holes) {
  StringOut text(out);
  FillSentence(text, RowOf(sentence), RowOf(hintFrom), holes);
}

void AppendSaid(std::string& out, const Said& said) {
  StringOut text(out);
  // kCount stands for "no other row", meaning that the sentence keeps its own hint. It has to be
  // replaced here, before RowOf would use it as an index behind the table.
  Sentence hintFrom = said.hintFrom == Sentence::kCount ? said.sentence : said.hintFrom;
  FillSentence(text, RowOf(said.sentence), RowOf(hintFrom), said.holes);
}

// Fills a text that is not a row of the table. The checks made while compiling do not cover it, so
// the caller must use known hole names and close each hole and part.
void AppendFilled(std::string& out, std::string_view text, const Holes& holes) {
  StringOut filled(out);
  FillPart(filled, text, 0, holes);
}

// The result is the number of bytes written and at most size. When it equals size, the text may
// have been cut, possibly within a word.
std::size_t FillSentenceInto(char* buffer, std::size_t size, Sentence sentence,
                             const Holes& holes) {
  BufferOut out(buffer, size);
  FillSentence(out, RowOf(sentence), RowOf(sentence), holes);
  return out.length();
}

std::string LineFeedsPhrase(std::uint64_t count, bool exact) {
  Holes holes;
  // An inexact count of 3 gives "at least 3 line feeds", an exact one "3 line feeds". The prefix
  // goes into the hole with the number, so one pair of rows serves both cases.
  holes.count = (exact ? "" : std::string(kAtLeast)) + std::to_string(count);
  std::string phrase;
  // The number alone chooses the singular, so "at least 1 line feed" is possible, and 0 takes the
  // plural row.
  AppendSentence(phrase, count == 1 ? Sentence::kOneLineFeed : Sentence::kLineFeedCount, holes);
  return phrase;
}

}  // namespace vornalix
