#pragma once
// What the system tells of the process and what surrounds it, asked only
// once a run has failed, to say why: what standard input is, the limits
// set on the process, the room left on a file system, whose a file is, the
// name of another process, where a symbolic link leads. Behind one
// interface, so that tests can give any answer.

#include <cstdint>
#include <optional>
#include <string>

namespace vornalix {

enum class StreamType { kUnknown, kTerminal, kPipe, kFile, kDirectory, kDevice, kSocket };

struct StreamFacts {
  StreamType type = StreamType::kUnknown;
  // The Linux path the stream was opened by, for a file or a device; empty
  // when it has none or it is unknown.
  std::string path;
};

class HostFacts {
 public:
  virtual ~HostFacts() = default;
  virtual StreamFacts StandardInput() = 0;
  // The soft limits on a file's size (ulimit -f) and on the address space
  // (ulimit -v) in bytes, and on open files (ulimit -n); nothing when
  // there is none.
  virtual std::optional<std::uint64_t> FileSizeLimit() = 0;
  virtual std::optional<std::uint64_t> AddressSpaceLimit() = 0;
  virtual std::optional<std::uint64_t> OpenFilesLimit() = 0;
  // The bytes this process may still write on the file system that path
  // lies on; nothing when the system does not say.
  virtual std::optional<std::uint64_t> FreeBytes(const std::string& path) = 0;
  virtual std::uint32_t UserId() = 0;
  // A user's login name; the number as text when it has none.
  virtual std::string UserName(std::uint32_t user) = 0;
  // The command name of a process; empty when it is gone or unknown.
  virtual std::string ProcessName(int pid) = 0;
  // Where a symbolic link at path leads; nothing when path is no link.
  virtual std::optional<std::string> LinkTarget(const std::string& path) = 0;
};

class PosixHostFacts : public HostFacts {
 public:
  StreamFacts StandardInput() override;
  std::optional<std::uint64_t> FileSizeLimit() override;
  std::optional<std::uint64_t> AddressSpaceLimit() override;
  std::optional<std::uint64_t> OpenFilesLimit() override;
  std::optional<std::uint64_t> FreeBytes(const std::string& path) override;
  std::uint32_t UserId() override;
  std::string UserName(std::uint32_t user) override;
  std::string ProcessName(int pid) override;
  std::optional<std::string> LinkTarget(const std::string& path) override;
};

}  // namespace vornalix
