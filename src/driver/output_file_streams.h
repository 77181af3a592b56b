#pragma once
// Standard output or standard error that is one of the files the run
// writes (`vornalix > VORNALIX.RPT`): the screen's text and the file's own
// lines would be mixed in one file. Such a run is refused at the start,
// before anything is written.

#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace vornalix {

constexpr std::string_view kReportFileName = "VORNALIX.RPT";

// What standard output and standard error are, as the host tells it.
struct StandardStreams {
  EntryStatus output;
  EntryStatus error;
};

// The line (with its line end) for standard error when standard output,
// or else standard error, is VORNALIX.RPT or STUB.BAT of the working
// directory: the same regular file, by device and inode, as the one the
// run would open under that name (by its whole name, links followed).
// Empty when neither stream is such a file.
std::string StreamOnOutputFileLine(HostFiles& files, const StandardStreams& streams);

}  // namespace vornalix
