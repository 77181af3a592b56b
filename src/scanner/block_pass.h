#pragma once
// The scan's fast path over the block that the source channel holds. A
// line is plain when ReadSourceLine would read it as a copy of its bytes:
// it lies whole in the block, has no LF, NUL or Ctrl-Z, is no longer than
// kLongestLine, and ends with a CR that is followed by at least one more
// byte of the block, so that it is known whether a LF belongs to the line
// end. The plain lines at the front of the block, the stretch, are taken
// in two steps:
//   FindPlainStretch maps them 64 bytes at a time, counts them and their
//     working lines from the maps' masks, and checks only the lines that
//     hold a pattern place (the marked lines): a working line for the
//     texts of the rules and the forms, a comment line for a $INCLUDE
//     metacommand; it reads the bytes alone, so any block can be looked at
//     apart from the scan;
//   TakePlainStretch counts them into the scan, hands the spinner the
//     stretch's steps at once, writes the conflict lines and notes what
//     the found lines give the notes after the run.
// Every other line takes the line-by-line path; both give the same counts,
// spinner steps and conflict lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/rules.h"
#include "scanner/scan_state.h"

namespace vornalix {

// A working line of the stretch that holds texts of the rules or the
// forms, or a comment line that holds a $INCLUDE metacommand.
struct FoundLine {
  std::int32_t lines;  // lines of the stretch up to this one, with it
  std::int32_t steps;  // working lines of the stretch up to this one, with it
  FoundPatterns found;
  std::size_t start;  // the line in capitals, in PlainStretch::capitals
  std::size_t size;
  bool comment = false;  // a comment line, which the pre-filter drops
};

// What FindPlainStretch learned. The storage is kept from one block to the
// next, so a warm scan allocates nothing.
struct PlainStretch {
  std::size_t taken = 0;  // bytes of the stretch, with the line ends
  std::int32_t lines = 0;
  std::int32_t steps = 0;  // its working lines
  std::vector<FoundLine> foundLines;
  std::string capitals;  // the found lines' bytes are the first capitalsSize
  std::size_t capitalsSize = 0;
  // The pattern places of each chunk of the block looked at so far, for a
  // marked line that began chunks before its end.
  std::vector<std::uint64_t> chunkPlaces;
};

// A found line holds a text looked for, or a metacommand, which is longer,
// and ends with a CR: a block holds no more found lines than this.
constexpr std::size_t MostFoundLines(std::size_t blockBytes) {
  return blockBytes / (kShortestSearchText + 1) + 1;
}

// Gives the stretch's storage room for blocks of so many bytes, so that
// looking at one allocates nothing.
void PrepareStretch(PlainStretch& stretch, std::size_t blockBytes);

// Looks at the plain lines at the front of block, at most mostLines of
// them; block starts at the start of a line.
void FindPlainStretch(std::string_view block, std::int32_t mostLines, PlainStretch& stretch);

// Counts the stretch's lines into the scan, writes its conflict lines and
// hands the spinner the steps of its working lines, the steps of the lines
// up to a conflict line going first when the line may fail to be written.
void TakePlainStretch(ScanState& state, const PlainStretch& stretch);

}  // namespace vornalix
