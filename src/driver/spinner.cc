#include "driver/spinner.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "driver/screen_texts.h"

namespace vornalix {

namespace {

constexpr std::array<char, 4> kSpinnerGlyphs = {'|', '/', '\xC4', '\\'};
// The middle one of the three blanks that end the prompt, between the
// prompt's text and the typed name.
constexpr int kSpinnerColumn = static_cast<int>(kPrompt.size()) - 1;
static_assert(kPrompt.substr(kPrompt.size() - 3) == "   ");
// Steps handed to the console in one call.
constexpr std::size_t kStepsPerCall = 256;

// The glyphs over and over, so that the glyphs of any run of steps lie in
// it one after the other.
constexpr std::array<char, kStepsPerCall + kSpinnerGlyphs.size()> GlyphCycle() {
  std::array<char, kStepsPerCall + kSpinnerGlyphs.size()> cycle{};
  for (std::size_t i = 0; i < cycle.size(); ++i)
    cycle[i] = kSpinnerGlyphs[i % kSpinnerGlyphs.size()];
  return cycle;
}
constexpr std::array<char, kStepsPerCall + kSpinnerGlyphs.size()> kGlyphCycle = GlyphCycle();

}  // namespace

void SetUpSpinner(RunState& state, Console& console) {
  state.spinnerIndex = 1;
  state.spinnerRow = static_cast<std::int16_t>(console.CursorRow());
}

void StepSpinner(RunState& state, Console& console, int steps) {
  while (steps > 0) {
    std::size_t shown = std::min(static_cast<std::size_t>(steps), kStepsPerCall);
    // The index runs from 1 to the number of glyphs and then starts again;
    // the first step shows the glyph after the one at the index.
    std::size_t first = static_cast<std::size_t>(state.spinnerIndex) % kSpinnerGlyphs.size();
    state.spinnerIndex = static_cast<std::int16_t>((first + shown - 1) % kSpinnerGlyphs.size() + 1);
    console.PutGlyphsAt(state.spinnerRow, kSpinnerColumn,
                        std::string_view(kGlyphCycle.data() + first, shown));
    steps -= static_cast<int>(shown);
  }
}

}  // namespace vornalix
