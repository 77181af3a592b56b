#pragma once
// The texts that a run writes to standard output when it is redirected,
// and to its files, built piece by piece in one place for every test that
// compares a run with them.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vornalix::expected {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kHorizontal = '\xC4';
constexpr char kBell = '\a';
constexpr std::string_view kBannerTitle =
    "\xC4\xC4 VORNALIX parses .BAS for stub file conflicts \xC4\xC4";
constexpr std::string_view kPrompt = "Enter  INPUT <.BAS> path\\filename:   ";
constexpr std::string_view kRedo = "Redo from start";
constexpr std::string_view kLinesIn = "BASIC source file lines in.....: ";
constexpr std::string_view kReportIsIn = "Conflict report is in file.....:  VORNALIX.RPT";
constexpr std::string_view kAnnounce = "STUB.BAT will link stubs with ";
constexpr std::string_view kNotFound = " not found or error OPENing it.  Halting.";
constexpr std::string_view kReportError = "Error handling VORNALIX.RPT output file.  Halting.";
constexpr std::string_view kUntrapped = "Untrapped error ";
constexpr std::string_view kSorry = " in VORNALIX.EXE.  Sorry.";
constexpr std::string_view kReportColumns =
    "Line  --Stub--   Source statement which may conflict...";
constexpr std::string_view kReportDashes =
    "----  --------   --------------------------------------";
// The glyph of each spinner step in turn, from the index the step leaves.
constexpr std::string_view kSpinnerGlyphs = "|/\xC4\\";
// The summary's line for each stub, NOFLTIN to SMALLERR.
constexpr std::array<std::string_view, 5> kUsableStubLines = {
    "NOFLTIN   can be used.", "NOEDIT    can be used.", "NOCOM     can be used.",
    "NOLPT     can be used.", "SMALLERR  can be used."};

inline std::string Line(std::string_view text) { return std::string(text) + std::string(kLineEnd); }

inline std::string RuleLine() { return std::string(50, kHorizontal); }

// The closing note, line by line.
inline std::vector<std::string> ClosingNoteLines() {
  return {RuleLine(), "NOTE:", "Review VORNALIX.RPT report file.  It may",
          "be possible to use additional stub files.", RuleLine()};
}

inline std::string Banner() { return Line(RuleLine()) + Line(kBannerTitle) + Line(RuleLine()); }

// The prompt, the bells rung while typing, and the entry line written once after Enter.
inline std::string Answer(std::string_view entry, int bells = 0) {
  return std::string(kPrompt) + std::string(bells, kBell) + Line(entry);
}

inline std::string Rejected(std::string_view entry) {
  return Answer(entry) + std::string(kLineEnd) + Line(kRedo);
}

// Everything up to and including the rule line below an accepted answer.
inline std::string Accepted(std::string_view entry) {
  return Banner() + Answer(entry) + Line(RuleLine());
}

// The glyphs of `steps` spinner steps appended after a line end, with a line
// end before each glyph that would be the 81st on its line.
inline std::string Spinner(long steps) {
  std::string text;
  int column = 0;
  for (long step = 1; step <= steps; ++step) {
    if (column == 80) {
      text += kLineEnd;
      column = 0;
    }
    text += kSpinnerGlyphs[static_cast<std::size_t>(step % 4)];
    ++column;
  }
  return text;
}

// The untrapped-error message with its line end.
inline std::string Untrapped(int number) {
  return Line(std::string(kUntrapped) + " " + std::to_string(number) + " " + std::string(kSorry));
}

enum class Stub { kNoFltin, kNoEdit, kNoCom, kNoLpt };

struct Usable {
  bool noFltin = true;
  bool noEdit = true;
  bool noCom = true;
  bool noLpt = true;
};

constexpr Usable kAllUsable{};
constexpr Usable kOnlySmallErr{false, false, false, false};

// The summary's lines of the usable stubs.
inline std::string UsableLines(Usable usable) {
  std::string text;
  const std::array<bool, 5> flags = {usable.noFltin, usable.noEdit, usable.noCom, usable.noLpt,
                                     true};
  for (std::size_t stub = 0; stub < flags.size(); ++stub) {
    if (flags[stub]) text += Line(kUsableStubLines[stub]);
  }
  return text;
}

// The summary, from its opening line end to its last rule line.
inline std::string Summary(long lines, Usable usable) {
  std::string text(kLineEnd);
  text += Line(RuleLine());
  text += Line(std::string(kLinesIn) + " " + std::to_string(lines) + " ");
  text += Line(kReportIsIn);
  text += Line(RuleLine());
  text += UsableLines(usable);
  text += Line(RuleLine());
  return text;
}

