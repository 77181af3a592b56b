#pragma once
// A small reading of BASIC in one working line, for the notes that follow a
// run and never for the rules, which see fixed texts alone: where the
// line's quoted texts, its comment and its DATA statements lie, which
// matches stand inside longer names, whether the conflicts a rule found are
// likely false alarms, which statements the rules' patterns do not see,
// and the file that a $INCLUDE metacommand names.
//
// The line is a working line: upper-cased a to z, any other byte as read,
// LF bytes included (they are bytes like any other here). Every query is
// linear in the line's length, and a warm BasicReading allocates nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "scanner/rules.h"
#include "scanner/stubs.h"

namespace vornalix {

// From start up to end, end not included.
struct LineSpan {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Where a line's constructs lie. One is kept and handed to ReadBasicLine
// for line after line, so that its lists keep their room. It refers to the
// line it was made from, which must outlive it.
struct BasicReading {
  std::string_view line;
  // The digits that the line starts with, its line number, end here; 0 for
  // none.
  std::size_t lineNumberEnd = 0;
  // From a double quote to the next one, both included, or to the line's
  // end; in order. Those inside DATA statements too.
  std::vector<LineSpan> quoted;
  // DATA statements, from the keyword up to a colon outside quotes or the
  // line's end; in order.
  std::vector<LineSpan> data;
  // The comment, from its ' or REM, runs from here to the line's end;
  // line.size() for a line without one.
  std::size_t commentStart = 0;
};

// Gives the reading's lists room for any line of up to longestLine bytes,
// so that reading one allocates nothing.
void PrepareReading(BasicReading& reading, std::size_t longestLine);

// Reads the line into reading. A comment starts at a ' outside quotes and
// DATA, or at REM as a keyword: at the line's start, after its line number
// or after a colon, with blanks or tabs before it, and not followed by a
// name's byte (REMAINDER is a name). DATA starts in the same places, as a
// keyword alike.
void ReadBasicLine(std::string_view line, BasicReading& reading);

enum class PlaceKind : std::uint8_t { kStatement, kQuoted, kComment, kData };

// What the byte at place stands in: a quoted text inside DATA is kQuoted.
PlaceKind KindOfPlace(const BasicReading& reading, std::size_t place);

// The longer name that the size bytes at place stand inside, or an empty
// text when they stand alone. They stand inside one when a letter, a digit,
// '.' or a type mark ($ % ! # &) stands just before them, unless it is the
// last digit of the line number (10INPUT A), or when they end in a letter
// and a letter or digit stands just after them (LPRINTED). The name is the
// run of those bytes around them (THREAD, INTERVAL, STEELPRINT).
std::string_view LongerName(const BasicReading& reading, std::size_t place, std::size_t size);

// --- Conflicts that are likely false alarms -------------------------------

// NOEDIT only changes the keyboard's line editor: an INPUT that reads a file
// does not need what it takes away.
constexpr std::string_view kKeyboardEditorStub = "NOEDIT";
// NOFLTIN only takes away the reading of floating-point numbers: an INPUT
// that reads only strings does not need it.
constexpr std::string_view kNumberReadingStub = "NOFLTIN";

enum class ConflictVerdict : std::uint8_t {
  kNoConflict,  // the rule does not rule the stub out on this line
  kUse,         // one of the rule's matches on the line is a use
  kFalseAlarm,  // every match is a likely false alarm
};

enum class FalseAlarmKind : std::uint8_t {
  kQuoted,            // a statement's keyword in quoted text
  kComment,           // in a comment
  kData,              // a statement's keyword in a DATA statement
  kLongerName,        // part of a longer name
  kReadsFile,         // for NOEDIT: an INPUT or LINE INPUT that reads a file
  kReadsOnlyStrings,  // for NOFLTIN: LINE INPUT, or an INPUT of string variables alone
};

// For a false alarm, the first match of the rule's patterns on the line.
struct ConflictReading {
  ConflictVerdict verdict = ConflictVerdict::kNoConflict;
  FalseAlarmKind kind = FalseAlarmKind::kQuoted;
  std::size_t place = 0;   // where the match starts in the line
  std::string_view match;  // the pattern as it stands in the line
  std::string_view name;   // for kLongerName: the longer name around it
};

// Whether every match of the rule's patterns on the line is a likely false
// alarm for the stub. A statement keyword (INPUT, VAL(, READ, LPRINT) is
// one in quoted text, a comment, DATA or a longer name; a device name
// (LPT1:, COM1:, COM2:), which is written in quotes, only in a comment or a
// longer name. The rule must be a row of kConflictRules.
ConflictReading ReadConflict(const BasicReading& reading, const ConflictRule& rule, StubKind stub);

// --- Statements that the patterns do not see -------------------------------

// The forms are rows of kMissedForms, beside the rule table (rules.h).

// The stubs as a set: bit n for the stub in place n of the stub table.
using StubSet = std::uint32_t;
static_assert(kStubCount <= sizeof(StubSet) * 8, "more stubs than StubSet has bits");

constexpr StubSet StubBit(StubKind kind) { return StubSet{1} << static_cast<std::size_t>(kind); }

// The stubs that a form's row names.
constexpr StubSet FormStubs(const MissedForm& form) {
  StubSet stubs = 0;
  for (std::string_view name : form.stubs) {
    if (!name.empty()) stubs |= StubBit(StubNamed(name));
  }
  return stubs;
}

constexpr bool EveryFormIsWhole() {
  for (const MissedForm& form : kMissedForms) {
    if (form.search.size() < 2 || form.search.front() == ' ' || form.name.empty() ||
        form.use.empty() || FormStubs(form) == 0)
      return false;
    for (std::string_view name : form.stubs) {
      if (!name.empty() && !IsStub(StubNamed(name))) return false;
    }
  }
  return true;
}
static_assert(EveryFormIsWhole(),
              "a form's search text is short or starts with a blank, it has no name or use, or "
              "it names no stub or one that is not in the table");

// The line's uses of one form: the stubs they concern, and where the first
// of them starts.
struct FormUse {
  StubSet stubs = 0;  // 0: the line does not use the form
  std::size_t place = 0;
};

FormUse FindFormUse(const BasicReading& reading, const MissedForm& form);

// --- Included files --------------------------------------------------------

// The file that a $INCLUDE metacommand names in a comment ('$INCLUDE: 'FILE'
// or REM $INCLUDE: 'FILE', with blanks or tabs between the parts), the text
// between its quotes; an empty text for a comment that holds none. The
// comment starts at its ' or REM: a comment line as the pre-filter drops it,
// or a line from its reading's commentStart.
std::string_view IncludedFileName(std::string_view comment);

// The same for a comment line as the pre-filter drops it, trimmed and
// upper-cased, read only when it begins with '$ or REM $.
std::string_view IncludedFileOfCommentLine(std::string_view line);

}  // namespace vornalix
