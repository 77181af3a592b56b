#include "platform/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/ascii.h"
#include "platform/error_numbers.h"

namespace vornalix {

namespace {

constexpr std::string_view kBadNameCharacters = "\"+,:;<=>[]|*?";
constexpr std::string_view kDriveRoot = "C:\\";
constexpr std::size_t kDeviceNameColumn = 4;

// A DOS name taken apart: the drive is gone, the parts are in typed order.
struct DosNameParts {
  bool absolute = false;
  bool trailingSeparator = false;
  std::vector<std::string> parts;
  // Where each part stands in the text that was split.
  std::vector<std::size_t> starts;
  std::vector<std::size_t> typedLengths;
};

// A name part cut to 8.3, and whether the cut shows a second period.
struct EightThree {
  std::string text;
  bool secondPeriod = false;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDotPart(std::string_view part) { return part == "." || part == ".."; }

bool IsBadNameCharacter(char c) {
  return static_cast<unsigned char>(c) < 32 || kBadNameCharacters.find(c) != std::string_view::npos;
}

bool HasBadNameCharacter(std::string_view text) {
  return FirstBadNameCharacter(text) != std::string_view::npos;
}

EightThree SplitEightThree(std::string_view part) {
  std::size_t period = part.find('.');
  std::string base(part.substr(0, period));
  bool hasPeriod = period != std::string_view::npos;
  std::string extension = hasPeriod ? std::string(part.substr(period + 1)) : std::string();
  if (base.size() > kDosBaseLength) {
    extension = base.substr(kDosBaseLength) + (hasPeriod ? "." + extension : "");
    base.resize(kDosBaseLength);
    hasPeriod = true;
  }
  EightThree cut;
  cut.secondPeriod = extension.find('.') != std::string::npos;
  if (extension.size() > kDosExtensionLength) extension.resize(kDosExtensionLength);
  cut.text = hasPeriod ? base + "." + extension : base;
  return cut;
}

// Removes a leading "X:" and checks that X is the one drive there is.
int TakeDrive(std::string_view& name) {
  if (name.size() < 2 || name[1] != ':' || !IsAsciiLetter(name[0])) return 0;
  if (UpperAscii(name[0]) != 'C') return error_number::kDeviceUnavailable;
  name.remove_prefix(2);
  return 0;
}

DosNameParts SplitParts(std::string_view rest) {
  DosNameParts split;
  split.absolute = !rest.empty() && IsSeparator(rest.front());
  split.trailingSeparator = !rest.empty() && IsSeparator(rest.back());
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    if (end > start) {
      split.parts.emplace_back(rest.substr(start, end - start));
      split.starts.push_back(start);
      split.typedLengths.push_back(end - start);
    }
    start = end + 1;
  }
  return split;
}

// Cuts every part but "." and ".." to 8.3 in place; the index of the
// first that cannot be, or npos.
std::size_t CutParts(std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (IsDotPart(parts[i])) continue;
    std::optional<std::string> cut = CutToEightThree(parts[i]);
    if (!cut) return i;
    parts[i] = *cut;
  }
  return std::string::npos;
}

// The working directory as the start of a relative name's full path.
struct WorkingDirectory {
  std::vector<std::string> dosParts;  // its parts in DOS form
  // Its path is too long for the system to give: it counts as the cap.
  bool beyondTheCap = false;
};

// The errno when the working directory cannot be read (it was removed,
// say), or 0.
int ReadWorkingDirectory(HostFiles& files, WorkingDirectory& directory) {
  std::string path;
  int result = files.CurrentDirectory(path);
  if (result == -ENAMETOOLONG) {
    directory.beyondTheCap = true;
    return 0;
  }
  if (result < 0) return -result;
  for (const std::string& part : SplitParts(path).parts) {
    directory.dosParts.push_back(SplitEightThree(part).text);
  }
  return 0;
}

// The parts joined by "\".
std::size_t JoinedLength(const std::vector<std::string>& parts) {
  std::size_t length = parts.empty() ? 0 : parts.size() - 1;
  for (const std::string& part : parts) length += part.size();
  return length;
}

// Length of "C:\" and the parts joined by "\", after "." and ".." are
// applied: a ".." takes away the typed part before it, or else the last
// part of the working directory. What is left of the working directory
// then counts at most kMaxCurrentDirectoryLength characters, so in a deep
// directory "..\X" counts as much as "X"; one whose path the system cannot
// give counts as the cap whatever ".." parts follow.
std::size_t FullPathLength(WorkingDirectory start, const std::vector<std::string>& parts) {
  std::vector<std::string> typed;
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!typed.empty()) {
        typed.pop_back();
      } else if (!start.dosParts.empty()) {
        start.dosParts.pop_back();
      }
      continue;
    }
    typed.push_back(part);
  }
  std::size_t directoryLength =
      start.beyondTheCap ? kMaxCurrentDirectoryLength
                         : std::min(JoinedLength(start.dosParts), kMaxCurrentDirectoryLength);
  std::size_t length = kDriveRoot.size() + directoryLength + JoinedLength(typed);
  if (directoryLength > 0 && !typed.empty()) ++length;
  return length;
}

