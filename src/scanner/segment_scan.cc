/*
 * Scans the lines of one segment on a worker and turns what the scan reports into record blocks
 * for the main thread. Scan resets the state, takes a first block from the pool and runs turn
 * after turn; the writer passes full blocks on through NextBlock and the final one through
 * LastBlock.
 */
#include "scanner/segment_scan.h"

#include <algorithm>
#include <exception>

#include "scanner/line_reader.h"
#include "scanner/scan_turn.h"

namespace vornalix {

std::string_view BlockAt(std::string_view segment, std::uint64_t offset, std::size_t blockSize,
                         std::size_t place) {
  if (place >= segment.size()) return {};
  // With blocks of 512, offset 1024 and place 600, the block ends at 2048, so 424 bytes are
  // returned if the segment reaches that far.
  std::uint64_t blockEnd = ((offset + place) / blockSize + 1) * blockSize;
  std::size_t end =
      static_cast<std::size_t>(std::min<std::uint64_t>(blockEnd - offset, segment.size()));
  return segment.substr(place, end - place);
}

SegmentScanner::SegmentScanner(SegmentPool& pool, std::size_t blockSize,
                               std::size_t recordBlockBytes)
    : pool_(pool),
      blockSize_(blockSize),
      writer_(*this, recordBlockBytes),
      state_{noChannels_,  writer_, flags_,
             lineCounter_, region_, [this](int turns) { writer_.PutSteps(turns); }} {
  // The state is built from the writer, so the writer can learn of it only here.
  writer_.Watch(state_);
}

void SegmentScanner::Scan(Segment& segment, const SegmentWork& work) {
  segment_ = &segment;
  SegmentBytes source(segment.Bytes(), segment.offset, blockSize_,
                      static_cast<std::size_t>(work.from - segment.offset));
  flags_ = StubFlags{};
  lineCounter_ = static_cast<std::int32_t>(work.linesBefore);
  region_ = ErrorRegion::kScan;
  state_.pendingTurns = 0;
  state_.lineFeedsInLines = 0;
  state_.longLineBytes = 0;
  writer_.Begin(pool_.FirstBlock(segment));
  SegmentResult result;
  try {
    while (source.Offset() < work.to && !pool_.Stopping() && !segment.dropped &&
           !SourceAtEnd(source)) {
      ScanNextTurn(state_, source, stretch_);
    }
  } catch (...) {
    result.failure = std::current_exception();
  }
  result.end = source.Offset();
  result.lineCounter = lineCounter_;
  result.lineFeeds = state_.lineFeedsInLines;
  result.longLineBytes = state_.longLineBytes;
  result.region = region_;
  // Must precede End, which tells the pool that the worker is through.
  segment.result = result;
  writer_.End();
}

char* SegmentScanner::NextBlock(const RecordBlock& full) { return pool_.HandOver(*segment_, full); }

void SegmentScanner::LastBlock(const RecordBlock& last) { pool_.HandOverLast(*segment_, last); }

}  // namespace vornalix
