#include "reasons/name_reasons.h"

#include <cerrno>

#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "reasons/file_reasons.h"
#include "reasons/line_end_advice.h"
#include "reasons/short_names.h"

namespace vornalix {

namespace {

using S = Sentence;

constexpr std::string_view kSourceExtension = ".BAS";
// What parts a name: the separators of DOS names, and of a drive.
constexpr std::string_view kNameSeparators = "\\/:";
constexpr std::string_view kPathSeparators = "\\/";
// The part named, when it is the whole name.
constexpr std::string_view kIt = "it";
constexpr std::string_view kAControlCharacter = "a control character";
constexpr std::string_view kToListTheDirectory = "list the directory";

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
// DOS cannot reach: where it is, and a short link that would reach it, as
// the hint of the reason said.
void AddLongNameHint(Said& said, const FailureCause& cause, ReasonLook& look) {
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
    bool isDirectory = status.kind == EntryKind::kDirectory;
    said.holes.entry = entry;
    said.holes.directory = ShownPath(look, *directory);
    std::optional<std::string> shortName = SuggestShortName(entry, names, !isDirectory);
    if (!shortName) {
      said.hintFrom =
          isDirectory ? S::kRenameDirectoryWithoutShortName : S::kRenameFileWithoutShortName;
      return;
    }
    std::string shortPath = JoinedPath(*directory, *shortName);
    said.holes.typed = std::string(name.substr(0, problem.partStart)) + *shortName +
                       std::string(name.substr(problem.partEnd));
    // A source with Linux line ends wants a converted copy rather than a
    // link, and one command makes it.
    bool source = cause.channel == 1 && !cause.forWriting;
    if (!isDirectory && source && HasLinuxLineEnds(look, JoinedPath(*directory, entry))) {
      said.hintFrom = S::kFileWithoutShortNameOfLinuxText;
      said.holes.command = ShortCopyCommand(JoinedPath(*directory, entry), shortPath);
      return;
    }
    said.hintFrom = isDirectory ? S::kDirectoryWithoutShortName : S::kFileWithoutShortName;
    said.holes.quoted = ShellQuoted(entry);
    said.holes.link = ShellWord(shortPath);
    return;
  }
}

// The name and the part of it that breaks a rule; the part as "it" when it
// is the whole name.
Said NamePartSaid(Sentence sentence, const FailureCause& cause, std::string_view part) {
  Said said{sentence};
  said.holes.name = cause.name;
  said.holes.part = std::string(part == cause.name ? kIt : part);
  return said;
}

Said BadCharacterReason(const FailureCause& cause, ReasonLook& look) {
  const HostPath& problem = cause.resolution;
  std::string_view part =
      std::string_view(cause.name).substr(problem.partStart, problem.partEnd - problem.partStart);
  std::size_t bad = FirstBadNameCharacter(part);
  char c = bad != std::string_view::npos ? part[bad] : '?';
  Said said = NamePartSaid(c == ':' ? S::kColonAfterDriveOnly : S::kBadCharacter, cause, part);
  said.holes.character = ShownCharacter(c);
  AddLongNameHint(said, cause, look);
  return said;
}

Said TwoPeriodsReason(const FailureCause& cause, ReasonLook& look) {
  const HostPath& problem = cause.resolution;
  std::string part(
      std::string_view(cause.name).substr(problem.partStart, problem.partEnd - problem.partStart));
  std::size_t firstDot = part.find('.');
  bool twoDots = firstDot != std::string::npos && part.find('.', firstDot + 1) != std::string::npos;
  Said said = NamePartSaid(twoDots ? S::kTwoDots : S::kCutToTwoDots, cause, part);
  if (!twoDots) {
    said.holes.most = std::to_string(kDosBaseLength);
    said.holes.cut = part.substr(0, kDosBaseLength) + "." + part.substr(kDosBaseLength);
  }
  AddLongNameHint(said, cause, look);
  return said;
}

Said DeviceReason(const FailureCause& cause) {
  std::optional<DeviceWord> word = DeviceNameWord(cause.name);
  std::string device = cause.name.substr(0, 5);
  for (char& c : device) c = UpperAscii(c);
  bool outputOnly = word == DeviceWord::kScrn || word == DeviceWord::kCons;
  Said said{word == DeviceWord::kPipe ? S::kNoPipeDevice
            : outputOnly              ? S::kDeviceForOutputOnly
                                      : S::kDeviceNotOpened};
  said.holes.name = cause.name;
  said.holes.device = device;
  return said;
}

}  // namespace

