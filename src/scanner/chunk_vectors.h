#pragma once
// The vector forms of the chunk maps' kernel (chunk_kernel.h): a vector of
// bytes and the few operations the kernel needs, for SSE2, which every
// x86-64 has, and for AVX2 and AVX-512 (its byte operations), each built
// for them and run only on machines that have them.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORNALIX_HAS_AVX2_FORM 1
#define VORNALIX_HAS_AVX512_FORM 1
#endif

// The code between these is built for AVX2.
#if defined(__clang__)
#define VORNALIX_BEGIN_AVX2 \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define VORNALIX_END_AVX2 _Pragma("clang attribute pop")
#else
#define VORNALIX_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define VORNALIX_END_AVX2 _Pragma("GCC pop_options")
#endif

// The code between these is built for AVX-512 with byte operations.
#if defined(__clang__)
#define VORNALIX_BEGIN_AVX512 \
  _Pragma(                    \
      "clang attribute push(__attribute__((target(\"avx512f,avx512bw\"))), apply_to = function)")
#define VORNALIX_END_AVX512 _Pragma("clang attribute pop")
#else
#define VORNALIX_BEGIN_AVX512 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw\")")
#define VORNALIX_END_AVX512 _Pragma("GCC pop_options")
#endif

#if defined(__SSE2__)
// Sixteen bytes at a time.
namespace vornalix::sse2 {

constexpr std::size_t kVectorBytes = 16;
using Vector = __m128i;

inline Vector Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline Vector Equal(Vector bytes, char value) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value));
}
inline Vector Folded(Vector bytes) { return _mm_or_si128(bytes, _mm_set1_epi8(0x20)); }
inline Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
inline Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
inline Vector None() { return _mm_setzero_si128(); }
// The marks of the part-th vector of a chunk as its bits of the chunk's word.
inline std::uint64_t Bits(Vector marks, std::size_t part) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(marks))}
         << (part * kVectorBytes);
}

}  // namespace vornalix::sse2
#endif

#if defined(VORNALIX_HAS_AVX2_FORM)
// Thirty-two bytes at a time.
VORNALIX_BEGIN_AVX2
namespace vornalix::avx2 {

constexpr std::size_t kVectorBytes = 32;
using Vector = __m256i;

inline Vector Load(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
inline Vector Equal(Vector bytes, char value) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(value));
}
inline Vector Folded(Vector bytes) { return _mm256_or_si256(bytes, _mm256_set1_epi8(0x20)); }
inline Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
inline Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
inline Vector None() { return _mm256_setzero_si256(); }
inline std::uint64_t Bits(Vector marks, std::size_t part) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(marks))}
         << (part * kVectorBytes);
}
// Each byte looked up in a table of sixteen by its low half; a byte from
// 0x80 up gives 0.
inline Vector LookUp(const unsigned char* table, Vector bytes) {
  __m256i tables =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
  return _mm256_shuffle_epi8(tables, bytes);
}
// The high half of each byte, as a byte.
inline Vector HighHalves(Vector bytes) {
  return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}
inline Vector Splat(unsigned char value) { return _mm256_set1_epi8(static_cast<char>(value)); }
// 0xFF where the byte is not 0.
inline Vector NonZero(Vector bytes) {
  return _mm256_xor_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
}

}  // namespace vornalix::avx2
VORNALIX_END_AVX2
#endif

#if defined(VORNALIX_HAS_AVX512_FORM)
// Sixty-four bytes, a whole chunk, at a time; with thirty-two registers,
// the kernel's constants stay in them.
VORNALIX_BEGIN_AVX512
namespace vornalix::avx512 {

constexpr std::size_t kVectorBytes = 64;
using Vector = __m512i;

inline Vector Load(const char* at) { return _mm512_loadu_si512(at); }
inline Vector Equal(Vector bytes, char value) {
  return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(value)));
}
inline Vector Folded(Vector bytes) { return _mm512_or_si512(bytes, _mm512_set1_epi8(0x20)); }
inline Vector Or(Vector a, Vector b) { return _mm512_or_si512(a, b); }
inline Vector And(Vector a, Vector b) { return _mm512_and_si512(a, b); }
inline Vector None() { return _mm512_setzero_si512(); }
// A chunk is one vector: part is always 0.
inline std::uint64_t Bits(Vector marks, std::size_t /*part*/) {
  return static_cast<std::uint64_t>(_mm512_movepi8_mask(marks));
}
// Each byte looked up in a table of sixteen by its low half; a byte from
// 0x80 up gives 0.
inline Vector LookUp(const unsigned char* table, Vector bytes) {
  // The zeroing form: the plain one starts from an undefined value, of
  // which GCC warns.
  __m512i tables = _mm512_maskz_broadcast_i32x4(
      static_cast<__mmask16>(0xFFFF), _mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
  return _mm512_shuffle_epi8(tables, bytes);
}
// The high half of each byte, as a byte.
inline Vector HighHalves(Vector bytes) {
  return _mm512_and_si512(_mm512_srli_epi16(bytes, 4), _mm512_set1_epi8(0x0F));
}
inline Vector Splat(unsigned char value) { return _mm512_set1_epi8(static_cast<char>(value)); }
// 0xFF where the byte is not 0.
inline Vector NonZero(Vector bytes) {
  return _mm512_movm_epi8(_mm512_test_epi8_mask(bytes, bytes));
}

}  // namespace vornalix::avx512
VORNALIX_END_AVX512
#endif
