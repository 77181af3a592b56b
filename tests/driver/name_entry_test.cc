/*
 * Checks the way from typed bytes to a source name: TakeValueOut strips or refuses an entry,
 * CompleteSourceFileName turns a value into a file name, and AskSourceFileName holds the dialogue
 * that repeats until an entry is accepted. Each call of a fixture's Ask scripts one dialogue with
 * its own input, keys and console. The collected output belongs to the fixture and outlasts the
 * call, so a loop that compares whole texts clears it first. Later tests add a given answer, the
 * facts kept at a failure and an echo beside the output.
 */
#include "driver/name_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/redirected_console.h"
#include "support/byte_streams.h"
#include "support/failure_number.h"
#include "textio/items.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

constexpr std::string_view kPrompt = "Enter  INPUT <.BAS> path\\filename:   ";

// An empty value and no value differ: a blank entry is accepted as an empty string, while a
// refused one gives nothing.
struct ValueCase {
  std::string entry;
  std::optional<std::string> value;  // nothing: rejected
};

// Blanks around an unquoted value are dropped, and a comma in it refuses the entry. A quote counts
// only as the first character after leading blanks: it then protects commas and blanks, and
// nothing but blanks may follow the closing one. So "prog" x is refused, while ab"c keeps its
// quote as a plain character. A quote left open keeps the blanks at the end.
TEST(TakeValueOut, FollowsTheQuoteAndCommaRules) {
  const ValueCase cases[] = {
      {"", ""},
      {"     ", ""},
      {"\"\"", ""},
      {"  prog  ", "prog"},
      {"c:\\basic\\Prog", "c:\\basic\\Prog"},
      {"prog,1", std::nullopt},
      {"prog,", std::nullopt},
      {"a, b", std::nullopt},
      {",", std::nullopt},
      {"\"prog\" x", std::nullopt},
      {"\"prog\"   ", "prog"},
      {"\"my,prog\"", "my,prog"},
      {"\"prog   ", "prog   "},
      {"  \"a b\"", "a b"},
      {"ab\"c", "ab\"c"},
      {"my prog  ", "my prog"},
      {"\"a\"\"b\"", std::nullopt},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(TakeValueOut(c.entry), c.value) << "entry [" << c.entry << "]";
  }
}

// A dot anywhere in the path, not just in its last part, keeps the extension off: ..\src\prog and
// c:\my.dir\prog are only upper-cased. The byte 7F has a literal of its own because its hex escape
// would take the following a as one more digit.
TEST(CompleteSourceFileName, UpperCasesAndAddsTheExtensionWithoutADot) {
  const std::pair<std::string, std::string> cases[] = {
      {"prog", "PROG.BAS"},
      {"c:\\basic\\Prog", "C:\\BASIC\\PROG.BAS"},
      {"prog.bas", "PROG.BAS"},
      {"prog.", "PROG."},
      {"..\\src\\prog", "..\\SRC\\PROG"},
      {"c:\\my.dir\\prog", "C:\\MY.DIR\\PROG"},
      {"my prog", "MY PROG.BAS"},
      {"\x7f"
       "a",
       "\x7f"
       "A.BAS"},
  };
  for (const auto& [name, completed] : cases) EXPECT_EQ(CompleteSourceFileName(name), completed);
}

// Name entry over redirected input and output.
class RedirectedEntry : public ::testing::Test {
 protected:
  std::string Ask(const std::string& typed) {
    ScriptedInput input(typed);
    ByteKeySource keys(input);
    RedirectedConsole console(output_, keys);
    return AskSourceFileName(console);
  }
  CollectedOutput output_;
};

TEST_F(RedirectedEntry, WritesThePromptAndTheWholeEntryOnceAfterEnter) {
  EXPECT_EQ(Ask("prog\r"), "prog");
  EXPECT_EQ(output_.text, std::string(kPrompt) + "prog\r\n");
}

TEST_F(RedirectedEntry, AppliesTheEditingRulesByteByByte) {
  // The length 7 is given because that literal holds a zero byte, which would otherwise end the
  // string before its carriage return. The byte 1A is dropped like the other control bytes there
  // and does not end the input, while 7F is kept as a character.
  const std::pair<std::string, std::string> cases[] = {
      {"ab\bc\r", "ac"},    {"\b\bx\r", "x"},
      {"a\nb\r", "ab"},     {std::string("\tA\x1b\x03\x1a\x00\r", 7), "A"},
      {"\x80\xffz\r", "z"}, {"\x7f\r", "\x7f"},
      {"\r", ""},
  };
  for (const auto& [typed, value] : cases) {
    output_.text.clear();
    EXPECT_EQ(Ask(typed), value);
    EXPECT_EQ(output_.text, std::string(kPrompt) + value + "\r\n") << "no beep expected";
  }
}

