#include "console/screen_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "driver/name_entry.h"
#include "support/failure_number.h"
#include "textio/items.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

// Present and Finish store copies, because the console goes on changing its one screen: a copy
// still shows the cursor as it was during a key wait after ReadKey has hidden it again.
class RecordingRenderer : public ScreenRenderer {
 public:
  void Changed(const ConsoleScreen&) override { ++changes; }
  void Present(const ConsoleScreen& screen) override { presented.push_back(screen); }
  void Bell() override { ++bells; }
  void Finish(const ConsoleScreen& screen) override { finished.push_back(screen); }

  int changes = 0;
  int bells = 0;
  std::vector<ConsoleScreen> presented;
  std::vector<ConsoleScreen> finished;
};

// Keys given from a queue. An empty queue gives nullopt, and inputError then tells a failed read
// (an errno) from the plain end (0). A Key{} put in the queue plays a wait that ended without a
// key.
class ScriptedKeys : public KeySource {
 public:
  std::optional<Key> NextKey() override {
    if (keys.empty()) return std::nullopt;
    Key key = keys.front();
    keys.pop_front();
    return key;
  }
  int InputError() const override { return inputError; }
  bool AwaitInput() override {
    ++inputWaits;
    // True stands for a wait ended by a terminal event, false for input that has come. With
    // eventsInInputWait at 2, calls 1 and 2 return true and call 3 returns false, which ends the
    // waiting.
    return inputWaits <= eventsInInputWait;
  }
  std::size_t TakeUnused(char* buffer, std::size_t size) override {
    std::size_t count = std::min(size, unused.size());
    unused.copy(buffer, count);
    // What was handed over is removed, so that a further call goes on behind it and gives 0 once
    // nothing is left.
    unused.erase(0, count);
    return count;
  }
  void DiscardTypedAhead() override { keys.clear(); }

  void Type(std::string_view text) {
    // The cast keeps bytes from 128 up positive where char is signed.
    for (char c : text) keys.push_back(Key{KeyKind::kCharacter, static_cast<unsigned char>(c)});
  }
  // Unlike Key{}, this is a key that was really pressed, so ReadKey returns it to its caller and
  // does not wait on.
  void PressKeyWithoutCharacter() { keys.push_back(Key{KeyKind::kNoCharacter, 0}); }

  std::deque<Key> keys;
  int inputError = 0;         // of the read that ends the keys
  int eventsInInputWait = 0;  // terminal events that end the first waits for input
  int inputWaits = 0;
  std::string unused;  // read ahead and not used
};

// Each test gets a new console with its own renderer and keys. Tests act through console_ and look
// at the result through the helpers, which read the screen model directly.
class ScreenConsoleTest : public ::testing::Test {
 protected:
  // The characters of a row from the given column on, trailing blanks cut.
  std::string Row(int row, int fromColumn = 1) const {
    std::string text;
    for (int column = fromColumn; column <= kScreenColumns; ++column) {
      text.push_back(static_cast<char>(CellAt(console_.Screen(), row, column).character));
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps round to 0, so the result is
    // the empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  const ScreenCell& Cell(int row, int column) const {
    return CellAt(console_.Screen(), row, column);
  }
  // Without arguments, Row is the cursor's row as the model stores it, not a row's text. After a
  // character in column 80 it still names the full row, with Column() at 81, while
  // console_.CursorRow() already gives the row where the next character goes.
  int Row() const { return console_.Screen().cursorRow; }
  int Column() const { return console_.Screen().cursorColumn; }
  // Writes "row N" on each of the rows 1 to 24, leaving the cursor at the
  // start of row 24.
  void FillTextArea() {
    for (int row = 1; row <= kTextAreaRows; ++row) {
      // Each row is reached by a move and not by a line end, so that filling row 24 scrolls
      // nothing.
      console_.MoveCursor(row, 1);
      console_.WriteText("row " + std::to_string(row));
    }
    console_.MoveCursor(kTextAreaRows, 1);
  }

  // The renderer and the keys must be declared before console_: members are built in the order of
  // declaration, and console_ is built from these two.
  RecordingRenderer renderer_;
  ScriptedKeys keys_;
  ScreenConsole console_{renderer_, keys_};
};

TEST_F(ScreenConsoleTest, ClearScreenBlanksInCurrentColoursAndHidesTheCursor) {
  console_.WriteText("old");
  console_.SetColours(15, 1);
  console_.ClearScreen();
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Cell(1, 1), (ScreenCell{' ', 15, 1}));
  // The last cell of row 25 shows that clearing takes in the row that scrolling leaves alone.
  EXPECT_EQ(Cell(25, 80), (ScreenCell{' ', 15, 1}));
  EXPECT_EQ(Row(), 1);
  EXPECT_EQ(Column(), 1);
  EXPECT_FALSE(console_.Screen().cursorShown);
}

