#pragma once
// The item layout shared by the console and the files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/output_destination.h"

namespace vornalix {

// A blank (or "-") for the sign, then the digits without leading zeros.
std::string IntegerText(std::int32_t value);
// The "####" field: 4 bytes right-aligned, "%" and all digits when that is
// too narrow, "%" and an exponent form from 9 positions on.
std::string CountFieldText(std::int32_t value);

// The longest count field: "%" and eight positions, or the exponent form.
constexpr std::size_t kLongestCountField = 9;

// The same bytes, held without allocating.
struct CountField {
  std::array<char, kLongestCountField> text{};
  std::size_t size = 0;
  std::string_view View() const { return std::string_view(text.data(), size); }
};
CountField CountFieldOf(std::int32_t value);

// A count field carried on from one value to the next, as the line counter
// goes up: the field of the lines that follow is mostly the field before
// it with its last digits carried, not laid out afresh.
struct RunningCountField {
  CountField field;
  std::int32_t value = -1;  // the value of the field; -1 before the first
};
// The count field of the value, the same bytes as CountFieldOf's.
std::string_view CountFieldFor(RunningCountField& running, std::int32_t value);

void WriteTextItem(OutputDestination& destination, std::string_view text);
// IntegerText of the value and one trailing blank, as one item.
void WriteIntegerItem(OutputDestination& destination, std::int32_t value);
void WriteLineEnd(OutputDestination& destination);
// A statement of one text item that ends the line.
void WriteLine(OutputDestination& destination, std::string_view text);

}  // namespace vornalix
