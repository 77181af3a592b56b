#pragma once
// The stub object files: one row each, in their fixed order, which is the
// order of the link list and of the summary. A stub's texts are built from
// its name.

#include <array>
#include <cstddef>
#include <string_view>

namespace vornalix {

constexpr std::array<std::string_view, 5> kStubNames = {"NOFLTIN", "NOEDIT", "NOCOM", "NOLPT",
                                                        "SMALLERR"};
constexpr std::size_t kStubCount = kStubNames.size();

// A stub by its place in the table.
enum class StubKind : std::size_t {};

// The stub of that name; kStubCount as its place when there is none.
constexpr StubKind StubNamed(std::string_view name) {
  std::size_t place = 0;
  while (place < kStubCount && kStubNames[place] != name) ++place;
  return StubKind{place};
}

constexpr bool IsStub(StubKind kind) { return static_cast<std::size_t>(kind) < kStubCount; }

constexpr std::array<StubKind, kStubCount> AllStubKinds() {
  std::array<StubKind, kStubCount> kinds{};
  for (std::size_t place = 0; place < kStubCount; ++place) kinds[place] = StubKind{place};
  return kinds;
}
constexpr std::array<StubKind, kStubCount> kStubKinds = AllStubKinds();

// True while the stub can still be used; only the conflict rules clear one.
struct StubFlags {
  std::array<bool, kStubCount> usable = [] {
    std::array<bool, kStubCount> all{};
    all.fill(true);
    return all;
  }();

  bool& operator[](StubKind kind) { return usable[static_cast<std::size_t>(kind)]; }
  bool operator[](StubKind kind) const { return usable[static_cast<std::size_t>(kind)]; }
  bool operator==(const StubFlags&) const = default;
};

// The width of a stub's column in a conflict line.
constexpr std::size_t kStubColumnWidth = 11;

std::string_view StubName(StubKind kind);
// The kStubColumnWidth characters that name the stub in a conflict line:
// two blanks, the name, and blanks up to the width ("  NOFLTIN  ").
std::string_view StubColumnText(StubKind kind);
// The summary's line for a usable stub: the name in 10 columns, then
// "can be used." ("NOFLTIN   can be used.").
std::string_view StubUsableLine(StubKind kind);

}  // namespace vornalix
