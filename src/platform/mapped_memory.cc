/*
 * Gets private anonymous pages from mmap and returns them with munmap, either when the owning
 * object is destroyed or, for a probe, at once.
 */
#include "platform/mapped_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace vornalix {

namespace {

std::size_t WholePages(std::size_t bytes) {
  std::size_t page = PageSize();
  // With 4096-byte pages, 4097 gives (4097 + 4095) / 4096 * 4096 = 8192, while 4096 stays 4096.
  return (bytes + page - 1) / page * page;
}

}  // namespace

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

MappedMemory::~MappedMemory() {
  if (bytes_ != nullptr) munmap(bytes_, size_);
}

bool MappedMemory::Map(std::size_t bytes) {
  // One object holds one mapping for life: a second Map would lose the address of the first.
  if (bytes_ != nullptr || bytes == 0) return false;
  std::size_t size = WholePages(bytes);
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  bytes_ = static_cast<char*>(mapped);
  size_ = size;
  return true;
}

bool MappedMemory::GuardPage(char* place) { return mprotect(place, PageSize(), PROT_NONE) == 0; }

bool MemoryToSpare(std::size_t bytes) {
  std::size_t size = WholePages(bytes);
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  munmap(mapped, size);
  return true;
}

}  // namespace vornalix