// A typed absolute name is measured whole; a relative one from the working
// directory. 68 when that cannot be read, 64 for a path that is too long.
int CheckFullPathLength(HostFiles& files, const DosNameParts& split, HostPath& result) {
  WorkingDirectory start;
  if (!split.absolute) {
    if (int error = ReadWorkingDirectory(files, start)) {
      result.problem = NameProblem::kNoWorkingDirectory;
      result.error = error;
      return error_number::kDeviceUnavailable;
    }
  }
  std::size_t length = FullPathLength(std::move(start), split.parts);
  if (length > kMaxFullPathLength) {
    result.problem = NameProblem::kPathTooLong;
    result.fullPathLength = length;
    return error_number::kBadFileName;
  }
  return 0;
}

// The entry a typed part names: the one equal in exact case, else the first
// in byte order equal ignoring case, else (kDosForms) the first whose DOS
// form equals it.
std::optional<std::string> MatchEntry(const std::vector<std::string>& names,
                                      const std::string& typed, NameMatch match) {
  const std::string* ignoringCase = nullptr;
  const std::string* byDosForm = nullptr;
  std::optional<std::string> typedForm = DosForm(typed);
  for (const std::string& name : names) {
    if (name == typed) return name;
    if (EqualIgnoringCase(name, typed)) {
      if (!ignoringCase || name < *ignoringCase) ignoringCase = &name;
      continue;
    }
    if (match == NameMatch::kWholeNames) continue;
    std::optional<std::string> form = DosForm(name);
    if (form && typedForm && *form == *typedForm && (!byDosForm || name < *byDosForm)) {
      byDosForm = &name;
    }
  }
  if (ignoringCase) return *ignoringCase;
  if (byDosForm) return *byDosForm;
  return std::nullopt;
}

// Marks part i of the split name, in the name as given, as where the
// problem lies; the split text starts at result.partStart.
void SetProblemPart(const DosNameParts& split, std::size_t i, HostPath& result) {
  if (i >= split.parts.size()) return;
  std::size_t offset = result.partStart;
  result.partStart = offset + split.starts[i];
  result.partEnd = result.partStart + split.typedLengths[i];
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// How a failed listing of a directory on the path ends the resolution; 0
// when the typed spelling may be used instead (the directory is not
// readable but may still be passed through).
int ListingErrorNumber(int error) {
  if (error == ENOENT) return error_number::kPathNotFound;
  if (error == EACCES || error == EPERM) return 0;
  return OpenForReadingErrorNumber(error);
}

// The Linux spelling of one part inside directory, or the typed one.
int ResolvePart(HostFiles& files, const std::string& directory, const std::string& typed,
                NameMatch match, std::string& resolved, HostPath& result) {
  resolved = typed;
  if (IsDotPart(typed)) return 0;
  std::vector<std::string> names;
  std::string listed = directory.empty() ? "." : directory;
  int listing = files.ListDirectory(listed, names);
  if (listing < 0) {
    int number = ListingErrorNumber(-listing);
    if (number == 0) return 0;
    result.problem =
        -listing == ENOENT ? NameProblem::kMissingDirectory : NameProblem::kUnlistedDirectory;
    result.place = listed;
    result.error = -listing;
    return number;
  }
  if (std::optional<std::string> entry = MatchEntry(names, typed, match)) resolved = *entry;
  return 0;
}

int ResolveParts(HostFiles& files, const DosNameParts& split, NameMatch match, std::string& path,
                 HostPath& result) {
  path.clear();
  if (split.absolute) path.push_back('/');
  std::size_t directories = split.trailingSeparator ? split.parts.size() : split.parts.size() - 1;
  for (std::size_t i = 0; i < split.parts.size(); ++i) {
    std::string resolved;
    if (int error = ResolvePart(files, path, split.parts[i], match, resolved, result)) {
      // The listing was of the directory that holds the part before.
      SetProblemPart(split, i > 0 ? i - 1 : i, result);
      return error;
    }
    path = JoinPath(path, resolved);
    if (i < directories && !IsDotPart(resolved)) {
      EntryStatus status = files.Status(path);
      if (status.kind != EntryKind::kDirectory) {
        result.problem = status.kind == EntryKind::kMissing ? NameProblem::kMissingDirectory
                                                            : NameProblem::kNotADirectory;
        result.place = path;
        SetProblemPart(split, i, result);
        return error_number::kPathNotFound;
      }
    }
  }
  if (split.trailingSeparator && path.back() != '/') path += '/';
  return 0;
}

}  // namespace

