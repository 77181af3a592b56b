/*
 * Turns the record of one failed file operation into the part of the error line that names the
 * file, says what went wrong and, where there is something to do, what. AppendFileReason is the
 * entry: it hands a missing source to name_reasons, writes the subject, then tries the causes from
 * the most specific to the least: a rule that refused the open, a lock, a file held by the other
 * channel, a full disk, the errno, and last a plain "could not". The helpers append to the same
 * string and look at the file system again through ReasonLook, so they describe what stands there
 * now, after the failure. look.facts may be null, and the sentences then do with less detail.
 */
#include "driver/file_reasons.h"

#include <cerrno>
#include <utility>

#include "driver/name_reasons.h"

namespace vornalix {

namespace {

// The fragments carry the spaces and punctuation of their joins, since the callers put them
// together with no separators. A change at either end of one has to be checked against each place
// that appends it.
constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kIsADirectory = " is a directory, not a file";
constexpr std::string_view kNameAFileInIt = "; name a file in it";
constexpr std::string_view kRemoveOrRunElsewhere = "; remove it, or run in another directory";
// Ends in the middle of a sentence: the caller goes on with kSaveItFirst, which starts with
// "read", for a source, or with kWritten and a remedy for an output.
constexpr std::string_view kNotARegularFile = ", not a regular file; only regular files are ";
constexpr std::string_view kSaveItFirst =
    "read: save what it gives in a file first, or type KYBD: and pipe it in";
constexpr std::string_view kWritten = "written";
constexpr std::string_view kReadOnlyBit = " is read-only (its owner-write permission is off)";
constexpr std::string_view kMakeWritable = "; make it writable (chmod u+w ";
constexpr std::string_view kOrRemoveIt = ") or remove it";
constexpr std::string_view kRefused = ": Linux refused to ";
constexpr std::string_view kItBelongsTo = "; it belongs to ";
constexpr std::string_view kOnItsPath = "; a directory on its path is closed to ";
constexpr std::string_view kCannotCreate = ": cannot create ";
constexpr std::string_view kDirectoryBelongsTo = "; the directory ";
constexpr std::string_view kBelongsTo = " belongs to ";
constexpr std::string_view kMayNotWriteIn =
    " may not write in it: run vornalix in a directory you may write to";
constexpr std::string_view kReadOnlySystem =
    " lies on a read-only file system: run vornalix in a directory on a writable one";
constexpr std::string_view kLockedBy = " is locked by another process";
constexpr std::string_view kAnotherRun = " is being written by another run of vornalix (process ";
constexpr std::string_view kWaitForIt = "; wait for it to end, or run in another directory";
constexpr std::string_view kWaitUntilFree = "; wait until that program lets it go";
constexpr std::string_view kProcess = " (process ";
// Compared with the lock holder's process name in AppendLocked, so it has to match what the facts
// report for another run, letter for letter.
constexpr std::string_view kProgramName = "vornalix";
constexpr std::string_view kInUse = " is in use by another process";
constexpr std::string_view kNoRoomForEntry = ": there is no room for a new file in ";
constexpr std::string_view kDanglingLink = " is a symbolic link to ";
constexpr std::string_view kWhichIsNotThere =
    ", which does not exist; remove the link, or create what it leads to";
constexpr std::string_view kSystemMemory = ": the system ran out of memory for ";
constexpr std::string_view kIoError = ": an I/O error, a disk or device failure, on ";
constexpr std::string_view kNoMedium = ": there is no medium in the drive of ";
constexpr std::string_view kWrongMedium = ": the drive of ";
constexpr std::string_view kMediumUnknown = " holds a medium of a type it does not know";
constexpr std::string_view kNoSpace = ": no space is left on the file system of ";
constexpr std::string_view kWhileWritten = " while it was written";
constexpr std::string_view kQuota = ": the disk quota of ";
constexpr std::string_view kQuotaReached = " was reached while it was written";
constexpr std::string_view kSizeLimit = ": the file-size limit (ulimit -f) of ";
constexpr std::string_view kBytesReached = " bytes was reached while it was written";
constexpr std::string_view kRaiseSizeLimit = "; raise the limit (ulimit -f unlimited)";
constexpr std::string_view kFilled =
    ": the disk filled, or a quota was reached, while it was written";
constexpr std::string_view kKeeps = "; the file keeps the ";
constexpr std::string_view kBytesThatFitted = " bytes that reached the disk";
constexpr std::string_view kLeftEmpty = "; the file is left empty";
constexpr std::string_view kFreeSpace = "; free some space and run again";
constexpr std::string_view kSameFileAsReport =
    " is the file this run writes as VORNALIX.RPT, which it cannot be too: remove the link";
constexpr std::string_view kSameFileAsSource =
    " is the source this run reads, and the report cannot be its own source; name another "
    "source";
constexpr std::string_view kCannotFollow = ": Linux cannot follow the path to ";
constexpr std::string_view kCouldNot = ": Linux could not ";
constexpr std::string_view kToOpen = "open";
constexpr std::string_view kSome = "some";
constexpr std::string_view kMayNotDo = " may not ";
constexpr std::string_view kWriteIt = "write it";
constexpr std::string_view kReadIt = "read it";

// The words have to fit both "Linux refused to ... <path>" and "Linux could not ... <path>", which
// is why a seek reads "move in". Calls with no verb of their own, such as kLocked, give "use".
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

// kLocked, kHeldByChannel and kSeek are not listed because they do not tell the direction; for
// them IsSource relies on the cause's own forWriting flag.
bool ForWriting(FailedCall call) {
  return call == FailedCall::kOpenForWriting || call == FailedCall::kCreate ||
         call == FailedCall::kWrite || call == FailedCall::kClose;
}

// Whether the failing file was the source, read on channel 1; the others
// are written.
bool IsSource(const FailureCause& cause) {
  // The channel number alone does not settle it: a file on channel 1 that is being written is an
  // output too, and gets the remedies for outputs.
  return cause.channel == 1 && !ForWriting(cause.call) && !cause.forWriting;
}

// An empty path stands for standard input. The subject uses the name, while the sentences after
// the colon use the path as shown by ShownPath.
void AppendSubject(std::string& out, const FailureCause& cause) {
  out.append(cause.path.empty() ? std::string(kStandardInput) : cause.name);
}

// A source can be mended by naming a file inside the directory; an output has a directory standing
// in its way, so the remedy is to remove it or to run elsewhere.
void AppendDirectory(std::string& out, const FailureCause& cause) {
  out.append(kIsADirectory);
  out.append(IsSource(cause) ? kNameAFileInIt : kRemoveOrRunElsewhere);
}

// Has no default label, so that a compiler that checks switches over enumerations can point out a
// new kind; kNone leaves by the break to the general wording.
const char* SpecialName(SpecialKind kind) {
  switch (kind) {
    case SpecialKind::kFifo: return " is a named pipe (FIFO)";
    case SpecialKind::kSocket: return " is a socket";
    case SpecialKind::kCharacterDevice: return " is a character device";
    case SpecialKind::kBlockDevice: return " is a block device";
    case SpecialKind::kNone: break;
  }
  return " is no regular file";
}

// What stands at the path, said when it is no file; false when it is one.
bool AppendWhatIsThere(std::string& out, const FailureCause& cause, ReasonLook& look) {
  // Each return of false comes before anything is appended. AppendFileReason depends on this,
  // because it then goes on to its general sentence in the same string.
  EntryStatus status = look.files.Status(cause.path);
  if (status.error != 0) return false;
  if (status.kind == EntryKind::kDirectory) {
    out.append(": ").append(ShownPath(look, cause.path));
    AppendDirectory(out, cause);
    return true;
  }
  if (status.kind != EntryKind::kOther) return false;
  out.append(": ").append(ShownPath(look, cause.path)).append(SpecialName(status.special));
  out.append(kNotARegularFile);
  if (IsSource(cause)) {
    out.append(kSaveItFirst);
  } else {
    out.append(kWritten).append(kRemoveOrRunElsewhere);
  }
  return true;
}

// Tells three cases apart: a file that could not be created, where the directory's permissions
// matter; an output whose owner-write bit is off; and the rest, told by owner and mode or, when
// the file cannot be looked at, by the path to it.
void AppendRefusal(std::string& out, const FailureCause& cause, ReasonLook& look) {
  EntryStatus status = look.files.Status(cause.path);
  std::string shown = ShownPath(look, cause.path);
  if (cause.call == FailedCall::kCreate) {
    std::string directory = ShownDirectoryOf(look, cause.path);
    out.append(kCannotCreate).append(shown);
    AppendSystemText(out, cause.error);
    // The new file does not exist, so it is the directory's owner and mode that explain the
    // refusal. If the directory cannot be looked at, the line ends after the system's text.
    EntryStatus holder = look.files.Status(directory);
    if (holder.error == 0) {
      out.append(kDirectoryBelongsTo).append(directory).append(kBelongsTo);
      out.append(OwnerAndMode(look, holder)).append(", and ").append(CurrentUser(look));
      out.append(kMayNotWriteIn);
    }
    return;
  }
  // Mode 0444 & 0200 is 0, so the file is called read-only and chmod u+w is offered; mode 0644 &
  // 0200 is 0200, so the refusal has another ground and goes on to the general sentence. A refused
  // read skips this test, as the write bit has no bearing on it.
  if (status.error == 0 && status.kind == EntryKind::kFile && ForWriting(cause.call) &&
      (status.permissions & 0200u) == 0) {
    out.append(": ").append(shown).append(kReadOnlyBit).append(kMakeWritable);
    out.append(ShellWord(shown)).append(kOrRemoveIt);
    return;
  }
  out.append(kRefused).append(Verb(cause.call)).append(" ").append(shown);
  AppendSystemText(out, cause.error);
  // Looking up a file's status needs no permission on the file itself, only search permission on
  // the directories of its path. So a status that succeeds points to the file's own owner and
  // mode, and one that fails is told as a closed directory on the way.
  if (status.error == 0) {
    out.append(kItBelongsTo).append(OwnerAndMode(look, status)).append(", and ");
    out.append(CurrentUser(look))
        .append(kMayNotDo)
        .append(ForWriting(cause.call) ? kWriteIt : kReadIt);
  } else {
    out.append(kOnItsPath).append(CurrentUser(look));
  }
}

// The refusals by a rule of the host files (platform/host_files.h): an
// output in a directory that others may write, a source on a pseudo file
// system. Whole sentences, in which {path}, {directory}, {user} and {type}
// stand for the path, its directory, the owner of the link or file and the
// file system's type.
constexpr std::string_view kLinkOfAnotherUserSentence =
    "{path} is a symbolic link of user {user} in {directory}, a directory that others may "
    "write, so it is not followed; remove it, or run in a directory of your own";
constexpr std::string_view kLinkToFileOfAnotherUserSentence =
    "{path} is a symbolic link to a file of user {user}, in {directory}, a directory that "
    "others may write, so it is not followed; remove it, or run in a directory of your own";
constexpr std::string_view kFileOfAnotherUserSentence =
    "{path} is a file of user {user} in {directory}, a directory that others may write, so "
    "nothing is written into it; remove it, or run in a directory of your own";
constexpr std::string_view kLinkToFileWithMoreNamesSentence =
    "{path} is a symbolic link to a file with more than one name (hard links), in {directory}, "
    "a directory that others may write, so it is not followed; remove it, or run in a directory "
    "of your own";
constexpr std::string_view kFileWithMoreNamesSentence =
    "{path} is a file with more than one name (hard links) in {directory}, a directory that "
    "others may write, where another user may have linked it, so nothing is written into it; "
    "remove it, or run in a directory of your own";
constexpr std::string_view kPseudoFileSentence =
    "{path} is a file of the kernel's {type} file system, which may never end or may wait for "
    "more, so it is not read; copy what you need of it into a regular file first";

// The sentence of the rule that refused the open, its holes filled; false
// when no rule refused it.
bool AppendRuleRefusal(std::string& out, const FailureCause& cause, ReasonLook& look) {
  const RuleRefusal& refusal = cause.refusal;
  // Stays empty if a rule has no case below: the line would then get ": " and nothing more, and
  // the caller would still take the failure as explained. A new OpenRule needs its sentence here.
  std::string_view sentence;
  switch (refusal.rule) {
    case OpenRule::kNone: return false;
    case OpenRule::kLinkOfAnotherUser: sentence = kLinkOfAnotherUserSentence; break;
    case OpenRule::kFileOfAnotherUser:
      sentence =
          refusal.throughLink ? kLinkToFileOfAnotherUserSentence : kFileOfAnotherUserSentence;
      break;
    case OpenRule::kMoreThanOneName:
      sentence =
          refusal.throughLink ? kLinkToFileWithMoreNamesSentence : kFileWithMoreNamesSentence;
      break;
    case OpenRule::kPseudoFileSystem: sentence = kPseudoFileSentence; break;
  }
  // Without the facts the owner is given as the bare user number.
  std::string user =
      look.facts != nullptr ? look.facts->UserName(refusal.owner) : std::to_string(refusal.owner);
  // The four texts are made ready whichever sentence was chosen; a hole that the sentence lacks is
  // just not met. A new hole needs its row here, or its braces are printed as they stand.
  const std::pair<std::string_view, std::string> holes[] = {
      {"{path}", ShownPath(look, cause.path)},
      {"{directory}", ShownDirectoryOf(look, cause.path)},
      {"{user}", user},
      {"{type}", refusal.fileSystem != nullptr ? refusal.fileSystem : ""},
  };
  out.append(": ");
  // Walks the template once. For "{path} is a file", position 0 matches the hole "{path}", its
  // text is appended and the position moves on 6 characters, to the blank before "is". The text
  // put in is not searched again, so a file that is itself named "{user}" keeps that name in the
  // message.
  std::size_t at = 0;
  while (at < sentence.size()) {
    bool filled = false;
    for (const auto& [hole, text] : holes) {
      if (sentence.substr(at, hole.size()) != hole) continue;
      out.append(text);
      at += hole.size();
      filled = true;
      break;
    }
    // A character that starts no known hole is copied, which also moves the walk forward; each
    // round therefore advances and the loop ends.
    if (!filled) out += sentence[at++];
  }
  return true;
}

void AppendLocked(std::string& out, const FailureCause& cause, ReasonLook& look) {
  std::string shown =
      cause.path.empty() ? std::string(kStandardInput) : ShownPath(look, cause.path);
  // A holder of 0 or less means that the process is not known; the name is then empty, and below
  // neither name nor number is printed.
  std::string holderName = cause.lockHolder > 0 && look.facts != nullptr
                               ? look.facts->ProcessName(cause.lockHolder)
                               : "";
  out.append(": ").append(shown);
  // Another run of this program gets its own wording. Other holders give, for process 4711 named
  // cat, " is locked by another process (process 4711, cat)"; without a name only the number
  // stands in the parentheses.
  if (holderName == kProgramName) {
    out.append(kAnotherRun).append(std::to_string(cause.lockHolder)).append(")").append(kWaitForIt);
    return;
  }
  out.append(kLockedBy);
  if (cause.lockHolder > 0) {
    out.append(kProcess).append(std::to_string(cause.lockHolder));
    if (!holderName.empty()) out.append(", ").append(holderName);
    out.append(")");
  }
  // For a source the advice is only to wait, since running in another directory is offered as a
  // way round for outputs.
  out.append(IsSource(cause) ? kWaitUntilFree : kWaitForIt);
}

// Channel 1 is opened for reading only while no report is open, so only
// the batch file finds the report there; channel 2, the report, finds the
// source.
void AppendHeld(std::string& out, const FailureCause& cause, ReasonLook& look) {
  out.append(": ").append(ShownPath(look, cause.path));
  out.append(cause.channel == 1 ? kSameFileAsReport : kSameFileAsSource);
}

// What is known of a disk that filled while the file was written: the
// errno when the system gave one, else what the limits and the free room
// tell now.
void AppendFull(std::string& out, const FailureCause& cause, ReasonLook& look) {
  std::string directory = ShownDirectoryOf(look, cause.path);
  EntryStatus status = look.files.Status(cause.path);
  int error = cause.error;
  // A write that came up short without an errno leaves the ground to be worked out. With a limit
  // of 1048576 bytes and a file of 1048576, the size has reached the limit and EFBIG is taken;
  // otherwise 0 free bytes give ENOSPC. The limit is tested first, so it wins when both hold. If
  // neither does, error stays 0 and the default text below names both a full disk and a quota.
  if (error == 0 && look.facts != nullptr) {
    std::optional<std::uint64_t> limit = look.facts->FileSizeLimit();
    std::optional<std::uint64_t> free = look.facts->FreeBytes(directory);
    if (limit && status.error == 0 && status.size >= *limit) {
      error = EFBIG;
    } else if (free && *free == 0) {
      error = ENOSPC;
    }
  }
  switch (error) {
    case EFBIG: {
      // The limit may be unknown even when the system itself reported EFBIG; the text then reads
      // "of some bytes".
      std::optional<std::uint64_t> limit =
          look.facts != nullptr ? look.facts->FileSizeLimit() : std::nullopt;
      out.append(kSizeLimit).append(limit ? std::to_string(*limit) : std::string(kSome));
      out.append(kBytesReached);
      break;
    }
    case EDQUOT: out.append(kQuota).append(CurrentUser(look)).append(kQuotaReached); break;
    case ENOSPC: out.append(kNoSpace).append(directory).append(kWhileWritten); break;
    default: out.append(kFilled); break;
  }
  // Tests the recorded errno, not the local one: a ground worked out above must not be presented
  // as something the system reported.
  if (cause.error != 0) AppendSystemText(out, cause.error);
  // The size is read after the failure, so it tells what the user will find: 0 gives "the file is
  // left empty", 4096 gives "the file keeps the 4096 bytes that reached the disk".
  if (status.error == 0 && status.kind == EntryKind::kFile) {
    if (status.size == 0) {
      out.append(kLeftEmpty);
    } else {
      out.append(kKeeps).append(std::to_string(status.size)).append(kBytesThatFitted);
    }
  }
  // Freeing space does not help against a file-size limit, so EFBIG, reported or worked out, gets
  // the advice to raise it.
  out.append(error == EFBIG ? kRaiseSizeLimit : kFreeSpace);
}

}  // namespace

void AppendFileReason(std::string& out, const FailureCause& cause, ReasonLook& look) {
  // Comes before AppendSubject, so the missing-file reason starts on the string as the caller left
  // it and no subject is written twice. A missing path in another call, such as kCreate, goes on
  // to the general sentence.
  if (cause.call == FailedCall::kOpenForReading && cause.error == ENOENT && !cause.path.empty()) {
    AppendMissingFileReason(out, cause, look);
    return;
  }
  AppendSubject(out, cause);
  // A rule's sentence is complete in itself, so it ends the reason before the lock and errno cases
  // are looked at, and the errno is not printed.
  if (AppendRuleRefusal(out, cause, look)) return;
  std::string shown =
      cause.path.empty() ? std::string(kStandardInput) : ShownPath(look, cause.path);
  if (cause.call == FailedCall::kLocked) {
    AppendLocked(out, cause, look);
    return;
  }
  if (cause.call == FailedCall::kHeldByChannel) {
    AppendHeld(out, cause, look);
    return;
  }
  // A failed write with errno 0 has no case in the switch and would end as a bare "could not
  // write"; AppendFull looks for the ground instead.
  if (cause.call == FailedCall::kWrite && cause.error == 0) {
    AppendFull(out, cause, look);
    return;
  }
  switch (cause.error) {
    case EISDIR:
    case ENODEV:
    case ENXIO:
      // These errnos come up when a directory, socket, pipe or device stands where a file was
      // expected. If the look finds nothing of the kind, the break leads to the general sentence
      // with the system's text.
      if (AppendWhatIsThere(out, cause, look)) return;
      break;
    case EACCES:
    case EPERM: AppendRefusal(out, cause, look); return;
    case EROFS: out.append(": ").append(shown).append(kReadOnlySystem); return;
    case EAGAIN:
    case ETXTBSY:
      out.append(": ").append(shown).append(kInUse);
      AppendSystemText(out, cause.error);
      return;
    case EMFILE:
    case ENFILE: AppendNoFreeHandle(out, kToOpen, shown, cause.error, look); return;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // When creating failed there is no file whose size or kept bytes could be told, so the
      // sentence speaks of the directory that could not take the entry.
      if (cause.call == FailedCall::kCreate) {
        out.append(kNoRoomForEntry).append(ShownDirectoryOf(look, cause.path));
        AppendSystemText(out, cause.error);
        return;
      }
      AppendFull(out, cause, look);
      return;
    case EEXIST:
      if (look.facts != nullptr) {
        // An exclusive create fails with EEXIST on a symbolic link even when the link leads
        // nowhere. When there is no link target to show, the break leads to the general sentence.
        if (std::optional<std::string> target = look.facts->LinkTarget(cause.path)) {
          out.append(": ")
              .append(shown)
              .append(kDanglingLink)
              .append(*target)
              .append(kWhichIsNotThere);
          return;
        }
      }
      break;
    case ENOTDIR:
    case ELOOP:
      out.append(kCannotFollow).append(shown);
      AppendSystemText(out, cause.error);
      return;
    case ENOMEM: out.append(kSystemMemory).append(shown); return;
    case EIO:
      out.append(kIoError).append(shown);
      AppendSystemText(out, cause.error);
      return;
    case ENOMEDIUM: out.append(kNoMedium).append(shown); return;
    case EMEDIUMTYPE: out.append(kWrongMedium).append(shown).append(kMediumUnknown); return;
    default: break;
  }
  // Reached by errnos without a case and by the cases above that left with break; nothing but the
  // subject has been appended by then. With errno 0 there is no system text to add.
  out.append(kCouldNot).append(Verb(cause.call)).append(" ").append(shown);
  if (cause.error != 0) AppendSystemText(out, cause.error);
}

}  // namespace vornalix