TEST_F(ScreenConsoleTest, ColoursApplyOnlyToWhatIsWrittenOrBlankedAfterwards) {
  console_.SetColours(15, 0);
  console_.ClearScreen();
  console_.WriteText("A");
  console_.SetColours(14, 4);
  console_.WriteText("B");
  EXPECT_EQ(Cell(1, 1), (ScreenCell{'A', 15, 0}));
  EXPECT_EQ(Cell(1, 2), (ScreenCell{'B', 14, 4}));
  // A scroll blanks row 24 in the colours of the moment.
  console_.MoveCursor(24, 1);
  console_.EndLine();
  EXPECT_EQ(Cell(24, 1), (ScreenCell{' ', 14, 4}));
  // Row 25 still has the colours of the ClearScreen call, as the scroll did not touch it.
  EXPECT_EQ(Cell(25, 1), (ScreenCell{' ', 15, 0}));
}

// A full row leaves the move to the next row pending at column 81. The line end uses up that move
// and does not add a second one, so the cursor comes to row 2, not row 3.
TEST_F(ScreenConsoleTest, EightyCharactersThenALineEndTakeOneRow) {
  console_.ClearScreen();
  console_.WriteText(std::string(80, 'x'));
  EXPECT_EQ(Row(), 1);
  EXPECT_EQ(Column(), 81);
  EXPECT_EQ(console_.CursorRow(), 2);
  console_.EndLine();
  EXPECT_EQ(Row(), 2);
  EXPECT_EQ(Column(), 1);
  EXPECT_EQ(Row(2), "");
}

TEST_F(ScreenConsoleTest, TheEightyFirstCharacterStartsTheNextRow) {
  console_.ClearScreen();
  console_.WriteText(std::string(80, 'x') + "yz");
  EXPECT_EQ(Row(1), std::string(80, 'x'));
  EXPECT_EQ(Row(2), "yz");
  EXPECT_EQ(Row(), 2);
  EXPECT_EQ(Column(), 3);
}

TEST_F(ScreenConsoleTest, TextReplacesOnlyTheCellsItCovers) {
  console_.ClearScreen();
  console_.WriteText("abcdefgh");
  console_.MoveCursor(1, 3);
  console_.WriteText("XY");
  EXPECT_EQ(Row(1), "abXYefgh");
}

// The status text is written before FillTextArea, which leaves the cursor on row 24, where the
// line end has to happen. The scroll drops "row 1" and moves the other rows up by one.
TEST_F(ScreenConsoleTest, LineEndOnRow24ScrollsTheTextAreaAndKeepsRow25) {
  console_.ClearScreen();
  console_.MoveCursor(25, 1);
  console_.WriteText("status");
  FillTextArea();
  console_.EndLine();
  EXPECT_EQ(Row(1), "row 2");
  EXPECT_EQ(Row(23), "row 24");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "status");
  EXPECT_EQ(Row(), 24);
  EXPECT_EQ(Column(), 1);
}

// The same scroll as from row 24, but the cursor also has to leave row 25, whose text stays in
// place.
TEST_F(ScreenConsoleTest, LineEndOnRow25ScrollsTheTextAreaAndGoesToRow24) {
  console_.ClearScreen();
  FillTextArea();
  console_.MoveCursor(25, 1);
  console_.WriteText("status");
  console_.EndLine();
  EXPECT_EQ(Row(1), "row 2");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "status");
  EXPECT_EQ(Row(), 24);
  EXPECT_EQ(Column(), 1);
}

