#include "reasons/name_reasons.h"

#include <cctype>
#include <cerrno>

#include "platform/ascii.h"
#include "platform/dos_names.h"

namespace vornalix {

namespace {

constexpr std::string_view kNotAValidName = " is not a valid DOS name: ";
constexpr std::string_view kHolds = " holds ";
constexpr std::string_view kCannotHold = ", which DOS names cannot hold";
constexpr std::string_view kColonOnlyAfterDrive =
    ", which a DOS name holds only after a drive letter (C:)";
constexpr std::string_view kHasTwoDots = " has two dots, and a part of a DOS name has one at most";
constexpr std::string_view kMoreThanEight =
    " has more than 8 characters before its dot, so DOS cuts it to ";
constexpr std::string_view kWhichHasTwoDots = ", which has two dots";
constexpr std::string_view kPathTooLong = ": its full DOS path would be ";
constexpr std::string_view kCharactersLong =
    " characters long (C:\\, the working directory up to 64 of them, and the name), "
    "and DOS allows 129 at most; use a shorter name, or change into the file's directory first";
constexpr std::string_view kNoDrive =
    " is no drive here: C: is the only one, C:\\ the Linux root "
    "and C: alone the working directory";
constexpr std::string_view kNoWorkingDirectory = ": the working directory cannot be read";
constexpr std::string_view kMayBeRemoved =
    "; it may have been removed: change into another directory";
constexpr std::string_view kNoDirectory = ": there is no directory ";
constexpr std::string_view kAnySpelling = ", under any case of its letters or as a DOS 8.3 name";
constexpr std::string_view kNotADirectory = " is not a directory";
constexpr std::string_view kCannotList = ": the directory cannot be listed: ";
constexpr std::string_view kNoFile = ": there is no file ";
constexpr std::string_view kCheckName = "; check the name and the directory";
constexpr std::string_view kWithoutExtension = "; there is a file ";
constexpr std::string_view kTypeWithDot = " without an extension: type ";
constexpr std::string_view kToOpenIt = " (with the final dot) to open it";
constexpr std::string_view kLongNameFile = "; the file ";
constexpr std::string_view kLongNameDirectory = "; the directory ";
constexpr std::string_view kInDirectory = " in ";
constexpr std::string_view kHasNoShortName = " has no DOS 8.3 name: give it one with ln -s ";
constexpr std::string_view kThenType = ", then type ";
constexpr std::string_view kRenameIt =
    " has no DOS 8.3 name: rename it, or give it a short link (ln -s)";
constexpr std::string_view kDeviceWord = " is a DOS device";
constexpr std::string_view kOnlyOutput = " that only takes output";
constexpr std::string_view kCannotOpenDevice = " that cannot be opened here";
constexpr std::string_view kNoPipeDevice = ": PIPE: is no device here";
constexpr std::string_view kOnlyKeyboard = "; only KYBD: (standard input) can be read as a source";
constexpr std::string_view kSourceExtension = ".BAS";
constexpr std::string_view kIt = "it";
constexpr std::string_view kAControlCharacter = "a control character";
constexpr std::string_view kToListTheDirectory = "list the directory";
constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

// How a character that DOS names cannot hold is shown.
std::string ShownCharacter(char c) {
  if (static_cast<unsigned char>(c) < 0x20) return std::string(kAControlCharacter);
  if (c == '\'') return "\"'\"";
  return std::string("'") + c + "'";
}

// The directory that holds the part of the name that starts at partStart:
// the name up to there, resolved; nothing when that cannot be.
std::optional<std::string> DirectoryBefore(ReasonLook& look, std::string_view name,
                                           std::size_t partStart) {
  std::string_view prefix = name.substr(0, partStart);
  if (prefix.empty()) return std::string(".");
  HostPath directory = ResolveDosName(look.files, prefix, NameMatch::kDosForms);
  if (directory.errorNumber != 0) return std::nullopt;
  return directory.path;
}

std::string JoinedPath(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// A Linux entry whose long name is the typed part ignoring case, but which
// DOS cannot reach: where it is, and a short link that would reach it.
void AppendLongNameLook(std::string& out, const FailureCause& cause, ReasonLook& look) {
  const HostPath& problem = cause.resolution;
  std::string_view name = cause.name;
  std::string_view part = name.substr(problem.partStart, problem.partEnd - problem.partStart);
  std::optional<std::string> directory = DirectoryBefore(look, name, problem.partStart);
  if (!directory) return;
  std::vector<std::string> names;
  if (look.files.ListDirectory(*directory, names) < 0) return;
  for (const std::string& entry : names) {
    if (!EqualIgnoringCase(entry, part)) continue;
    EntryStatus status = look.files.Status(JoinedPath(*directory, entry));
    out.append(status.kind == EntryKind::kDirectory ? kLongNameDirectory : kLongNameFile);
    out.append(entry).append(kInDirectory).append(ShownPath(look, *directory));
    std::optional<std::string> shortName =
        SuggestShortName(entry, names, status.kind != EntryKind::kDirectory);
    if (!shortName) {
      out.append(kRenameIt);
      return;
    }
    out.append(kHasNoShortName).append(ShellQuoted(entry)).append(" ");
    out.append(ShellWord(JoinedPath(*directory, *shortName)));
    out.append(kThenType).append(name.substr(0, problem.partStart)).append(*shortName);
    out.append(name.substr(problem.partEnd));
    return;
  }
}

void AppendBadCharacter(std::string& out, const FailureCause& cause, ReasonLook& look) {
  const HostPath& problem = cause.resolution;
  std::string_view part =
      std::string_view(cause.name).substr(problem.partStart, problem.partEnd - problem.partStart);
  std::size_t bad = FirstBadNameCharacter(part);
  out.append(cause.name).append(kNotAValidName).append(part == cause.name ? kIt : part);
  out.append(kHolds);
  char c = bad != std::string_view::npos ? part[bad] : '?';
  out.append(ShownCharacter(c)).append(c == ':' ? kColonOnlyAfterDrive : kCannotHold);
  AppendLongNameLook(out, cause, look);
}

void AppendTwoPeriods(std::string& out, const FailureCause& cause, ReasonLook& look) {
  const HostPath& problem = cause.resolution;
  std::string part(
      std::string_view(cause.name).substr(problem.partStart, problem.partEnd - problem.partStart));
  out.append(cause.name).append(kNotAValidName);
  std::size_t firstDot = part.find('.');
  if (firstDot != std::string::npos && part.find('.', firstDot + 1) != std::string::npos) {
    out.append(part == cause.name ? kIt : part).append(kHasTwoDots);
  } else {
    std::string cut = part.substr(0, kBaseLength) + "." + part.substr(kBaseLength);
    out.append(part == cause.name ? kIt : part).append(kMoreThanEight).append(cut);
    out.append(kWhichHasTwoDots);
  }
  AppendLongNameLook(out, cause, look);
}

void AppendDeviceReason(std::string& out, const FailureCause& cause) {
  std::optional<DeviceWord> word = DeviceNameWord(cause.name);
  std::string device = cause.name.substr(0, 5);
  for (char& c : device) c = UpperAscii(c);
  out.append(cause.name).append(": ");
  if (word == DeviceWord::kPipe) {
    out.append(kNoPipeDevice.substr(2));
  } else {
    out.append(device).append(kDeviceWord);
    bool outputOnly = word == DeviceWord::kScrn || word == DeviceWord::kCons;
    out.append(outputOnly ? kOnlyOutput : kCannotOpenDevice);
  }
  out.append(kOnlyKeyboard);
}

}  // namespace

void AppendNameReason(std::string& out, const FailureCause& cause, ReasonLook& look) {
  if (cause.call == FailedCall::kDevice) {
    AppendDeviceReason(out, cause);
    return;
  }
  const HostPath& problem = cause.resolution;
  switch (problem.problem) {
    case NameProblem::kOtherDrive:
      out.append(cause.name).append(": ").append(cause.name.substr(0, 2)).append(kNoDrive);
      return;
    case NameProblem::kBadCharacter: AppendBadCharacter(out, cause, look); return;
    case NameProblem::kTwoPeriods: AppendTwoPeriods(out, cause, look); return;
    case NameProblem::kPathTooLong:
      out.append(cause.name).append(kPathTooLong).append(std::to_string(problem.fullPathLength));
      out.append(kCharactersLong);
      return;
    case NameProblem::kNoWorkingDirectory:
      out.append(cause.name).append(kNoWorkingDirectory);
      AppendSystemText(out, problem.error);
      out.append(kMayBeRemoved);
      return;
    case NameProblem::kMissingDirectory:
      out.append(cause.name).append(kNoDirectory).append(ShownPath(look, problem.place));
      out.append(kAnySpelling);
      return;
    case NameProblem::kNotADirectory:
      out.append(cause.name).append(": ").append(ShownPath(look, problem.place));
      out.append(kNotADirectory);
      return;
    case NameProblem::kUnlistedDirectory:
      out.append(cause.name);
      if (problem.error == EMFILE || problem.error == ENFILE) {
        AppendNoFreeHandle(out, kToListTheDirectory, ShownPath(look, problem.place), problem.error,
                           look);
        return;
      }
      out.append(kCannotList).append(ShownPath(look, problem.place));
      AppendSystemText(out, problem.error);
      return;
    case NameProblem::kNone:
    case NameProblem::kEmpty: break;
  }
  out.append(cause.name).append(kNotAValidName.substr(0, kNotAValidName.size() - 2));
}

void AppendMissingFileReason(std::string& out, const FailureCause& cause, ReasonLook& look) {
  out.append(cause.name).append(kNoFile).append(ShownPath(look, cause.path)).append(kAnySpelling);
  std::string_view name = cause.name;
  bool completed = name.size() > kSourceExtension.size() &&
                   name.substr(name.size() - kSourceExtension.size()) == kSourceExtension;
  std::size_t slash = cause.path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : cause.path.substr(0, slash + 1);
  std::string_view base = name.substr(0, name.size() - kSourceExtension.size());
  std::size_t partStart = base.find_last_of("\\/:");
  std::string_view lastBase =
      partStart == std::string_view::npos ? base : base.substr(partStart + 1);
  std::vector<std::string> names;
  if (completed && !lastBase.empty() && lastBase.find('.') == std::string_view::npos &&
      look.files.ListDirectory(directory, names) == 0) {
    for (const std::string& entry : names) {
      std::optional<std::string> form = DosForm(entry);
      bool matches = EqualIgnoringCase(entry, lastBase) || (form && *form == lastBase);
      if (!matches || look.files.Status(JoinedPath(directory, entry)).kind != EntryKind::kFile)
        continue;
      out.append(kWithoutExtension).append(entry).append(kTypeWithDot).append(base).append(".");
      out.append(kToOpenIt);
      return;
    }
  }
  out.append(kCheckName);
}

std::optional<std::string> SuggestShortName(std::string_view entry,
                                            const std::vector<std::string>& names,
                                            bool withExtension) {
  std::size_t dot = withExtension ? entry.rfind('.') : std::string_view::npos;
  std::string_view base = dot == std::string_view::npos || dot == 0 ? entry : entry.substr(0, dot);
  std::string extension;
  if (dot != std::string_view::npos && dot > 0) {
    for (char c : entry.substr(dot + 1)) {
      if (std::isalnum(static_cast<unsigned char>(c)) && extension.size() < kExtensionLength)
        extension += UpperAscii(c);
    }
  }
  std::vector<std::string> words;
  std::string word;
  for (char c : base) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
      word += UpperAscii(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.empty()) return std::nullopt;
  std::string all;
  for (const std::string& each : words) all += each;
  for (std::string candidate : {words.back(), words.front(), all}) {
    candidate.resize(std::min(candidate.size(), kBaseLength));
    if (!extension.empty()) candidate += "." + extension;
    bool taken = false;
    for (const std::string& other : names) {
      std::optional<std::string> form = DosForm(other);
      if (EqualIgnoringCase(other, candidate) || (form && *form == candidate)) taken = true;
    }
    if (!taken) return candidate;
  }
  return std::nullopt;
}

}  // namespace vornalix
