#pragma once
// The five stub object files in their fixed order, and one flag each.

#include <array>
#include <cstddef>
#include <string_view>

namespace vornalix {

enum class StubKind { kNofltin, kNoedit, kNocom, kNolpt, kSmallerr };

constexpr std::array<StubKind, 5> kStubKinds = {StubKind::kNofltin, StubKind::kNoedit,
                                                StubKind::kNocom, StubKind::kNolpt,
                                                StubKind::kSmallerr};

// True while the stub can still be used; only the conflict rules clear one.
struct StubFlags {
  std::array<bool, 5> usable = {true, true, true, true, true};

  bool& operator[](StubKind kind) { return usable[static_cast<std::size_t>(kind)]; }
  bool operator[](StubKind kind) const { return usable[static_cast<std::size_t>(kind)]; }
};

std::string_view StubName(StubKind kind);

}  // namespace vornalix
