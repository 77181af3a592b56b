#include "reasons/file_reasons.h"

#include <cerrno>

#include "reasons/name_reasons.h"

namespace vornalix {

namespace {

using S = Sentence;

constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kProgramName = "vornalix";
constexpr std::string_view kToOpen = "open";
constexpr std::string_view kWrite = "write";
constexpr std::string_view kRead = "read";
// The file-size limit when the system does not tell it.
constexpr std::string_view kSomeLimit = "some";
constexpr std::uint32_t kOwnerMayWrite = 0200;

const char* Verb(FailedCall call) {
  switch (call) {
    case FailedCall::kOpenForReading: return "open for reading";
    case FailedCall::kOpenForWriting: return "open for writing";
    case FailedCall::kCreate: return "create";
    case FailedCall::kRead: return "read";
    case FailedCall::kWrite: return "write";
    case FailedCall::kClose: return "close";
    case FailedCall::kSeek: return "move in";
    default: return "use";
  }
}

bool ForWriting(FailedCall call) {
  return call == FailedCall::kOpenForWriting || call == FailedCall::kCreate ||
         call == FailedCall::kWrite || call == FailedCall::kClose;
}

// Whether the failing file was the source, read on channel 1; the others
// are written.
bool IsSource(const FailureCause& cause) {
  return cause.channel == 1 && !ForWriting(cause.call) && !cause.forWriting;
}

// A reason about the failing file: its DOS name (or standard input) and
// its Linux path as the user finds it.
Said FileSaid(Sentence sentence, const FailureCause& cause, ReasonLook& look) {
  Said said{sentence};
  said.holes.subject = cause.path.empty() ? std::string(kStandardInput) : cause.name;
  said.holes.path = cause.path.empty() ? std::string(kStandardInput) : ShownPath(look, cause.path);
  return said;
}

Said WithSystemText(Said said, int error) {
  if (error != 0) said.holes.system = SystemText(error);
  return said;
}

const char* SpecialName(SpecialKind kind) {
  switch (kind) {
    case SpecialKind::kFifo: return "a named pipe (FIFO)";
    case SpecialKind::kSocket: return "a socket";
    case SpecialKind::kCharacterDevice: return "a character device";
    case SpecialKind::kBlockDevice: return "a block device";
    case SpecialKind::kNone: break;
  }
  return "no regular file";
}

// What stands at the path, when it is no file.
std::optional<Said> WhatIsThereReason(const FailureCause& cause, ReasonLook& look) {
  EntryStatus status = look.files.Status(cause.path);
  if (status.error != 0) return std::nullopt;
  if (status.kind == EntryKind::kDirectory)
    return FileSaid(IsSource(cause) ? S::kSourceIsDirectory : S::kOutputIsDirectory, cause, look);
  if (status.kind != EntryKind::kOther) return std::nullopt;
  Said said = FileSaid(IsSource(cause) ? S::kSourceNotRegular : S::kOutputNotRegular, cause, look);
  said.holes.kind = SpecialName(status.special);
  return said;
}

// The refusals by a rule of the host files: an output in a directory that
// others may write, a source on a pseudo file system.
std::optional<Said> RuleRefusalReason(const FailureCause& cause, ReasonLook& look) {
  const RuleRefusal& refusal = cause.refusal;
  Sentence sentence = S::kCount;
  switch (refusal.rule) {
    case OpenRule::kNone: return std::nullopt;
    case OpenRule::kLinkOfAnotherUser: sentence = S::kLinkOfAnotherUser; break;
    case OpenRule::kFileOfAnotherUser:
      sentence = refusal.throughLink ? S::kLinkToFileOfAnotherUser : S::kFileOfAnotherUser;
      break;
    case OpenRule::kMoreThanOneName:
      sentence = refusal.throughLink ? S::kLinkToFileWithMoreNames : S::kFileWithMoreNames;
      break;
    case OpenRule::kPseudoFileSystem: sentence = S::kPseudoFile; break;
  }
  Said said = FileSaid(sentence, cause, look);
  said.holes.owner =
      look.facts != nullptr ? look.facts->UserName(refusal.owner) : std::to_string(refusal.owner);
  said.holes.directory = ShownDirectoryOf(look, cause.path);
  if (refusal.fileSystem != nullptr) said.holes.fileSystem = refusal.fileSystem;
  return said;
}

// The system refused access to the file, or to create it.
Said RefusalReason(const FailureCause& cause, ReasonLook& look) {
  EntryStatus status = look.files.Status(cause.path);
  if (cause.call == FailedCall::kCreate) {
    std::string directory = ShownDirectoryOf(look, cause.path);
    EntryStatus holder = look.files.Status(directory);
    Said said = WithSystemText(
        FileSaid(holder.error == 0 ? S::kCannotCreateInDirectory : S::kCannotCreate, cause, look),
        cause.error);
    said.holes.directory = directory;
    if (holder.error == 0) said.holes.owner = OwnerAndMode(look, holder);
    said.holes.user = CurrentUser(look);
    return said;
  }
  if (status.error == 0 && status.kind == EntryKind::kFile && ForWriting(cause.call) &&
      (status.permissions & kOwnerMayWrite) == 0) {
    Said said = FileSaid(S::kReadOnlyFile, cause, look);
    said.holes.word = ShellWord(said.holes.path);
    return said;
  }
  Said said = WithSystemText(
      FileSaid(status.error == 0 ? S::kRefusedByOwner : S::kRefusedOnPath, cause, look),
      cause.error);
  said.holes.verb = Verb(cause.call);
  said.holes.user = CurrentUser(look);
  if (status.error == 0) {
    said.holes.owner = OwnerAndMode(look, status);
    said.holes.access = std::string(ForWriting(cause.call) ? kWrite : kRead);
  }
  return said;
}

Said LockedReason(const FailureCause& cause, ReasonLook& look) {
  std::string holderName = cause.lockHolder > 0 && look.facts != nullptr
                               ? look.facts->ProcessName(cause.lockHolder)
                               : "";
  Sentence sentence = holderName == kProgramName ? S::kWrittenByAnotherRun
                      : IsSource(cause)          ? S::kSourceLocked
                                                 : S::kOutputLocked;
  Said said = FileSaid(sentence, cause, look);
  if (cause.lockHolder > 0) said.holes.pid = std::to_string(cause.lockHolder);
  said.holes.process = holderName;
  return said;
}

// Channel 1 is opened for reading only while no report is open, so only
// the batch file finds the report there; channel 2, the report, finds the
// source.
Said HeldReason(const FailureCause& cause, ReasonLook& look) {
  return FileSaid(cause.channel == 1 ? S::kSameFileAsReport : S::kSameFileAsSource, cause, look);
}

// What is known of a disk that filled while the file was written: the
// errno when the system gave one, else what the limits and the free room
// tell now.
Said FullReason(const FailureCause& cause, ReasonLook& look) {
  std::string directory = ShownDirectoryOf(look, cause.path);
  EntryStatus status = look.files.Status(cause.path);
  std::string limitText(kSomeLimit);
  int error = cause.error;
  if (look.facts != nullptr) {
    std::optional<std::uint64_t> limit = look.facts->FileSizeLimit();
    if (limit) limitText = std::to_string(*limit);
    if (error == 0 && limit && status.error == 0 && status.size >= *limit) {
      error = EFBIG;
    } else if (error == 0) {
      std::optional<std::uint64_t> free = look.facts->FreeBytes(directory);
      if (free && *free == 0) error = ENOSPC;
    }
  }
  Sentence sentence = error == EFBIG    ? S::kFileSizeLimitReached
                      : error == EDQUOT ? S::kQuotaReached
                      : error == ENOSPC ? S::kNoSpaceLeft
                                        : S::kDiskFilled;
  Said said = WithSystemText(FileSaid(sentence, cause, look), cause.error);
  said.holes.limit = std::move(limitText);
  said.holes.user = CurrentUser(look);
  said.holes.directory = directory;
  if (status.error == 0 && status.kind == EntryKind::kFile) {
    Holes kept;
    kept.bytes = std::to_string(status.size);
    AppendSentence(said.holes.kept, status.size == 0 ? S::kKeptNothing : S::kKeptBytes, kept);
  }
  return said;
}

}  // namespace

Said NoFreeHandleReason(std::string_view subject, std::string_view doing, std::string path,
                        int error, ReasonLook& look) {
  Said said{S::kNoFreeHandle};
  said.holes.subject = std::string(subject);
  said.holes.doing = std::string(doing);
  said.holes.path = std::move(path);
  said.holes.system = SystemText(error);
  std::optional<std::uint64_t> limit =
      look.facts != nullptr ? look.facts->OpenFilesLimit() : std::nullopt;
  if (limit) said.holes.limit = std::to_string(*limit);
  return said;
}

Said FileReason(const FailureCause& cause, ReasonLook& look) {
  if (cause.call == FailedCall::kOpenForReading && cause.error == ENOENT && !cause.path.empty())
    return MissingFileReason(cause, look);
  if (std::optional<Said> rule = RuleRefusalReason(cause, look)) return *rule;
  if (cause.call == FailedCall::kLocked) return LockedReason(cause, look);
  if (cause.call == FailedCall::kHeldByChannel) return HeldReason(cause, look);
  if (cause.call == FailedCall::kWrite && cause.error == 0) return FullReason(cause, look);
  switch (cause.error) {
    case EISDIR:
    case ENODEV:
    case ENXIO:
      if (std::optional<Said> there = WhatIsThereReason(cause, look)) return *there;
      break;
    case EACCES:
    case EPERM: return RefusalReason(cause, look);
    case EROFS: return FileSaid(S::kReadOnlyFileSystem, cause, look);
    case EAGAIN:
    case ETXTBSY: return WithSystemText(FileSaid(S::kInUse, cause, look), cause.error);
    case EMFILE:
    case ENFILE: {
      Said subject = FileSaid(S::kNoFreeHandle, cause, look);
      return NoFreeHandleReason(subject.holes.subject, kToOpen, subject.holes.path, cause.error,
                                look);
    }
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      if (cause.call == FailedCall::kCreate) {
        Said said = WithSystemText(FileSaid(S::kNoRoomForEntry, cause, look), cause.error);
        said.holes.directory = ShownDirectoryOf(look, cause.path);
        return said;
      }
      return FullReason(cause, look);
    case EEXIST:
      if (look.facts != nullptr) {
        if (std::optional<std::string> target = look.facts->LinkTarget(cause.path)) {
          Said said = FileSaid(S::kDanglingLink, cause, look);
          said.holes.target = *target;
          return said;
        }
      }
      break;
    case ENOTDIR:
    case ELOOP: return WithSystemText(FileSaid(S::kCannotFollow, cause, look), cause.error);
    case ENOMEM: return FileSaid(S::kSystemOutOfMemory, cause, look);
    case EIO: return WithSystemText(FileSaid(S::kInputOutputError, cause, look), cause.error);
    case ENOMEDIUM: return FileSaid(S::kNoMedium, cause, look);
    case EMEDIUMTYPE: return FileSaid(S::kUnknownMedium, cause, look);
    default: break;
  }
  Said said = WithSystemText(FileSaid(S::kCouldNot, cause, look), cause.error);
  said.holes.verb = Verb(cause.call);
  return said;
}

}  // namespace vornalix
