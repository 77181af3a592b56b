#include "platform/host_facts.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace vornalix {

namespace {

constexpr const char* kStandardInputLink = "/proc/self/fd/0";
constexpr std::size_t kPathRoom = 4096;

std::optional<std::uint64_t> SoftLimit(int resource) {
  struct rlimit limit {};
  // A failed query and an unlimited resource give the same answer, nothing.
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::optional<std::string> ReadLink(const char* path) {
  std::vector<char> target(kPathRoom);
  ssize_t length = ::readlink(path, target.data(), target.size());
  // readlink cuts a long target silently, so a full buffer may hold only part of it: 4095 bytes
  // are accepted, 4096 refused.
  if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
  return std::string(target.data(), static_cast<std::size_t>(length));
}

StreamType TypeOf(const struct stat& info) {
  if (S_ISFIFO(info.st_mode)) return StreamType::kPipe;
  if (S_ISREG(info.st_mode)) return StreamType::kFile;
  if (S_ISDIR(info.st_mode)) return StreamType::kDirectory;
  if (S_ISSOCK(info.st_mode)) return StreamType::kSocket;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return StreamType::kDevice;
  return StreamType::kUnknown;
}

}  // namespace

StreamFacts PosixHostFacts::StandardInput() {
  StreamFacts facts;
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0) return facts;
  // A terminal is also a character device, so isatty must be asked before TypeOf.
  facts.type = ::isatty(STDIN_FILENO) == 1 ? StreamType::kTerminal : TypeOf(info);
  // The link of a pipe or socket holds a label such as "pipe:[4711]", not a path, so it is left
  // out.
  bool named = facts.type == StreamType::kFile || facts.type == StreamType::kDevice ||
               facts.type == StreamType::kDirectory || facts.type == StreamType::kTerminal;
  if (named) facts.path = ReadLink(kStandardInputLink).value_or("");
  return facts;
}

std::optional<std::uint64_t> PosixHostFacts::FileSizeLimit() { return SoftLimit(RLIMIT_FSIZE); }

std::optional<std::uint64_t> PosixHostFacts::AddressSpaceLimit() { return SoftLimit(RLIMIT_AS); }

std::optional<std::uint64_t> PosixHostFacts::OpenFilesLimit() { return SoftLimit(RLIMIT_NOFILE); }

std::optional<std::uint64_t> PosixHostFacts::FreeBytes(const std::string& path) {
  struct statvfs disk {};
  if (::statvfs(path.c_str(), &disk) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000. The cast comes
  // first so that the product is taken in 64 bits.
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

std::uint32_t PosixHostFacts::UserId() { return ::geteuid(); }

std::string PosixHostFacts::UserName(std::uint32_t user) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(kPathRoom);
  // pw_name points into buffer, so it is copied into the result before buffer goes.
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->pw_name;
  return std::to_string(user);
}

std::string PosixHostFacts::ProcessName(int pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/comm";
  // The "e" closes the file on exec; the open fails when the process has gone.
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return {};
  char name[64] = {};
  bool read = std::fgets(name, sizeof name, file) != nullptr;
  std::fclose(file);
  if (!read) return {};
  std::string text = name;
  // The kernel ends the name with a newline, which is not part of it.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::optional<std::string> PosixHostFacts::LinkTarget(const std::string& path) {
  return ReadLink(path.c_str());
}

}  // namespace vornalix
