/*
 * Runs the question for the source file name as a loop: prompt, collect a line key by key, take
 * the value out of it, and start again if the line is refused. Keys come first from a given answer
 * and then from the console, through one AnswerKeys object that lives across the rounds. The line
 * is built directly in the caller's AnswerFacts, so what was typed so far stays readable there
 * even if the loop is left without an answer.
 */
#include "driver/name_entry.h"

#include "driver/screen_texts.h"
#include "platform/ascii.h"
#include "textio/items.h"

namespace vornalix {

namespace {

constexpr std::string_view kRedoFromStart = "Redo from start";
constexpr std::string_view kSourceExtension = ".BAS";

constexpr unsigned char kEnter = 13;
constexpr unsigned char kLineFeedKey = 10;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kFirstStored = 32;
constexpr unsigned char kLastStored = 127;

void SkipBlanks(std::string_view line, std::size_t& position) {
  while (position < line.size() && line[position] == ' ') ++position;
}

// Where the keys of one answer come from: the bytes of a given answer and
// then Enter, or the console.
class AnswerKeys {
 public:
  AnswerKeys(Console& console, std::optional<std::string_view> given, AnswerFacts& facts)
      : console_(console), given_(given), facts_(facts) {}
  Key Next() {
    if (!given_) {
      Key key = console_.ReadKey();
      facts_.answerStarted = true;
      facts_.lineFeedLast = key.kind == KeyKind::kCharacter && key.character == kLineFeedKey;
      return key;
    }
    // A carriage return in the given answer ends it just as its last byte does, and what follows
    // is dropped: "A\rB" gives A and Enter. Resetting given_ here makes the next call read from
    // the console.
    if (given_->empty() || given_->front() == static_cast<char>(kEnter)) {
      given_.reset();
      return Key{KeyKind::kCharacter, kEnter};
    }
    auto byte = static_cast<unsigned char>(given_->front());
    given_->remove_prefix(1);
    return Key{KeyKind::kCharacter, byte};
  }

 private:
  Console& console_;
  std::optional<std::string_view> given_;
  AnswerFacts& facts_;
};

// Reads keys until Enter, by the editing rules of the entry line.
std::string& CollectEntryLine(Console& console, AnswerKeys& keys, std::string& entry) {
  entry.clear();
  for (;;) {
    Key key = keys.Next();
    if (key.kind == KeyKind::kNoCharacter) {
      console.Beep();
      continue;
    }
    unsigned char c = key.character;
    if (c == kEnter) return entry;
    if (c == kBackspace) {
      if (!entry.empty()) {
        entry.pop_back();
        console.EchoErased();
      }
    } else if (c >= kFirstStored && c <= kLastStored) {
      // A full line still takes Enter and Backspace; the 256th character only beeps and is not
      // stored.
      if (entry.size() < kLongestEntry) {
        entry.push_back(static_cast<char>(c));
        console.EchoTyped(entry.back());
      } else {
        console.Beep();
      }
    }
    // Every other character is ignored without a beep.
  }
}

// Keeps the console's dialogue open while the answer is asked for, and
// closes it on every way out.
class DialogueScope {
 public:
  explicit DialogueScope(Console& console) : console_(console) { console_.BeginDialogue(); }
  ~DialogueScope() { console_.EndDialogue(); }
  DialogueScope(const DialogueScope&) = delete;
  DialogueScope& operator=(const DialogueScope&) = delete;

 private:
  Console& console_;
};

}  // namespace

// A quoted value may hold commas and blanks, and only blanks may follow its closing quote: "A,B"
// gives A,B, while "A" X is refused. Without a closing quote the value runs to the end of the
// line, trailing blanks included. An unquoted value loses its outer blanks and is refused if it
// holds a comma. A blank line is accepted as an empty value.
std::optional<std::string> TakeValueOut(std::string_view entryLine) {
  std::size_t position = 0;
  SkipBlanks(entryLine, position);
  if (position == entryLine.size()) return std::string();

  if (entryLine[position] == '"') {
    std::size_t closing = entryLine.find('"', position + 1);
    if (closing == std::string_view::npos) return std::string(entryLine.substr(position + 1));
    std::string value(entryLine.substr(position + 1, closing - position - 1));
    std::size_t rest = closing + 1;
    SkipBlanks(entryLine, rest);
    if (rest != entryLine.size()) return std::nullopt;
    return value;
  }

  std::size_t comma = entryLine.find(',', position);
  if (comma != std::string_view::npos) return std::nullopt;
  std::string_view stretch = entryLine.substr(position);
  while (!stretch.empty() && stretch.back() == ' ') stretch.remove_suffix(1);
  return std::string(stretch);
}

std::string CompleteSourceFileName(std::string_view name) {
  std::string completed = UpperCasedAscii(name);
  // The dot is looked for in the whole name, directories included: prog becomes PROG.BAS, but
  // PROG. and ..\PROG stay as they are.
  if (completed.find('.') == std::string::npos) completed += kSourceExtension;
  return completed;
}

std::string AskSourceFileName(Console& console, std::optional<std::string_view> givenAnswer,
                              AnswerFacts* facts) {
  AnswerFacts ownFacts;
  AnswerFacts& known = facts != nullptr ? *facts : ownFacts;
  DialogueScope dialogue(console);
  AnswerKeys keys(console, givenAnswer, known);
  for (bool given = givenAnswer.has_value();; given = false) {
    console.WriteText(kPrompt);
    known.answerStarted = false;
    std::string& entry = CollectEntryLine(console, keys, known.entryLine);
    console.EndAnswer(entry);
    if (std::optional<std::string> value = TakeValueOut(entry)) return *value;
    // Copied now, because entry refers to known.entryLine, which the next round clears.
    known.refusedEntry = entry;
    known.givenAnswerRefused = given;
    console.EndLine();
    WriteTextItem(console, kRedoFromStart);
    WriteLineEnd(console);
  }
}

}  // namespace vornalix
