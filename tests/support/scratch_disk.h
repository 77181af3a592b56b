#pragma once
// A small file system mounted for one test on a directory: a tmpfs of a
// given size, or an image file made with ext4 or XFS and mounted through a
// loop device. Filled up to leave a given number of bytes free, it makes a
// real full disk. Problem() says why it could not be had on this machine
// (no root, no loop devices, no mkfs for the file system, a kernel that
// cannot mount it); the mount goes with the object.

#include <cstdint>
#include <string>

namespace vornalix {

enum class DiskKind { kTmpfs, kExt4, kXfs };

class ScratchDisk {
 public:
  // A tmpfs of bytes (whole pages) on directory, which must exist.
  static ScratchDisk Tmpfs(const std::string& directory, std::uint64_t bytes);
  // The image file made with the file system and mounted on directory.
  static ScratchDisk Image(DiskKind kind, const std::string& image, std::uint64_t bytes,
                           const std::string& directory);
  // Mounts an image made before, or a copy of one (cp --sparse=always).
  static ScratchDisk Mounted(const std::string& image, const std::string& directory);

  ScratchDisk(ScratchDisk&& other) noexcept;
  ScratchDisk& operator=(ScratchDisk&&) = delete;
  ScratchDisk(const ScratchDisk&) = delete;
  ScratchDisk& operator=(const ScratchDisk&) = delete;
  ~ScratchDisk();

  // Why the disk is not there; empty when it is.
  const std::string& Problem() const { return problem_; }
  // Bytes free for a user without privileges.
  std::uint64_t FreeBytes() const;
  // Allocates a filler file so that about bytes stay free, and puts it on
  // the disk; false when the file system does not allocate that way.
  bool LeaveFree(std::uint64_t bytes) const;
  // Unmounts now, so that the image holds all that was written.
  void Unmount();

 private:
  explicit ScratchDisk(std::string directory) : directory_(std::move(directory)) {}

  std::string directory_;
  std::string problem_;
  bool mounted_ = false;
};

// Copies an image file, keeping its holes.
bool CopyImage(const std::string& from, const std::string& to);

// The path of a system tool in the usual directories, or "" when missing.
std::string SystemTool(const std::string& name);

}  // namespace vornalix
