#include "scanner/basic_reading.h"

#include <algorithm>

namespace vornalix {

namespace {

namespace basic_text {
constexpr char kQuote = '"';
constexpr char kCommentMark = '\'';
constexpr char kStatementEnd = ':';
constexpr char kFileMark = '#';
constexpr char kStringMark = '$';
constexpr char kListSeparator = ',';
constexpr char kPromptEnd = ';';
constexpr char kOpenParenthesis = '(';
constexpr char kCloseParenthesis = ')';
constexpr std::string_view kRemark = "REM";
constexpr std::string_view kData = "DATA";
constexpr std::string_view kInput = "INPUT";
constexpr std::string_view kLine = "LINE";
constexpr std::string_view kFor = "FOR";
constexpr std::string_view kElse = "ELSE";
constexpr std::string_view kOn = "ON";
constexpr std::string_view kComEvent = "COM(";
constexpr std::string_view kInclude = "$INCLUDE";
// How a comment line that may hold a metacommand begins.
constexpr std::string_view kMetacommandAfterMark = "'$";
constexpr std::string_view kMetacommandAfterRemark = " $";
}  // namespace basic_text

using namespace basic_text;

constexpr std::size_t kNone = std::string_view::npos;

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsTypeMark(char c) { return c == '$' || c == '%' || c == '!' || c == '#' || c == '&'; }
// A byte that a name is made of: letters, digits and '.'.
bool IsNameByte(char c) { return IsLetter(c) || IsDigit(c) || c == '.'; }
bool IsNameOrMark(char c) { return IsNameByte(c) || IsTypeMark(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

// The place after the blanks that end just before at.
std::size_t BlanksBefore(std::string_view line, std::size_t at) {
  while (at > 0 && IsBlank(line[at - 1])) --at;
  return at;
}

// Whether a byte of a name stands just before place: the line number's
// last digit does not count.
bool NameByteBefore(const BasicReading& reading, std::size_t place) {
  return place > 0 && place != reading.lineNumberEnd && IsNameOrMark(reading.line[place - 1]);
}

// Whether word stands at place as a word of its own: no name byte before
// it, and none just after it.
bool WordAt(const BasicReading& reading, std::size_t place, std::string_view word) {
  std::string_view line = reading.line;
  if (line.substr(place, word.size()) != word || NameByteBefore(reading, place)) return false;
  std::size_t after = place + word.size();
  return after == line.size() || !IsNameOrMark(line[after]);
}

// Whether word stands as a word of its own just before place, with one
// blank or more between them.
bool WordBefore(const BasicReading& reading, std::size_t place, std::string_view word) {
  std::size_t end = BlanksBefore(reading.line, place);
  return end < place && end >= word.size() && WordAt(reading, end - word.size(), word);
}

std::size_t QuoteEnd(std::string_view line, std::size_t quote) {
  std::size_t close = line.find(kQuote, quote + 1);
  return close == kNone ? line.size() : close + 1;
}

// A DATA statement from its keyword at place; its quoted texts go into
// the reading. Returns where it ends: at a colon outside quotes or at the
// line's end.
std::size_t ReadData(BasicReading& reading, std::size_t place) {
  std::string_view line = reading.line;
  std::size_t at = place + kData.size();
  while (at < line.size() && line[at] != kStatementEnd) {
    if (line[at] == kQuote) {
      std::size_t end = QuoteEnd(line, at);
      reading.quoted.push_back({at, end});
      at = end;
    } else {
      ++at;
    }
  }
  reading.data.push_back({place, at});
  return at;
}

// Walks places in rising order, so that finding what each stands in costs
// the line's length in all.
struct PlaceCursor {
  std::size_t quoted = 0;
  std::size_t data = 0;
};

bool Inside(const std::vector<LineSpan>& spans, std::size_t& next, std::size_t place) {
  while (next < spans.size() && spans[next].end <= place) ++next;
  return next < spans.size() && spans[next].start <= place;
}

PlaceKind KindAt(const BasicReading& reading, PlaceCursor& cursor, std::size_t place) {
  if (place >= reading.commentStart) return PlaceKind::kComment;
  if (Inside(reading.quoted, cursor.quoted, place)) return PlaceKind::kQuoted;
  if (Inside(reading.data, cursor.data, place)) return PlaceKind::kData;
  return PlaceKind::kStatement;
}

bool InLongerName(const BasicReading& reading, std::size_t place, std::size_t size) {
  std::string_view line = reading.line;
  if (NameByteBefore(reading, place)) return true;
  std::size_t after = place + size;
  return size > 0 && IsLetter(line[after - 1]) && after < line.size() &&
         (IsLetter(line[after]) || IsDigit(line[after]));
}

// --- INPUT statements ---

struct InputStatement {
  bool statement = false;  // INPUT stands as a statement's keyword
  bool lineInput = false;  // of LINE INPUT
  bool readsFile = false;  // followed by #
};

// The INPUT whose keyword starts at place, which stands outside quotes,
// comments and DATA. The INPUT of an OPEN's FOR INPUT is no statement.
InputStatement ReadInputStatement(const BasicReading& reading, std::size_t place) {
  InputStatement input;
  if (InLongerName(reading, place, kInput.size()) || WordBefore(reading, place, kFor)) {
    return input;
  }
  input.statement = true;
  input.lineInput = WordBefore(reading, place, kLine);
  std::size_t after = SkipBlanks(reading.line, place + kInput.size());
  input.readsFile = after < reading.line.size() && reading.line[after] == kFileMark;
  return input;
}

// Whether the place ends an INPUT's list of variables: the statement's
// end, a comment or ELSE.
bool EndsList(const BasicReading& reading, std::size_t at) {
  return at >= reading.commentStart || reading.line[at] == kStatementEnd ||
         WordAt(reading, at, kElse);
}

// The subscripts of an array variable from their parenthesis at at, up to
// the closing one, with no parenthesis, quote or colon between; kNone when
// they are not so.
std::size_t SubscriptsEnd(std::string_view line, std::size_t at) {
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == kCloseParenthesis) return at + 1;
    if (c == kOpenParenthesis || c == kQuote || c == kStatementEnd) return kNone;
  }
  return kNone;
}

// Where the variables of the INPUT whose keyword ends at at begin: after a
// file number and its comma, or after a ; and a prompt with its ; or ,.
// kNone when the statement does not read so.
std::size_t VariablesStart(std::string_view line, std::size_t at) {
  at = SkipBlanks(line, at);
  if (at < line.size() && line[at] == kFileMark) {
    std::size_t number = SkipBlanks(line, at + 1);
    at = number;
    while (at < line.size() && IsNameOrMark(line[at])) ++at;
    if (at == number) return kNone;
    at = SkipBlanks(line, at);
    return at < line.size() && line[at] == kListSeparator ? at + 1 : kNone;
  }
  if (at < line.size() && line[at] == kPromptEnd) at = SkipBlanks(line, at + 1);
  if (at < line.size() && line[at] == kQuote) {
    std::size_t close = line.find(kQuote, at + 1);
    if (close == kNone) return kNone;
    at = SkipBlanks(line, close + 1);
    if (at == line.size() || (line[at] != kPromptEnd && line[at] != kListSeparator)) return kNone;
    ++at;
  }
  return at;
}

// Whether the INPUT whose keyword ends at at reads string variables alone,
// one or more. A list that cannot be read so counts as reading numbers.
bool ReadsOnlyStrings(const BasicReading& reading, std::size_t at) {
  std::string_view line = reading.line;
  at = VariablesStart(line, at);
  if (at == kNone) return false;
  for (;;) {
    at = SkipBlanks(line, at);
    if (at == line.size() || at >= reading.commentStart || !IsLetter(line[at])) return false;
    while (at < line.size() && IsNameByte(line[at])) ++at;
    if (at == line.size() || line[at] != kStringMark) return false;
    at = SkipBlanks(line, at + 1);
    if (at < line.size() && line[at] == kOpenParenthesis) {
      at = SubscriptsEnd(line, at);
      if (at == kNone) return false;
      at = SkipBlanks(line, at);
    }
    if (at == line.size() || EndsList(reading, at)) return true;
    if (line[at] != kListSeparator) return false;
    ++at;
  }
}

// The stubs that an INPUT statement concerns of those in stubs: the
// keyboard's editor stub only when it reads the keyboard, the number
// reading stub only when it may read a number.
StubSet InputStubs(const BasicReading& reading, std::size_t place, StubSet stubs) {
  InputStatement input = ReadInputStatement(reading, place);
  if (!input.statement) return 0;
  if (input.readsFile) stubs &= ~StubBit(StubNamed(kKeyboardEditorStub));
  StubSet numbers = StubBit(StubNamed(kNumberReadingStub));
  if ((stubs & numbers) != 0 &&
      (input.lineInput || ReadsOnlyStrings(reading, place + kInput.size()))) {
    stubs &= ~numbers;
  }
  return stubs;
}

// --- Conflicts ---

enum class PatternSort : std::uint8_t { kStatementKeyword, kDeviceName };

// How a pattern of the rules is read: as a statement's keyword or as a
// device name, and whether it is the keyword of INPUT.
struct PatternReading {
  std::string_view pattern;
  PatternSort sort;
  bool input;
};

constexpr std::array<PatternReading, 7> kPatternReadings = {{
    {"INPUT ", PatternSort::kStatementKeyword, true},
    {"VAL(", PatternSort::kStatementKeyword, false},
    {"READ ", PatternSort::kStatementKeyword, false},
    {"LPRINT", PatternSort::kStatementKeyword, false},
    {"LPT1: ", PatternSort::kDeviceName, false},
    {"COM1:", PatternSort::kDeviceName, false},
    {"COM2:", PatternSort::kDeviceName, false},
}};

constexpr const PatternReading* ReadingOf(std::string_view pattern) {
  for (const PatternReading& reading : kPatternReadings) {
    if (reading.pattern == pattern) return &reading;
  }
  return nullptr;
}

constexpr bool EveryPatternIsRead() {
  for (const ConflictRule& rule : kConflictRules) {
    for (std::string_view pattern : rule.patterns) {
      if (!pattern.empty() && ReadingOf(pattern) == nullptr) return false;
    }
  }
  return true;
}
static_assert(EveryPatternIsRead(), "a pattern of the rules has no row in kPatternReadings");

// Why the match of a pattern at place is a likely false alarm for the
// stub; nothing when it is a use.
struct MatchVerdict {
  bool falseAlarm = false;
  FalseAlarmKind kind = FalseAlarmKind::kQuoted;
};

MatchVerdict ReadMatch(const BasicReading& reading, PlaceCursor& cursor, std::size_t place,
                       const PatternReading& pattern, StubKind stub) {
  bool keyword = pattern.sort == PatternSort::kStatementKeyword;
  switch (KindAt(reading, cursor, place)) {
    case PlaceKind::kComment: return {true, FalseAlarmKind::kComment};
    case PlaceKind::kQuoted:
      if (keyword) return {true, FalseAlarmKind::kQuoted};
      break;
    case PlaceKind::kData:
      if (keyword) return {true, FalseAlarmKind::kData};
      break;
    case PlaceKind::kStatement: break;
  }
  if (InLongerName(reading, place, pattern.pattern.size())) {
    return {true, FalseAlarmKind::kLongerName};
  }
  if (!pattern.input || KindAt(reading, cursor, place) != PlaceKind::kStatement) return {};
  StubSet stubs = InputStubs(reading, place, StubBit(stub));
  if (stubs != 0 || !ReadInputStatement(reading, place).statement) return {};
  return {true, stub == StubNamed(kKeyboardEditorStub) ? FalseAlarmKind::kReadsFile
                                                       : FalseAlarmKind::kReadsOnlyStrings};
}

bool RuleRulesOut(const ConflictRule& rule, StubKind stub) {
  return std::any_of(rule.stubs.begin(), rule.stubs.end(), [&](std::string_view name) {
    return !name.empty() && StubNamed(name) == stub;
  });
}

// The matches of a rule's patterns, in the order of the line.
struct RuleMatches {
  const ConflictRule& rule;
  std::string_view line;
  std::array<std::size_t, kMostRulePatterns> next{};

