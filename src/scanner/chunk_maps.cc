#include "scanner/chunk_maps.h"

#include <bit>
#include <string_view>

#include "scanner/byte_words.h"
#include "scanner/chunk_vectors.h"
#include "scanner/line_reader.h"
#include "scanner/pattern_places.h"
#include "scanner/working_line.h"

// The kernel, once for each vector form, in this file alone, so that the
// compiler builds each form's loops whole.
#if defined(__SSE2__)
namespace vornalix::sse2 {
namespace {
#include "scanner/chunk_places_compared.h"
// The kernel, which uses the PlacesOf just included.
#include "scanner/chunk_kernel.h"
}  // namespace
}  // namespace vornalix::sse2
#endif
#if defined(VORNALIX_HAS_AVX2_FORM)
VORNALIX_BEGIN_AVX2
namespace vornalix::avx2 {
namespace {
#include "scanner/chunk_places_looked_up.h"
// The kernel, which uses the PlacesOf just included.
#include "scanner/chunk_kernel.h"
}  // namespace
}  // namespace vornalix::avx2
VORNALIX_END_AVX2
#endif
#if defined(VORNALIX_HAS_AVX512_FORM)
VORNALIX_BEGIN_AVX512
namespace vornalix::avx512 {
namespace {
#include "scanner/chunk_places_looked_up.h"
// The kernel, which uses the PlacesOf just included.
#include "scanner/chunk_kernel.h"
}  // namespace
}  // namespace vornalix::avx512
VORNALIX_END_AVX512
#endif

namespace vornalix {

namespace {

using working_text::kBlank;
using working_text::kCommentMark;
using working_text::kRemark;

// The skip marks look at three bytes from a place: a line of one byte
// ends with a CR right behind it, and a remark begins with three letters;
// the pattern places at four.
static_assert(working_text::kShortestWorkingLine == 2);
static_assert(kRemark.size() == 3 && kChunkMapReach == kChunkBytes + kQuadBytes - 1 &&
              kPatternPlacesReach == kChunkMapReach);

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
  const char third = FoldedCase(at[2]);
  const char fourth = FoldedCase(at[3]);
  int found = 0;
  for (BytePair pair : kPlacePairs) {
    found |= static_cast<int>(first == FoldedCase(pair.first)) &
             static_cast<int>(second == FoldedCase(pair.second));
  }
  for (const ByteQuad& quad : kPlaceQuads) {
    found |= static_cast<int>(first == FoldedCase(quad[0])) &
             static_cast<int>(second == FoldedCase(quad[1])) &
             static_cast<int>(third == FoldedCase(quad[2])) &
             static_cast<int>(fourth == FoldedCase(quad[3]));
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

#if defined(VORNALIX_HAS_AVX2_FORM)
bool MachineHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif
#if defined(VORNALIX_HAS_AVX512_FORM)
// The CPU's features as the system lets programs use them: the compiler's
// runtime counts AVX-512 only where the system saves its registers.
bool MachineHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}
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
#if defined(VORNALIX_HAS_AVX512_FORM)
  if (MachineHasAvx512())
    forms.push_back({"AVX-512", avx512::MapChunks, avx512::PatternPlaces, avx512::MapLineEnds});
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
