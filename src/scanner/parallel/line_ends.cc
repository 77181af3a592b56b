#include "scanner/parallel/line_ends.h"

#include <algorithm>
#include <cstring>

#include "scanner/byte_words.h"
#include "scanner/chunk_maps.h"
#include "scanner/line_reader.h"

namespace vornalix {

namespace {

constexpr std::size_t kChunksPerCall = 16;
// Stands in for the bytes past the end of the stretch in the last chunk.
constexpr char kFiller = ' ';

// What one byte hands on to the next: whether it was a CR, a LF, and
// whether it counted (a CR that ended a line, a LF that finished one).
struct EndsCarry {
  std::uint64_t carriageReturn = 0;
  std::uint64_t lineFeed = 0;
  std::uint64_t counted = 0;
};

EndsCarry CarryInto(ReaderState entry) {
  switch (entry) {
    case ReaderState::kAfterLineFeed: return EndsCarry{0, 1, 0};
    case ReaderState::kAfterLineEnd: return EndsCarry{1, 0, 1};
    case ReaderState::kNormal: break;
  }
  return EndsCarry{};
}

// The line-ending CRs of one part of the stretch.
struct PartEnds {
  std::int64_t count = 0;
  std::int64_t first = -1;
  std::int64_t lastFollowed = -1;
};

// One pass over the first `to` bytes. The stretch's first run of CR and
// LF bytes in turn, which its entry state decides, is counted apart.
struct Pass {
  PartEnds firstRun;
  PartEnds rest;
  std::size_t firstRunEnd = 0;
  bool lastCounted = false;  // whether the last byte counted
};

// A byte counts when it starts a run and is a CR, or when it joins the
// byte before it in a run (a CR after a LF, a LF after a CR) and that one
// counted: which is the carry of an addition, the starts generating and
// the joined bytes passing it on.
std::uint64_t CountedBytes(std::uint64_t crs, std::uint64_t lfs, EndsCarry& carry,
                           std::uint64_t& joined) {
  joined = (crs & ((lfs << 1) | carry.lineFeed)) | (lfs & ((crs << 1) | carry.carriageReturn));
  const std::uint64_t starts = crs & ~joined;
  const std::uint64_t either = starts | joined;
  const std::uint64_t sum = either + starts + carry.counted;
  // Bit i: whether byte i - 1 counted.
  const std::uint64_t before = sum ^ either ^ starts;
  const std::uint64_t counted =
      (before >> 1) | ((starts | (joined & before)) & (std::uint64_t{1} << kTopBit));
  carry = EndsCarry{crs >> kTopBit, lfs >> kTopBit, counted >> kTopBit};
  return counted;
}

// Where every LF follows a CR, and the byte before the chunk, when a CR or
// a LF, counted, every CR of the chunk counts, and so does every LF: the
// case of lines that end with CR LF.
bool EveryLineEndCounts(std::uint64_t crs, std::uint64_t lfs, const EndsCarry& carry) {
  bool carryCounted = carry.counted == (carry.carriageReturn | carry.lineFeed);
  return carryCounted && (lfs & ~((crs << 1) | carry.carriageReturn)) == 0;
}

// Adds a chunk's line-ending CRs, from base on, to the part; followed
// marks those with a byte of the stretch after them.
inline void Take(PartEnds& part, std::uint64_t endingCrs, std::size_t base,
                 std::uint64_t followed) {
  if (endingCrs == 0) return;
  part.count += CountBits(endingCrs);
  if (part.first < 0) part.first = static_cast<std::int64_t>(base + LowestBit(endingCrs));
  if ((endingCrs & followed) != 0)
    part.lastFollowed = static_cast<std::int64_t>(base + HighestBit(endingCrs & followed));
}

Pass PassOver(std::string_view bytes, std::size_t to, EndsCarry carry) {
  Pass pass;
  bool runOpen = true;
  // Only a CR before the stretch's last byte has a byte after it.
  const std::size_t followedBelow = bytes.size() - 1;
  LineEndMap maps[kChunksPerCall];
  for (std::size_t base = 0; base < to;) {
    std::size_t left = to - base;
    std::size_t mapped = std::min(left / kChunkBytes, kChunksPerCall);
    if (mapped > 0) {
      MapLineEnds(bytes.data() + base, mapped, maps);
    } else {
      char rest[kChunkBytes];
      std::memset(rest, kFiller, sizeof rest);
      std::memcpy(rest, bytes.data() + base, left);
      MapLineEnds(rest, 1, maps);
      mapped = 1;
    }
    for (std::size_t i = 0; i < mapped; ++i, base += kChunkBytes) {
      const std::uint64_t crs = maps[i].carriageReturns;
      const std::uint64_t lfs = maps[i].lineFeeds;
      const std::uint64_t followed =
          base + kChunkBytes <= followedBelow ? kAllBits : BitsBelow(followedBelow - base);
      const bool last = to - base <= kChunkBytes;
      if (!runOpen && !last && EveryLineEndCounts(crs, lfs, carry)) {
        carry = EndsCarry{crs >> kTopBit, lfs >> kTopBit, (crs | lfs) >> kTopBit};
        Take(pass.rest, crs, base, followed);
        continue;
      }
      std::uint64_t joined = 0;
      const std::uint64_t counted = CountedBytes(crs, lfs, carry, joined);
      const std::uint64_t endingCrs = crs & counted;
      if (runOpen) {
        // The run goes on from the first byte while bytes join.
        std::uint64_t run = joined | (base == 0 ? (crs | lfs) & 1 : 0);
        std::uint64_t broken = ~run & BitsBelow(to - base);
        std::uint64_t inRun = broken != 0 ? BitsBelow(LowestBit(broken)) : kAllBits;
        pass.firstRunEnd =
            broken != 0 ? base + LowestBit(broken) : std::min(base + kChunkBytes, to);
        runOpen = broken == 0;
        Take(pass.firstRun, endingCrs & inRun, base, followed);
        Take(pass.rest, endingCrs & ~inRun, base, followed);
      } else {
        Take(pass.rest, endingCrs, base, followed);
      }
      if (last) pass.lastCounted = ((counted >> (to - 1 - base)) & 1) != 0;
    }
  }
  return pass;
}

void Join(LineEnds& ends, const PartEnds& first, const PartEnds& rest) {
  ends.count = first.count + rest.count;
  ends.first = first.first >= 0 ? first.first : rest.first;
  ends.lastFollowed = rest.lastFollowed >= 0 ? rest.lastFollowed : first.lastFollowed;
}

// The state after the last byte, from what it is and whether it counted.
void SetExit(LineEnds& ends, char last, bool counted) {
  ends.exit = ReaderState::kNormal;
  ends.exitAtLineStart = false;
  if (last == kCarriageReturn && counted) ends.exit = ReaderState::kAfterLineEnd;
  if (last == kLineFeed) {
    ends.exit = counted ? ReaderState::kNormal : ReaderState::kAfterLineFeed;
    ends.exitAtLineStart = counted;
  }
}

// Whether the entry state joins the stretch's first byte to the byte
// before it: a CR after a collected LF, a LF after a line-ending CR.
bool JoinsFirstByte(ReaderState entry, char first) {
  return (entry == ReaderState::kAfterLineFeed && first == kCarriageReturn) ||
         (entry == ReaderState::kAfterLineEnd && first == kLineFeed);
}

}  // namespace

StretchLineEnds FindLineEnds(std::string_view bytes) {
  StretchLineEnds found;
  if (bytes.empty()) {
    // The reader's state stays as it was.
    for (std::size_t e = 0; e < kReaderStates; ++e)
      found.byEntry[e].exit = static_cast<ReaderState>(e);
    return found;
  }
  const void* mark = std::memchr(bytes.data(), kEndOfFileMark, bytes.size());
  std::size_t counted = bytes.size();
  if (mark != nullptr) {
    counted = static_cast<std::size_t>(static_cast<const char*>(mark) - bytes.data());
    found.endMark = static_cast<std::int64_t>(counted);
  }
  Pass normal = PassOver(bytes, counted, CarryInto(ReaderState::kNormal));
  for (std::size_t e = 0; e < kReaderStates; ++e) {
    const ReaderState entry = static_cast<ReaderState>(e);
    LineEnds& ends = found.byEntry[e];
    bool lastCounted = normal.lastCounted;
    if (counted > 0 && JoinsFirstByte(entry, bytes.front())) {
      // Only the first run goes otherwise: looked at once more alone.
      Pass run = PassOver(bytes, normal.firstRunEnd, CarryInto(entry));
      Join(ends, run.firstRun, normal.rest);
      if (normal.firstRunEnd == bytes.size()) lastCounted = run.lastCounted;
    } else {
      Join(ends, normal.firstRun, normal.rest);
    }
    if (found.endMark < 0) SetExit(ends, bytes.back(), lastCounted);
  }
  return found;
}

}  // namespace vornalix
