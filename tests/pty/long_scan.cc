/*
 * Writes a sparse source file by placing short lines at fixed offsets, and checks the calling
 * thread's CPU affinity.
 */
#include "pty/long_scan.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <string_view>

namespace vornalix {

bool WriteLongScanSource(const std::string& path) {
  constexpr off_t kSize = off_t{1} << 30;
  constexpr off_t kLineEvery = off_t{512} << 10;
  constexpr std::string_view kLine = "X = 1\r\n";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = true;
  // Each line ends on a multiple of 512 KiB: the first starts at 524288 - 7 = 524281, and the last
  // of the 2048 ends the file at exactly 1 GiB.
  for (off_t end = kLineEvery; written && end <= kSize; end += kLineEvery) {
    off_t at = end - static_cast<off_t>(kLine.size());
    // A short write counts as failure too and ends the loop, leaving the partial file behind.
    written = pwrite(fd, kLine.data(), kLine.size(), at) == static_cast<ssize_t>(kLine.size());
  }
  close(fd);
  return written;
}

bool ScansInParallel() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  // Counts the processors this thread may run on, not those installed; a failed query gives false.
  return sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) > 1;
}

}  // namespace vornalix
