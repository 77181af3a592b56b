#pragma once
// DOS-style file names on Linux. "\" and "/" both separate directories; a
// leading separator is the root of the Linux file system; drive C: (either
// case) has the Linux root as its root and the working directory as its
// current directory; no other drive letter is valid. Each part of the name
// is cut to 8.3 and matched against the directory entries ignoring case,
// and a Linux entry is also seen under its DOS form (upper-cased, cut to
// 8.3), unless that form is not a valid name.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace vornalix {

// Why a name could not be turned into a path.
enum class NameProblem {
  kNone,
  kEmpty,
  kOtherDrive,          // a drive letter other than C:
  kBadCharacter,        // a character DOS names cannot hold
  kTwoPeriods,          // a part with a second period, typed or made by the 8.3 cut
  kPathTooLong,         // the full path is longer than kMaxFullPathLength
  kNoWorkingDirectory,  // the working directory cannot be read
  kMissingDirectory,    // a directory on the path is not there
  kNotADirectory,       // a part before the last names something else
  kUnlistedDirectory,   // a directory on the path cannot be listed
};

struct HostPath {
  std::string path;     // the Linux path to open, when errorNumber is 0
  int errorNumber = 0;  // the run-time error number when the name cannot be used
  // When the name cannot be used: why, and where. The part is the one the
  // problem lies in, as it stands in the name ([partStart, partEnd) of the
  // name given, drive included); place is the Linux path of the directory
  // that is missing or cannot be listed, or of what stands where a
  // directory was wanted; error is the errno of a failed look.
  NameProblem problem = NameProblem::kNone;
  std::size_t partStart = 0;
  std::size_t partEnd = 0;
  std::string place;
  int error = 0;
  std::size_t fullPathLength = 0;  // for kPathTooLong
};

// How a part of the name is matched against the entries of its directory.
// Both take an entry equal in exact case first, then the first in byte
// order that is equal ignoring case. kDosForms then also takes the first
// entry whose DOS form equals the part: the view of a typed name. With
// kWholeNames an entry is only ever found by its whole name, so that a
// file such as VORNALIX.RPT1 never stands for VORNALIX.RPT: the view of
// the output files, which are replaced.
enum class NameMatch { kDosForms, kWholeNames };

// Turns a DOS name into the Linux path to open or create. The last part
// keeps its typed spelling (after the 8.3 cut) when no entry matches it, so
// that a new file is created under the name as given. Relative names give
// paths relative to the working directory. Errors, in the order of the
// checks: 52 for an empty name; 68 for a drive other than C:; 64 for a bad
// character, a part with two periods after the cut, or a full path longer
// than kMaxFullPathLength; 68 for an unreadable working directory (relative
// names only; one whose path is too long for the system to give counts as
// kMaxCurrentDirectoryLength characters and is no error); 76 for a
// directory on the path that is missing or not a directory; a failed
// listing of a directory on the path is numbered as an open for reading,
// except that a refused listing passes the typed spelling.
HostPath ResolveDosName(HostFiles& files, std::string_view dosName,
                        NameMatch match = NameMatch::kDosForms);

// Device names: at least 5 characters, the fifth a colon, the first four one
// of these words in any case. Whatever follows the colon does not matter.
enum class DeviceWord { kKybd, kScrn, kCons, kCom1, kCom2, kLpt1, kLpt2, kLpt3, kPipe };
inline constexpr std::array<std::string_view, 9> kDeviceWords = {
    "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};
std::optional<DeviceWord> DeviceNameWord(std::string_view name);

// The longest full DOS path ("C:\" and the parts) that a name may build.
constexpr std::size_t kMaxFullPathLength = 129;
// The most characters of a name part before its dot, and after it.
constexpr std::size_t kDosBaseLength = 8;
constexpr std::size_t kDosExtensionLength = 3;
// The most that the working directory counts in that length after "C:\":
// under DOS a current directory is never longer, so a deep Linux working
// directory does not shorten the names that may be typed in it.
constexpr std::size_t kMaxCurrentDirectoryLength = 64;

// The place of the first character that a DOS name cannot hold (a control
// character, one of "+,:;<=>[]| and the wildcards), or npos.
std::size_t FirstBadNameCharacter(std::string_view text);

// One name part cut to 8.3: a base longer than 8 characters gets a period
// after its eighth, and an extension longer than 3 loses the rest. Nothing
// when the cut part holds a second period.
std::optional<std::string> CutToEightThree(std::string_view part);

// The DOS form of a Linux entry name: upper-cased and cut to 8.3, without a
// trailing period. Nothing when the form is not a valid DOS name part.
std::optional<std::string> DosForm(std::string_view entryName);

}  // namespace vornalix
