#include "driver/given_name.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "driver/name_entry.h"
#include "platform/ascii.h"
#include "reasons/program_lines.h"
#include "reasons/reason_look.h"
#include "reasons/short_names.h"

namespace vornalix {

namespace {

constexpr unsigned char kFirstTaken = 32;
constexpr unsigned char kLastTaken = 127;
constexpr std::string_view kSourceExtension = ".BAS";
constexpr std::string_view kPathSeparators = "/\\";

bool Taken(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= kFirstTaken && byte <= kLastTaken;
}

// A file that the name names, as the user may mean it: the name itself,
// or, without a dot, the name with .BAS in any case of its letters; its
// directory part and its entry.
struct NamedFile {
  std::string directory;  // as given, with its separator; empty for the working directory
  std::string entry;
};

std::optional<NamedFile> FileNamed(std::string_view name, HostFiles& files) {
  std::size_t split = name.find_last_of(kPathSeparators);
  NamedFile file;
  file.directory = std::string(split == std::string_view::npos ? "" : name.substr(0, split + 1));
  std::string_view entry = split == std::string_view::npos ? name : name.substr(split + 1);
  std::string listed = file.directory.empty() ? "." : file.directory;
  std::vector<std::string> names;
  if (files.ListDirectory(listed, names) < 0) return std::nullopt;
  std::string completed = std::string(entry) + std::string(kSourceExtension);
  bool dotless = entry.find('.') == std::string_view::npos;
  for (const std::string& each : names) {
    bool named = each == entry || (dotless && EqualIgnoringCase(each, completed));
    if (named && files.Status(listed + "/" + each).kind == EntryKind::kFile) {
      file.entry = each;
      return file;
    }
  }
  return std::nullopt;
}

// The hint that gives a file of the name a short link, when there is one;
// the row said where the name holds a control byte, which no command
// should carry.
void AddShortLinkHint(Said& said, std::string_view name, HostFiles& files, Sentence linkHint) {
  std::optional<NamedFile> file = FileNamed(name, files);
  if (!file) return;
  std::string shownEntry = file->entry;
  ShowControlBytes(shownEntry);
  if (shownEntry != file->entry) {
    said.hintFrom = Sentence::kRenameTheFile;
    return;
  }
  std::vector<std::string> names;
  files.ListDirectory(file->directory.empty() ? "." : file->directory, names);
  std::optional<std::string> shortName = SuggestShortName(file->entry, names);
  if (!shortName) return;
  said.hintFrom = linkHint;
  said.holes.quoted = ShellQuoted(file->entry);
  said.holes.link = ShellWord(file->directory + *shortName);
  said.holes.word = ShellWord(file->directory + *shortName);
}

std::string HexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// The name holds a byte that the prompt drops: the first, where, and how
// many more.
Said DroppedByteReason(std::string_view name, std::size_t first, HostFiles& files) {
  Said said{Sentence::kGivenNameDropsByte};
  said.holes.name = ShellQuoted(name);
  said.holes.byte = HexByte(static_cast<unsigned char>(name[first]));
  said.holes.place = std::to_string(first + 1);
  auto others = std::count_if(name.begin() + static_cast<std::ptrdiff_t>(first) + 1, name.end(),
                              [](char c) { return !Taken(c); });
  if (others > 0) {
    Holes count;
    count.count = std::to_string(others);
    AppendSentence(said.holes.others, others == 1 ? Sentence::kOneMoreByte : Sentence::kMoreBytes,
                   count);
  }
  AddShortLinkHint(said, name, files, Sentence::kGiveAShortLink);
  return said;
}

// What the prompt's rules make of the name, when it would not be taken as
// given.
std::optional<Said> RefusedName(std::string_view name, HostFiles& files) {
  Said said;
  said.holes.name = ShellQuoted(name);
  if (name.size() > kLongestEntry) {
    said.sentence = Sentence::kGivenNameTooLong;
    said.holes.length = std::to_string(name.size());
    said.holes.limit = std::to_string(kLongestEntry);
    return said;
  }
  auto dropped = std::find_if_not(name.begin(), name.end(), Taken);
  if (dropped != name.end())
    return DroppedByteReason(name, static_cast<std::size_t>(dropped - name.begin()), files);
  std::optional<std::string> value = TakeValueOut(name);
  if (value && !value->empty()) return std::nullopt;
  if (value) {
    bool blanks = name.find_first_not_of(' ') == std::string_view::npos && !name.empty();
    said.sentence = blanks ? Sentence::kGivenNameBlank : Sentence::kGivenNameEmpty;
    return said;
  }
  std::size_t start = name.find_first_not_of(' ');
  if (start != std::string_view::npos && name[start] == '"') {
    said.sentence = Sentence::kGivenNameTextAfterQuote;
    return said;
  }
  said.sentence = Sentence::kGivenNameHoldsComma;
  AddShortLinkHint(said, name, files, Sentence::kGiveTheCommaAShortLink);
  return said;
}

}  // namespace

std::string GivenNameRefusal(std::string_view name, HostFiles& files) {
  std::optional<Said> said = RefusedName(name, files);
  if (!said) return {};
  std::string line;
  AppendProgramLine(line, *said);
  return line;
}

}  // namespace vornalix
