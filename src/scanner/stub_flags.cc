/*
 * Looks a stub's name up by its enum value, so kStubNames must keep the order of StubKind.
 */
#include "scanner/stub_flags.h"

namespace vornalix {

namespace {
constexpr std::array<std::string_view, 5> kStubNames = {"NOFLTIN", "NOEDIT", "NOCOM", "NOLPT",
                                                        "SMALLERR"};
}  // namespace

std::string_view StubName(StubKind kind) { return kStubNames[static_cast<std::size_t>(kind)]; }

}  // namespace vornalix
