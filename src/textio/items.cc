#include "textio/items.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace vornalix {

namespace {

constexpr std::string_view kItemBlank = " ";
constexpr std::size_t kCountFieldWidth = 4;
constexpr std::size_t kWidestPlainField = 8;
constexpr std::size_t kExponentDigits = 3;
constexpr char kOverflowMark = '%';
// "%", the sign, the digits, "E+" and two digits of the power.
constexpr std::size_t kExponentFieldSize = 2 + kExponentDigits + 4;
static_assert(kLongestCountField >= 1 + kWidestPlainField &&
                  kLongestCountField >= kExponentFieldSize,
              "a count field is longer than CountField holds");

constexpr std::size_t kMostDigits = 10;
// The largest value of a plain field without a sign, and the largest step
// that is carried into the last digit of the field before it.
constexpr std::int32_t kLargestPlainValue = 99999999;
static_assert(kWidestPlainField == 8, "kLargestPlainValue has kWidestPlainField digits");
constexpr std::int32_t kLargestCarriedStep = 9;

// The decimal digits of a magnitude, most significant first, at the end of
// the array: text[first] is the first digit.
struct Digits {
  std::array<char, kMostDigits> text{};
  std::size_t first = kMostDigits;
  std::size_t count = 0;
};

Digits MagnitudeDigits(std::int32_t value) {
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  Digits digits;
  std::size_t first = kMostDigits;
  do {
    digits.text[--first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  digits.first = first;
  digits.count = kMostDigits - first;
  return digits;
}

std::string_view DigitText(const Digits& digits) {
  return std::string_view(digits.text.data() + digits.first, digits.count);
}

// "%", the sign, three significant digits rounded on the fourth, and the
// power of ten: "% 123E+06".
CountField ExponentCountField(bool negative, const Digits& digits) {
  int leading = 0;
  std::string_view text = DigitText(digits);
  for (std::size_t i = 0; i < kExponentDigits; ++i) leading = leading * 10 + (text[i] - '0');
  int exponent = static_cast<int>(digits.count - kExponentDigits);
  if (text[kExponentDigits] >= '5') ++leading;
  if (leading == 1000) {
    leading = 100;
    ++exponent;
  }
  CountField field;
  std::size_t size = 0;
  for (char byte :
       {kOverflowMark, negative ? '-' : ' ', static_cast<char>('0' + leading / 100),
        static_cast<char>('0' + leading / 10 % 10), static_cast<char>('0' + leading % 10), 'E', '+',
        static_cast<char>('0' + exponent / 10), static_cast<char>('0' + exponent % 10)}) {
    field.text[size++] = byte;
  }
  field.size = size;
  return field;
}

// The count field of a value with at most kWidestPlainField positions.
CountField PlainCountField(bool negative, const Digits& digits) {
  std::size_t positions = digits.count + (negative ? 1 : 0);
  CountField field;
  std::size_t size = 0;
  if (positions <= kCountFieldWidth) {
    size = kCountFieldWidth - positions;
    std::memset(field.text.data(), ' ', size);
  } else {
    field.text[size++] = kOverflowMark;
  }
  if (negative) field.text[size++] = '-';
  std::memcpy(field.text.data() + size, digits.text.data() + digits.first, digits.count);
  field.size = size + digits.count;
  return field;
}

// The plain field of a value a step of 1 to kLargestCarriedStep above the
// running one, made in place by carrying the step into the last digits;
// false where the field's digits would grow, which leaves the field to be
// laid out afresh.
bool CarryCountField(RunningCountField& running, std::int32_t value) {
  if (running.value < 0 || value <= running.value || value > kLargestPlainValue ||
      value - running.value > kLargestCarriedStep) {
    return false;
  }
  char* text = running.field.text.data();
  int carry = value - running.value;
  for (std::size_t at = running.field.size; carry > 0; --at) {
    if (at == 0 || text[at - 1] < '0' || text[at - 1] > '9') return false;
    int digit = text[at - 1] - '0' + carry;
    text[at - 1] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  running.value = value;
  return true;
}

}  // namespace

std::string IntegerText(std::int32_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += DigitText(MagnitudeDigits(value));
  return text;
}

// Built once per conflict line, so on the stack.
CountField CountFieldOf(std::int32_t value) {
  bool negative = value < 0;
  Digits digits = MagnitudeDigits(value);
  std::size_t positions = digits.count + (negative ? 1 : 0);
  if (positions > kWidestPlainField) return ExponentCountField(negative, digits);
  return PlainCountField(negative, digits);
}

std::string CountFieldText(std::int32_t value) { return std::string(CountFieldOf(value).View()); }

std::string_view CountFieldFor(RunningCountField& running, std::int32_t value) {
  if (value != running.value && !CarryCountField(running, value)) {
    running.field = CountFieldOf(value);
    running.value = value;
  }
  return running.field.View();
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

void WriteLineEnd(OutputDestination& destination) { destination.PutLineEnd(); }

void WriteLine(OutputDestination& destination, std::string_view text) {
  WriteTextItem(destination, text);
  WriteLineEnd(destination);
}

}  // namespace vornalix
