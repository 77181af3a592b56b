#include "support/stalled_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vornalix {

bool FillTerminalOutput(int master) {
  int filler = open(ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (filler < 0) return false;
  std::string bytes(4096, '.');
  bool full = false;
  // The terminal hands what it holds on to its reader's side in steps: a
  // few rounds fill both.
  for (int round = 0; round < 5; ++round) {
    while (write(filler, bytes.data(), bytes.size()) > 0) {
    }
    full = errno == EAGAIN;
    usleep(10 * 1000);
  }
  close(filler);
  return full;
}

}  // namespace vornalix
