// The name entry over redirected input, then the completion of the name and
// the object base name derived from it. The input is the typed bytes.
// Checked: the entry consumes exactly the answers a plain reading of the
// editing rules gives and returns the value of the accepted one, or fails
// with 62 when the input ends first; taking the value out, completing it
// and deriving the base name keep their properties for any bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/redirected_console.h"
#include "driver/name_entry.h"
#include "fuzz/require.h"
#include "linkbatch/link_batch.h"
#include "support/byte_streams.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

constexpr int kInputEnded = 62;

bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (IsLowerCase(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string_view WithoutBlanksAround(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

void CheckTakeValueOut(std::string_view line) {
  std::optional<std::string> value = TakeValueOut(line);
  std::size_t first = line.find_first_not_of(' ');
  bool quoted = first != std::string_view::npos && line[first] == '"';
  if (line.find_first_of("\",") == std::string_view::npos) {
    Require(value && *value == WithoutBlanksAround(line),
            "a line without quotes and commas gives itself without its blanks");
  }
  if (!value) {
    Require(line.find_first_of("\",") != std::string_view::npos,
            "only a comma or a quote rejects an answer");
    return;
  }
  Require(line.find(*value) != std::string_view::npos, "the value is a stretch of the line");
  if (!quoted) {
    Require(value->find(',') == std::string::npos, "an unquoted value holds no comma");
    Require(*value == WithoutBlanksAround(*value), "an unquoted value has no blanks around it");
  } else {
    Require(value->find('"') == std::string::npos, "a quoted value holds no quote");
  }
}

void CheckCompletionAndBaseName(std::string_view name) {
  std::string completed = CompleteSourceFileName(name);
  std::string upper = UpperCased(name);
  if (upper.find('.') == std::string::npos) {
    Require(completed == upper + ".BAS", "a name without a dot gets .BAS");
  } else {
    Require(completed == upper, "a name with a dot is only upper-cased");
  }

  std::string baseName = DeriveObjectBaseName(completed);
  Require(baseName.find_first_of(".\\/:") == std::string::npos,
          "the base name holds no dot and no separator");
  std::size_t separator = completed.find_last_of("\\/:");
  std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  Require(completed.compare(start, baseName.size(), baseName) == 0,
          "the base name is what follows the last separator");
  Require(start + baseName.size() == completed.size() || completed[start + baseName.size()] == '.',
          "the base name ends at a dot or at the end of the name");
  Require(DeriveObjectBaseName(name) == UpperCased(DeriveObjectBaseName(name)),
          "the base name is upper-cased");
}

// The answers that the editing rules make of the typed bytes: the value of
// the first accepted one and the bytes consumed, or nothing when the input
// ends before an answer is accepted.
struct ExpectedEntry {
  std::optional<std::string> value;
  std::size_t consumed = 0;
};

ExpectedEntry ExpectEntry(std::string_view typed) {
  ExpectedEntry expected;
  std::size_t next = 0;
  for (;;) {
    std::string entry;
    bool entered = false;
    while (next < typed.size()) {
      unsigned char c = static_cast<unsigned char>(typed[next++]);
      if (c == 13) {
        entered = true;
        break;
      }
      if (c == 8) {
        if (!entry.empty()) entry.pop_back();
      } else if (c >= 32 && c <= 127 && entry.size() < kLongestEntry) {
        entry.push_back(static_cast<char>(c));
      }
    }
    expected.consumed = next;
    if (!entered) return expected;
    if (std::optional<std::string> value = TakeValueOut(entry)) {
      expected.value = value;
      return expected;
    }
  }
}

// The input's first answer given as the name on the command line: the
// same output and value as the answer typed, up to its first carriage
// return, with nothing read from the input unless that answer is refused;
// and a refused one asks again from the input.
void CheckGivenAnswer(const std::string& typed) {
  std::size_t end = typed.find('\r');
  std::string given = typed.substr(0, end);
  std::string rest = end == std::string::npos ? std::string() : typed.substr(end + 1);
  auto ask = [](const std::string& bytes, std::optional<std::string_view> answer,
                std::string& shown, std::size_t& consumed) {
    ScriptedInput input(bytes);
    CollectedOutput output;
    ByteKeySource keys(input);
    RedirectedConsole console(output, keys);
    std::optional<std::string> value;
    try {
      value = AskSourceFileName(console, answer);
    } catch (const RunTimeError&) {
    }
    shown = output.text;
    consumed = input.Consumed();
    return value;
  };
  std::string byHand;
  std::string asGiven;
  std::size_t consumedByHand = 0;
  std::size_t consumedAsGiven = 0;
  std::optional<std::string> handValue =
      ask(given + "\r" + rest, std::nullopt, byHand, consumedByHand);
  std::optional<std::string> givenValue = ask(rest, given, asGiven, consumedAsGiven);
  Require(handValue == givenValue, "a given answer has the value of the same answer typed");
  Require(asGiven == byHand, "a given answer shows as the same answer typed");
  Require(consumedAsGiven + given.size() + 1 == consumedByHand || !givenValue,
          "a given answer reads nothing more of the input than typing it would");
}

}  // namespace
}  // namespace vornalix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornalix;
  std::string typed(reinterpret_cast<const char*>(data), size);

  CheckTakeValueOut(typed);
  CheckCompletionAndBaseName(typed);
  CheckGivenAnswer(typed);

  ScriptedInput input(typed);
  CollectedOutput output;
  ByteKeySource keys(input);
  RedirectedConsole console(output, keys);
  std::optional<std::string> value;
  int failure = 0;
  try {
    value = AskSourceFileName(console);
  } catch (const RunTimeError& error) {
    failure = error.number;
  }

  ExpectedEntry expected = ExpectEntry(typed);
  Require(input.Consumed() == expected.consumed, "the entry reads up to the accepted answer");
  if (!expected.value) {
    Require(failure == kInputEnded, "input that ends before an accepted answer fails with 62");
    return 0;
  }
  Require(failure == 0 && value == expected.value, "the accepted answer's value is returned");
  Require(value->size() <= kLongestEntry, "the value is at most 255 characters");
  for (char c : *value) {
    Require(c >= 32 && c <= 127, "the value holds only characters from 32 to 127");
  }
  CheckTakeValueOut(*value);
  if (!value->empty()) CheckCompletionAndBaseName(*value);
  return 0;
}