// Filling row 24 and scrolling are two steps. If the 80th character scrolled at once, text ending
// exactly at the edge would lose the top row for nothing.
TEST_F(ScreenConsoleTest, APendingMoveOnRow24ScrollsBeforeTheNextCharacter) {
  console_.ClearScreen();
  FillTextArea();
  console_.MoveCursor(24, 1);
  console_.WriteText(std::string(80, 'x'));
  EXPECT_EQ(Row(1), "row 1");  // nothing scrolls until a character follows
  console_.WriteText("y");
  EXPECT_EQ(Row(1), "row 2");
  EXPECT_EQ(Row(23), std::string(80, 'x'));
  EXPECT_EQ(Row(24), "y");
  EXPECT_EQ(Row(), 24);
  EXPECT_EQ(Column(), 2);
}

TEST_F(ScreenConsoleTest, ARow25FilledToTheEdgeContinuesOnRow24) {
  console_.ClearScreen();
  console_.MoveCursor(25, 1);
  console_.WriteText(std::string(80, 'x') + "y");
  EXPECT_EQ(Row(25), std::string(80, 'x'));
  EXPECT_EQ(Row(24), "y");
  EXPECT_EQ(Row(), 24);
}

TEST_F(ScreenConsoleTest, CursorRowIsTheRowOfTheNextCharacter) {
  struct Case {
    int row;
    int columnsWritten;  // from column 1
    int expected;
  };
  // 79 characters leave column 80 free, so the row stays; the 80th moves the answer on, from 4 to
  // 5. A full row 24 still gives 24, because the text area scrolls under the cursor, and a full
  // row 25 leads back to 24.
  const Case cases[] = {
      {4, 0, 4}, {4, 79, 4}, {4, 80, 5}, {23, 80, 24}, {24, 80, 24}, {25, 10, 25}, {25, 80, 24},
  };
  for (const Case& c : cases) {
    console_.ClearScreen();
    console_.MoveCursor(c.row, 1);
    console_.WriteText(std::string(static_cast<std::size_t>(c.columnsWritten), 'x'));
    EXPECT_EQ(console_.CursorRow(), c.expected)
        << "row " << c.row << ", " << c.columnsWritten << " written";
  }
}

TEST_F(ScreenConsoleTest, MoveCursorOutsideTheScreenFailsWith5AndLeavesTheCursor) {
  const std::pair<int, int> outside[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-1, -1}};
  console_.ClearScreen();
  // A place other than the top left corner, so that a cursor left alone can be told from one that
  // was reset.
  console_.MoveCursor(7, 9);
  for (auto [row, column] : outside) {
    EXPECT_EQ(FailureNumber([&] { console_.MoveCursor(row, column); }), 5) << row << "," << column;
    EXPECT_EQ(Row(), 7);
    EXPECT_EQ(Column(), 9);
  }
  // The limits themselves are valid: row 25 and column 80 are accepted.
  console_.MoveCursor(25, 80);
  EXPECT_EQ(Row(), 25);
  EXPECT_EQ(Column(), 80);
}

TEST_F(ScreenConsoleTest, AnItemThatDoesNotFitStartsOnTheNextRow) {
  struct Case {
    int alreadyOnRow;
    std::size_t itemLength;
    int expectedStartRow;
    int expectedStartColumn;
  };
  // An item moves to the next row when it is longer than the room left: 45 + 41 = 86 is over 80,
  // while 39 + 41 = 80 still fits. On an empty row, moving on would gain nothing, so 100
  // characters start there and wrap.
  const Case cases[] = {
      {45, 41, 2, 1},   // 35 columns left
      {39, 41, 1, 40},  // fills the row exactly
      {0, 100, 1, 1},   // an empty row takes any item
      {80, 1, 2, 1},    // a full row has no room
  };
  for (const Case& c : cases) {
    console_.ClearScreen();
    console_.WriteText(std::string(static_cast<std::size_t>(c.alreadyOnRow), '.'));
    WriteTextItem(console_, std::string(c.itemLength, 'i'));
    std::string startRow = Row(c.expectedStartRow, c.expectedStartColumn);
    EXPECT_EQ(startRow.substr(0, 1), "i") << c.alreadyOnRow << " + " << c.itemLength;
    // The dot just before the item shows that it follows the earlier text without a gap. An item
    // at column 1 has no cell before it to look at.
    if (c.expectedStartColumn > 1) {
      EXPECT_EQ(Cell(c.expectedStartRow, c.expectedStartColumn - 1).character, '.');
    }
  }
}

