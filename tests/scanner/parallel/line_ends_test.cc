/*
 * Checks FindLineEnds against a slow model that walks a stretch byte by byte.
 * ExpectSameAsTheReader calls FindLineEnds once per stretch, then asks that one result for the
 * answer under each entry state and compares it with a fresh walk of ReadLineEnds. Hand-picked
 * stretches and seeded random ones both go through this comparison, so the rules for line ends are
 * written down in the model alone.
 */
#include "scanner/parallel/line_ends.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/printable.h"
#include "support/scan_sources.h"

namespace vornalix {

void PrintTo(const LineEnds& ends, std::ostream* os) {
  *os << ends.count << " ends, first " << ends.first << ", last followed " << ends.lastFollowed
      << ", exit " << static_cast<int>(ends.exit)
      << (ends.exitAtLineStart ? " at a line start" : "");
}

namespace {

constexpr ReaderState kEntries[] = {ReaderState::kNormal, ReaderState::kAfterLineFeed,
                                    ReaderState::kAfterLineEnd};

// The line reader's table, one byte at a time, from the entry state on.
LineEnds ReadLineEnds(const std::string& bytes, ReaderState entry) {
  // The entry state can change the answer: "\n\r\r\n" from kNormal counts one end, at 2, but from
  // kAfterLineEnd the LF completes an earlier CR, so the CRs at 1 and 2 both count.
  LineEnds ends;
  ReaderState state = entry;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char byte = bytes[i];
    if (byte == '\x1A') {
      // Nothing behind the mark is read: the state after the stretch is of no use.
      ends.exitAtLineStart = false;
      return ends;
    }
    // Cleared for each byte, so that it stays true only when the stretch's last byte is the LF of
    // a CR LF pair.
    ends.exitAtLineStart = false;
    // A CR right after an unpaired LF ends no line; it falls through to the last branch and resets
    // the state, so a second CR behind it does count.
    if (byte == '\r' && state != ReaderState::kAfterLineFeed) {
      ++ends.count;
      if (ends.first < 0) ends.first = static_cast<std::int64_t>(i);
      // A CR that is the last byte counts as an end but leaves this at the end before it: "A\rB\r"
      // gives first 1 and lastFollowed 1, with count 2.
      if (i + 1 < bytes.size()) ends.lastFollowed = static_cast<std::int64_t>(i);
      state = ReaderState::kAfterLineEnd;
    } else if (byte == '\n' && state == ReaderState::kAfterLineEnd) {
      state = ReaderState::kNormal;
      ends.exitAtLineStart = true;
    } else if (byte == '\n') {
      state = ReaderState::kAfterLineFeed;
    } else {
      state = ReaderState::kNormal;
    }
  }
  // For an empty stretch this hands the entry state through unchanged.
  ends.exit = state;
  return ends;
}

void ExpectSameAsTheReader(const std::string& bytes) {
  StretchLineEnds found = FindLineEnds(bytes);
  std::size_t mark = bytes.find('\x1A');
  EXPECT_EQ(found.endMark, mark == std::string::npos ? -1 : static_cast<std::int64_t>(mark))
      << Printable(bytes);
  for (ReaderState entry : kEntries) {
    EXPECT_EQ(found.For(entry), ReadLineEnds(bytes, entry))
        << "entry " << static_cast<int>(entry) << ": " << Printable(bytes);
  }
}

struct StretchCase {
  const char* title;
  std::string bytes;
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.title; }

class LineEndsTest : public testing::TestWithParam<StretchCase> {};

TEST_P(LineEndsTest, AreTheLineReadersForEveryEntryState) {
  ExpectSameAsTheReader(GetParam().bytes);
}

// The first run of CR and LF bytes in turn is what the entry state
// decides; the cases put it, and the runs after it, across the chunks.
INSTANTIATE_TEST_SUITE_P(
    Stretches, LineEndsTest,
    testing::Values(StretchCase{"Empty", ""}, StretchCase{"OneCarriageReturn", "\r"},
                    StretchCase{"OneLineFeed", "\n"}, StretchCase{"Text", "PRINT X"},
                    StretchCase{"LinesOfText", "A\r\nB\r\n\r\nC\rD"},
                    StretchCase{"LineFeedsInALine", "A\nB\n\rC\r\n"},
                    StretchCase{"RunOfPairsFromTheStart", Repeated("\r\n", 100) + "X\r\n"},
                    StretchCase{"RunOfTurnedPairsFromTheStart", Repeated("\n\r", 100) + "X\r\n"},
                    StretchCase{"StretchThatIsOneRun", Repeated("\r\n", 160)},
                    StretchCase{"StretchThatIsOneTurnedRun", Repeated("\n\r", 97) + "\n"},
                    StretchCase{"RunAfterText", "X" + Repeated("\n\r", 70)},
                    StretchCase{"RepeatsBreakARun", "\r\n\r\r\n\n\r\n\r"},
                    StretchCase{"NulsBreakARun", "\r\n\0\n\r\0\r"},
                    StretchCase{"EndMarkAfterARun", Repeated("\n\r", 40) + "\x1A\r\n"},
                    StretchCase{"EndMarkFirst", "\x1A\r\n"},
                    StretchCase{"CarriageReturnLastOfAChunk",
                                std::string(63, 'x') + "\r\n" + std::string(64, 'y')},
                    StretchCase{"LineFeedFirstOfAChunk", std::string(63, 'x') + "\r\n\r"},
                    StretchCase{"LastByteOfAChunkEndsTheStretch", std::string(127, 'x') + "\r"}));

// Bytes drawn mostly from CR and LF, of every length across a few chunks.
TEST(LineEndsRandomTest, AreTheLineReadersForEveryEntryState) {
  // The explicit length keeps the NUL in the string; the mark must come last, since the draw below
  // leaves it out by shortening the range by one.
  const std::string alphabet = std::string("\r\n\r\n\r\n\r\na \0", 11) + "\x1A";
  std::mt19937 random(13);
  for (std::size_t size = 0; size <= 300; ++size) {
    for (int round = 0; round < 20; ++round) {
      std::string bytes;
      // Four rounds in twenty may draw the mark; in the others it cannot cut the walk short, so
      // long stretches are compared to their end.
      bool endMark = round % 5 == 0;
      for (std::size_t i = 0; i < size; ++i) {
        char byte = alphabet[random() % (alphabet.size() - (endMark ? 0 : 1))];
        bytes += byte;
      }
      ExpectSameAsTheReader(bytes);
      // EXPECT failures do not stop a test, so this ends it at the first stretch that differs.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vornalix