// The line holds 255 characters, so 300 typed ones give 300 - 255 = 45 bells. They stand before
// the text because a bell is written at once and the line only after Enter.
TEST_F(RedirectedEntry, BeepsAndDropsCharactersBeyondTheLimit) {
  std::string typed(300, 'a');
  EXPECT_EQ(Ask(typed + "\r"), std::string(255, 'a'));
  EXPECT_EQ(output_.text,
            std::string(kPrompt) + std::string(45, '\a') + std::string(255, 'a') + "\r\n");
}

TEST_F(RedirectedEntry, BackspaceAtTheLimitMakesRoomAgain) {
  // The 256th is dropped, Backspace removes the 255th, "b" fills it again
  // and "c" is dropped.
  EXPECT_EQ(Ask(std::string(256, 'a') + "\bbc\r"), std::string(254, 'a') + "b");
}

// The screen shows each entry as typed, blanks and quotes included, while the value returned is
// stripped. A refusal adds an empty line and the redo message before the next prompt.
TEST_F(RedirectedEntry, RejectedAnswerIsAskedAgain) {
  EXPECT_EQ(Ask("prog,1\r\"x\" y\r  prog \r"), "prog");
  std::string prompt(kPrompt);
  EXPECT_EQ(output_.text, prompt + "prog,1\r\n\r\nRedo from start\r\n" + prompt +
                              "\"x\" y\r\n\r\nRedo from start\r\n" + prompt + "  prog \r\n");
}

TEST_F(RedirectedEntry, InputEndingBeforeACarriageReturnFailsWith62) {
  for (const std::string typed : {"", "prog", "prog\n", "a\nb\nc\n"}) {
    EXPECT_EQ(FailureNumber([&] { Ask(typed); }), 62) << "typed [" << typed << "]";
  }
}

// A given answer is typed key by key as if by hand, and Enter pressed: the
// same screen bytes, the same value, the same refusal; nothing is read
// from the input unless it is refused.
class GivenAnswer : public ::testing::Test {
 protected:
  std::string Ask(const std::string& given, const std::string& typed = "") {
    ScriptedInput input(typed);
    ByteKeySource keys(input);
    RedirectedConsole console(output_, keys);
    std::string value = AskSourceFileName(console, given, &facts_);
    consumed_ = input.Consumed();
    return value;
  }
  CollectedOutput output_;
  AnswerFacts facts_;
  std::size_t consumed_ = 0;
};

TEST_F(GivenAnswer, IsTypedAsByHand) {
  // A carriage return inside the given text ends the answer there: pr, carriage return, og gives
  // pr, and og is left out.
  const std::pair<std::string, std::string> cases[] = {
      {"prog", "prog"}, {"  prog  ", "prog"}, {"\"a,b\"", "a,b"},
      {"ab\bc", "ac"},  {"a\nb", "ab"},       {"\x80z", "z"},
      {"", ""},         {"pr\rog", "pr"},     {std::string(300, 'a'), std::string(255, 'a')},
  };
  for (const auto& [given, value] : cases) {
    output_.text.clear();
    EXPECT_EQ(Ask(given, "other\r"), value) << "given [" << given << "]";
    ScriptedInput typed(given + "\r");
    ByteKeySource keys(typed);
    CollectedOutput byHand;
    RedirectedConsole console(byHand, keys);
    AskSourceFileName(console);
    EXPECT_EQ(output_.text, byHand.text) << "given [" << given << "]";
    EXPECT_EQ(consumed_, 0u) << "the input was read for [" << given << "]";
    EXPECT_FALSE(facts_.answerStarted);
  }
}

// What is known of a refusal stays after a later entry is accepted: prog is returned, yet
// refusedEntry still holds a,b.
TEST_F(GivenAnswer, ARefusedOneAsksAgainFromTheKeys) {
  EXPECT_EQ(Ask("a,b", "prog\r"), "prog");
  std::string prompt(kPrompt);
  EXPECT_EQ(output_.text, prompt + "a,b\r\n\r\nRedo from start\r\n" + prompt + "prog\r\n");
  EXPECT_EQ(facts_.refusedEntry, "a,b");
  EXPECT_TRUE(facts_.givenAnswerRefused);
}

