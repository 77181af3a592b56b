#include "scanner/conflict_rules.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "scanner/byte_words.h"
#include "scanner/report.h"

namespace vornalix {

namespace {

constexpr std::array<std::string_view, 5> kStubColumnTexts = {
    "  NOFLTIN  ", "  NOEDIT   ", "  NOCOM    ", "  NOLPT    ", ""};

constexpr std::string_view kForInput = "FOR INPUT ";
constexpr std::string_view kInput = "INPUT ";
constexpr std::string_view kValCall = "VAL(";
constexpr std::string_view kRead = "READ ";
constexpr std::string_view kPrinterDevice = "LPT1: ";
constexpr std::string_view kLprint = "LPRINT";
constexpr std::string_view kFirstPort = "COM1:";
constexpr std::string_view kSecondPort = "COM2:";

// Each pattern is looked for only where one of its bytes, the anchor,
// stands in the line. The anchors are bytes that are rare in BASIC text,
// so most lines are passed over eight bytes at a time with no comparison.
enum PatternId { kForInputId, kInputId, kValCallId, kReadId, kPrinterDeviceId, kLprintId,
                 kFirstPortId, kSecondPortId, kPatternCount };

struct AnchoredPattern {
  std::string_view text;
  std::size_t anchor;  // the place of the anchor byte in the text
};

constexpr std::array<AnchoredPattern, kPatternCount> kPatterns = {{
    {kForInput, 6},       // the P
    {kInput, 2},          // the P
    {kValCall, 0},        // the V
    {kRead, 3},           // the D
    {kPrinterDevice, 4},  // the colon
    {kLprint, 1},         // the P
    {kFirstPort, 4},      // the colon
    {kSecondPort, 4},     // the colon
}};

constexpr std::array<unsigned char, 4> kAnchorBytes = {'P', 'V', 'D', ':'};

constexpr bool EveryAnchorIsScreened() {
  for (const AnchoredPattern& pattern : kPatterns) {
    bool screened = false;
    for (unsigned char anchor : kAnchorBytes) {
      screened = screened || static_cast<unsigned char>(pattern.text[pattern.anchor]) == anchor;
    }
    if (!screened) return false;
  }
  return true;
}
static_assert(EveryAnchorIsScreened());

// The two-byte sequences of the screen: one of them lies in every pattern,
// and they are rare in BASIC text.
struct BytePair {
  char first;
  char second;
};

constexpr std::array<BytePair, 6> kScreenPairs = {
    {{'P', 'U'}, {'L', '('}, {'A', 'D'}, {'L', 'P'}, {'M', '1'}, {'M', '2'}}};

constexpr bool EveryPatternHoldsAScreenPair() {
  for (const AnchoredPattern& pattern : kPatterns) {
    bool held = false;
    for (std::size_t i = 0; i + 1 < pattern.text.size(); ++i) {
      for (const BytePair& pair : kScreenPairs) {
        held = held || (pattern.text[i] == pair.first && pattern.text[i + 1] == pair.second);
      }
    }
    if (!held) return false;
  }
  return true;
}
static_assert(EveryPatternHoldsAScreenPair());

// The screen never marks a blank, so a marked place of a line lies at or
// after its first byte that is no blank.
constexpr bool NoScreenPairStartsLikeABlank() {
  for (const BytePair& pair : kScreenPairs) {
    if (FoldedCase(pair.first) == FoldedCase(' ')) return false;
  }
  return true;
}
static_assert(NoScreenPairStartsLikeABlank());

// The place in the pattern's text of the first screen pair it holds: every
// occurrence of the pattern has a place marked by the screen there.
constexpr std::size_t ScreenPlace(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    for (const BytePair& pair : kScreenPairs) {
      if (text[i] == pair.first && text[i + 1] == pair.second) return i;
    }
  }
  return 0;
}

constexpr std::array<std::size_t, kPatternCount> ScreenPlaces() {
  std::array<std::size_t, kPatternCount> places{};
  for (std::size_t id = 0; id < kPatternCount; ++id) places[id] = ScreenPlace(kPatterns[id].text);
  return places;
}

constexpr std::array<std::size_t, kPatternCount> kScreenPlaces = ScreenPlaces();

bool Found(FoundPatterns found, PatternId id) { return (found >> id) & 1u; }

std::uint64_t AnchorBytes(std::uint64_t word) {
  std::uint64_t mask = 0;
  for (unsigned char anchor : kAnchorBytes) mask |= BytesEqual(word, anchor);
  return mask;
}

// Tests every pattern whose anchor is the byte at place.
void TestAnchor(std::string_view line, std::size_t place, FoundPatterns& found) {
  const char byte = line[place];
  for (std::size_t id = 0; id < kPatternCount; ++id) {
    const AnchoredPattern& pattern = kPatterns[id];
    if (pattern.text[pattern.anchor] != byte || place < pattern.anchor) continue;
    std::size_t start = place - pattern.anchor;
    if (line.size() - start < pattern.text.size()) continue;
    if (line.substr(start, pattern.text.size()) == pattern.text) found |= FoundPatterns{1} << id;
  }
}

bool IsAnchor(char byte) {
  for (unsigned char anchor : kAnchorBytes) {
    if (static_cast<unsigned char>(byte) == anchor) return true;
  }
  return false;
}

// Tests the marked bytes of the word that starts at wordStart.
void TestMarkedBytes(std::string_view line, std::size_t wordStart, std::uint64_t mask,
                     FoundPatterns& found) {
  ForEachMarkedIndex(mask, [&](std::size_t index) { TestAnchor(line, wordStart + index, found); });
}

// Which of the patterns occur anywhere in the line, byte for byte.
FoundPatterns FindPatterns(std::string_view line) {
  FoundPatterns found = 0;
  if (line.size() < kWordBytes) {
    for (std::size_t place = 0; place < line.size(); ++place) {
      if (IsAnchor(line[place])) TestAnchor(line, place, found);
    }
    return found;
  }
  std::size_t wordStart = 0;
  for (; line.size() - wordStart >= kWordBytes; wordStart += kWordBytes) {
    std::uint64_t mask = AnchorBytes(LoadWord(line.data() + wordStart));
    if (mask != 0) TestMarkedBytes(line, wordStart, mask, found);
  }
  if (wordStart < line.size()) {
    // The last word of the line overlaps the one before; its bytes that
    // were tested already are left out.
    std::size_t lastStart = line.size() - kWordBytes;
    std::uint64_t mask = MarksFrom(AnchorBytes(LoadWord(line.data() + lastStart)), wordStart - lastStart);
    if (mask != 0) TestMarkedBytes(line, lastStart, mask, found);
  }
  return found;
}

void ReportConflict(ScanState& state, StubKind kind, std::string_view workingLine) {
  state.flags[kind] = false;
  WriteConflictLine(state, StubColumnText(kind), workingLine);
  state.region = ErrorRegion::kScan;
}

}  // namespace

