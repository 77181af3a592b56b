// The renderer drawing the screen model into a terminal emulator, in
// process: what the emulator shows must equal the model.

#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/code_page_437.h"
#include "pty/emulated_terminal.h"

namespace vornalix {
namespace {

class EmulatorPort : public TerminalPort {
 public:
  explicit EmulatorPort(EmulatedTerminal& terminal)
      : terminal_(terminal), size{terminal.Rows(), terminal.Columns()} {}
  void Write(std::string_view bytes) override {
    terminal_.Feed(bytes);
    written.append(bytes);
    ++writes;
  }
  TerminalSize Size() override { return size; }
  std::int64_t NowMilliseconds() override { return now; }
  void SetExitText(std::string_view text) override { exitText = text; }
  void EndSession() override { ++sessionsEnded; }
  TerminalEvents TakeEvents() override {
    TerminalEvents taken = events;
    events = {};
    return taken;
  }

  EmulatedTerminal& terminal_;
  TerminalSize size;
  std::int64_t now = 1000;
  std::string written;
  int writes = 0;
  std::string exitText;
  int sessionsEnded = 0;
  TerminalEvents events;  // for the next look
};

class NoKeys : public KeySource {
 public:
  std::optional<Key> NextKey() override { return std::nullopt; }
};

// The PC's colour numbers as the terminal's palette: blue and red swap
// places, 8 to 15 are the bright forms.
int PaletteIndex(int pcColour) {
  constexpr int kLow[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kLow[pcColour & 7] + (pcColour & 8);
}

std::string Rule(int length) {
  std::string rule;
  for (int i = 0; i < length; ++i) rule += "\u2500";
  return rule;
}

class TerminalRendererTest : public ::testing::Test {
 protected:
  // Every cell of the screen's corner that the terminal holds, and the
  // cursor when the screen shows it.
  void ExpectTerminalShows(const ConsoleScreen& screen, const std::string& when) {
    int rows = std::min(kScreenRows, terminal_.Rows());
    int columns = std::min(kScreenColumns, terminal_.Columns());
    int wrong = 0;
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= columns; ++column) {
        const ScreenCell& cell = CellAt(screen, row, column);
        EmulatedColours expected{PaletteIndex(cell.foreground), PaletteIndex(cell.background)};
        if (terminal_.CellText(row, column) != CodePage437Utf8(cell.character) ||
            terminal_.Colours(row, column) != expected) {
          if (++wrong <= 5) ADD_FAILURE() << when << ": cell " << row << "," << column;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << when;
    EXPECT_EQ(terminal_.CursorVisible(), screen.cursorShown) << when;
    if (screen.cursorShown) {
      EXPECT_EQ(terminal_.CursorRow(), std::min(screen.cursorRow, rows)) << when;
      EXPECT_EQ(terminal_.CursorColumn(), std::min({screen.cursorColumn, kScreenColumns, columns}))
          << when;
    }
  }
  // After a key-wait frame.
  void ExpectTerminalShowsPresented(const std::string& when) {
    ExpectTerminalShows(presented_, when);
  }
  // After Finish: the model, with the cursor shown where it stands.
  void ExpectTerminalShowsFinished(const std::string& when) {
    ConsoleScreen finished = console_.Screen();
    finished.cursorShown = true;
    ExpectTerminalShows(finished, when);
  }
  void ShowBanner() {
    console_.SetColours(15, 0);
    console_.ClearScreen();
    console_.WriteText(std::string(50, '\xC4'));
    console_.EndLine();
    console_.WriteText("\xC4\xC4 banner \xC4\xC4");
    console_.EndLine();
    console_.WriteText("Prompt:   ");
  }
  // The frame drawn before a key wait, with the cursor shown.
  void Present() {
    presented_ = console_.Screen();
    presented_.cursorShown = true;
    renderer_.Present(presented_);
  }
  // The terminal's autowrap mode, seen from what it does with text that
  // runs past the last column of row 23. Changes the terminal's cells, so
  // only at the end of a test.
  bool TerminalWraps() {
    terminal_.Feed("\x1b[23;78Habcdef");
    return terminal_.RowText(24).rfind("def", 0) == 0;
  }

  EmulatedTerminal terminal_{25, 80};
  EmulatorPort port_{terminal_};
  TerminalRenderer renderer_{port_};
  NoKeys keys_;
  ScreenConsole console_{renderer_, keys_};
  ConsoleScreen presented_;
};

TEST_F(TerminalRendererTest, TheFirstFrameClearsTheTerminalAndDrawsEveryCell) {
  terminal_.Feed("left over by the shell\r\n$ vornalix\r\n");
  ShowBanner();
  Present();
  EXPECT_EQ(terminal_.RowText(1), Rule(50));
  EXPECT_EQ(terminal_.RowText(2), Rule(2) + " banner " + Rule(2));
  EXPECT_EQ(terminal_.RowText(3), "Prompt:");
  EXPECT_FALSE(terminal_.AlternateScreenUsed());
  ExpectTerminalShowsPresented("after the first frame");
}

TEST_F(TerminalRendererTest, AllSixteenColoursAndEveryGlyphShowAsTheModelHoldsThem) {
  console_.ClearScreen();
  for (int colour = 0; colour < 16; ++colour) {
    console_.MoveCursor(colour + 1, 1);
    console_.SetColours(colour, 15 - colour);
    for (int byte = 0; byte < 16; ++byte) {
      console_.WriteText(std::string(1, static_cast<char>(colour * 16 + byte)));
    }
  }
  Present();
  ExpectTerminalShowsPresented("colour table");
  EXPECT_EQ(terminal_.Colours(2, 1), (EmulatedColours{4, 11}));  // blue on bright yellow
  EXPECT_EQ(terminal_.CellText(13, 5), "\u2500");                // character 196
}

TEST_F(TerminalRendererTest, OnlyChangedCellsAreSentAndAutowrapStaysOffWhileDrawing) {
  ShowBanner();
  Present();
  int writes = port_.writes;
  Present();
  EXPECT_EQ(port_.writes, writes) << "a frame without changes";
  std::string before = port_.written;
  console_.MoveCursor(3, 8);
  console_.WriteText("/");
  Present();
  std::string frame = port_.written.substr(before.size());
  EXPECT_LT(frame.size(), 24u) << frame;
  EXPECT_EQ(frame.find("\x1b[2J"), std::string::npos);
  ExpectTerminalShowsPresented("after the spinner step");
  EXPECT_FALSE(TerminalWraps());
}

TEST_F(TerminalRendererTest, ChangesAreDrawnAtMostEveryThirtyThreeMilliseconds) {
  ShowBanner();  // the first change draws at once
  int writes = port_.writes;
  for (int step = 0; step < 100; ++step) {
    port_.now += 1;
    console_.MoveCursor(3, 8);
    console_.WriteText(std::string(1, static_cast<char>('a' + step % 26)));
  }
  // 100 milliseconds of changes: three frames.
  EXPECT_EQ(port_.writes - writes, 3);
  // A key wait draws at once.
  console_.WriteText("x");
  Present();
  EXPECT_EQ(port_.writes - writes, 4);
  ExpectTerminalShowsPresented("before the key wait");
}

// A long burst of changes within one millisecond, then changes a tenth of
// a second apart: the slow ones are drawn again within a few changes.
TEST_F(TerminalRendererTest, AfterAFastBurstSlowChangesAreDrawnSoon) {
  ShowBanner();
  for (int step = 0; step < 10000; ++step) console_.WriteText("/");
  int writes = port_.writes;
  int changes = 0;
  while (port_.writes == writes && changes < 100) {
    port_.now += 100;
    console_.WriteText("\\");
    ++changes;
  }
  EXPECT_LE(changes, kMostChangesPerClockRead);
  for (int step = 0; step < 5; ++step) {
    writes = port_.writes;
    port_.now += 100;
    console_.WriteText("|");
    EXPECT_EQ(port_.writes, writes + 1) << "change " << step << " of the slow phase";
  }
}

TEST_F(TerminalRendererTest, TheCursorShowsOnlyWhileAKeyIsAwaited) {
  ShowBanner();
  Present();
  EXPECT_TRUE(terminal_.CursorVisible());
  EXPECT_EQ(terminal_.CursorRow(), 3);
  EXPECT_EQ(terminal_.CursorColumn(), 11);
  port_.now += 100;
  console_.WriteText("a");  // the model hides it after the key
  EXPECT_FALSE(terminal_.CursorVisible());
  // A pending move shows the cursor on the last column.
  console_.WriteText(std::string(69, 'b'));
  Present();
  EXPECT_EQ(terminal_.CursorRow(), 3);
  EXPECT_EQ(terminal_.CursorColumn(), 80);
}

TEST_F(TerminalRendererTest, TheBellSoundsWithTheNextFrame) {
  ShowBanner();
  console_.Beep();
  Present();
  EXPECT_EQ(terminal_.Bells(), 1);
  Present();
  EXPECT_EQ(terminal_.Bells(), 1);
}

TEST_F(TerminalRendererTest, FinishLeavesTheTerminalForTheShellBelowTheOutput) {
  ShowBanner();
  console_.EndLine();
  console_.WriteText("last line");
  console_.EndLine();
  console_.Finish();
  ExpectTerminalShowsFinished("after Finish");
  EXPECT_TRUE(terminal_.CursorVisible());
  EXPECT_EQ(terminal_.CursorRow(), 5);
  EXPECT_EQ(terminal_.CursorColumn(), 1);
  EXPECT_EQ(port_.sessionsEnded, 1);
  EXPECT_EQ(port_.exitText, "");
  // What the shell writes next has the default colours.
  terminal_.Feed("$ ");
  EXPECT_EQ(terminal_.Colours(5, 1), (EmulatedColours{-1, -1}));
  EXPECT_TRUE(TerminalWraps());
  // Nothing more is drawn after the end.
  int writes = port_.writes;
  console_.WriteText("late");
  Present();
  EXPECT_EQ(port_.writes, writes);
}

TEST_F(TerminalRendererTest, AnInterruptedRunLeavesTheCursorBelowEverythingShown) {
  ShowBanner();
  console_.EndLine();
  console_.WriteText(std::string(50, '\xC4'));
  console_.EndLine();
  console_.MoveCursor(3, 9);
  console_.WriteText("/");
  Present();
  terminal_.Feed(port_.exitText);
  EXPECT_TRUE(terminal_.CursorVisible());
  EXPECT_EQ(terminal_.CursorRow(), 5);
  EXPECT_EQ(terminal_.CursorColumn(), 1);
  EXPECT_TRUE(TerminalWraps());
}

TEST_F(TerminalRendererTest, ALargerTerminalShowsTheScreenInItsTopLeftCorner) {
  terminal_.Resize(40, 120);
  port_.size = TerminalSize{40, 120};
  ShowBanner();
  console_.MoveCursor(25, 75);
  console_.WriteText("corner");
  Present();
  ExpectTerminalShowsPresented("on 40x120");
  EXPECT_EQ(terminal_.RowText(25), std::string(74, ' ') + "corner");
  EXPECT_EQ(terminal_.RowText(26), "");
  EXPECT_EQ(terminal_.Colours(1, 81), (EmulatedColours{-1, -1}));
  console_.MoveCursor(24, 1);
  console_.EndLine();
  console_.Finish();
  EXPECT_EQ(terminal_.CursorRow(), 24);
  EXPECT_EQ(terminal_.CursorColumn(), 1);
}

TEST_F(TerminalRendererTest, AResizedTerminalIsDrawnAfreshAtTheNextFrame) {
  ShowBanner();
  Present();
  terminal_.Resize(30, 100);
  terminal_.Feed("\x1b[H\x1b[2Jgarbage the terminal left");
  port_.size = TerminalSize{30, 100};
  Present();
  ExpectTerminalShowsPresented("after the resize");
}

// What a shell may do with the terminal while the program is stopped:
// clear it, write its own text, show the cursor, switch autowrap back on.
constexpr std::string_view kShellWhileStopped =
    "\x1b[0m\x1b[?7h\x1b[?25h\x1b[H\x1b[2J[1]+  Stopped\r\n$ fg\r\n";

TEST_F(TerminalRendererTest, AfterAContinueTheKeyWaitFrameDrawsTheWholeScreenAgain) {
  ShowBanner();
  Present();
  terminal_.Feed(kShellWhileStopped);
  Present();
  EXPECT_EQ(terminal_.RowText(1), "[1]+  Stopped") << "without the event nothing seems changed";

  port_.events.continued = true;
  Present();
  ExpectTerminalShowsPresented("after the continue");
  EXPECT_FALSE(TerminalWraps());
}

TEST_F(TerminalRendererTest, AfterAContinueTheNextFrameOfTheScanDrawsTheWholeScreenAgain) {
  ShowBanner();
  Present();
  port_.now += 100;
  console_.WriteText("a");
  terminal_.Feed(kShellWhileStopped);
  port_.events.continued = true;
  port_.now += 100;
  console_.WriteText("/");
  ExpectTerminalShows(console_.Screen(), "the frame after the continue");
  EXPECT_FALSE(terminal_.CursorVisible());
  console_.Finish();
  ExpectTerminalShowsFinished("after Finish");
}

TEST_F(TerminalRendererTest, AContinueJustBeforeTheEndStillLeavesTheWholeScreen) {
  ShowBanner();
  Present();
  console_.EndLine();
  terminal_.Feed(kShellWhileStopped);
  port_.events.continued = true;
  console_.Finish();
  ExpectTerminalShowsFinished("after Finish");
  EXPECT_TRUE(TerminalWraps());
}

// A terminal may rewrap or clear its cells when its window changes, even
// back to the same size.
TEST_F(TerminalRendererTest, AResizeDrawsTheWholeScreenAgainEvenAtTheSameSize) {
  ShowBanner();
  Present();
  terminal_.Feed("\x1b[H\x1b[2J");
  port_.events.resized = true;
  Present();
  ExpectTerminalShowsPresented("after the resize");
}

TEST_F(TerminalRendererTest, ASmallerTerminalShowsWhatFitsAndGetsTheWholeScreenAtTheEnd) {
  terminal_.Resize(20, 60);
  port_.size = TerminalSize{20, 60};
  ShowBanner();
  for (int row = 4; row <= 21; ++row) {
    console_.MoveCursor(row, 1);
    console_.WriteText("line " + std::to_string(row) + std::string(70, '.') + "end");
  }
  console_.EndLine();
  Present();
  // Nothing wrapped: row 4 holds only the start of its line.
  EXPECT_EQ(terminal_.RowText(4), "line 4" + std::string(54, '.'));
  EXPECT_EQ(terminal_.RowText(5), "line 5" + std::string(54, '.'));
  ExpectTerminalShowsPresented("on 20x60");
  console_.Finish();
  // The final screen as wrapped rows: the last full row, then the cursor
  // on a row of its own.
  EXPECT_EQ(terminal_.CursorColumn(), 1);
  EXPECT_EQ(terminal_.RowText(terminal_.CursorRow()), "");
  EXPECT_EQ(terminal_.RowText(terminal_.CursorRow() - 1), std::string(17, '.') + "end");
  EXPECT_EQ(terminal_.RowText(terminal_.CursorRow() - 2), "line 21" + std::string(53, '.'));
  EXPECT_TRUE(terminal_.CursorVisible());
}

// Random changes of every kind, with frames in between: after each key-wait
// frame and after Finish the terminal shows exactly the model.
TEST_F(TerminalRendererTest, RandomChangesAlwaysEndInTheModelsScreen) {
  std::mt19937 random(20240601);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  console_.SetColours(15, 0);
  console_.ClearScreen();
  for (int step = 0; step < 3000; ++step) {
    port_.now += pick(0, 20);
    switch (pick(0, 9)) {
      case 0: console_.EndLine(); break;
      case 1: console_.MoveCursor(pick(1, 25), pick(1, 80)); break;
      case 2: console_.SetColours(pick(0, 15), pick(0, 15)); break;
      case 3: console_.EraseBack(); break;
      case 4:
        if (pick(0, 20) == 0) console_.ClearScreen();
        break;
      case 5: console_.Beep(); break;
      default: {
        std::string text;
        for (int i = pick(0, 120); i > 0; --i) text.push_back(static_cast<char>(pick(32, 255)));
        console_.PutItem(text);
      }
    }
    if (pick(0, 25) == 0) {
      Present();
      ExpectTerminalShowsPresented("step " + std::to_string(step));
      if (HasFailure()) break;
    }
  }
  console_.EndLine();
  console_.Finish();
  ExpectTerminalShowsFinished("after Finish");
}

}  // namespace
}  // namespace vornalix
