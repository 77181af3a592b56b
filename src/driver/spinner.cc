#include "driver/spinner.h"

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
constexpr std::array<std::string_view, 4> kSpinnerGlyphs = {"|", "/", "\xC4", "\\"};
constexpr int kSpinnerColumn = 36;

void WriteLine(Console& console, std::string_view text) {
  WriteTextItem(console, text);
  WriteLineEnd(console);
}

}  // namespace

void ShowStartScreen(Console& console) {
  console.SetColours(kBrightWhite, kBlack);
  console.ClearScreen();
  WriteLine(console, kRuleLine);
  WriteLine(console, kBannerTitle);
  WriteLine(console, kRuleLine);
}

void SetUpSpinner(RunState& state, Console& console) {
  state.spinnerIndex = 1;
  state.spinnerRow = static_cast<std::int16_t>(console.CursorRow());
}

void TurnSpinner(RunState& state, Console& console) {
  ++state.spinnerIndex;
  if (state.spinnerIndex > static_cast<std::int16_t>(kSpinnerGlyphs.size())) state.spinnerIndex = 1;
  console.PutGlyphAt(state.spinnerRow, kSpinnerColumn, kSpinnerGlyphs[state.spinnerIndex - 1]);
}

}  // namespace vornalix
