#include "driver/spinner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/redirected_console.h"
#include "support/byte_streams.h"

namespace vornalix {
namespace {

class NoKeys : public KeySource {
 public:
  std::optional<Key> NextKey() override { return std::nullopt; }
};

// A spinner on redirected output, its glyphs collected.
struct SpinnerOnOutput {
  explicit SpinnerOnOutput(std::int16_t index) {
    state.spinnerIndex = index;
    state.spinnerRow = 4;
  }
  CollectedOutput output;
  NoKeys keys;
  RedirectedConsole console{output, keys};
  RunState state;
};

TEST(StepSpinner, StepsThroughTheFourGlyphsFromTheOneAfterTheIndex) {
  SpinnerOnOutput spinner(1);
  for (int i = 0; i < 6; ++i) StepSpinner(spinner.state, spinner.console, 1);
  EXPECT_EQ(spinner.output.text, "/\xC4\\|/\xC4");
  EXPECT_EQ(spinner.state.spinnerIndex, 3);
}

// Steps handed over together show the glyphs, line breaks included, and
// leave the index as the same steps one at a time do.
TEST(StepSpinner, StepsTogetherEqualStepsOneAtATime) {
  for (std::int16_t index = 1; index <= 4; ++index) {
    for (int steps : {1, 2, 3, 4, 5, 79, 80, 81, 255, 256, 257, 1000}) {
      SpinnerOnOutput together(index);
      SpinnerOnOutput single(index);
      StepSpinner(together.state, together.console, steps);
      for (int i = 0; i < steps; ++i) StepSpinner(single.state, single.console, 1);
      EXPECT_EQ(together.output.text, single.output.text) << "index " << index << ", " << steps;
      EXPECT_EQ(together.state.spinnerIndex, single.state.spinnerIndex);
      EXPECT_EQ(together.console.CursorColumn(), single.console.CursorColumn());
    }
  }
}

TEST(StepSpinner, NoStepsShowNothing) {
  SpinnerOnOutput spinner(2);
  StepSpinner(spinner.state, spinner.console, 0);
  EXPECT_EQ(spinner.output.text, "");
  EXPECT_EQ(spinner.state.spinnerIndex, 2);
}

}  // namespace
}  // namespace vornalix