// Written without branches, so that the compiler tests many places at once.
std::uint64_t PatternCandidateBitsByteWise(const char* text) {
  unsigned char flags[kChunkBytes];
  for (std::size_t i = 0; i < kChunkBytes; ++i) {
    const char first = FoldedCase(text[i]);
    const char second = FoldedCase(text[i + 1]);
    unsigned char found = 0;
    for (const BytePair& pair : kScreenPairs) {
      found |= (first == FoldedCase(pair.first)) & (second == FoldedCase(pair.second));
    }
    flags[i] = found;
  }
  return ChunkBits(flags);
}

namespace {

#if defined(__SSE2__)
std::uint64_t PatternCandidateBitsSse2(const char* text) {
  return ChunkBitsByVectors(text, [](const char* at) {
    ByteVector first = FoldedCaseVector(LoadVector(at));
    ByteVector second = FoldedCaseVector(LoadVector(at + 1));
    ByteVector found = _mm_setzero_si128();
    for (const BytePair& pair : kScreenPairs) {
      found = _mm_or_si128(found, _mm_and_si128(VectorBytesEqual(first, FoldedCase(pair.first)),
                                                VectorBytesEqual(second, FoldedCase(pair.second))));
    }
    return found;
  });
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) WideByteVector WideScreenMarks(const char* at) {
  WideByteVector first = FoldedCaseWideVector(LoadWideVector(at));
  WideByteVector second = FoldedCaseWideVector(LoadWideVector(at + 1));
  WideByteVector found = _mm256_setzero_si256();
  for (const BytePair& pair : kScreenPairs) {
    found = _mm256_or_si256(found, _mm256_and_si256(WideBytesEqual(first, FoldedCase(pair.first)),
                                                    WideBytesEqual(second, FoldedCase(pair.second))));
  }
  return found;
}

__attribute__((target("avx2"))) std::uint64_t PatternCandidateBitsAvx2(const char* text) {
  return WideChunkBits(WideScreenMarks(text), WideScreenMarks(text + kWideVectorBytes));
}
#endif

std::vector<ChunkMapForm> AvailableScreenForms() {
  std::vector<ChunkMapForm> forms = {{"byte-wise", PatternCandidateBitsByteWise}};
#if defined(__SSE2__)
  forms.push_back({"SSE2", PatternCandidateBitsSse2});
#endif
#if defined(__x86_64__) && defined(__GNUC__)
  if (MachineHasAvx2()) forms.push_back({"AVX2", PatternCandidateBitsAvx2});
#endif
  return forms;
}

// The last form is the fastest; chosen once, before the program starts.
const std::vector<ChunkMapForm> kScreenForms = AvailableScreenForms();
const ChunkMapForm kFastestScreenForm = kScreenForms.back();

}  // namespace

