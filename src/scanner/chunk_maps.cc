#include "scanner/chunk_maps.h"

#include <bit>
#include <string_view>

#include "scanner/byte_words.h"
#include "scanner/line_reader.h"
#include "scanner/pattern_places.h"
#include "scanner/working_line.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORNALIX_HAS_AVX2_FORM 1
#endif

// The code between these is built for AVX2; only a machine that has it
// runs it.
#if defined(__clang__)
#define VORNALIX_BEGIN_AVX2 \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define VORNALIX_END_AVX2 _Pragma("clang attribute pop")
#else
#define VORNALIX_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define VORNALIX_END_AVX2 _Pragma("GCC pop_options")
#endif

namespace vornalix {

namespace {

using working_text::kCommentMark;
using working_text::kRemark;
constexpr char kBlank = ' ';

// The skip marks look at three bytes from a place: a line of one byte
// ends with a CR right behind it, and a remark begins with three letters.
static_assert(working_text::kShortestWorkingLine == 2);
static_assert(kRemark.size() == 3 && kChunkMapReach == kChunkBytes + kRemark.size() - 1);

// Bit i is set where flags[i], 0 or 1, is 1, for i from 0 to 63.
std::uint64_t ChunkBits(const unsigned char* flags) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kChunkBytes; ++i) bits |= std::uint64_t{flags[i]} << i;
  return bits;
}

// Written with & and | on ints rather than && and ||, so that the
// compiler tests many places at once.
int IsPlaceByteWise(const char* at) {
  const char first = FoldedCase(at[0]);
  const char second = FoldedCase(at[1]);
  int found = 0;
  for (BytePair pair : kPlacePairs) {
    found |= static_cast<int>(first == FoldedCase(pair.first)) &
             static_cast<int>(second == FoldedCase(pair.second));
  }
  return found;
}

std::uint64_t PatternPlacesByteWise(const char* text) {
  unsigned char places[kChunkBytes];
  for (std::size_t i = 0; i < kChunkBytes; ++i)
    places[i] = static_cast<unsigned char>(IsPlaceByteWise(text + i));
  return ChunkBits(places);
}

ChunkMap MapOneChunkByteWise(const char* text) {
  unsigned char crs[kChunkBytes], lfs[kChunkBytes], pairs[kChunkBytes], stops[kChunkBytes],
      blanks[kChunkBytes], skips[kChunkBytes], places[kChunkBytes];
  for (std::size_t i = 0; i < kChunkBytes; ++i) {
    const char byte = text[i];
    const char next = text[i + 1];
    int cr = byte == kCarriageReturn;
    int remark = 1;
    for (std::size_t k = 0; k < kRemark.size(); ++k) {
      remark &= static_cast<int>(FoldedCase(text[i + k]) == FoldedCase(kRemark[k]));
    }
    crs[i] = static_cast<unsigned char>(cr);
    lfs[i] = byte == kLineFeed;
    pairs[i] = static_cast<unsigned char>(cr & static_cast<int>(next == kLineFeed));
    stops[i] = static_cast<unsigned char>(static_cast<int>(byte == kNul) |
                                          static_cast<int>(byte == kEndOfFileMark));
    blanks[i] = byte == kBlank;
    skips[i] = static_cast<unsigned char>(cr | static_cast<int>(next == kCarriageReturn) |
                                          static_cast<int>(byte == kCommentMark) | remark);
    places[i] = static_cast<unsigned char>(IsPlaceByteWise(text + i));
  }
  return ChunkMap{ChunkBits(crs),    ChunkBits(lfs),   ChunkBits(pairs), ChunkBits(stops),
                  ChunkBits(blanks), ChunkBits(skips), ChunkBits(places)};
}

void MapChunksByteWise(const char* text, std::size_t count, ChunkMap* maps) {
  for (std::size_t chunk = 0; chunk < count; ++chunk)
    maps[chunk] = MapOneChunkByteWise(text + chunk * kChunkBytes);
}

void MapLineEndsByteWise(const char* text, std::size_t count, LineEndMap* maps) {
  for (std::size_t chunk = 0; chunk < count; ++chunk) {
    unsigned char crs[kChunkBytes], lfs[kChunkBytes];
    for (std::size_t i = 0; i < kChunkBytes; ++i) {
      crs[i] = text[chunk * kChunkBytes + i] == kCarriageReturn;
      lfs[i] = text[chunk * kChunkBytes + i] == kLineFeed;
    }
    maps[chunk] = LineEndMap{ChunkBits(crs), ChunkBits(lfs)};
  }
}

#if defined(__SSE2__)
// Sixteen bytes at a time, on machines that have SSE2 (every x86-64).
namespace sse2 {

constexpr std::size_t kVectorBytes = 16;
using Vector = __m128i;

Vector Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
Vector Equal(Vector bytes, char value) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value)); }
Vector Folded(Vector bytes) { return _mm_or_si128(bytes, _mm_set1_epi8(0x20)); }
Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
Vector None() { return _mm_setzero_si128(); }
// The marks of the part-th vector of a chunk as its bits of the chunk's word.
std::uint64_t Bits(Vector marks, std::size_t part) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(marks))}
         << (part * kVectorBytes);
}

#include "scanner/chunk_kernel.h"

}  // namespace sse2
#endif

#if defined(VORNALIX_HAS_AVX2_FORM)
// Thirty-two bytes at a time, built for AVX2 and called only on machines
// that have it.
bool MachineHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

VORNALIX_BEGIN_AVX2
namespace avx2 {

constexpr std::size_t kVectorBytes = 32;
using Vector = __m256i;

Vector Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
Vector Equal(Vector bytes, char value) { return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(value)); }
Vector Folded(Vector bytes) { return _mm256_or_si256(bytes, _mm256_set1_epi8(0x20)); }
Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
Vector None() { return _mm256_setzero_si256(); }
std::uint64_t Bits(Vector marks, std::size_t part) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(marks))}
         << (part * kVectorBytes);
}

#include "scanner/chunk_kernel.h"

}  // namespace avx2
VORNALIX_END_AVX2
#endif

std::vector<ChunkMapForm> AvailableForms() {
  std::vector<ChunkMapForm> forms = {
      {"byte-wise", MapChunksByteWise, PatternPlacesByteWise, MapLineEndsByteWise}};
#if defined(__SSE2__)
  forms.push_back({"SSE2", sse2::MapChunks, sse2::PatternPlaces, sse2::MapLineEnds});
#endif
#if defined(VORNALIX_HAS_AVX2_FORM)
  if (MachineHasAvx2())
    forms.push_back({"AVX2", avx2::MapChunks, avx2::PatternPlaces, avx2::MapLineEnds});
#endif
  return forms;
}

// The last form is the fastest; chosen once, before the program starts.
const std::vector<ChunkMapForm> kForms = AvailableForms();
const ChunkMapForm kFastestForm = kForms.back();

}  // namespace

void MapChunks(const char* text, std::size_t count, ChunkMap* maps) {
  kFastestForm.map(text, count, maps);
}

std::uint64_t PatternPlaces(const char* text) { return kFastestForm.patternPlaces(text); }

void MapLineEnds(const char* text, std::size_t count, LineEndMap* maps) {
  kFastestForm.lineEnds(text, count, maps);
}

const std::vector<ChunkMapForm>& ChunkMapForms() { return kForms; }

}  // namespace vornalix