TEST_F(ScreenConsoleTest, AnIntegerItemIsMeasuredWithItsTrailingBlank) {
  console_.ClearScreen();
  console_.WriteText(std::string(76, '.'));
  WriteIntegerItem(console_, 42);  // " 42 ": four columns, exactly the room
  EXPECT_EQ(Row(1, 77), " 42");
  // Row() cuts trailing blanks, so only the cursor shows that the last blank was written: 76 + 4
  // columns end at the pending column 81. From 77 dots the same item would need 81 columns and
  // moves to row 2.
  EXPECT_EQ(Column(), 81);
  console_.ClearScreen();
  console_.WriteText(std::string(77, '.'));
  WriteIntegerItem(console_, 42);
  EXPECT_EQ(Row(2), " 42");
}

TEST_F(ScreenConsoleTest, EraseBackBlanksTheCellBeforeTheCursor) {
  struct Case {
    int row;
    int columnsWritten;
    int expectedRow;
    int expectedColumn;
  };
  const Case cases[] = {
      {6, 5, 6, 5},    // an ordinary step back
      {6, 80, 6, 80},  // from the pending column 81
      {6, 0, 5, 80},   // from column 1 up to the end of the row above
  };
  for (const Case& c : cases) {
    console_.ClearScreen();
    // The 80 a's fill the row above, and the b's run on into c.row. Without b's the cursor would
    // stay pending at column 81 of the row above, so it is moved to column 1 of c.row to test the
    // step up across the edge.
    console_.MoveCursor(c.row - 1, 1);
    console_.WriteText(std::string(80, 'a') +
                       std::string(static_cast<std::size_t>(c.columnsWritten), 'b'));
    if (c.columnsWritten == 0) console_.MoveCursor(c.row, 1);
    console_.EraseBack();
    EXPECT_EQ(Row(), c.expectedRow) << c.columnsWritten;
    EXPECT_EQ(Column(), c.expectedColumn) << c.columnsWritten;
    EXPECT_EQ(Cell(c.expectedRow, c.expectedColumn).character, ' ');
  }
}

TEST_F(ScreenConsoleTest, EraseBackAtTheTopLeftCornerDoesNothing) {
  console_.ClearScreen();
  console_.EraseBack();
  EXPECT_EQ(Row(), 1);
  EXPECT_EQ(Column(), 1);
}

TEST_F(ScreenConsoleTest, ReadKeyShowsTheCursorOnlyWhileItWaits) {
  console_.ClearScreen();
  console_.WriteText("prompt");
  keys_.Type("a");
  keys_.PressKeyWithoutCharacter();
  Key first = console_.ReadKey();
  EXPECT_EQ(first.kind, KeyKind::kCharacter);
  EXPECT_EQ(first.character, 'a');
  // One key wait makes one Present. Column 7 is the place behind the six letters of "prompt",
  // where a typed answer would show.
  ASSERT_EQ(renderer_.presented.size(), 1u);
  EXPECT_TRUE(renderer_.presented[0].cursorShown);
  EXPECT_EQ(renderer_.presented[0].cursorColumn, 7);
  EXPECT_EQ(CellAt(renderer_.presented[0], 1, 6).character, 't');
  EXPECT_FALSE(console_.Screen().cursorShown);
  EXPECT_EQ(console_.ReadKey().kind, KeyKind::kNoCharacter);
}

// The terminal was continued after a stop or resized while a key was
// awaited: each such end of the wait draws the screen again, with the
// cursor shown, and the wait goes on.
TEST_F(ScreenConsoleTest, AWaitEndedWithoutAKeyDrawsAgainAndWaitsOn) {
  console_.ClearScreen();
  console_.WriteText("prompt");
  // Two events and a key make three waits, and so three drawn screens.
  keys_.keys = {Key{}, Key{}, Key{KeyKind::kCharacter, 'z'}};
  EXPECT_EQ(console_.ReadKey().character, 'z');
  ASSERT_EQ(renderer_.presented.size(), 3u);
  for (const ConsoleScreen& presented : renderer_.presented) {
    EXPECT_TRUE(presented.cursorShown);
    EXPECT_EQ(presented.cursorColumn, 7);
  }
  EXPECT_FALSE(console_.Screen().cursorShown);
  keys_.keys = {Key{}};
  EXPECT_THROW(console_.ReadKey(), RunTimeError) << "the end after an event is still the end";
}

