/*
 * Lays out the fixed-width report texts of each stub at compile time from kStubNames, so that the
 * lookups only hand out views of static rows. The views stay valid for the whole run, but the kind
 * must be one that IsStub accepts, as nothing here checks the index.
 */
#include "scanner/stubs.h"

#include <algorithm>

namespace vornalix {

namespace {

constexpr std::size_t kColumnIndent = 2;
constexpr std::size_t kUsableNameWidth = 10;
constexpr std::string_view kCanBeUsed = "can be used.";

constexpr bool EveryNameFits() {
  for (std::string_view name : kStubNames) {
    // Nine characters is the longest name that passes: 2 + 9 fills the column of 11, and in the
    // summary one blank of the 10 is left before the tail.
    if (kColumnIndent + name.size() > kStubColumnWidth || name.size() >= kUsableNameWidth)
      return false;
  }
  return true;
}
static_assert(EveryNameFits(), "a stub name is too long for the report's column or the summary");

template <std::size_t Width>
using TextRows = std::array<std::array<char, Width>, kStubCount>;

// Each name put at a place in a row of blanks, then the tail.
template <std::size_t Width>
constexpr TextRows<Width> BuildTexts(std::size_t namePlace, std::size_t tailPlace,
                                     std::string_view tail) {
  TextRows<Width> rows{};
  for (std::size_t stub = 0; stub < kStubCount; ++stub) {
    // Blanks go first, as the name and tail overwrite only their own places.
    rows[stub].fill(' ');
    std::copy(kStubNames[stub].begin(), kStubNames[stub].end(), rows[stub].begin() + namePlace);
    std::copy(tail.begin(), tail.end(), rows[stub].begin() + tailPlace);
  }
  return rows;
}

constexpr TextRows<kStubColumnWidth> kColumnTexts =
    BuildTexts<kStubColumnWidth>(kColumnIndent, kStubColumnWidth, "");
constexpr TextRows<kUsableNameWidth + kCanBeUsed.size()> kUsableLines =
    BuildTexts<kUsableNameWidth + kCanBeUsed.size()>(0, kUsableNameWidth, kCanBeUsed);

template <std::size_t Width>
std::string_view RowText(const TextRows<Width>& rows, StubKind kind) {
  // Held by reference: the view returned would dangle if it pointed into a local copy.
  const std::array<char, Width>& row = rows[static_cast<std::size_t>(kind)];
  return std::string_view(row.data(), row.size());
}

}  // namespace

std::string_view StubName(StubKind kind) { return kStubNames[static_cast<std::size_t>(kind)]; }

std::string_view StubColumnText(StubKind kind) { return RowText(kColumnTexts, kind); }

std::string_view StubUsableLine(StubKind kind) { return RowText(kUsableLines, kind); }

}  // namespace vornalix
