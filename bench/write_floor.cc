// The floor for a scan whose report is about as large as its source: reads
// the source as the program does, in blocks of 64 KiB, and writes a file of
// a given size in 512-byte writes, as the report's channel does, spread
// over the reading. Nothing is looked at, so no scan can be faster.
//
//   write_floor SOURCE OUTPUT BYTES

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kWriteBlock = 512;

bool WriteBlocks(int fd, const std::vector<char>& block, unsigned long long& written,
                 unsigned long long until) {
  while (written < until) {
    std::size_t count =
        static_cast<std::size_t>(std::min<unsigned long long>(kWriteBlock, until - written));
    if (::write(fd, block.data(), count) != static_cast<ssize_t>(count)) return false;
    written += count;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: write_floor SOURCE OUTPUT BYTES\n", stderr);
    return 2;
  }
  unsigned long long outputBytes = std::strtoull(argv[3], nullptr, 10);
  int source = ::open(argv[1], O_RDONLY);
  int output = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  struct stat status {};
  if (source < 0 || output < 0 || ::fstat(source, &status) != 0) {
    std::perror("write_floor");
    return 1;
  }
  unsigned long long sourceBytes = static_cast<unsigned long long>(status.st_size);
  std::vector<char> input(kReadBlock);
  std::vector<char> block(kWriteBlock, ' ');
  unsigned long long read = 0;
  unsigned long long written = 0;
  for (;;) {
    ssize_t count = ::read(source, input.data(), input.size());
    if (count < 0) {
      std::perror("write_floor");
      return 1;
    }
    if (count == 0) break;
    read += static_cast<unsigned long long>(count);
    // The output keeps pace with the input, in whole 512-byte writes.
    unsigned long long due = sourceBytes == 0 ? outputBytes : outputBytes * read / sourceBytes;
    due -= due % kWriteBlock;
    if (!WriteBlocks(output, block, written, due)) {
      std::perror("write_floor");
      return 1;
    }
  }
  if (!WriteBlocks(output, block, written, outputBytes) || ::close(output) != 0) {
    std::perror("write_floor");
    return 1;
  }
  ::close(source);
  return 0;
}
