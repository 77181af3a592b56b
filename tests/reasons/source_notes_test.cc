// The word on standard error about a source that cannot be what the user
// meant: which one a scan's findings give, and the name it names.

#include "reasons/source_notes.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/expected_screen.h"

namespace vornalix {
namespace {

struct NoteCase {
  const char* label;
  std::uint64_t lineFeeds;
  std::optional<unsigned char> firstByte;
  std::string expected;
  bool scanFinished = true;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.label; }

class SourceNoteTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(SourceNoteTest, NamesWhatTheScanFound) {
  EXPECT_EQ(
      SourceNote("PROG.BAS", GetParam().lineFeeds, GetParam().firstByte, GetParam().scanFinished),
      GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, SourceNoteTest,
    ::testing::Values(
        NoteCase{"DosTextSaysNothing", 0, 'R', ""},
        NoteCase{"NoScanSaysNothing", 0, std::nullopt, ""},
        NoteCase{"LineFeedsAreCounted", 35, '1', expected::LineFeedNote("PROG.BAS", 35)},
        NoteCase{"OneLineFeed", 1, 'x', expected::LineFeedNote("PROG.BAS", 1)},
        NoteCase{"TokenizedFirstByteFF", 0, 0xFF, expected::TokenizedNote("PROG.BAS", "PROG")},
        NoteCase{"ProtectedFirstByteFE", 0, 0xFE, expected::TokenizedNote("PROG.BAS", "PROG")},
        NoteCase{"FastLoadFirstByteFC", 0, 0xFC, expected::TokenizedNote("PROG.BAS", "PROG")},
        NoteCase{"TokenizedWinsOverLineFeeds", 12, 0xFF,
                 expected::TokenizedNote("PROG.BAS", "PROG")},
        NoteCase{"OtherHighFirstByteIsText", 2, 0xFD, expected::LineFeedNote("PROG.BAS", 2)},
        // A scan that stopped early counted only what it read.
        NoteCase{"UnfinishedScanCountsAtLeast", 3640, 'i',
                 expected::LineFeedNote("PROG.BAS", 3640, expected::Count::kAtLeast), false},
        NoteCase{"UnfinishedScanOneLineFeed", 1, 'i',
                 expected::LineFeedNote("PROG.BAS", 1, expected::Count::kAtLeast), false},
        NoteCase{"UnfinishedScanOfDosTextSaysNothing", 0, 'R', "", false},
        NoteCase{"UnfinishedScanOfATokenizedFile", 7, 0xFF,
                 expected::TokenizedNote("PROG.BAS", "PROG"), false}),
    [](const auto& info) { return std::string(info.param.label); });

// The SAVE command names the program as the object file does; a name that
// leaves none gets a stand-in.
TEST(SourceNote, NamesTheSourceAsCompleted) {
  struct NameCase {
    const char* sourceName;
    const char* saveName;
  };
  for (NameCase c : {NameCase{"C:\\BASIC\\GAME.BAS", "GAME"}, NameCase{"C:\\MY.DIR\\GAME", "GAME"},
                     NameCase{"KYBD:.BAS", "NAME"}, NameCase{".BAS", "NAME"},
                     NameCase{"C:\\SRC\\.BAS", "NAME"}}) {
    EXPECT_EQ(SourceNote(c.sourceName, 0, 0xFF, true),
              expected::TokenizedNote(c.sourceName, c.saveName));
  }
  EXPECT_EQ(SourceNote("..\\SRC\\PROG.BAS", 4, 'a', true),
            expected::LineFeedNote("..\\SRC\\PROG.BAS", 4));
}

}  // namespace
}  // namespace vornalix
