// The reading of BASIC lines fed one line of any bytes, as they come and
// upper-cased as a working line is, from a buffer of exactly the line's
// size so that a read past its end is caught. The spans must lie inside
// the line, in order and apart, and leave no quote or comment mark out;
// a rule's verdict must be given exactly where the rule rules the stub out,
// and a false alarm must name the rule's first match and what it stands
// in; a form's use must stand at its search text; an included file's name
// must lie between its quotes, and a comment line names one only when it
// begins with '$ or REM $. A reading kept from the line before must
// give what a new one gives.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "scanner/basic_reading.h"
#include "scanner/working_line.h"

namespace vornalix {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// An empty text counts as absent. A plain find would report it at place 0 of every line, so a rule
// with an empty exception or second pattern would seem to match everywhere.
bool Holds(std::string_view line, std::string_view text) {
  return !text.empty() && line.find(text) != kNone;
}

// Compares addresses, not characters: the inner view must point into the outer one's own buffer,
// and an equal text stored elsewhere fails.
bool Within(std::string_view outer, std::string_view inner) {
  return inner.data() >= outer.data() && inner.data() + inner.size() <= outer.data() + outer.size();
}

// Spans are half-open, with the end one past the last byte. A commentStart equal to the line's
// size means that there is no comment, so the checks on the comment's text are skipped then.
void CheckSpans(const BasicReading& reading) {
  std::string_view line = reading.line;
  Require(reading.lineNumberEnd <= line.size(), "the line number lies in the line");
  for (std::size_t i = 0; i < reading.lineNumberEnd; ++i) {
    Require(line[i] >= '0' && line[i] <= '9', "a line number is digits");
  }
  Require(reading.commentStart <= line.size(), "the comment starts in the line");
  if (reading.commentStart < line.size()) {
    std::string_view comment = line.substr(reading.commentStart);
    Require(comment.front() == '\'' || comment.starts_with("REM"), "a comment starts at ' or REM");
  }
  // Holds the end of the span before. Spans may touch but not overlap: "A""B" has to be read as 0
  // to 3 and 3 to 6.
  std::size_t end = 0;
  for (const LineSpan& span : reading.quoted) {
    Require(span.start >= end && span.start < span.end && span.end <= reading.commentStart,
            "quoted texts lie in order, apart and before the comment");
    Require(line[span.start] == '"', "a quoted text starts at a double quote");
    // What follows the opening quote, with the closing one still on it: for "AB" this is AB and a
    // quote, and the quote is taken off below before looking for others. A lone quote at the
    // line's end leaves it empty, so emptiness is tested before back().
    std::string_view inside = line.substr(span.start + 1, span.end - span.start - 1);
    bool closed = !inside.empty() && inside.back() == '"';
    Require(closed || span.end == line.size(), "a quoted text ends at a quote or the line's end");
    if (closed) inside.remove_suffix(1);
    Require(inside.find('"') == kNone, "a quoted text holds no quote inside");
    end = span.end;
  }
  // Starts over, because DATA statements are ordered only among themselves; how they lie to the
  // quoted texts is checked pair by pair below.
  end = 0;
  for (const LineSpan& span : reading.data) {
    Require(span.start >= end && span.start < span.end && span.end <= reading.commentStart,
            "DATA statements lie in order, apart and before the comment");
    Require(line.substr(span.start).starts_with("DATA"), "a DATA statement starts at DATA");
    Require(span.end == line.size() || line[span.end] == ':',
            "a DATA statement ends at a colon or the line's end");
    end = span.end;
  }
  for (const LineSpan& quoted : reading.quoted) {
    for (const LineSpan& data : reading.data) {
      bool apart = quoted.end <= data.start || data.end <= quoted.start;
      bool inside = data.start < quoted.start && quoted.end <= data.end;
      Require(apart || inside, "a quoted text lies inside a DATA statement or apart from all");
    }
  }
  // Quoted text takes precedence over the DATA statement around it. In DATA "A:B" the colon at 7
  // lies in both spans and must be reported as quoted, or the check on colons fails.
  for (std::size_t place = 0; place < reading.commentStart; ++place) {
    PlaceKind kind = KindOfPlace(reading, place);
    if (line[place] == '"') Require(kind == PlaceKind::kQuoted, "every quote is in quoted text");
    if (line[place] == '\'') {
      Require(kind == PlaceKind::kQuoted || kind == PlaceKind::kData,
              "a ' before the comment is quoted or data");
    }
    Require(line[place] != ':' || kind != PlaceKind::kData, "a colon outside quotes ends DATA");
  }
  for (std::size_t place = reading.commentStart; place < line.size(); ++place) {
    Require(KindOfPlace(reading, place) == PlaceKind::kComment, "the comment runs to the end");
  }
}

// The expected answer worked out from the rule's own list of stub names, to hold against what
// ReadConflict says.
bool RulesOut(const ConflictRule& rule, StubKind stub) {
  for (std::string_view name : rule.stubs) {
    if (!name.empty() && StubNamed(name) == stub) return true;
  }
  return false;
}

void CheckFalseAlarm(const BasicReading& reading, const ConflictRule& rule, StubKind stub,
                     const ConflictReading& alarm) {
  std::string_view line = reading.line;
  // The match must be the very bytes at the place, not just the same text, so its address is
  // compared.
  Require(alarm.place < line.size() && Within(line, alarm.match) &&
              alarm.match.data() == line.data() + alarm.place,
          "a false alarm's match lies in the line at its place");
  bool ofTheRule = false;
  for (std::string_view pattern : rule.patterns) {
    if (pattern.empty()) continue;
    ofTheRule = ofTheRule || alarm.match == pattern;
    // An absent pattern gives npos, the largest value, and passes. Only a pattern found before the
    // alarm's place fails.
    Require(line.find(pattern) >= alarm.place, "a false alarm is the rule's first match");
  }
  Require(ofTheRule, "a false alarm's match is a pattern of the rule");
  PlaceKind kind = KindOfPlace(reading, alarm.place);
  switch (alarm.kind) {
    case FalseAlarmKind::kQuoted: Require(kind == PlaceKind::kQuoted, "in quoted text"); break;
    case FalseAlarmKind::kComment: Require(kind == PlaceKind::kComment, "in a comment"); break;
    case FalseAlarmKind::kData: Require(kind == PlaceKind::kData, "in DATA"); break;
    case FalseAlarmKind::kLongerName:
      Require(!alarm.name.empty() && Within(line, alarm.name) &&
                  alarm.name == LongerName(reading, alarm.place, alarm.match.size()),
              "a longer name lies in the line");
      // Only the first byte of the match has to lie in the name; the match may run on past the
      // name's end.
      Require(alarm.name.data() <= alarm.match.data() &&
                  alarm.name.data() + alarm.name.size() > alarm.match.data(),
              "a longer name holds its match's start");
      break;
    case FalseAlarmKind::kReadsFile:
      Require(stub == StubNamed(kKeyboardEditorStub) && kind == PlaceKind::kStatement,
              "only a statement reads a file, and only for the keyboard's editor stub");
      break;
    case FalseAlarmKind::kReadsOnlyStrings:
      Require(stub == StubNamed(kNumberReadingStub) && kind == PlaceKind::kStatement,
              "only a statement reads strings, and only for the number reading stub");
      break;
  }
}

// What every query gives for the line, to compare two readings by.
struct Answers {
  // One entry for each pair of rule and stub, in the order of the tables, so that the same index
  // in two Answers is the same question.
  std::vector<ConflictReading> conflicts;
  // One entry for each missed form, also where the form is not used.
  std::vector<FormUse> forms;
};

// Views are compared by address and length, which works only when both readings were made from the
// same buffer.
bool Same(const ConflictReading& a, const ConflictReading& b) {
  return a.verdict == b.verdict && a.kind == b.kind && a.place == b.place &&
         a.match.data() == b.match.data() && a.match.size() == b.match.size() &&
         a.name.data() == b.name.data() && a.name.size() == b.name.size();
}

Answers CheckQueries(const BasicReading& reading) {
  std::string_view line = reading.line;
  Answers answers;
  for (const ConflictRule& rule : kConflictRules) {
    // The rule is applied anew by plain searches: the exception anywhere in the line cancels it,
    // otherwise either pattern sets it off.
    bool fires = !Holds(line, rule.exception) &&
                 (Holds(line, rule.patterns[0]) || Holds(line, rule.patterns[1]));
    for (StubKind stub : kStubKinds) {
      ConflictReading conflict = ReadConflict(reading, rule, stub);
      // A false alarm counts as a verdict here. Where the rule fires but does not name the stub,
      // the right side is true, so the answer must be kNoConflict.
      Require(
          (conflict.verdict == ConflictVerdict::kNoConflict) == !(fires && RulesOut(rule, stub)),
          "a verdict is given exactly where the rule rules the stub out on the line");
      if (conflict.verdict == ConflictVerdict::kFalseAlarm) {
        CheckFalseAlarm(reading, rule, stub, conflict);
      }
      answers.conflicts.push_back(conflict);
    }
  }
  for (const MissedForm& form : kMissedForms) {
    FormUse use = FindFormUse(reading, form);
    // The stubs are a set of bits. With form stubs 0110, a use of 0010 leaves nothing, while 1010
    // leaves 1000 and fails.
    Require((use.stubs & ~FormStubs(form)) == 0, "a form's use concerns only the form's stubs");
    // A use without stubs means that the form was not found, and its place is not looked at.
    if (use.stubs != 0) {
      Require(use.place < line.size() && line.substr(use.place).starts_with(form.search),
              "a form's use stands at its search text");
      Require(form.onlyWith.empty() || Holds(line, form.onlyWith),
              "a form for lines with a text is used only on such lines");
      Require(KindOfPlace(reading, use.place) != PlaceKind::kComment,
              "no form is used in comments");
    }
    answers.forms.push_back(use);
  }
  // A dropped comment line is read for a metacommand only when it begins
  // as one.
  std::string_view ofCommentLine = IncludedFileOfCommentLine(line);
  if (!ofCommentLine.empty()) {
    Require(line.starts_with("'$") || line.starts_with("REM $"),
            "a comment line that names a file begins with '$ or REM $");
    Require(ofCommentLine.data() == IncludedFileName(line).data() &&
                ofCommentLine.size() == IncludedFileName(line).size(),
            "a comment line's file is the one its metacommand names");
  }
  // Tried on the whole line and on its comment alone; the second is empty when the line has no
  // comment.
  for (std::string_view comment : {line, line.substr(reading.commentStart)}) {
    std::string_view file = IncludedFileName(comment);
    if (file.empty()) continue;
    std::size_t at = static_cast<std::size_t>(file.data() - comment.data());
    // The bounds are tested before the bytes beside the name are read. In '$INCLUDE: 'A.BI' the
    // name starts at 12, so the quotes are expected at 11 and 16.
    Require(Within(comment, file) && at > 0 && comment[at - 1] == '\'' &&
                at + file.size() < comment.size() && comment[at + file.size()] == '\'' &&
                file.find('\'') == kNone,
            "an included file's name lies between its quotes in the comment");
  }
  return answers;
}

// A reading kept from input to input, as the scan keeps one.
BasicReading warm;

// The kept reading goes first, while it may still carry state from the line before, and a new one
// then reads the same buffer. The answers hold views into that buffer, so it must stay unchanged
// until they are compared.
void CheckLine(std::string_view line) {
  ReadBasicLine(line, warm);
  CheckSpans(warm);
  Answers kept = CheckQueries(warm);
  BasicReading fresh;
  ReadBasicLine(line, fresh);
  // Spans left over from an earlier line would show here as a different count.
  Require(fresh.lineNumberEnd == warm.lineNumberEnd && fresh.commentStart == warm.commentStart &&
              fresh.quoted.size() == warm.quoted.size() && fresh.data.size() == warm.data.size(),
          "a kept reading reads the line as a new one does");
  Answers anew = CheckQueries(fresh);
  for (std::size_t i = 0; i < kept.conflicts.size(); ++i) {
    Require(Same(kept.conflicts[i], anew.conflicts[i]), "a kept reading gives the same verdicts");
  }
  for (std::size_t i = 0; i < kept.forms.size(); ++i) {
    // Places are compared only where the form is used, since an unused form's place carries no
    // meaning here.
    Require(kept.forms[i].stubs == anew.forms[i].stubs &&
                (kept.forms[i].stubs == 0 || kept.forms[i].place == anew.forms[i].place),
            "a kept reading finds the same forms");
  }
}

}  // namespace
}  // namespace vornalix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornalix;
  std::unique_ptr<char[]> line(new char[size]);
  // An empty input may come with a null pointer, which memcpy must not be given even for 0 bytes.
  if (size > 0) std::memcpy(line.get(), data, size);
  CheckLine(std::string_view(line.get(), size));
  // Upper-cases the copy in place, as libFuzzer's own data must not be changed. This has to follow
  // the first check, which needs the bytes as they came.
  CopyUpperCased(line.get(), size, line.get());
  CheckLine(std::string_view(line.get(), size));
  return 0;
}
