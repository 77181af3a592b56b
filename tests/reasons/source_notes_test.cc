// The word on standard error about a source that cannot be what the user
// meant: which one a scan's findings give, and the name it names.

#include "reasons/source_notes.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/expected_screen.h"
#include "support/fake_files.h"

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

// The note of a scan's findings, with the source read by its own name
// unless another path is given.
std::string Note(std::string_view sourceName, std::uint64_t lineFeeds,
                 std::optional<unsigned char> firstByte, bool scanFinished,
                 std::optional<std::string_view> path = std::nullopt) {
  FakeFiles files;
  ReasonLook look{files, nullptr};
  RunFacts run{sourceName};
  run.sourcePath = path.value_or(sourceName);
  run.lineFeeds = lineFeeds;
  run.firstByte = firstByte;
  run.scanFinished = scanFinished;
  return SourceNote(run, look);
}

TEST_P(SourceNoteTest, NamesWhatTheScanFound) {
  EXPECT_EQ(Note("PROG.BAS", GetParam().lineFeeds, GetParam().firstByte, GetParam().scanFinished),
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
        // A protected file cannot be saved as text, a binary image only where it was made.
        NoteCase{"ProtectedFirstByteFE", 0, 0xFE,
                 "vornalix: PROG.BAS looks like a protected BASIC file, which cannot be listed or "
                 "saved as text; screen the program's text source instead.\n"},
        NoteCase{
            "BinaryImageFirstByteFC", 0, 0xFC,
            "vornalix: PROG.BAS looks like a binary image of a BASIC program, not its text; it "
            "must be saved as text where it was made; scan that.\n"},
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
    EXPECT_EQ(Note(c.sourceName, 0, 0xFF, true), expected::TokenizedNote(c.sourceName, c.saveName));
  }
  EXPECT_EQ(Note("..\\SRC\\PROG.BAS", 4, 'a', true, ""),
            expected::LineFeedNote("..\\SRC\\PROG.BAS", 4, expected::Count::kExact,
                                   expected::Convert::kGeneric));
}

}  // namespace
}  // namespace vornalix
