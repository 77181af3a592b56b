#pragma once
// A worker's scan of a segment's lines: the scan loop over the segment's
// bytes, cut into blocks where the source channel's reading blocks end, as
// the sequential pass would have them in hand, with a scan state of the
// worker's own whose report and spinner write records.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/block_pass.h"
#include "scanner/scan_state.h"
#include "scanner/segment_pool.h"
#include "scanner/segment_records.h"
#include "scanner/source_bytes.h"

namespace vornalix {

// The bytes of a segment from place on up to the end of the reading block
// they lie in, within the segment; empty past the segment.
std::string_view BlockAt(std::string_view segment, std::uint64_t offset, std::size_t blockSize,
                         std::size_t place);

class SegmentBytes : public SourceBytes {
 public:
  SegmentBytes(std::string_view segment, std::uint64_t offset, std::size_t blockSize,
               std::size_t place)
      : segment_(segment), offset_(offset), blockSize_(blockSize), place_(place) {}
  std::string_view Peek() override { return BlockAt(segment_, offset_, blockSize_, place_); }
  void Consume(std::size_t count) override { place_ += count; }
  std::uint64_t Offset() const { return offset_ + place_; }

 private:
  std::string_view segment_;
  std::uint64_t offset_;
  std::size_t blockSize_;
  std::size_t place_;
};

class SegmentScanner : public RecordBlocks {
 public:
  SegmentScanner(SegmentPool& pool, std::size_t blockSize, std::size_t recordBlockBytes);
  SegmentScanner(const SegmentScanner&) = delete;
  SegmentScanner& operator=(const SegmentScanner&) = delete;

  // Scans the work's lines into the segment's records and leaves the
  // result in it; a failure stops the scan and is kept in the result.
  void Scan(Segment& segment, const SegmentWork& work);

  char* NextBlock(const RecordBlock& full) override;
  void LastBlock(const RecordBlock& last) override;

 private:
  SegmentPool& pool_;
  std::size_t blockSize_;
  Segment* segment_ = nullptr;
  // The worker reads no channel: a scan that tried would fail.
  ChannelTable noChannels_;
  RecordWriter writer_;
  StubFlags flags_;
  std::int32_t lineCounter_ = 0;
  ErrorRegion region_ = ErrorRegion::kScan;
  ScanState state_;
  PlainStretch stretch_;
};

}  // namespace vornalix
