#pragma once
// Memory taken straight from the system in whole pages and given back
// whole, for large buffers that the program can do without: a mapping
// that cannot be had draws on no reserve, and once it goes its address
// space is free again.

#include <cstddef>

namespace vornalix {

std::size_t PageSize();

class MappedMemory {
 public:
  MappedMemory() = default;
  ~MappedMemory();
  MappedMemory(const MappedMemory&) = delete;
  MappedMemory& operator=(const MappedMemory&) = delete;

  // Maps so many bytes, rounded up to whole pages, readable and
  // writable; false when they cannot be had. Their pages are taken when
  // first written.
  bool Map(std::size_t bytes);
  char* Bytes() const { return bytes_; }
  // Makes the page at place, within the mapping, fault on any access: the
  // guard below a stack.
  bool GuardPage(char* place);

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
};

// Whether the process could have so many bytes more now: a mapping of that
// size is made and given back at once.
bool MemoryToSpare(std::size_t bytes);

}  // namespace vornalix
