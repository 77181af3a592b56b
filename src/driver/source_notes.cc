/*
 * Builds the one-line advice shown after a run whose source was not plain DOS text. SourceNote
 * looks at the first byte and at the count of line feeds found inside lines, and returns at most
 * one note. An empty string means there is nothing to say, and RunProgram relies on that: a note
 * after a normal end changes the exit status. SaveName supplies the name for the suggested SAVE
 * command.
 */
#include "driver/source_notes.h"

#include <array>
#include <algorithm>

namespace vornalix {

namespace {

// The pieces carry their own blanks and line ends, so they are joined without adding any.
constexpr std::string_view kNotePrefix = "vornalix: ";
constexpr std::string_view kHas = " has ";
constexpr std::string_view kLineFeed = " line feed";
constexpr std::string_view kLineFeeds = " line feeds";
constexpr std::string_view kReadAsDosText =
    " without a carriage return; it was read as DOS text, so those lines ran together."
    " Convert it first, for example with unix2dos.\n";
constexpr std::string_view kLooksTokenized = " looks like a tokenized BASIC file; save it as text (SAVE \"";
constexpr std::string_view kSaveAsText = "\",A) and scan that.\n";

// The first bytes of a BASIC program saved in binary form: tokenized and
// protected files of the GW style, and the fast-load image.
constexpr std::array<unsigned char, 3> kTokenizedFirstBytes = {0xFF, 0xFE, 0xFC};

bool LooksTokenized(std::optional<unsigned char> firstByte) {
  // A missing first byte counts as not tokenized; the test before the dereference keeps an empty
  // optional from being read.
  return firstByte && std::find(kTokenizedFirstBytes.begin(), kTokenizedFirstBytes.end(), *firstByte) !=
                          kTokenizedFirstBytes.end();
}

}  // namespace

// Cuts the directory first, then everything from the first dot: "C:\SRC\GAME.BAS" has its last
// separator at 6, leaving "GAME.BAS" and then "GAME". Without a dot, find gives npos and the whole
// last part stays.
std::string SaveName(std::string_view sourceFileName) {
  std::size_t separator = sourceFileName.find_last_of("\\/:");
  std::string_view lastPart =
      separator == std::string_view::npos ? sourceFileName : sourceFileName.substr(separator + 1);
  return std::string(lastPart.substr(0, lastPart.find('.')));
}

std::string SourceNote(std::string_view sourceFileName, std::uint64_t lineFeedsInLines,
                       std::optional<unsigned char> firstByte) {
  std::string note;
  // The first byte is tested first, because line feeds in a binary file are just data and advice
  // to convert them would mislead.
  if (LooksTokenized(firstByte)) {
    note.append(kNotePrefix).append(sourceFileName).append(kLooksTokenized);
    note.append(SaveName(sourceFileName)).append(kSaveAsText);
  } else if (lineFeedsInLines > 0) {
    note.append(kNotePrefix).append(sourceFileName).append(kHas).append(std::to_string(lineFeedsInLines));
    note.append(lineFeedsInLines == 1 ? kLineFeed : kLineFeeds).append(kReadAsDosText);
  }
  return note;
}

}  // namespace vornalix
