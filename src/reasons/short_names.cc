#include "reasons/short_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

#include "platform/ascii.h"
#include "platform/dos_names.h"

namespace vornalix {

namespace {

// The ASCII letters for the Latin-1 letters from U+00C0 to U+00FF, by
// their code less 0xC0; empty for the two signs among them.
constexpr std::array<std::string_view, 64> kLatinOneLetters = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};
constexpr unsigned char kFirstLatinOneLetter = 0xC0;
// The UTF-8 lead byte of U+00C0 to U+00FF.
constexpr unsigned char kLatinOneLead = 0xC3;
// The characters a suggested base holds besides letters and digits.
constexpr std::string_view kBaseMarks = "-_";
// The most suggestions tried with a number at the end.
constexpr int kMostVariants = 99;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool IsWordCharacter(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 && std::isalnum(byte) != 0;
}

bool IsBaseCharacter(char c) {
  return IsWordCharacter(c) || kBaseMarks.find(c) != std::string_view::npos;
}

// Whether no entry of the directory answers to the name, and no earlier
// suggestion took it.
bool IsFree(const std::string& candidate, const std::vector<std::string>& names,
            const std::vector<std::string>& taken) {
  for (const std::string& other : names) {
    std::optional<std::string> form = DosForm(other);
    if (EqualIgnoringCase(other, candidate) || (form && *form == candidate)) return false;
  }
  return std::find(taken.begin(), taken.end(), candidate) == taken.end();
}

// The bases a name may be given, best first, each of 8 characters at most.
std::vector<std::string> CandidateBases(std::string_view base) {
  std::string ascii = UpperCasedAscii(AsciiSpelling(base));
  std::vector<std::string> bases;
  // The whole name without the characters a DOS name cannot take, when it
  // fits.
  std::string whole;
  std::copy_if(ascii.begin(), ascii.end(), std::back_inserter(whole), IsBaseCharacter);
  if (!whole.empty() && whole.size() <= kDosBaseLength && IsWordCharacter(whole.front()))
    bases.push_back(whole);
  // The longest ending that starts a word and is all name characters.
  for (std::size_t start = 0; start < ascii.size(); ++start) {
    bool startsWord =
        IsWordCharacter(ascii[start]) && (start == 0 || !IsWordCharacter(ascii[start - 1]));
    std::string_view ending = std::string_view(ascii).substr(start);
    if (startsWord && ending.size() <= kDosBaseLength &&
        std::all_of(ending.begin(), ending.end(), IsBaseCharacter)) {
      bases.emplace_back(ending);
      break;
    }
  }
  std::vector<std::string> words;
  std::string word;
  for (char c : ascii) {
    if (IsWordCharacter(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.empty()) return bases;
  std::string all;
  for (const std::string& each : words) all += each;
  for (std::string candidate : {words.back(), words.front(), all}) {
    candidate.resize(std::min(candidate.size(), kDosBaseLength));
    bases.push_back(candidate);
  }
  return bases;
}

// The first free name for one entry: its best base, the same with a
// number at its end, then its other bases.
std::optional<std::string> FreeShortName(std::string_view entry, bool withExtension,
                                         const std::vector<std::string>& names,
                                         const std::vector<std::string>& taken) {
  std::size_t dot = withExtension ? entry.rfind('.') : std::string_view::npos;
  bool hasExtension = dot != std::string_view::npos && dot > 0;
  std::string_view base = hasExtension ? entry.substr(0, dot) : entry;
  std::string extension;
  if (hasExtension) {
    for (char c : UpperCasedAscii(AsciiSpelling(entry.substr(dot + 1)))) {
      if (IsWordCharacter(c) && extension.size() < kDosExtensionLength) extension += c;
    }
  }
  std::string ending = extension.empty() ? "" : "." + extension;
  std::vector<std::string> bases = CandidateBases(base);
  if (bases.empty()) return std::nullopt;
  // The best base, then the same with a number at its end, then the others.
  std::vector<std::string> candidates = {bases.front()};
  for (int number = 2; number <= kMostVariants; ++number) {
    std::string digits = std::to_string(number);
    candidates.push_back(bases.front().substr(0, kDosBaseLength - digits.size()) + digits);
  }
  candidates.insert(candidates.end(), bases.begin() + 1, bases.end());
  for (const std::string& candidate : candidates) {
    if (IsFree(candidate + ending, names, taken)) return candidate + ending;
  }
  return std::nullopt;
}

}  // namespace

std::string AsciiSpelling(std::string_view name) {
  std::string ascii;
  for (std::size_t at = 0; at < name.size(); ++at) {
    auto byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x80) {
      ascii += name[at];
      continue;
    }
    bool utf8Letter = byte == kLatinOneLead && at + 1 < name.size() &&
                      static_cast<unsigned char>(name[at + 1]) >= 0x80 &&
                      static_cast<unsigned char>(name[at + 1]) <= 0xBF;
    if (utf8Letter) {
      ++at;
      ascii += kLatinOneLetters[static_cast<unsigned char>(name[at]) - 0x80];
      continue;
    }
    // A byte of another UTF-8 character goes with it; a Latin-1 letter on
    // its own is read as Latin-1.
    bool inUtf8 =
        IsContinuation(byte) ||
        (at + 1 < name.size() && IsContinuation(static_cast<unsigned char>(name[at + 1])));
    if (!inUtf8 && byte >= kFirstLatinOneLetter)
      ascii += kLatinOneLetters[byte - kFirstLatinOneLetter];
  }
  return ascii;
}

std::optional<std::string> SuggestShortName(std::string_view entry,
                                            const std::vector<std::string>& names,
                                            bool withExtension) {
  // The entries without a DOS name before this one take their names first.
  std::vector<std::string> others;
  for (const std::string& other : names) {
    if (other != entry && other < entry && !DosForm(other)) others.push_back(other);
  }
  std::sort(others.begin(), others.end());
  std::vector<std::string> taken;
  for (const std::string& other : others) {
    if (std::optional<std::string> name = FreeShortName(other, true, names, taken))
      taken.push_back(*name);
  }
  return FreeShortName(entry, withExtension, names, taken);
}

}  // namespace vornalix