TEST_F(ScreenConsoleTest, ReadKeyFailsWith62WhenTheKeysEnd) {
  console_.ClearScreen();
  EXPECT_EQ(FailureNumber([&] { console_.ReadKey(); }), 62);
  // The cursor is hidden again also when ReadKey leaves by an error.
  EXPECT_FALSE(console_.Screen().cursorShown);
}

// Keys that stop at a failed read are numbered as a read, not as the end.
TEST_F(ScreenConsoleTest, ReadKeyFailsWithTheReadsNumberWhenTheKeysStopAtAFailedRead) {
  // The queue stays empty, so each ReadKey meets the end at once and only inputError decides the
  // number: 62 for errno 0, the number of the failed read otherwise.
  for (auto [error, number] : {std::pair{EIO, 57}, {EISDIR, 75}, {ENOMEM, 7}, {0, 62}}) {
    keys_.inputError = error;
    EXPECT_EQ(FailureNumber([&] { console_.ReadKey(); }), number) << "errno " << error;
  }
}

// Before the keyboard is read as a file, the screen is drawn as the run left
// it, the cursor hidden, and again after each terminal event in the wait.
TEST_F(ScreenConsoleTest, AWaitForTheKeyboardDrawsTheScreenAndDrawsAgainAfterEachEvent) {
  console_.ClearScreen();
  console_.WriteText("prompt");
  keys_.Type("k\r");
  console_.ReadKey();
  console_.ReadKey();
  console_.MoveCursor(2, 1);
  console_.WriteText("rule");
  // The two ReadKey calls drew screens with the cursor shown, which would fail the checks below.
  renderer_.presented.clear();
  keys_.eventsInInputWait = 2;
  console_.AwaitKeyboardInput();
  EXPECT_EQ(keys_.inputWaits, 3);
  // One drawing goes before each of the three waits: the first, and one after each of the two
  // events.
  ASSERT_EQ(renderer_.presented.size(), 3u);
  for (const ConsoleScreen& presented : renderer_.presented) {
    EXPECT_FALSE(presented.cursorShown);
    EXPECT_EQ(CellAt(presented, 2, 4).character, 'e');
  }
  keys_.unused = "INPUT";
  char block[8];
  ASSERT_EQ(console_.TakeUnusedInput(block, sizeof block), 5u);
  // The block gets no terminating zero, so the returned count has to bound the text.
  EXPECT_EQ(std::string(block, 5), "INPUT");
}

TEST_F(ScreenConsoleTest, BeepFinishAndDiscardGoToRendererAndKeys) {
  console_.Beep();
  EXPECT_EQ(renderer_.bells, 1);
  keys_.Type("abc");
  console_.DiscardTypedAhead();
  EXPECT_TRUE(keys_.keys.empty());
  console_.WriteText("end");
  console_.Finish();
  ASSERT_EQ(renderer_.finished.size(), 1u);
  EXPECT_EQ(CellAt(renderer_.finished[0], 1, 3).character, 'd');
}

TEST_F(ScreenConsoleTest, EveryChangeReachesTheRenderer) {
  int before = renderer_.changes;
  console_.ClearScreen();
  console_.WriteText("a");
  console_.PutItem("b");
  console_.EndLine();
  console_.MoveCursor(3, 3);
  // Erased from column 3, where there is a cell to step back to; in the top left corner EraseBack
  // does nothing.
  console_.EraseBack();
  EXPECT_EQ(renderer_.changes - before, 6);
}

