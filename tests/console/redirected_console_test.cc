#include "console/redirected_console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "driver/name_entry.h"
#include "support/byte_streams.h"
#include "support/failure_number.h"
#include "textio/items.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

class NoKeys : public KeySource {
 public:
  std::optional<Key> NextKey() override { return std::nullopt; }
};

// A console that has written column - 1 blanks since its last line end.
struct ConsoleAtColumn {
  explicit ConsoleAtColumn(int column) {
    if (column > 1) WriteTextItem(console, std::string(static_cast<std::size_t>(column - 1), ' '));
    output.text.clear();
  }
  CollectedOutput output;
  NoKeys keys;
  RedirectedConsole console{output, keys};
};

// Keys for ReadKey: first two waits that ended without a key.
class KeysAfterEvents : public KeySource {
 public:
  std::optional<Key> NextKey() override {
    if (++calls <= 2) return Key{};
    return Key{KeyKind::kCharacter, 'k'};
  }
  int calls = 0;
};

TEST(RedirectedConsoleReadKey, WaitsOnAfterAWaitEndedWithoutAKey) {
  CollectedOutput output;
  KeysAfterEvents keys;
  RedirectedConsole console{output, keys};
  console.WriteText("prompt");
  Key key = console.ReadKey();
  EXPECT_EQ(key.kind, KeyKind::kCharacter);
  EXPECT_EQ(key.character, 'k');
  EXPECT_EQ(keys.calls, 3);
  EXPECT_EQ(output.text, "prompt");
}

// Waits of the byte input under a screen: the first ends by a terminal
// event, the others by input.
class EventThenInput : public TerminalInput {
 public:
  TerminalWait Wait(int milliseconds) override {
    waitLimits.push_back(milliseconds);
    return waitLimits.size() == 1 ? TerminalWait::kEvent : TerminalWait::kInput;
  }
  long Read(unsigned char*, std::size_t) override { return 0; }
  void Discard() override {}
  std::vector<int> waitLimits;
};

// A wait that a terminal event ends gives no key and takes no byte, so that
// the screen is drawn again before the byte is waited for once more.
TEST(ByteKeySource, AWaitEndedByATerminalEventGivesNoKeyAndKeepsTheByte) {
  ScriptedInput input("p");
  EventThenInput events;
  ByteKeySource keys(input, &events);
  std::optional<Key> first = keys.NextKey();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, KeyKind::kNothing);
  std::optional<Key> second = keys.NextKey();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->kind, KeyKind::kCharacter);
  EXPECT_EQ(second->character, 'p');
  EXPECT_FALSE(keys.NextKey());
  EXPECT_EQ(events.waitLimits,
            (std::vector<int>{kWaitWithoutLimit, kWaitWithoutLimit, kWaitWithoutLimit}));
}