// What the entry knew when the input ended, for the reason after the run.
TEST(AnswerFacts, KeepWhatWasTypedWhenTheInputEnded) {
  struct Case {
    std::optional<std::string> given;
    std::string typed;
    AnswerFacts facts;
  };
  // The facts stand in the order entryLine, answerStarted, lineFeedLast, refusedEntry,
  // givenAnswerRefused. A refusal starts a new line, so after a,b and Enter entryLine is empty
  // again. The last two tell of the latest refusal: in the last row the typed c,d is refused after
  // the given a,b, so the flag is false again.
  const Case cases[] = {
      {std::nullopt, "", AnswerFacts{"", false, false, "", false}},
      {std::nullopt, "pro", AnswerFacts{"pro", true, false, "", false}},
      {std::nullopt, "prog\n", AnswerFacts{"prog", true, true, "", false}},
      {std::nullopt, "a,b\rx", AnswerFacts{"x", true, false, "a,b", false}},
      {std::nullopt, "a,b\r", AnswerFacts{"", false, false, "a,b", false}},
      {"a,b", "", AnswerFacts{"", false, false, "a,b", true}},
      {"a,b", "c,d\rp", AnswerFacts{"p", true, false, "c,d", false}},
  };
  for (const Case& c : cases) {
    ScriptedInput input(c.typed);
    ByteKeySource keys(input);
    CollectedOutput output;
    RedirectedConsole console(output, keys);
    AnswerFacts facts;
    EXPECT_EQ(FailureNumber([&] { AskSourceFileName(console, c.given, &facts); }), 62);
    EXPECT_EQ(facts.entryLine, c.facts.entryLine) << c.typed;
    EXPECT_EQ(facts.answerStarted, c.facts.answerStarted) << c.typed;
    EXPECT_EQ(facts.lineFeedLast, c.facts.lineFeedLast) << c.typed;
    EXPECT_EQ(facts.refusedEntry, c.facts.refusedEntry) << c.typed;
    EXPECT_EQ(facts.givenAnswerRefused, c.facts.givenAnswerRefused) << c.typed;
  }
}

// Name entry over redirected output with the dialogue echo of a terminal
// on standard error: the output keeps its bytes, the echo shows the
// dialogue as it is typed.
class EchoedEntry : public ::testing::Test {
 protected:
  // Keys from the typed bytes; each wait for a key notes how often the
  // echo had been flushed by then, and the echo's exit text.
  class WatchedKeys : public KeySource {
   public:
    WatchedKeys(ByteInput& input, const CollectedOutput& echo, const std::string& exitText)
        : bytes_(input), echo_(echo), exitText_(exitText) {}
    // The state is noted before the key is taken, so a wait that meets the end of the input is
    // noted too.
    std::optional<Key> NextKey() override {
      flushesAtKeyWait.push_back(echo_.flushes);
      exitTextsAtKeyWait.push_back(exitText_);
      return bytes_.NextKey();
    }
    std::vector<int> flushesAtKeyWait;
    std::vector<std::string> exitTextsAtKeyWait;

   private:
    ByteKeySource bytes_;
    const CollectedOutput& echo_;
    const std::string& exitText_;
  };

  std::string Ask(const std::string& typed) {
    ScriptedInput input(typed);
    WatchedKeys keys(input, echo_, exitText_);
    RedirectedConsole console(output_, keys, &echo_, [this](std::string_view text) {
      exitText_ = text;
      ++exitTextsSet_;
    });
    // The lines written before and after the dialogue belong to the output alone; an echo left on
    // outside the dialogue would show them.
    WriteTextItem(console, "before");
    WriteLineEnd(console);
    std::string value;
    failureNumber_ = FailureNumber([&] { value = AskSourceFileName(console); });
    WriteTextItem(console, "after");
    WriteLineEnd(console);
    flushesAtKeyWait_ = keys.flushesAtKeyWait;
    exitTextsAtKeyWait_ = keys.exitTextsAtKeyWait;
    return value;
  }
  // The output as a run without the echo writes it.
  static std::string OutputWithoutEcho(const std::string& typed) {
    ScriptedInput input(typed);
    ByteKeySource keys(input);
    CollectedOutput output;
    RedirectedConsole console(output, keys);
    WriteTextItem(console, "before");
    WriteLineEnd(console);
    FailureNumber([&] { AskSourceFileName(console); });
    WriteTextItem(console, "after");
    WriteLineEnd(console);
    return output.text;
  }

