#pragma once
// Byte work eight bytes at a time on 64-bit words, for the scan's hot path.
// A mask has the top bit of each byte set where the byte passed the test.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Bytes below limit; limit is at most 0x80. The mask may also mark a byte
// that sits above a truly marked byte in the word (a borrow carries over),
// so callers check every marked byte itself; a byte that passes the test
// is always marked.
inline std::uint64_t BytesBelow(std::uint64_t word, unsigned char limit) {
  return (word - kEachByte * limit) & ~word & kTopBits;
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

// The byte with bit 5 set: a letter in either case gives its small form,
// and no other byte gives a small letter.
constexpr char FoldedCase(char byte) { return static_cast<char>(byte | 0x20); }

// Changes a to z into A to Z in the word; every other byte stays. The one
// upper-casing of the scanner.
inline std::uint64_t UpperCaseWord(std::uint64_t word) {
  std::uint64_t low7 = word & ~kTopBits;
  std::uint64_t fromA = low7 + kEachByte * (0x80 - 'a');
  std::uint64_t aboveZ = low7 + kEachByte * (0x7F - 'z');
  std::uint64_t lower = fromA & ~aboveZ & ~word & kTopBits;
  return word ^ (lower >> 2);
}

// Masks of 64 bits, one bit per byte of a 64-byte chunk.
constexpr std::uint64_t kAllBits = ~std::uint64_t{0};
constexpr std::size_t kTopBit = 63;

// The bits below place, place from 0 to 64 (or more: all of them).
constexpr std::uint64_t BitsBelow(std::size_t place) {
  return place > kTopBit ? kAllBits : (std::uint64_t{1} << place) - 1;
}

inline std::size_t LowestBit(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}
inline std::size_t HighestBit(std::uint64_t bits) {
  return kTopBit - static_cast<std::size_t>(std::countl_zero(bits));
}

// The number of bits set. std::popcount is a library call on machines
// without a POPCNT instruction, which the build cannot assume.
inline std::int32_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555ull;
  bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<std::int32_t>((bits * 0x0101010101010101ull) >> 56);
}

}  // namespace vornalix