std::uint64_t PatternCandidateBits(const char* text) { return kFastestScreenForm.map(text); }

const std::vector<ChunkMapForm>& PatternCandidateBitsForms() { return kScreenForms; }

std::string_view StubColumnText(StubKind kind) {
  return kStubColumnTexts[static_cast<std::size_t>(kind)];
}

FoundPatterns PatternsAtScreenPlace(std::string_view line, std::size_t place) {
  FoundPatterns found = 0;
  for (std::size_t id = 0; id < kPatternCount; ++id) {
    std::string_view text = kPatterns[id].text;
    std::size_t offset = kScreenPlaces[id];
    if (text[offset] != line[place] || place < offset) continue;
    std::size_t start = place - offset;
    if (line.size() - start < text.size()) continue;
    if (line.substr(start, text.size()) == text) found |= FoundPatterns{1} << id;
  }
  return found;
}

void CheckConflicts(ScanState& state, std::string_view workingLine) {
  ReportConflicts(state, FindPatterns(workingLine), workingLine);
}

void ReportConflicts(ScanState& state, FoundPatterns found, std::string_view workingLine) {
  if (found == 0) return;
  // An INPUT that is part of an OPEN ... FOR INPUT does not read the keyboard.
  if (!Found(found, kForInputId) && Found(found, kInputId)) {
    ReportConflict(state, StubKind::kNofltin, workingLine);
    ReportConflict(state, StubKind::kNoedit, workingLine);
  }
  if (Found(found, kValCallId)) ReportConflict(state, StubKind::kNofltin, workingLine);
  if (Found(found, kReadId)) ReportConflict(state, StubKind::kNofltin, workingLine);
  if (Found(found, kPrinterDeviceId) || Found(found, kLprintId)) {
    ReportConflict(state, StubKind::kNolpt, workingLine);
  }
  if (Found(found, kFirstPortId) || Found(found, kSecondPortId)) {
    ReportConflict(state, StubKind::kNocom, workingLine);
  }
}

}  // namespace vornalix
