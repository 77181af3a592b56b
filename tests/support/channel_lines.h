#pragma once
// The line reader and the line-by-line step on a reading channel, for
// tests that read the source channel itself.

#include <cstdint>
#include <string>

#include "scanner/line_reader.h"
#include "scanner/scan_state.h"
#include "scanner/scan_turn.h"
#include "scanner/source_bytes.h"
#include "textio/text_channel.h"

namespace vornalix {

inline bool SourceAtEnd(ChannelTable& table, int channel) {
  ChannelBytes source(table, channel);
  return SourceAtEnd(source);
}

inline void ReadSourceLine(ChannelTable& table, int channel, std::string& rawLine,
                           std::uint64_t& lineFeeds) {
  ChannelBytes source(table, channel);
  ReadSourceLine(source, rawLine, lineFeeds);
}

// One turn of the line-by-line path on the source channel; called only
// when the source is not at its end.
inline void ScanNextLine(ScanState& state) {
  ChannelBytes source(state.channels, kSourceChannel);
  ScanNextLine(state, source);
}

}  // namespace vornalix
