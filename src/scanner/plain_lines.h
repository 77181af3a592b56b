#pragma once
// The scan's fast path. A line is plain when ReadSourceLine would read it
// as a copy of its bytes: it lies whole in the block that the source
// channel holds, has no LF, NUL or Ctrl-Z, is no longer than kLongestLine,
// and ends with a CR that is followed by at least one more byte of the
// block, so that it is known whether a LF belongs to the line end. Plain
// lines are counted, filtered and checked straight from the block, which
// is searched 64 bytes at a time into bit maps of its line ends and of the
// places where a pattern may start; only the lines with such a place are
// upper-cased and checked. Every other line takes the line-by-line path;
// both give the same counts, spinner steps and conflict lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_state.h"

namespace vornalix {

// What is known of the block so far. The storage is kept from one block to
// the next, so a warm scan allocates nothing.
struct BlockMaps {
  std::string_view block;
  std::size_t prepared = 0;                 // bytes of the block looked at
  std::vector<std::uint64_t> specialBits;   // bit i of the map: block[i] is CR, LF, NUL or Ctrl-Z
  std::vector<std::uint64_t> candidateBits; // bit i: the pattern screen marks place i
  // The first marked place from where the last search began, or prepared
  // when that search found none so far.
  std::size_t nextCandidate = 0;
  std::string line;                         // a marked line in capitals
};

// Adds one line to the counter; a source of more lines than it holds
// fails with error 6.
void CountLine(std::int32_t& lineCounter);

// Scans the plain lines at the start of block, the bytes that the source
// channel holds ahead of its position, and returns how many bytes they
// take with their line ends; the caller consumes them. 0 when the first
// line is not plain.
std::size_t ScanPlainLines(ScanState& state, std::string_view block, BlockMaps& window);

}  // namespace vornalix
