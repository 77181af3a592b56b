// Deterministic BASIC sources for the benchmarks.

#include "source_text.h"

#include <algorithm>
#include <array>
#include <string>

namespace vornalix::bench {

namespace {

// Builds each benchmark source from a kind, a size and a seed, and passes it to a sink in pieces.
// GenerateSource either repeats a single byte through WriteByteSource or composes BASIC lines
// through WriteTextSource; both go through Append, which collects bytes in an Output and hands
// them on once a chunk is full. GenerateSource then flushes what is left. Each random choice
// advances one shared state, so adding, dropping or moving a draw changes the text that follows it
// for a given seed.
constexpr std::string_view kLineEnd = "\r\n";
// A named object and not a literal, because AppendClosingLine takes its address to form a one-byte
// view.
constexpr char kEndOfFileMark = 0x1A;
// A threshold, not a cap: Append adds a whole line before it compares, so a piece can be longer by
// part of a line.
constexpr std::size_t kChunkSize = 1 << 20;
// Counts the CR LF as well, so the text of such a line is 29,998 bytes.
constexpr std::size_t kLongLineSize = 30000;

struct KindName {
  std::string_view name;
  SourceKind kind;
};

// A kind missing from this table cannot be chosen by name, since ParseSourceKind searches nothing
// else.
constexpr std::array<KindName, 7> kKindNames = {{{"basic", SourceKind::kBasic},
                                                 {"quiet", SourceKind::kQuiet},
                                                 {"long-lines", SourceKind::kLongLines},
                                                 {"lone-crs", SourceKind::kLoneCrs},
                                                 {"line-feeds", SourceKind::kLineFeeds},
                                                 {"nuls", SourceKind::kNuls},
                                                 {"conflicts", SourceKind::kConflicts}}};

// Words for names, strings and comments. None of them, alone or joined
// by blanks, forms one of the conflict patterns.
constexpr std::array<std::string_view, 32> kWords = {
    "total", "count", "name",   "value",  "amount", "index", "record", "line",
    "price", "sum",   "report", "screen", "file",   "date",  "time",   "limit",
    "first", "last",  "next",   "item",   "key",    "width", "height", "rate",
    "row",   "col",   "buffer", "result", "offset", "size",  "status", "flag"};

// Capitals matter here and in the string names: WithCase only turns capitals into small letters,
// never the reverse.
constexpr std::array<std::string_view, 16> kNumericNames = {
    "I",     "J",     "K",   "N",   "X",    "Y",   "Z",     "T",
    "TOTAL", "COUNT", "ROW", "COL", "RATE", "SUM", "LIMIT", "SIZE"};

constexpr std::array<std::string_view, 8> kStringNames = {"A$", "B$", "N$", "F$",
                                                          "L$", "K$", "T$", "R$"};

// Passed by reference wherever values are drawn; drawing from a copy would repeat the same values
// in both places.
struct Random {
  std::uint64_t state;
};

// splitmix64: small, fast, and the same on every platform.
std::uint64_t NextRandom(Random& random) {
  // Only this addition changes the stored state; the mixing below works on a copy. Unsigned
  // arithmetic wraps, so overflow is well defined.
  std::uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Gives 0 to limit - 1. The limit must not be 0, because it is the divisor.
std::size_t Below(Random& random, std::size_t limit) {
  return static_cast<std::size_t>(NextRandom(random) % limit);
}

bool Percent(Random& random, std::size_t percent) { return Below(random, 100) < percent; }

template <std::size_t N>
std::string_view Pick(Random& random, const std::array<std::string_view, N>& choices) {
  return choices[Below(random, N)];
}

std::string Number(Random& random, std::size_t limit) {
  return std::to_string(Below(random, limit));
}

std::string Words(Random& random, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += Pick(random, kWords);
  }
  return text;
}

std::string Quoted(Random& random) {
  std::string text(1, '"');
  text += Words(random, 1 + Below(random, 4));
  text += '"';
  return text;
}

// Statements that conflict with no stub. "OPEN ... FOR INPUT" is among
// them: it switches the INPUT rule off.
std::string PlainStatement(Random& random) {
  std::string n = std::string(Pick(random, kNumericNames));
  std::string s = std::string(Pick(random, kStringNames));
  switch (Below(random, 16)) {
    case 0: return n + " = " + n + " + " + Number(random, 100);
    case 1: return "PRINT " + Quoted(random) + "; " + n;
    case 2: return "IF " + n + " > " + Number(random, 1000) + " THEN GOTO " + Number(random, 9000);
    case 3: return "FOR " + n + " = 1 TO " + Number(random, 500);
    case 4: return "NEXT " + n;
    case 5: return "GOSUB " + Number(random, 9000);
    case 6: return "DIM " + n + "(" + Number(random, 1000) + ")";
    case 7: return s + " = MID$(" + s + ", " + Number(random, 20) + ", " + Number(random, 10) + ")";
    case 8:
      return "LOCATE " + Number(random, 25) + ", " + Number(random, 80) + ": COLOR " +
             Number(random, 16);
    case 9: return "CALL Show" + std::string(Pick(random, kWords)) + "(" + n + ", " + s + ")";
    case 10: return s + " = " + Quoted(random) + " + STR$(" + n + ")";
    case 11: return "WHILE " + n + " < " + Number(random, 100);
    case 12: return "WEND";
    case 13: return "PRINT #2, " + s + "; TAB(" + Number(random, 60) + "); " + n;
    case 14: return "OPEN " + s + " FOR INPUT AS #" + Number(random, 4);
    default: return "END IF";
  }
}

// One statement per conflict rule, several shapes each.
std::string ConflictStatement(Random& random, std::size_t rule) {
  // Both names are drawn before the switch, even for rules that use only one or neither.
  std::string n = std::string(Pick(random, kNumericNames));
  std::string s = std::string(Pick(random, kStringNames));
  bool second = Percent(random, 50);
  switch (rule) {
    case 0: return second ? "LINE INPUT #1, " + s : "INPUT " + Quoted(random) + "; " + n;
    case 1: return n + " = " + n + " + VAL(" + s + ")";
    case 2: return second ? "READ " + n + ", " + s : "DATA 1, 2, 3: READ " + n;
    case 3:
      return second ? "LPRINT " + Quoted(random) + "; " + n : "OPEN \"LPT1: \" FOR OUTPUT AS #3";
    // Takes rule 4, as the callers draw the rule from 0 to 4.
    default:
      return second ? "OPEN \"COM1:9600,N,8,1\" FOR RANDOM AS #2"
                    : "OPEN \"COM2:1200,E,7,1\" AS #" + Number(random, 4);
  }
}

// Changes the case of a line outside its string literals: most lines stay
// in capitals, some are written in small letters or capitalised words.
std::string WithCase(Random& random, std::string line) {
  // Of 100 styles, 0 to 54 keep the line, 55 to 79 make it all small letters and 80 to 99 keep the
  // first letter of each word, so PRINT becomes print or Print.
  std::size_t style = Below(random, 100);
  if (style < 55) return line;
  bool inString = false;
  bool wordStart = true;
  for (char& c : line) {
    // Text between quotes is left alone, so device names such as COM1: keep their capitals.
    if (c == '"') inString = !inString;
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!inString && c >= 'A' && c <= 'Z' && (style < 80 || !wordStart))
      c = static_cast<char>(c - 'A' + 'a');
    wordStart = !letter;
  }
  return line;
}

// One statement in this many conflicts: about 2 percent of all lines hit
// each rule in realistic text, and about one line in 2,500 in quiet text.
constexpr std::size_t kConflictOneInRealistic = 8;
// Of 100 lines, 84 carry statements (see BasicLine). One in 8 of those is 10.5 percent of lines,
// or 2.1 percent for each of the five rules; one in 2,000 is about one line in 2,400.
constexpr std::size_t kConflictOneInQuiet = 2000;

// The state carried from line to line. With sectionLeft at 0, the first call of BasicLine starts a
// section and so sets numbered and indent.
struct BasicWriter {
  Random random;
  std::size_t conflictOneIn = kConflictOneInRealistic;
  std::size_t indent = 0;
  bool numbered = false;
  std::size_t sectionLeft = 0;
  std::size_t lineNumber = 10;
};

std::string Indentation(BasicWriter& writer) {
  if (Percent(writer.random, 2)) return "\t";
  return std::string(writer.indent * 4, ' ');
}

// The statement part of one line.
std::string StatementText(BasicWriter& writer) {
  Random& random = writer.random;
  std::string text;
  // A draw of 0 out of conflictOneIn makes the first statement a conflicting one; a statement
  // joined on below is a plain one.
  if (Below(random, writer.conflictOneIn) == 0) {
    text = ConflictStatement(random, Below(random, 5));
  } else {
    text = PlainStatement(random);
  }
  if (Percent(random, 10)) text += ": " + PlainStatement(random);
  if (Percent(random, 5)) text += " ' " + Words(random, 1 + Below(random, 5));
  return WithCase(random, text);
}

// These lines bypass WithCase, which is why REM is offered in both cases here.
std::string CommentText(Random& random) {
  std::string words = Words(random, 2 + Below(random, 8));
  switch (Below(random, 3)) {
    case 0: return "' " + words;
    case 1: return "REM " + words;
    default: return "rem " + words;
  }
}

// One line without its line end.
std::string BasicLine(BasicWriter& writer) {
  Random& random = writer.random;
  // A section runs for 50 to 499 lines that are all numbered or all unnumbered. The line number is
  // not reset, so a later numbered section carries on from the earlier one.
  if (writer.sectionLeft == 0) {
    writer.sectionLeft = 50 + Below(random, 450);
    writer.numbered = Percent(random, 30);
    writer.indent = 0;
  }
  --writer.sectionLeft;
  std::size_t kind = Below(random, 100);
  // Blank lines and lone colons return before the prefix is made, so they carry no line number and
  // use none up, even in a numbered section.
  if (kind < 7) return std::string(Below(random, 3) == 0 ? Below(random, 6) : 0, ' ');
  if (kind < 8) return std::string(writer.indent * 4, ' ') + ":";
  std::string prefix;
  if (writer.numbered) {
    prefix = std::to_string(writer.lineNumber) + " ";
    // Numbers rise by 10, and after 60000 they start again at 10.
    writer.lineNumber = writer.lineNumber >= 60000 ? 10 : writer.lineNumber + 10;
  }
  if (kind < 16) return prefix + Indentation(writer) + CommentText(random);
  // The limits keep the depth between 0 and 4; without the test for 0 below, the unsigned depth
  // would wrap to a huge value. The percentage is drawn first, so a draw is made even at a limit.
  if (Percent(random, 15) && writer.indent < 4) ++writer.indent;
  if (Percent(random, 15) && writer.indent > 0) --writer.indent;
  return prefix + Indentation(writer) + StatementText(writer);
}

std::string LongLine(Random& random, std::size_t lineIndex) {
  std::string tail = lineIndex % 4 == 3 ? "\": input x" : "\"";
  std::string line = "  print \"";
  while (line.size() + tail.size() < kLongLineSize - kLineEnd.size()) {
    line += Pick(random, kWords);
    line += ' ';
  }
  // The loop may overshoot by part of a word, so this cuts back to leave room for the tail. With
  // the 10-byte tail the text is cut to 29,988 bytes, and the tail and CR LF bring it to 30,000.
  line.resize(kLongLineSize - kLineEnd.size() - tail.size(), ' ');
  return line + tail;
}

// Every line conflicts; the report then grows about as fast as the source.
std::string ConflictLine(Random& random) {
  return WithCase(random, ConflictStatement(random, Below(random, 5)));
}

// Collects the bytes into chunks for the sink and counts them.
struct Output {
  const SourceSink& sink;
  std::size_t size;     // bytes wanted in all
  std::size_t written;  // bytes produced so far
  std::string chunk;
};

bool FlushChunk(Output& output) {
  if (output.chunk.empty()) return true;
  bool ok = output.sink(output.chunk);
  // Cleared even when the sink refuses, so the last flush in GenerateSource finds nothing and does
  // not call the sink again.
  output.chunk.clear();
  return ok;
}

bool Append(Output& output, std::string_view bytes) {
  output.chunk += bytes;
  output.written += bytes.size();
  return output.chunk.size() < kChunkSize || FlushChunk(output);
}

// The last line fills the file up to its exact size, then the Ctrl-Z.
bool AppendClosingLine(Output& output) {
  // Cannot wrap below 0: the size is at least 1 here, and WriteTextSource keeps one byte free
  // after every line. With 39 bytes of room the line is an apostrophe, 36 equals signs and CR LF;
  // with fewer than 3 it is only blanks.
  std::size_t room = output.size - output.written - 1;
  std::string last;
  if (room >= 3) {
    last.assign(1, '\'');
    last.append(room - 3, '=');
    last += kLineEnd;
  } else {
    last = std::string(room, ' ');
  }
  return Append(output, last) && Append(output, std::string_view(&kEndOfFileMark, 1));
}

bool WriteTextSource(Output& output, SourceKind kind, Random random) {
  if (output.size == 0) return true;
  // The writer copies the state, so later draws must use writer.random; the parameter would replay
  // the same values.
  BasicWriter writer{random};
  if (kind == SourceKind::kQuiet) writer.conflictOneIn = kConflictOneInQuiet;
  for (std::size_t lineIndex = 0;; ++lineIndex) {
    std::string line;
    switch (kind) {
      case SourceKind::kLongLines: line = LongLine(writer.random, lineIndex); break;
      case SourceKind::kConflicts: line = ConflictLine(writer.random); break;
      default: line = BasicLine(writer); break;
    }
    line += kLineEnd;
    // The extra 1 reserves the Ctrl-Z. With size 100, 60 bytes written and a line of 45, 106
    // exceeds 100, so the line is dropped and the closing line fills the remaining 39 bytes before
    // the mark.
    if (output.written + line.size() + 1 > output.size) break;
    if (!Append(output, line)) return false;
  }
  return AppendClosingLine(output);
}

bool WriteByteSource(Output& output, char byte) {
  std::string block(kChunkSize, byte);
  while (output.written < output.size) {
    // The last block is shortened to the bytes still wanted, and a size of 0 never enters the
    // loop.
    std::size_t count = std::min(block.size(), output.size - output.written);
    if (!Append(output, std::string_view(block.data(), count))) return false;
  }
  return true;
}

}  // namespace

std::optional<SourceKind> ParseSourceKind(std::string_view text) {
  for (const KindName& entry : kKindNames) {
    if (entry.name == text) return entry.kind;
  }
  return std::nullopt;
}

bool GenerateSource(SourceKind kind, std::size_t size, std::uint64_t seed, const SourceSink& sink) {
  Output output{sink, size, 0, {}};
  bool ok = false;
  switch (kind) {
    case SourceKind::kLoneCrs: ok = WriteByteSource(output, '\r'); break;
    case SourceKind::kLineFeeds: ok = WriteByteSource(output, '\n'); break;
    case SourceKind::kNuls: ok = WriteByteSource(output, '\0'); break;
    // A kind without a case of its own is written as text, and WriteTextSource in turn falls back
    // to ordinary BASIC lines.
    default: ok = WriteTextSource(output, kind, Random{seed}); break;
  }
  // The flush stands first so that the partly filled chunk is handed over before the result is
  // decided.
  return FlushChunk(output) && ok;
}

}  // namespace vornalix::bench