  CollectedOutput output_;
  CollectedOutput echo_;
  int failureNumber_ = 0;
  std::vector<int> flushesAtKeyWait_;
  std::string exitText_;
  int exitTextsSet_ = 0;
  std::vector<std::string> exitTextsAtKeyWait_;
};

TEST_F(EchoedEntry, ShowsOnlyTheDialogueAsTypedAndLeavesTheOutputAsItIs) {
  struct EchoCase {
    std::string typed;
    std::string value;
    std::string echo;
  };
  const std::string prompt(kPrompt);
  // A Backspace that removes a character is echoed as back, blank, back, which wipes it on a
  // terminal. Keys are echoed at once, so the bell for the 256th x follows the 255 shown, while in
  // the output it comes before the line.
  const EchoCase cases[] = {
      {"prog\r", "prog", prompt + "prog\r\n"},
      {"prx\bog\r", "prog", prompt + "prx\b \bog\r\n"},
      // Backspace on an empty line and ignored bytes show nothing.
      {"\b\ta\x1b\n\x80\r", "a", prompt + "a\r\n"},
      {"\r", "", prompt + "\r\n"},
      {"a,b\r  prog \r", "prog",
       prompt + "a,b\r\n\r\nRedo from start\r\n" + prompt + "  prog \r\n"},
      // The bell of a character past the limit rings on the terminal too.
      {std::string(256, 'x') + "\r", std::string(255, 'x'),
       prompt + std::string(255, 'x') + "\a\r\n"},
  };
  for (const EchoCase& c : cases) {
    output_.text.clear();
    echo_.text.clear();
    EXPECT_EQ(Ask(c.typed), c.value);
    EXPECT_EQ(echo_.text, c.echo) << "typed [" << c.typed << "]";
    EXPECT_EQ(output_.text, OutputWithoutEcho(c.typed)) << "typed [" << c.typed << "]";
  }
}

TEST_F(EchoedEntry, EveryKeyWaitFindsTheEchoFlushed) {
  Ask("ab\bc\r");
  // The keys a, b, Backspace, c and Enter make five waits. A count that rises from each wait to
  // the next proves a flush between them.
  ASSERT_EQ(flushesAtKeyWait_.size(), 5u);
  for (std::size_t wait = 1; wait < flushesAtKeyWait_.size(); ++wait) {
    EXPECT_GT(flushesAtKeyWait_[wait], flushesAtKeyWait_[wait - 1]) << "key wait " << wait;
  }
  EXPECT_GT(flushesAtKeyWait_.front(), 0) << "the prompt was not flushed before the first key";
}

// Every key wait finds the echoed line open behind the prompt: a signal
// then ends that line on the terminal. Once the dialogue is over, whatever
// way it ended, nothing is left to end.
TEST_F(EchoedEntry, WhileTheEchoedLineIsOpenASignalEndsItWithALineEnd) {
  for (const std::string typed : {"ab\bc\r", "a,b\r\r", "pro"}) {
    exitTextsSet_ = 0;
    Ask(typed);
    ASSERT_FALSE(exitTextsAtKeyWait_.empty());
    for (std::size_t wait = 0; wait < exitTextsAtKeyWait_.size(); ++wait) {
      EXPECT_EQ(exitTextsAtKeyWait_[wait], "\r\n") << "typed [" << typed << "], key wait " << wait;
    }
    EXPECT_EQ(exitText_, "") << "typed [" << typed << "]";
    // The exit text stays in force over a refusal, so a,b followed by an empty answer still makes
    // two calls: one with the line end, one with the empty text.
    EXPECT_EQ(exitTextsSet_, 2) << "typed [" << typed << "]: set once, taken back once";
  }
}

TEST_F(EchoedEntry, InputEndingInsideTheDialogueEndsTheEcho) {
  Ask("pro");
  EXPECT_EQ(failureNumber_, 62);
  // The echo stops right behind the typed characters: no line end is added to it when the input
  // runs out.
  EXPECT_EQ(echo_.text, std::string(kPrompt) + "pro");
  EXPECT_EQ(output_.text, OutputWithoutEcho("pro"));
}

}  // namespace
}  // namespace vornalix
