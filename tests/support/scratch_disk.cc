#include "support/scratch_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "support/child_process.h"

namespace vornalix {

namespace {

constexpr std::array<const char*, 4> kToolDirectories = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};
constexpr const char* kFillerName = "/FILLER";
constexpr std::uint64_t kBlock = 4096;

// Runs a tool with its arguments; "" when it ended with status 0, else what
// went wrong.
std::string RunTool(const std::string& name, const std::vector<std::string>& arguments) {
  std::string tool = SystemTool(name);
  if (tool.empty()) return name + " is not installed";
  ChildResult run = RunChildWithArguments(tool, arguments, "/", "", std::chrono::seconds(60));
  if (run.exitStatus == 0) return "";
  std::string said = run.err.empty() ? run.out : run.err;
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  return name + " " + DescribeEnd(run) + (said.empty() ? "" : ": " + said);
}

// The child runs a tool under another name, which mke2fs would read as
// the file system to make: the type is given instead.
const char* MakeFileSystemTool(DiskKind kind) {
  return kind == DiskKind::kXfs ? "mkfs.xfs" : "mke2fs";
}

}  // namespace

std::string SystemTool(const std::string& name) {
  for (const char* directory : kToolDirectories) {
    std::string path = std::string(directory) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

ScratchDisk ScratchDisk::Tmpfs(const std::string& directory, std::uint64_t bytes) {
  ScratchDisk disk(directory);
  if (geteuid() != 0) {
    disk.problem_ = "mounting a tmpfs needs root";
    return disk;
  }
  std::string options = "size=" + std::to_string(bytes);
  if (mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    disk.problem_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    return disk;
  }
  disk.mounted_ = true;
  return disk;
}

ScratchDisk ScratchDisk::Image(DiskKind kind, const std::string& image, std::uint64_t bytes,
                               const std::string& directory) {
  if (geteuid() != 0) {
    ScratchDisk disk(directory);
    disk.problem_ = "mounting a loop device needs root";
    return disk;
  }
  int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool sized = fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  if (fd >= 0) close(fd);
  if (!sized) {
    ScratchDisk disk(directory);
    disk.problem_ = "cannot make the image file " + image + ": " + std::strerror(errno);
    return disk;
  }
  // ext4 without blocks kept for root, so that the free space it tells is
  // what a run as root finds too.
  std::vector<std::string> arguments = {"-q"};
  if (kind == DiskKind::kExt4)
    arguments.insert(arguments.end(), {"-t", "ext4", "-F", "-b", "4096", "-m", "0"});
  arguments.push_back(image);
  if (std::string problem = RunTool(MakeFileSystemTool(kind), arguments); !problem.empty()) {
    ScratchDisk disk(directory);
    disk.problem_ = problem;
    return disk;
  }
  return Mounted(image, directory);
}

ScratchDisk ScratchDisk::Mounted(const std::string& image, const std::string& directory) {
  ScratchDisk disk(directory);
  if (geteuid() != 0) {
    disk.problem_ = "mounting a loop device needs root";
    return disk;
  }
  disk.problem_ = RunTool("mount", {"-o", "loop", image, directory});
  disk.mounted_ = disk.problem_.empty();
  return disk;
}

ScratchDisk::ScratchDisk(ScratchDisk&& other) noexcept
    : directory_(std::move(other.directory_)),
      problem_(std::move(other.problem_)),
      mounted_(other.mounted_) {
  other.mounted_ = false;
}

ScratchDisk::~ScratchDisk() { Unmount(); }

void ScratchDisk::Unmount() {
  if (!mounted_) return;
  if (umount2(directory_.c_str(), 0) != 0) umount2(directory_.c_str(), MNT_DETACH);
  mounted_ = false;
}

std::uint64_t ScratchDisk::FreeBytes() const {
  struct statvfs disk {};
  if (statvfs(directory_.c_str(), &disk) != 0) return 0;
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

bool ScratchDisk::LeaveFree(std::uint64_t bytes) const {
  std::string filler = directory_ + kFillerName;
  int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The filler's own records take space too, and a file system may refuse
  // to allocate its last blocks at once: what is still free above bytes is
  // added in smaller steps until a step of one block is refused.
  off_t size = 0;
  std::uint64_t step = FreeBytes() > bytes ? FreeBytes() - bytes : 0;
  while (step >= kBlock) {
    if (fallocate(fd, 0, size, static_cast<off_t>(step)) == 0) {
      size += static_cast<off_t>(step);
      std::uint64_t free = FreeBytes();
      step = free > bytes ? free - bytes : 0;
    } else if (errno == ENOSPC) {
      step /= 2;
    } else {
      close(fd);
      return false;
    }
  }
  bool synced = fsync(fd) == 0;
  close(fd);
  sync();
  return synced;
}

bool CopyImage(const std::string& from, const std::string& to) {
  return RunTool("cp", {"--sparse=always", from, to}).empty();
}

}  // namespace vornalix
