#pragma once
// A pseudo-terminal that takes no output, as on a connection that stalled.

namespace vornalix {

// Fills what the pseudo-terminal of this master holds for its reader,
// through an open file of its own on the terminal side, so that the next
// write to the terminal waits as long as nobody reads the master. False
// when the terminal cannot be opened or filled.
bool FillTerminalOutput(int master);

}  // namespace vornalix
