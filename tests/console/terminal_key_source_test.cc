// The terminal key source over a scripted terminal: what it does with each
// way a wait can end, and with keys typed ahead in line mode.

#include "console/terminal_key_source.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

namespace vornalix {
namespace {

// One scripted step of the terminal: bytes arrive, a wait ends by an
// event or runs out, a read finds nothing yet, or the terminal ends.
struct Step {
  enum Kind { kBytes, kEvent, kTimeout, kNotYet, kEnd, kFailedRead } kind;
  std::string bytes;
  int error = 0;  // of a failed read
};

class ScriptedTerminal : public TerminalInput {
 public:
  TerminalWait Wait(int milliseconds) override {
    waits.push_back(milliseconds);
    if (steps.empty()) return TerminalWait::kInput;  // the end, read below
    switch (steps.front().kind) {
      case Step::kEvent: steps.pop_front(); return TerminalWait::kEvent;
      case Step::kTimeout: steps.pop_front(); return TerminalWait::kTimeout;
      default: return TerminalWait::kInput;
    }
  }
  long Read(unsigned char* buffer, std::size_t size) override {
    if (steps.empty() || steps.front().kind == Step::kEnd) return 0;
    Step step = steps.front();
    steps.pop_front();
    if (step.kind == Step::kNotYet) return -EAGAIN;
    if (step.kind == Step::kFailedRead) return -step.error;
    std::size_t count = std::min(size, step.bytes.size());
    std::memcpy(buffer, step.bytes.data(), count);
    if (count < step.bytes.size()) steps.push_front(Step{Step::kBytes, step.bytes.substr(count)});
    return static_cast<long>(count);
  }
  void Discard() override {
    ++discards;
    while (!steps.empty() && steps.front().kind == Step::kBytes) steps.pop_front();
  }

  std::deque<Step> steps;
  std::deque<int> waits;
  int discards = 0;
};

class TerminalKeySourceTest : public ::testing::Test {
 protected:
  // The keys until the end, as text: a character as itself, "<none>" for
  // a key without one, "<event>" for a wait ended by a terminal event.
  std::string AllKeys(TerminalKeySource& keys) {
    std::string text;
    for (int guard = 0; guard < 100; ++guard) {
      std::optional<Key> key = keys.NextKey();
      if (!key) return text;
      if (key->kind == KeyKind::kNothing) text += "<event>";
      if (key->kind == KeyKind::kNoCharacter) text += "<none>";
      if (key->kind == KeyKind::kCharacter) text.push_back(static_cast<char>(key->character));
    }
    return text + "<no end>";
  }
  void Script(std::initializer_list<Step> steps) { terminal_.steps.assign(steps); }

  ScriptedTerminal terminal_;
};

TEST_F(TerminalKeySourceTest, AnEventEndsTheWaitWithoutAKeyAndKeepsAnOpenSequence) {
  Script({{Step::kBytes, "a\x1b["}, {Step::kEvent, ""}, {Step::kBytes, "Ab"}, {Step::kEvent, ""}});
  TerminalKeySource keys(terminal_, 127);
  EXPECT_EQ(AllKeys(keys), "a<event><none>b<event>");
}

TEST_F(TerminalKeySourceTest, OnlyAnOpenSequenceWaitsWithATimeLimit) {
  Script({{Step::kBytes, "x\x1b"},
          {Step::kTimeout, ""},
          {Step::kBytes, "\x1b[1;"},
          {Step::kTimeout, ""}});
  TerminalKeySource keys(terminal_, 127);
  EXPECT_EQ(AllKeys(keys), "x<none>");
  // The first byte and the end wait without limit; the two pauses and
  // nothing else waited 50 ms.
  EXPECT_EQ(terminal_.waits, (std::deque<int>{-1, 50, -1, 50, -1}));
}

TEST_F(TerminalKeySourceTest, AReadThatFindsNothingYetWaitsAgain) {
  Script({{Step::kNotYet, ""}, {Step::kNotYet, ""}, {Step::kBytes, "ok"}, {Step::kEnd, ""}});
  TerminalKeySource keys(terminal_, 127);
  EXPECT_EQ(AllKeys(keys), "ok");
}

// The terminal's end (a hang-up reads as one) is no failed read; a read
// that fails ends the keys with its errno.
TEST_F(TerminalKeySourceTest, TheKeysEndAtTheEndOrAtAFailedReadWithItsErrno) {
  Script({{Step::kBytes, "a"}, {Step::kEnd, ""}});
  TerminalKeySource ended(terminal_, 127);
  EXPECT_EQ(AllKeys(ended), "a");
  EXPECT_EQ(ended.InputError(), 0);

  Script({{Step::kBytes, "b"}, {Step::kFailedRead, "", EBADF}});
  TerminalKeySource failed(terminal_, 127);
  EXPECT_EQ(AllKeys(failed), "b");
  EXPECT_EQ(failed.InputError(), EBADF);
}

// "prog" and Enter typed in line mode arrive as "prog" and a line feed;
// a line feed typed after the switch is an ordinary control character.
TEST_F(TerminalKeySourceTest, ALineFeedTypedAheadInLineModeIsAnEnter) {
  Script({{Step::kBytes, "prog\n\n"}, {Step::kBytes, "\n\r"}});
  TerminalKeySource keys(terminal_, 127, 6);
  EXPECT_EQ(AllKeys(keys), "prog\r\r\n\r");
}

// The keyboard read as a file after the answer: it gets the bytes of the
// last read that were not decoded, a line feed typed ahead in line mode as
// the Enter it was; then it waits for the terminal like a key wait.
TEST_F(TerminalKeySourceTest, TheBytesAfterTheAnswerAreHandedOverAndThenTheTerminalIsAwaited) {
  Script({{Step::kBytes, "kybd:\nX\nY\r\x1b[A"}, {Step::kEvent, ""}, {Step::kBytes, "Z"}});
  TerminalKeySource keys(terminal_, 127, 8);
  for (char expected : std::string("kybd:\r")) EXPECT_EQ(keys.NextKey()->character, expected);
  EXPECT_FALSE(keys.AwaitInput()) << "bytes are held: no wait";
  char block[5];
  ASSERT_EQ(keys.TakeUnused(block, sizeof block), 5u);
  EXPECT_EQ(std::string(block, 5), "X\rY\r\x1b");
  ASSERT_EQ(keys.TakeUnused(block, sizeof block), 2u);
  EXPECT_EQ(std::string(block, 2), "[A");
  EXPECT_EQ(keys.TakeUnused(block, sizeof block), 0u);
  std::size_t waits = terminal_.waits.size();
  EXPECT_TRUE(keys.AwaitInput()) << "a continue or a resize ends the wait";
  EXPECT_FALSE(keys.AwaitInput()) << "input is there";
  EXPECT_EQ(terminal_.waits.size(), waits + 2);
  EXPECT_EQ(terminal_.waits.back(), kWaitWithoutLimit);
}

TEST_F(TerminalKeySourceTest, ThrowingAwayTypedAheadKeysEndsTheLineModeBytes) {
  Script({{Step::kBytes, "ab\n"}, {Step::kBytes, "\n"}});
  TerminalKeySource keys(terminal_, 127, 4);
  ASSERT_EQ(keys.NextKey()->character, 'a');
  keys.DiscardTypedAhead();
  EXPECT_EQ(terminal_.discards, 1);
  terminal_.steps.push_back(Step{Step::kBytes, "\nq"});
  EXPECT_EQ(AllKeys(keys), "\nq");
}

}  // namespace
}  // namespace vornalix