Said NameReason(const FailureCause& cause, ReasonLook& look) {
  if (cause.call == FailedCall::kDevice) return DeviceReason(cause);
  const HostPath& problem = cause.resolution;
  Said said{S::kNoValidName};
  said.holes.name = cause.name;
  switch (problem.problem) {
    case NameProblem::kOtherDrive:
      said.sentence = S::kNoSuchDrive;
      said.holes.drive = cause.name.substr(0, 2);
      return said;
    case NameProblem::kBadCharacter: return BadCharacterReason(cause, look);
    case NameProblem::kTwoPeriods: return TwoPeriodsReason(cause, look);
    case NameProblem::kPathTooLong:
      said.sentence = S::kPathTooLong;
      said.holes.length = std::to_string(problem.fullPathLength);
      said.holes.most = std::to_string(kMaxCurrentDirectoryLength);
      said.holes.limit = std::to_string(kMaxFullPathLength);
      return said;
    case NameProblem::kNoWorkingDirectory:
      said.sentence = S::kNoWorkingDirectory;
      said.holes.system = SystemText(problem.error);
      return said;
    case NameProblem::kMissingDirectory:
      said.sentence = S::kNoDirectory;
      said.holes.path = ShownPath(look, problem.place);
      return said;
    case NameProblem::kNotADirectory:
      said.sentence = S::kNotADirectory;
      said.holes.path = ShownPath(look, problem.place);
      return said;
    case NameProblem::kUnlistedDirectory:
      if (problem.error == EMFILE || problem.error == ENFILE) {
        return NoFreeHandleReason(cause.name, kToListTheDirectory, ShownPath(look, problem.place),
                                  problem.error, look);
      }
      said.sentence = S::kDirectoryNotListed;
      said.holes.path = ShownPath(look, problem.place);
      said.holes.system = SystemText(problem.error);
      return said;
    case NameProblem::kNone:
    case NameProblem::kEmpty: break;
  }
  return said;
}

// Where the name's only dots lie in "." or ".." parts (./PROG), no .BAS
// was added: the part with the dot, when the name with .BAS names a file.
std::optional<std::string> DotPartKeepingExtension(std::string_view name,
                                                   const std::string& directory,
                                                   std::string_view lastBase, ReasonLook& look) {
  if (lastBase.empty() || lastBase.find('.') != std::string_view::npos) return std::nullopt;
  std::string_view parts = name.substr(0, name.size() - lastBase.size());
  std::string dotPart;
  for (std::size_t at = 0; at < parts.size();) {
    std::size_t end = parts.find_first_of(kPathSeparators, at);
    if (end == std::string_view::npos) end = parts.size();
    std::string_view part = parts.substr(at, end - at);
    if (part.find('.') != std::string_view::npos) {
      if (part != "." && part != "..") return std::nullopt;
      if (dotPart.empty()) dotPart = std::string(parts.substr(0, end + 1));
    }
    at = end + 1;
  }
  if (dotPart.empty()) return std::nullopt;
  std::vector<std::string> names;
  if (look.files.ListDirectory(directory, names) < 0) return std::nullopt;
  std::string completed = std::string(lastBase) + std::string(kSourceExtension);
  for (const std::string& entry : names) {
    if (EqualIgnoringCase(entry, completed) &&
        look.files.Status(JoinedPath(directory, entry)).kind == EntryKind::kFile)
      return dotPart;
  }
  return std::nullopt;
}

Said MissingFileReason(const FailureCause& cause, ReasonLook& look) {
  Said said{S::kNoFile};
  said.holes.name = cause.name;
  said.holes.path = ShownPath(look, cause.path);
  std::string_view name = cause.name;
  std::size_t slash = cause.path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : cause.path.substr(0, slash + 1);
  std::size_t partStart = name.find_last_of(kNameSeparators);
  std::string_view last = partStart == std::string_view::npos ? name : name.substr(partStart + 1);
  if (std::optional<std::string> dotPart = DotPartKeepingExtension(name, directory, last, look)) {
    // Typed without the dot's part when that is "." alone, or with .BAS.
    said.sentence = S::kNoFileButDotKeepsExtension;
    said.holes.part = *dotPart;
    std::string lower = LowerCasedAscii(name);
    bool hereAlone = *dotPart == "./" || *dotPart == ".\\";
    said.holes.typed = hereAlone ? lower.substr(dotPart->size()) : lower + ".bas";
    if (hereAlone) said.holes.word = lower + ".bas";
    return said;
  }
  bool completed = name.size() > kSourceExtension.size() &&
                   name.substr(name.size() - kSourceExtension.size()) == kSourceExtension;
  std::string_view base = name.substr(0, name.size() - kSourceExtension.size());
  std::size_t baseStart = base.find_last_of(kNameSeparators);
  std::string_view lastBase =
      baseStart == std::string_view::npos ? base : base.substr(baseStart + 1);
  std::vector<std::string> names;
  if (completed && !lastBase.empty() && lastBase.find('.') == std::string_view::npos &&
      look.files.ListDirectory(directory, names) == 0) {
    for (const std::string& entry : names) {
      std::optional<std::string> form = DosForm(entry);
      bool matches = EqualIgnoringCase(entry, lastBase) || (form && *form == lastBase);
      if (!matches || look.files.Status(JoinedPath(directory, entry)).kind != EntryKind::kFile)
        continue;
      said.sentence = S::kNoFileButOneWithoutExtension;
      said.holes.entry = entry;
      said.holes.base = std::string(base);
      return said;
    }
  }
  return said;
}

}  // namespace vornalix