  RuleMatches(const ConflictRule& matched, std::string_view text) : rule(matched), line(text) {
    for (std::size_t i = 0; i < kMostRulePatterns; ++i) next[i] = Find(i, 0);
  }

  std::size_t Find(std::size_t i, std::size_t from) const {
    std::string_view pattern = rule.patterns[i];
    return pattern.empty() ? kNone : line.find(pattern, from);
  }

  // The pattern of the next match, or kMostRulePatterns when none is left.
  std::size_t NextPattern() const {
    std::size_t first = kMostRulePatterns;
    for (std::size_t i = 0; i < kMostRulePatterns; ++i) {
      if (next[i] != kNone && (first == kMostRulePatterns || next[i] < next[first])) first = i;
    }
    return first;
  }

  void Pass(std::size_t i) { next[i] = Find(i, next[i] + 1); }
};

// --- Forms ---

bool DeviceNameAt(const BasicReading& reading, PlaceCursor& cursor, std::size_t place,
                  std::size_t size) {
  return KindAt(reading, cursor, place) != PlaceKind::kComment &&
         !InLongerName(reading, place, size);
}

bool StatementAt(const BasicReading& reading, PlaceCursor& cursor, std::size_t place,
                 std::size_t size) {
  return KindAt(reading, cursor, place) == PlaceKind::kStatement &&
         !InLongerName(reading, place, size);
}

// COM( at place followed by a number or a variable, its parenthesis and
// the word ON.
bool ComSwitchedOnAt(const BasicReading& reading, std::size_t place) {
  std::string_view line = reading.line;
  std::size_t at = SkipBlanks(line, place + kComEvent.size());
  std::size_t number = at;
  while (at < line.size() && IsNameOrMark(line[at])) ++at;
  if (at == number) return false;
  at = SkipBlanks(line, at);
  if (at == line.size() || line[at] != kCloseParenthesis) return false;
  at = SkipBlanks(line, at + 1);
  return line.substr(at, kOn.size()) == kOn &&
         (at + kOn.size() == line.size() || !IsNameOrMark(line[at + kOn.size()]));
}

StubSet FormStubsAt(const BasicReading& reading, PlaceCursor& cursor, const MissedForm& form,
                    std::size_t place) {
  std::string_view line = reading.line;
  std::size_t size = form.search.size();
  StubSet stubs = FormStubs(form);
  switch (form.check) {
    case FormCheck::kKeyboardInput:
    case FormCheck::kFileInput: {
      if (KindAt(reading, cursor, place) != PlaceKind::kStatement) return 0;
      bool wantsFile = form.check == FormCheck::kFileInput;
      if (ReadInputStatement(reading, place).readsFile != wantsFile) return 0;
      return InputStubs(reading, place, stubs);
    }
    case FormCheck::kFunctionCall: {
      if (!StatementAt(reading, cursor, place, size)) return 0;
      std::size_t at = SkipBlanks(line, place + size);
      return at < line.size() && line[at] == kOpenParenthesis ? stubs : 0;
    }
    case FormCheck::kDeviceName: return DeviceNameAt(reading, cursor, place, size) ? stubs : 0;
    case FormCheck::kDeviceNameWithoutBlank:
      if (place + size < line.size() && line[place + size] == ' ') return 0;
      return DeviceNameAt(reading, cursor, place, size) ? stubs : 0;
    case FormCheck::kComTrap:
      return StatementAt(reading, cursor, place, size) && WordBefore(reading, place, kOn) ? stubs
                                                                                          : 0;
    case FormCheck::kComSwitchedOn:
      return StatementAt(reading, cursor, place, size) && ComSwitchedOnAt(reading, place) ? stubs
                                                                                          : 0;
  }
  return 0;
}

// --- Included files ---

// Where the text of a comment begins after its ' or REM; kNone for text
// that is no comment.
std::size_t CommentTextStart(std::string_view comment) {
  if (!comment.empty() && comment.front() == kCommentMark) return 1;
  if (comment.starts_with(kRemark) && comment.size() > kRemark.size() &&
      IsBlank(comment[kRemark.size()])) {
    return kRemark.size();
  }
  return kNone;
}

}  // namespace

void PrepareReading(BasicReading& reading, std::size_t longestLine) {
  // A quoted text takes two bytes, but the last one may take one; a DATA
  // statement takes its keyword's four.
  reading.quoted.reserve(longestLine / 2 + 1);
  reading.data.reserve(longestLine / kData.size() + 1);
}

void ReadBasicLine(std::string_view line, BasicReading& reading) {
  reading.line = line;
  reading.quoted.clear();
  reading.data.clear();
  reading.commentStart = line.size();
  std::size_t at = 0;
  while (at < line.size() && IsDigit(line[at])) ++at;
  reading.lineNumberEnd = at;
  bool statementStart = true;
  while (at < line.size()) {
    char c = line[at];
    if (c == kQuote) {
      std::size_t end = QuoteEnd(line, at);
      reading.quoted.push_back({at, end});
      at = end;
      statementStart = false;
    } else if (c == kCommentMark || (statementStart && WordAt(reading, at, kRemark))) {
      reading.commentStart = at;
      return;
    } else if (statementStart && WordAt(reading, at, kData)) {
      at = ReadData(reading, at);
      statementStart = false;
    } else {
      if (c == kStatementEnd) {
        statementStart = true;
      } else if (!IsBlank(c)) {
        statementStart = false;
      }
      ++at;
    }
  }
}

PlaceKind KindOfPlace(const BasicReading& reading, std::size_t place) {
  auto inside = [place](const std::vector<LineSpan>& spans) {
    auto span = std::partition_point(spans.begin(), spans.end(),
                                     [place](const LineSpan& s) { return s.end <= place; });
    return span != spans.end() && span->start <= place;
  };
  if (place >= reading.commentStart) return PlaceKind::kComment;
  if (inside(reading.quoted)) return PlaceKind::kQuoted;
  if (inside(reading.data)) return PlaceKind::kData;
  return PlaceKind::kStatement;
}

std::string_view LongerName(const BasicReading& reading, std::size_t place, std::size_t size) {
  if (!InLongerName(reading, place, size)) return {};
  std::string_view line = reading.line;
  std::size_t start = place;
  while (NameByteBefore(reading, start)) --start;
  // The match's own name bytes, and the name goes on after it only when
  // they are the whole match.
  std::size_t end = place;
  while (end < place + size && IsNameByte(line[end])) ++end;
  if (end == place + size) {
    while (end < line.size() && IsNameOrMark(line[end])) ++end;
  }
  return line.substr(start, end - start);
}

ConflictReading ReadConflict(const BasicReading& reading, const ConflictRule& rule, StubKind stub) {
  ConflictReading result;
  std::string_view line = reading.line;
  if (!RuleRulesOut(rule, stub)) return result;
  if (!rule.exception.empty() && line.find(rule.exception) != kNone) return result;
  RuleMatches matches(rule, line);
  PlaceCursor cursor;
  for (std::size_t i = matches.NextPattern(); i < kMostRulePatterns; i = matches.NextPattern()) {
    std::size_t place = matches.next[i];
    std::string_view pattern = rule.patterns[i];
    const PatternReading* sort = ReadingOf(pattern);
    MatchVerdict verdict;
    if (sort != nullptr) verdict = ReadMatch(reading, cursor, place, *sort, stub);
    if (!verdict.falseAlarm) {
      result = ConflictReading{};
      result.verdict = ConflictVerdict::kUse;
      return result;
    }
    if (result.verdict == ConflictVerdict::kNoConflict) {
      result.verdict = ConflictVerdict::kFalseAlarm;
      result.kind = verdict.kind;
      result.place = place;
      result.match = line.substr(place, pattern.size());
      if (verdict.kind == FalseAlarmKind::kLongerName) {
        result.name = LongerName(reading, place, pattern.size());
      }
    }
    matches.Pass(i);
  }
  return result;
}

FormUse FindFormUse(const BasicReading& reading, const MissedForm& form) {
  FormUse use;
  std::string_view line = reading.line;
  if (!form.onlyWith.empty() && line.find(form.onlyWith) == kNone) return use;
  StubSet all = FormStubs(form);
  PlaceCursor cursor;
  for (std::size_t place = line.find(form.search); place != kNone && use.stubs != all;
       place = line.find(form.search, place + 1)) {
    StubSet stubs = FormStubsAt(reading, cursor, form, place);
    if (stubs == 0) continue;
    if (use.stubs == 0) use.place = place;
    use.stubs |= stubs;
  }
  return use;
}

std::string_view IncludedFileOfCommentLine(std::string_view line) {
  bool marked = line.starts_with(kMetacommandAfterMark) ||
                (line.starts_with(kRemark) &&
                 line.substr(kRemark.size()).starts_with(kMetacommandAfterRemark));
  return marked ? IncludedFileName(line) : std::string_view{};
}

std::string_view IncludedFileName(std::string_view comment) {
  std::size_t at = CommentTextStart(comment);
  if (at == kNone) return {};
  at = SkipBlanks(comment, at);
  if (comment.substr(at, kInclude.size()) != kInclude) return {};
  at = SkipBlanks(comment, at + kInclude.size());
  if (at == comment.size() || comment[at] != kStatementEnd) return {};
  at = SkipBlanks(comment, at + 1);
  if (at == comment.size() || comment[at] != kCommentMark) return {};
  std::size_t close = comment.find(kCommentMark, at + 1);
  if (close == kNone) return {};
  return comment.substr(at + 1, close - at - 1);
}

}  // namespace vornalix
