#pragma once
// Byte tests eight bytes at a time on 64-bit words, for the scan's hot path.
// A mask has the top bit of each byte set where the byte passed the test.
// The masks may also mark a byte that sits above a truly marked byte in the
// word (a borrow carries over), so callers check every marked byte itself;
// a byte that passes the test is always marked.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vornalix {

constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
constexpr std::uint64_t kTopBits = 0x8080808080808080ull;

inline std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, kWordBytes);
  return word;
}

inline void StoreWord(char* bytes, std::uint64_t word) { std::memcpy(bytes, &word, kWordBytes); }

// Bytes below limit; limit is at most 0x80.
inline std::uint64_t BytesBelow(std::uint64_t word, unsigned char limit) {
  return (word - kEachByte * limit) & ~word & kTopBits;
}

// Bytes equal to value.
inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char value) {
  std::uint64_t differences = word ^ (kEachByte * value);
  return (differences - kEachByte) & ~differences & kTopBits;
}

// Bytes equal to value, and no other byte.
inline std::uint64_t BytesEqualExactly(std::uint64_t word, unsigned char value) {
  std::uint64_t differences = word ^ (kEachByte * value);
  std::uint64_t low7 = ~kTopBits;
  return ~(((differences & low7) + low7) | differences) & kTopBits;
}

// The index in the word of the first byte that may be marked: every byte
// before it is certainly unmarked.
inline std::size_t FirstMarkedIndex(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  } else {
    return 0;
  }
}

// Calls visit with the index in the word of every marked byte, and on
// other than little-endian machines with every index.
template <typename Visit>
void ForEachMarkedIndex(std::uint64_t mask, Visit visit) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; mask != 0; mask &= mask - 1) visit(static_cast<std::size_t>(std::countr_zero(mask)) / 8);
  } else {
    if (mask == 0) return;
    for (std::size_t i = 0; i < kWordBytes; ++i) visit(i);
  }
}

// Keeps the marks of the bytes from index first on.
inline std::uint64_t MarksFrom(std::uint64_t mask, std::size_t first) {
  if (first == 0) return mask;
  if constexpr (std::endian::native == std::endian::little) {
    return mask & (~std::uint64_t{0} << (first * 8));
  } else {
    return mask & (~std::uint64_t{0} >> (first * 8));
  }
}

// Byte flags taken 64 at a time into the bits of one word.
constexpr std::size_t kChunkBytes = 64;

// Bit i is set where flags[i], 0 or 1, is 1, for i from 0 to 63.
inline std::uint64_t ChunkBits(const unsigned char* flags) {
  std::uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The multiplication gathers the low bit of each of eight bytes into
    // the top byte, the first byte's bit lowest.
    for (std::size_t word = 0; word < kChunkBytes / kWordBytes; ++word) {
      std::uint64_t eight = LoadWord(reinterpret_cast<const char*>(flags) + word * kWordBytes);
      std::uint64_t gathered = ((eight & kEachByte) * 0x0102040810204080ull) >> 56;
      bits |= gathered << (word * kWordBytes);
    }
  } else {
    for (std::size_t i = 0; i < kChunkBytes; ++i) bits |= std::uint64_t{flags[i]} << i;
  }
  return bits;
}

// The byte with bit 5 set: a letter in either case gives its small form,
// and no other byte gives a small letter.
constexpr char FoldedCase(char byte) { return static_cast<char>(byte | 0x20); }

#if defined(__SSE2__)
// Sixteen bytes at a time, on machines that have SSE2 (every x86-64).
constexpr std::size_t kVectorBytes = 16;
using ByteVector = __m128i;

inline ByteVector LoadVector(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// All bits of a byte are set where the byte equals value.
inline ByteVector VectorBytesEqual(ByteVector bytes, char value) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value));
}

inline ByteVector FoldedCaseVector(ByteVector bytes) {
  return _mm_or_si128(bytes, _mm_set1_epi8(0x20));
}

// ChunkBits for a test that gives, for the sixteen bytes from a place on,
// a vector whose bytes are all ones where the test holds.
template <typename Test>
std::uint64_t ChunkBitsByVectors(const char* text, Test test) {
  std::uint64_t bits = 0;
  for (std::size_t part = 0; part < kChunkBytes / kVectorBytes; ++part) {
    auto marks = static_cast<std::uint16_t>(_mm_movemask_epi8(test(text + part * kVectorBytes)));
    bits |= std::uint64_t{marks} << (part * kVectorBytes);
  }
  return bits;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Thirty-two bytes at a time, in functions built for AVX2 and called only
// on machines that have it.
constexpr std::size_t kWideVectorBytes = 32;
using WideByteVector = __m256i;

inline bool MachineHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

__attribute__((target("avx2"))) inline WideByteVector LoadWideVector(const char* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

__attribute__((target("avx2"))) inline WideByteVector WideBytesEqual(WideByteVector bytes, char value) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(value));
}

__attribute__((target("avx2"))) inline WideByteVector FoldedCaseWideVector(WideByteVector bytes) {
  return _mm256_or_si256(bytes, _mm256_set1_epi8(0x20));
}

// The chunk's bits from the marks of its two halves, whose bytes are all
// ones where a test holds.
__attribute__((target("avx2"))) inline std::uint64_t WideChunkBits(WideByteVector low,
                                                                   WideByteVector high) {
  auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(low));
  auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(high));
  return std::uint64_t{lowBits} | std::uint64_t{highBits} << kWideVectorBytes;
}
#endif

// One way of making a 64-byte map, for the tests that compare them all.
struct ChunkMapForm {
  const char* name;
  std::uint64_t (*map)(const char* text);
};

// Changes a to z into A to Z in the word; every other byte stays.
inline std::uint64_t UpperCaseWord(std::uint64_t word) {
  std::uint64_t low7 = word & ~kTopBits;
  std::uint64_t fromA = low7 + kEachByte * (0x80 - 'a');
  std::uint64_t aboveZ = low7 + kEachByte * (0x7F - 'z');
  std::uint64_t lower = fromA & ~aboveZ & ~word & kTopBits;
  return word ^ (lower >> 2);
}

}  // namespace vornalix