std::size_t FirstBadNameCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsBadNameCharacter(text[i])) return i;
  }
  return std::string_view::npos;
}

std::optional<std::string> CutToEightThree(std::string_view part) {
  EightThree cut = SplitEightThree(part);
  if (cut.secondPeriod) return std::nullopt;
  return cut.text;
}

std::optional<std::string> DosForm(std::string_view entryName) {
  if (HasBadNameCharacter(entryName) || entryName.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  std::optional<std::string> form = CutToEightThree(entryName);
  if (!form) return std::nullopt;
  for (char& c : *form) c = UpperAscii(c);
  if (!form->empty() && form->back() == '.') form->pop_back();
  return form;
}

std::optional<DeviceWord> DeviceNameWord(std::string_view name) {
  if (name.size() <= kDeviceNameColumn || name[kDeviceNameColumn] != ':') return std::nullopt;
  std::string_view word = name.substr(0, kDeviceNameColumn);
  for (std::size_t i = 0; i < kDeviceWords.size(); ++i) {
    if (EqualIgnoringCase(word, kDeviceWords[i])) return static_cast<DeviceWord>(i);
  }
  return std::nullopt;
}

HostPath ResolveDosName(HostFiles& files, std::string_view dosName, NameMatch match) {
  HostPath result;
  if (dosName.empty()) {
    result.errorNumber = error_number::kBadFileNumber;
    result.problem = NameProblem::kEmpty;
    return result;
  }
  std::string_view rest = dosName;
  if ((result.errorNumber = TakeDrive(rest))) {
    result.problem = NameProblem::kOtherDrive;
    result.partEnd = 2;
    return result;
  }
  // From here on the parts' places count from behind the drive.
  result.partStart = dosName.size() - rest.size();
  DosNameParts split = SplitParts(rest);
  if (std::size_t bad = FirstBadNameCharacter(rest); bad != std::string_view::npos) {
    result.errorNumber = error_number::kBadFileName;
    result.problem = NameProblem::kBadCharacter;
    std::size_t part = 0;
    while (part + 1 < split.parts.size() && split.starts[part + 1] <= bad) ++part;
    SetProblemPart(split, part, result);
    return result;
  }
  if (std::size_t part = CutParts(split.parts); part != std::string::npos) {
    result.errorNumber = error_number::kBadFileName;
    result.problem = NameProblem::kTwoPeriods;
    SetProblemPart(split, part, result);
    return result;
  }
  if ((result.errorNumber = CheckFullPathLength(files, split, result))) return result;
  if (split.parts.empty()) {
    result.path.assign(1, split.absolute ? '/' : '.');
    return result;
  }
  result.errorNumber = ResolveParts(files, split, match, result.path, result);
  if (result.errorNumber) result.path.clear();
  return result;
}

}  // namespace vornalix
