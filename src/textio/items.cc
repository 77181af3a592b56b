#include "textio/items.h"

#include <array>
#include <cstddef>

namespace vornalix {

namespace {

constexpr std::string_view kItemBlank = " ";
constexpr std::size_t kCountFieldWidth = 4;
constexpr std::size_t kWidestPlainField = 8;
constexpr std::size_t kExponentDigits = 3;
constexpr char kOverflowMark = '%';

// The decimal digits of a magnitude, most significant first.
struct Digits {
  std::array<char, 10> text{};
  std::size_t count = 0;
};

Digits MagnitudeDigits(std::int32_t value) {
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  std::array<char, 10> reversed{};
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  Digits digits;
  digits.count = count;
  for (std::size_t i = 0; i < count; ++i) digits.text[i] = reversed[count - 1 - i];
  return digits;
}

std::string_view DigitText(const Digits& digits) {
  return std::string_view(digits.text.data(), digits.count);
}

// "%", the sign, three significant digits rounded on the fourth, and the
// power of ten: "% 123E+06".
std::string ExponentFieldText(bool negative, const Digits& digits) {
  int leading = 0;
  for (std::size_t i = 0; i < kExponentDigits; ++i) leading = leading * 10 + (digits.text[i] - '0');
  int exponent = static_cast<int>(digits.count - kExponentDigits);
  if (digits.text[kExponentDigits] >= '5') ++leading;
  if (leading == 1000) {
    leading = 100;
    ++exponent;
  }
  std::string text;
  text += kOverflowMark;
  text += negative ? '-' : ' ';
  text += static_cast<char>('0' + leading / 100);
  text += static_cast<char>('0' + leading / 10 % 10);
  text += static_cast<char>('0' + leading % 10);
  text += "E+";
  text += static_cast<char>('0' + exponent / 10);
  text += static_cast<char>('0' + exponent % 10);
  return text;
}

}  // namespace

std::string IntegerText(std::int32_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += DigitText(MagnitudeDigits(value));
  return text;
}

std::string CountFieldText(std::int32_t value) {
  bool negative = value < 0;
  Digits digits = MagnitudeDigits(value);
  std::size_t positions = digits.count + (negative ? 1 : 0);
  if (positions > kWidestPlainField) return ExponentFieldText(negative, digits);
  std::string text;
  if (positions <= kCountFieldWidth) {
    text.assign(kCountFieldWidth - positions, ' ');
  } else {
    text += kOverflowMark;
  }
  if (negative) text += '-';
  text += DigitText(digits);
  return text;
}

void WriteTextItem(OutputDestination& destination, std::string_view text) {
  if (text.empty()) return;
  destination.PutItem(text);
}

void WriteIntegerItem(OutputDestination& destination, std::int32_t value) {
  std::string text = IntegerText(value);
  text += kItemBlank;
  destination.PutItem(text);
}

void WriteCountField(OutputDestination& destination, std::int32_t value) {
  destination.PutItem(CountFieldText(value));
}

void WriteLineEnd(OutputDestination& destination) { destination.PutLineEnd(); }

}  // namespace vornalix