inline std::string Announcement(std::string_view base) {
  return Line(std::string(kAnnounce) + std::string(base) + ".OBJ.");
}

inline std::string ClosingNote() {
  std::string text;
  for (const std::string& line : ClosingNoteLines()) text += Line(line);
  return text;
}

// Standard output from the first spinner glyph to the end of a normal run.
inline std::string NormalEnd(long steps, long lines, Usable usable, std::string_view base) {
  return Spinner(steps) + Summary(lines, usable) + Announcement(base) + ClosingNote();
}

inline std::string StubBat(std::string_view base, Usable usable) {
  std::string links;
  if (usable.noFltin) links += "+NOFLTIN";
  if (usable.noEdit) links += "+NOEDIT";
  if (usable.noCom) links += "+NOCOM";
  if (usable.noLpt) links += "+NOLPT";
  links += "+SMALLERR";
  std::string name(base);
  return Line("  @Echo OFF") +
         Line("  Rem STUB.BAT for " + name + ".OBJ screened by VORNALIX.EXE") +
         Line("  LINK /NOE " + name + ".OBJ" + links + ";");
}

// The word on standard error after the run when LFs without a CR were read
// into the lines of the source; "at least" after a scan that stopped early.
enum class Count { kExact, kAtLeast };
// How the note says to convert the file: in place, by the source's own
// name (a file of the working directory), or with no file to name.
enum class Convert { kInPlace, kGeneric };

inline std::string LineFeedNote(std::string_view sourceName, long lineFeeds,
                                Count count = Count::kExact, Convert convert = Convert::kInPlace) {
  return "vornalix: " + std::string(sourceName) +
         (count == Count::kAtLeast ? " has at least " : " has ") + std::to_string(lineFeeds) +
         (lineFeeds == 1 ? " line feed" : " line feeds") +
         " without a carriage return; it was read as DOS text, so those lines ran together." +
         (convert == Convert::kInPlace
              ? " Convert it first: unix2dos " + std::string(sourceName) +
                    " changes the file in place (unix2dos is in the Debian package dos2unix).\n"
              : std::string(" Convert it first, for example with unix2dos (in the Debian package "
                            "dos2unix).\n"));
}

// The note on standard error after a normal run whose one line that rules
// out NOFLTIN is an INPUT of strings alone (input a$), which only takes
// away the reading of numbers: a likely false alarm.
inline std::string StringInputNote(long line) {
  return "vornalix: note: NOFLTIN was ruled out only by line " + std::to_string(line) +
         " of the source (as in VORNALIX.RPT), where INPUT reads only strings; it may still be "
         "usable\n";
}
// The same for more such lines than a note names: the first three, and
// the count of the rest.
inline std::string StringInputNote(long first, long second, long third, long more) {
  return "vornalix: note: NOFLTIN was ruled out only by lines " + std::to_string(first) + ", " +
         std::to_string(second) + ", " + std::to_string(third) + " and " + std::to_string(more) +
         " more of the source (as in VORNALIX.RPT), likely false alarms: on line " +
         std::to_string(first) + ", INPUT reads only strings; it may still be usable\n";
}

// The word on standard error after the run when the source begins like a
// tokenized BASIC file.
inline std::string TokenizedNote(std::string_view sourceName, std::string_view saveName) {
  return "vornalix: " + std::string(sourceName) +
         " looks like a tokenized BASIC file; save it as text (SAVE \"" + std::string(saveName) +
         "\",A) and scan that.\n";
}

// The five header lines of the report.
inline std::string ReportHead(std::string_view sourceName, std::string_view date,
                              std::string_view time) {
  return Line(" ") +
         Line(std::string(sourceName) + " BASIC source file as of " + std::string(date) + " at " +
              std::string(time) + " o`clock.") +
         Line(" ") + Line(kReportColumns) + Line(kReportDashes);
}

// The line number in the four-position field, widened with "%" from five digits on.
inline std::string CountField(long line) {
  std::string digits = std::to_string(line);
  if (digits.size() > 4) return "%" + digits;
  return std::string(4 - digits.size(), ' ') + digits;
}

inline std::string ConflictLine(long line, Stub stub, std::string_view statement) {
  constexpr std::string_view columns[] = {"  NOFLTIN  ", "  NOEDIT   ", "  NOCOM    ",
                                          "  NOLPT    "};
  return Line(CountField(line) + std::string(columns[static_cast<int>(stub)]) + "  " +
              std::string(statement));
}

}  // namespace vornalix::expected