// Standard input whose bytes are followed by a read that fails with an
// errno, or by the end when the errno is 0.
class InputThatFails : public ByteInput {
 public:
  InputThatFails(std::string bytes, int error) : bytes_(std::move(bytes)), error_(error) {}
  int ReadByte() override {
    if (position_ < bytes_.size()) return static_cast<unsigned char>(bytes_[position_++]);
    failed_ = error_;
    return -1;
  }
  int ReadError() const override { return failed_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  int error_;
  int failed_ = 0;
};

// Only the real end of the input is "input past end"; a standard input that
// cannot be read (a directory, a device failure) fails with the number of
// the failed read.
TEST(RedirectedConsoleReadKey, AFailedReadIsNumberedAsARead) {
  for (auto [error, number] :
       {std::pair{0, 62}, {EIO, 57}, {EISDIR, 75}, {EACCES, 75}, {ENOMEM, 7}}) {
    CollectedOutput output;
    InputThatFails input("p", error);
    ByteKeySource keys(input);
    RedirectedConsole console{output, keys};
    EXPECT_EQ(console.ReadKey().character, 'p');
    EXPECT_EQ(FailureNumber([&] { console.ReadKey(); }), number) << "errno " << error;
  }
}

struct GlyphCase {
  const char* name;
  int startColumn;
  std::string_view glyphs;
  std::string_view written;
  int columnAfter;
};

class PutGlyphsAtTest : public ::testing::TestWithParam<GlyphCase> {};

// Each glyph keeps the 80-column fit rule of items: a glyph that finds no
// room starts a new line.
TEST_P(PutGlyphsAtTest, WritesEachGlyphAsAnItem) {
  const GlyphCase& c = GetParam();
  ConsoleAtColumn at(c.startColumn);
  at.console.PutGlyphsAt(1, 36, c.glyphs);
  EXPECT_EQ(at.output.text, c.written);
  EXPECT_EQ(at.console.CursorColumn(), c.columnAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, PutGlyphsAtTest,
    ::testing::Values(GlyphCase{"BarAtLineStart", 1, "|", "|", 2},
                      GlyphCase{"HighByteMidLine", 20, "\xC4", "\xC4", 21},
                      GlyphCase{"BackslashInLastColumn", 80, "\\", "\\", 81},
                      GlyphCase{"SlashPastTheEdge", 81, "/", "\r\n/", 2},
                      GlyphCase{"RunAcrossTheEdge", 79, "|/\xC4\\", "|/\r\n\xC4\\", 3},
                      GlyphCase{"TabInTheLastColumns", 79, "\t", "\t", 81},
                      GlyphCase{"TabPastTheEdge", 81, "\t", "\r\n\t", 9},
                      GlyphCase{"CarriageReturn", 40, "\r", "\r\n", 1},
                      GlyphCase{"Nothing", 81, "", "", 81}),
    [](const ::testing::TestParamInfo<GlyphCase>& info) { return info.param.name; });

// The one-go path gives the bytes of the general one, a cursor move and an
// item for each glyph, from any column and for runs longer than a line.
TEST(PutGlyphsAt, SameBytesAsOneItemPerGlyph) {
  const std::string glyphs = "|/\xC4\\|/\xC4\\ab\t|";
  for (int column = 1; column <= 81; ++column) {
    for (std::size_t length : {std::size_t{1}, std::size_t{7}, std::size_t{80}, std::size_t{250}}) {
      std::string run;
      while (run.size() < length) run += glyphs;
      run.resize(length);
      ConsoleAtColumn fast(column);
      ConsoleAtColumn general(column);
      fast.console.PutGlyphsAt(3, 36, run);
      general.console.Console::PutGlyphsAt(3, 36, run);
      EXPECT_EQ(fast.output.text, general.output.text) << "column " << column << ", " << length;
      EXPECT_EQ(fast.console.CursorColumn(), general.console.CursorColumn());
    }
  }
}

TEST(PutGlyphsAt, OutsideTheScreenFailsWithErrorFiveAndWritesNothing) {
  for (auto [row, column] : {std::pair{0, 36}, {26, 36}, {1, 0}, {1, 81}}) {
    ConsoleAtColumn at(1);
    EXPECT_EQ(FailureNumber([&] { at.console.PutGlyphsAt(row, column, "|/"); }), 5)
        << "row " << row << " column " << column;
    EXPECT_EQ(at.output.text, "");
  }
}

// On a terminal that cannot show the screen the output is that terminal:
// the answer shows there as it is typed, Backspace takes it back, and the
// bytes are those of a redirected run once the answer is complete. Each
// key wait finds an open line given as the terminal's exit text.
TEST(RedirectedConsoleOnATerminal, ShowsTheAnswerAsItIsTyped) {
  class Watched : public KeySource {
   public:
    Watched(ByteInput& input, const std::string& exitText) : bytes_(input), exitText_(exitText) {}
    std::optional<Key> NextKey() override {
      exitTexts.push_back(exitText_);
      return bytes_.NextKey();
    }
    std::vector<std::string> exitTexts;

   private:
    ByteKeySource bytes_;
    const std::string& exitText_;
  };
  ScriptedInput input("prx\bog\r");
  std::string exitText;
  Watched keys(input, exitText);
  CollectedOutput output;
  RedirectedConsole console(
      output, keys, nullptr, [&](std::string_view text) { exitText = text; }, true);
  std::string value = AskSourceFileName(console);
  WriteTextItem(console, "next");
  WriteLineEnd(console);
  console.Finish();

  EXPECT_EQ(value, "prog");
  EXPECT_EQ(output.text, "Enter  INPUT <.BAS> path\\filename:   prx\b \bog\r\nnext\r\n");
  ASSERT_EQ(keys.exitTexts.size(), 7u);
  for (const std::string& text : keys.exitTexts) EXPECT_EQ(text, "\r\n");
  EXPECT_EQ(exitText, "") << "no line is open at the end";
}

}  // namespace
}  // namespace vornalix
