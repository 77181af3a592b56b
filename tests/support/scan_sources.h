/*
 * Builds byte strings in two ways: two functions draw from a fixed table with a generator seeded
 * by the caller, two derive a string from the one passed in. Nothing but the constant tables
 * outlives a call, so a failing input can be made again from its seed and size. The results can be
 * chained, as a program passed through the NUL step.
 */
#pragma once
// Sources built to stress the scan: pieces that put line ends, NULs,
// Ctrl-Z, the pre-filter's marks and the rules' patterns in any mix and
// case, and the lines of a plausible program.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vornalix {

// Whole pieces are added until size is reached, so a size of 1000 gives 1000 to 1299 bytes, the
// longest piece being 300 blanks; size 0 gives an empty string.
inline std::string RandomSource(std::uint32_t seed, std::size_t size) {
  // CR LF stands here three times to be drawn more often. PU, L(, AD, LP and M1 occur inside
  // INPUT, VAL(, READ, LPRINT and COM1:, so they make part matches without the whole word. The NUL
  // is built with a count because the literal "\0" would convert to an empty string. A change to
  // the order or length of the table changes what a seed gives.
  static const std::vector<std::string> kPieces = {"INPUT ",
                                                   "input ",
                                                   "FOR INPUT ",
                                                   "for input ",
                                                   "VAL(",
                                                   "val(",
                                                   "READ ",
                                                   "LPT1: ",
                                                   "LPRINT",
                                                   "COM1:",
                                                   "COM2:",
                                                   "PU",
                                                   "L(",
                                                   "AD",
                                                   "LP",
                                                   "M1",
                                                   "PRINT X",
                                                   "10 ",
                                                   " ",
                                                   "    ",
                                                   "\t",
                                                   "'",
                                                   "REM",
                                                   "rem",
                                                   "x",
                                                   "=",
                                                   "\"",
                                                   "\r",
                                                   "\r",
                                                   "\r\n",
                                                   "\r\n",
                                                   "\r\n",
                                                   "\n",
                                                   "\n\r",
                                                   std::string(1, '\0'),
                                                   "\xE9\xFF",
                                                   std::string(70, 'a'),
                                                   std::string(300, ' ')};
  // The standard fixes the output of mt19937, and a plain modulo, unlike a distribution, picks the
  // same piece with any standard library.
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) bytes += kPieces[random() % kPieces.size()];
  return bytes;
}

// CR LF lines of a program, about size bytes, a conflict on some of them.
inline std::string ProgramSource(std::uint32_t seed, std::size_t size) {
  static const std::vector<std::string> kLines = {"10 PRINT \"HELLO\"",
                                                  "    input a$",
                                                  "  x = val(b$) ' value",
                                                  "READ A, B",
                                                  "lprint total",
                                                  "OPEN \"COM1:9600\" AS #1",
                                                  "OPEN F$ FOR INPUT AS #1",
                                                  "' comment",
                                                  "rem note",
                                                  "",
                                                  "   ",
                                                  "\tLINE INPUT #1, L$",
                                                  "y = 1: z = 2"};
  std::mt19937 random(seed);
  // The size is tested between lines, so the text never stops inside one: the longest takes 25
  // bytes with its CR LF, and a size of 100 gives 100 to 124 bytes.
  std::string bytes;
  while (bytes.size() < size) bytes += kLines[random() % kLines.size()] + "\r\n";
  return bytes;
}

// A NUL after every byte, as in a source saved as UTF-16.
inline std::string WithNuls(const std::string& text) {
  // "AB" becomes 41 00 42 00, low byte first and without a byte order mark; CR and LF are no
  // longer neighbours.
  std::string bytes;
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The piece so many times over.
inline std::string Repeated(const std::string& piece, std::size_t times) {
  // No separator is put in: a piece meant as a line must bring its own line end.
  std::string bytes;
  for (std::size_t i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

}  // namespace vornalix
