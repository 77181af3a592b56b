/*
 * Writes the fixed screens of a run to the console it is given, keeping no state of its own: the
 * banner before the name is asked, then the totals and the closing note from the finished scan.
 */
#include "driver/screens.h"

#include <array>
#include <string_view>

#include "driver/screen_texts.h"
#include "textio/items.h"

namespace vornalix {

namespace {

constexpr int kBrightWhite = 15;
constexpr int kBlack = 0;
constexpr std::string_view kBannerTitle =
    "\xC4\xC4 VORNALIX parses .BAS for stub file conflicts \xC4\xC4";
constexpr std::string_view kLinesIn = "BASIC source file lines in.....: ";
constexpr std::string_view kReportIsIn = "Conflict report is in file.....:  VORNALIX.RPT";
constexpr std::array<std::string_view, 5> kClosingNote = {
    kRuleLine,
    "NOTE:",
    "Review VORNALIX.RPT report file.  It may",
    "be possible to use additional stub files.",
    kRuleLine,
};

}  // namespace

void ShowStartScreen(Console& console) {
  // On a redirected console this call and the next do nothing, so only the three banner lines go
  // out.
  console.SetColours(kBrightWhite, kBlack);
  console.ClearScreen();
  WriteLine(console, kRuleLine);
  WriteLine(console, kBannerTitle);
  WriteLine(console, kRuleLine);
}

void ShowSummary(const ScanTally& scan, Console& console) {
  WriteLineEnd(console);
  WriteLine(console, kRuleLine);
  // Label and count are separate items on one line, so the line end has to be written by itself.
  WriteTextItem(console, kLinesIn);
  WriteIntegerItem(console, scan.lineCounter);
  WriteLineEnd(console);
  WriteLine(console, kReportIsIn);
  WriteLine(console, kRuleLine);
  // BuildLinkList walks the same kinds with the same test, so the screen and STUB.BAT name the
  // same stubs in the same order. With no flag set, two rule lines follow each other.
  for (StubKind kind : kStubKinds) {
    if (scan.flags[kind]) WriteLine(console, StubUsableLine(kind));
  }
  WriteLine(console, kRuleLine);
}

void ShowClosingNote(Console& console) {
  for (std::string_view line : kClosingNote) WriteLine(console, line);
}

}  // namespace vornalix
