#pragma once
// STUB.BAT: the LINK /NOE command for the object file and the usable stubs.

#include <string>
#include <string_view>

#include "scanner/stubs.h"
#include "textio/error_region.h"
#include "textio/output_destination.h"
#include "textio/text_channel.h"

namespace vornalix {

constexpr std::string_view kBatchFileName = "STUB.BAT";

// "+NOFLTIN+NOEDIT..." for each usable stub, in stub order.
std::string BuildLinkList(const StubFlags& flags);
// What follows the last "\", "/" or ":" of the name, cut at its first ".".
std::string DeriveObjectBaseName(std::string_view completedName);
// Closes the source on channel 1, writes STUB.BAT through it in the run's
// region, closes it and announces it on the console.
void WriteLinkBatch(ChannelTable& channels, OutputDestination& console,
                    std::string_view completedName, std::string_view linkList, ErrorRegion region);

}  // namespace vornalix
