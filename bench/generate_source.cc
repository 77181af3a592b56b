// Writes a deterministic BASIC source of an exact size for the benchmarks.
//
//   generate_source KIND SIZE SEED OUTPUT
//
// KIND   basic, quiet, long-lines, lone-crs, line-feeds, nuls or conflicts
//        (see source_text.h)
// SIZE   bytes, with an optional K, M or G suffix (powers of 1024)
// SEED   any unsigned number; the same seed gives the same bytes

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "source_text.h"

namespace vornalix::bench {

namespace {

constexpr std::string_view kUsage =
    "usage: generate_source KIND SIZE SEED OUTPUT\n"
    "  KIND  basic | quiet | long-lines | lone-crs | line-feeds | nuls | conflicts\n"
    "  SIZE  bytes, with an optional K, M or G suffix\n";
constexpr std::size_t kLongestNumber = 18;

std::optional<std::size_t> ParseNumber(std::string_view text) {
  if (text.empty() || text.size() > kLongestNumber ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoull(std::string(text));
}

std::optional<std::size_t> ParseSize(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t factor = 1;
  switch (text.back()) {
    case 'K': factor = std::size_t{1} << 10; break;
    case 'M': factor = std::size_t{1} << 20; break;
    case 'G': factor = std::size_t{1} << 30; break;
    default: break;
  }
  if (factor != 1) text.remove_suffix(1);
  std::optional<std::size_t> count = ParseNumber(text);
  if (!count) return std::nullopt;
  return *count * factor;
}

bool WriteSourceFile(SourceKind kind, std::size_t size, std::uint64_t seed, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = GenerateSource(kind, size, seed, [file](std::string_view piece) {
    return std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
  });
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int GeneratorMain(int argc, char** argv) {
  if (argc != 5) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  std::optional<SourceKind> kind = ParseSourceKind(argv[1]);
  std::optional<std::size_t> size = ParseSize(argv[2]);
  std::optional<std::size_t> seed = ParseNumber(argv[3]);
  if (!kind || !size || !seed) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  if (!WriteSourceFile(*kind, *size, *seed, argv[4])) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}

}  // namespace vornalix::bench

int main(int argc, char** argv) { return vornalix::bench::GeneratorMain(argc, argv); }
