#pragma once
// The scan's fast path: the plain lines of the block that the source channel
// holds (see PlainLineAt) are counted, filtered and checked straight from
// the block, which is upper-cased and screened for the patterns in large
// pieces instead of line by line. Every other line takes the line-by-line
// path; both give the same counts, spinner steps and conflict lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_state.h"

namespace vornalix {

// The part of the block prepared so far. Its storage is kept from one
// block to the next.
struct CapitalWindow {
  std::string_view block;
  std::size_t prepared = 0;         // bytes of the block upper-cased and screened
  std::string capitals;             // the block's bytes with a to z in capitals
  std::vector<unsigned char> marks; // the screen's marks of the newest piece
  std::vector<std::size_t> candidates;  // places in the block the screen marked, in order
  std::size_t nextCandidate = 0;    // the first candidate not behind the scan
};

// Adds one line to the counter; a source of more lines than it holds
// fails with error 6.
void CountLine(std::int32_t& lineCounter);

// Scans the plain lines at the start of block, the bytes that the source
// channel holds ahead of its position, and returns how many bytes they
// take; the caller consumes them. 0 when the first line is not plain.
std::size_t ScanPlainLines(ScanState& state, std::string_view block, CapitalWindow& window);

}  // namespace vornalix
