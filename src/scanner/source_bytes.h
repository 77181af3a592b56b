#pragma once
// The source's bytes as the scan takes them: the block in hand, from the
// reading position on, and a way past them. The scan reads the source
// channel through it; the parallel pass also hands it segments of the file
// read apart, cut into blocks where the channel's blocks end.

#include <cstddef>
#include <string_view>

#include "textio/text_channel.h"

namespace vornalix {

class SourceBytes {
 public:
  virtual ~SourceBytes() = default;
  // The bytes in hand from the position on, taking the next block when
  // none are; empty at the end of the source.
  virtual std::string_view Peek() = 0;
  // Moves the position past count bytes of the last Peek.
  virtual void Consume(std::size_t count) = 0;
};

// A reading channel's blocks.
class ChannelBytes : public SourceBytes {
 public:
  ChannelBytes(ChannelTable& table, int channel) : table_(table), channel_(channel) {}
  std::string_view Peek() override { return PeekInput(table_, channel_); }
  void Consume(std::size_t count) override { ConsumeInput(table_, channel_, count); }

 private:
  ChannelTable& table_;
  int channel_;
};

}  // namespace vornalix