// The name entry on the screen: a long answer wraps, and Backspace at
// column 1 erases column 80 of the row above.
TEST_F(ScreenConsoleTest, NameEntryWrapsAndBackspacesAcrossTheRowEdge) {
  console_.ClearScreen();
  console_.MoveCursor(4, 1);
  std::string typed = std::string(43, 'a') + "bc";  // 37 + 43 fills row 4
  // The a's fill columns 38 to 80 of row 4 and "bc" goes to row 5. Two Backspaces take back "c"
  // and "b", the third takes the last a at column 80 of row 4, and z is written in its place.
  keys_.Type(typed + "\b\b\bz\r");
  std::string value = AskSourceFileName(console_);
  EXPECT_EQ(value, std::string(42, 'a') + "z");
  EXPECT_EQ(Row(4, 38), std::string(42, 'a') + "z");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(), 5);
  EXPECT_EQ(Column(), 1);
  // Before the third Backspace the cursor stood at column 1 of row 5;
  // after it, at column 80 of row 4.
  const ConsoleScreen& beforeThird =
      renderer_.presented[static_cast<std::size_t>(typed.size()) + 2];
  EXPECT_EQ(beforeThird.cursorRow, 5);
  EXPECT_EQ(beforeThird.cursorColumn, 1);
  const ConsoleScreen& afterThird = renderer_.presented[static_cast<std::size_t>(typed.size()) + 3];
  EXPECT_EQ(afterThird.cursorRow, 4);
  EXPECT_EQ(afterThird.cursorColumn, 80);
}

TEST_F(ScreenConsoleTest, NameEntryStopsAt255CharactersWithABeep) {
  console_.ClearScreen();
  // x and y are refused with one beep each and add nothing to the name, so the single Backspace
  // takes back the 255th n, and k becomes the new last character.
  keys_.Type(std::string(255, 'n') + "xy\b" + "k\r");
  std::string value = AskSourceFileName(console_);
  EXPECT_EQ(value, std::string(254, 'n') + "k");
  EXPECT_EQ(renderer_.bells, 2);
  // 37 + 255 characters: rows 1 to 3 full, 52 on row 4.
  EXPECT_EQ(Row(4), std::string(51, 'n') + "k");
}

// A run of spinner glyphs in one call leaves the screen model as a cursor
// move and a one-byte item per glyph do, at any column and in any
// colours, with one change for the renderer.
TEST(ScreenConsolePutGlyphsAt, SameScreenAsOneItemPerGlyphInOneChange) {
  const std::string glyphs = "|/\xC4\\|/\xC4\\";
  for (int column = 1; column <= kScreenColumns; ++column) {
    // 256 glyphs from row 7 wrap over several rows but end on row 11 at the latest, so the
    // comparison covers row changes without a scroll.
    for (std::size_t length : {std::size_t{1}, std::size_t{3}, std::size_t{256}}) {
      std::string run;
      while (run.size() < length) run += glyphs;
      run.resize(length);
      RecordingRenderer fastRenderer;
      RecordingRenderer generalRenderer;
      ScriptedKeys keys;
      ScreenConsole fast(fastRenderer, keys);
      ScreenConsole general(generalRenderer, keys);
      for (ScreenConsole* console : {&fast, &general}) {
        console->SetColours(14, 1);
        console->WriteText("abc");
      }
      int changesBefore = fastRenderer.changes;
      fast.PutGlyphsAt(7, column, run);
      // The qualified name calls the version of the base class directly, past any override, which
      // gives the general result to compare with.
      general.Console::PutGlyphsAt(7, column, run);
      EXPECT_EQ(fast.Screen().cells, general.Screen().cells)
          << "column " << column << ", " << length;
      EXPECT_EQ(fast.Screen().cursorRow, general.Screen().cursorRow);
      EXPECT_EQ(fast.Screen().cursorColumn, general.Screen().cursorColumn);
      EXPECT_EQ(fastRenderer.changes, changesBefore + 1);
    }
  }
}

TEST(ScreenConsolePutGlyphsAt, OutsideTheScreenFailsWithErrorFiveAndChangesNothing) {
  for (auto [row, column] : {std::pair{0, 36}, {26, 36}, {1, 0}, {1, 81}}) {
    RecordingRenderer renderer;
    ScriptedKeys keys;
    ScreenConsole console(renderer, keys);
    ConsoleScreen before = console.Screen();
    EXPECT_EQ(FailureNumber([&] { console.PutGlyphsAt(row, column, "|/"); }), 5)
        << row << ", " << column;
    EXPECT_EQ(console.Screen().cells, before.cells);
    // The count runs from the building of the console, so this also holds that building it reports
    // no change.
    EXPECT_EQ(renderer.changes, 0);
  }
}

}  // namespace
}  // namespace vornalix
