#pragma once
// Deterministic BASIC sources of an exact size for the benchmarks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace vornalix::bench {

enum class SourceKind {
  kBasic,      // realistic program text, a few percent of lines hitting each rule
  kQuiet,      // the same text with a conflict on fewer than one line in a thousand
  kLongLines,  // 30,000-byte statement lines, every fourth one conflicting
  kLoneCrs,    // nothing but CR bytes: one empty line per byte
  kLineFeeds,  // nothing but LF bytes: one line that never ends
  kNuls,       // nothing but NUL bytes
  kConflicts,  // every line conflicts with at least one stub
};

// "basic", "quiet", "long-lines", "lone-crs", "line-feeds", "nuls",
// "conflicts".
std::optional<SourceKind> ParseSourceKind(std::string_view text);

// Takes the next piece of the source; false stops the generation.
using SourceSink = std::function<bool(std::string_view)>;

// Hands exactly size bytes of the kind to the sink, in pieces of about a
// megabyte. The text kinds end their lines with CR LF and the source with
// one Ctrl-Z; the byte kinds repeat their byte. The same seed gives the
// same bytes on every machine. False when the sink refused a piece.
bool GenerateSource(SourceKind kind, std::size_t size, std::uint64_t seed, const SourceSink& sink);

}  // namespace vornalix::bench
