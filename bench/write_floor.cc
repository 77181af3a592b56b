// The floor for a scan that writes a report about as large as its source:
// reads the source as the program does, in blocks of 64 KiB, and writes a
// file of a given size, spread over the reading, in writes of a given size:
// 512 bytes as the report's buffer, or larger as its batches. An output
// file that exists is cut to length 0 at the first write, as the program
// cuts an old report. Nothing is looked at, so no scan can be faster.
//
//   write_floor SOURCE OUTPUT BYTES [WRITE_BYTES]

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kDefaultWrite = 512;

struct Output {
  int fd = -1;
  std::size_t writeBytes = kDefaultWrite;
  bool cutPending = true;
  unsigned long long written = 0;
};

// An old file is cut as the program cuts it: only when it holds bytes.
bool CutIfPending(Output& output) {
  if (!output.cutPending) return true;
  output.cutPending = false;
  struct stat status {};
  if (::fstat(output.fd, &status) != 0) return false;
  return status.st_size == 0 || ::ftruncate(output.fd, 0) == 0;
}

bool WriteBlocks(Output& output, const std::vector<char>& block, unsigned long long until) {
  while (output.written < until) {
    if (!CutIfPending(output)) return false;
    std::size_t count = static_cast<std::size_t>(
        std::min<unsigned long long>(output.writeBytes, until - output.written));
    if (::write(output.fd, block.data(), count) != static_cast<ssize_t>(count)) return false;
    output.written += count;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: write_floor SOURCE OUTPUT BYTES [WRITE_BYTES]\n", stderr);
    return 2;
  }
  unsigned long long outputBytes = std::strtoull(argv[3], nullptr, 10);
  Output output;
  if (argc == 5) output.writeBytes = std::max<std::size_t>(1, std::strtoull(argv[4], nullptr, 10));
  int source = ::open(argv[1], O_RDONLY);
  output.fd = ::open(argv[2], O_WRONLY | O_CREAT, 0644);
  struct stat status {};
  if (source < 0 || output.fd < 0 || ::fstat(source, &status) != 0) {
    std::perror("write_floor");
    return 1;
  }
  unsigned long long sourceBytes = static_cast<unsigned long long>(status.st_size);
  std::vector<char> input(kReadBlock);
  std::vector<char> block(output.writeBytes, ' ');
  unsigned long long read = 0;
  for (;;) {
    ssize_t count = ::read(source, input.data(), input.size());
    if (count < 0) {
      std::perror("write_floor");
      return 1;
    }
    if (count == 0) break;
    read += static_cast<unsigned long long>(count);
    // The output keeps pace with the input, in whole writes.
    unsigned long long due = sourceBytes == 0 ? outputBytes : outputBytes * read / sourceBytes;
    due -= due % output.writeBytes;
    if (!WriteBlocks(output, block, due)) {
      std::perror("write_floor");
      return 1;
    }
  }
  if (!WriteBlocks(output, block, outputBytes) || !CutIfPending(output) ||
      ::close(output.fd) != 0) {
    std::perror("write_floor");
    return 1;
  }
  ::close(source);
  return 0;
}
