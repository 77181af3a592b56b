#pragma once
// HostFacts with answers the test sets: what standard input is, the limits,
// the room on the disk, the users and the processes by name.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/host_facts.h"

namespace vornalix {

class FakeHostFacts : public HostFacts {
 public:
  StreamFacts StandardInput() override { return input; }
  std::optional<std::uint64_t> FileSizeLimit() override { return fileSizeLimit; }
  std::optional<std::uint64_t> AddressSpaceLimit() override { return addressSpaceLimit; }
  std::optional<std::uint64_t> OpenFilesLimit() override { return openFilesLimit; }
  std::optional<std::uint64_t> FreeBytes(const std::string&) override { return freeBytes; }
  std::uint32_t UserId() override { return user; }
  std::string UserName(std::uint32_t id) override {
    auto found = userNames.find(id);
    return found != userNames.end() ? found->second : std::to_string(id);
  }
  std::string ProcessName(int pid) override {
    auto found = processNames.find(pid);
    return found != processNames.end() ? found->second : std::string();
  }
  std::optional<std::string> LinkTarget(const std::string& path) override {
    auto found = links.find(path);
    if (found == links.end()) return std::nullopt;
    return found->second;
  }

  StreamFacts input{StreamType::kPipe, ""};
  std::optional<std::uint64_t> fileSizeLimit;
  std::optional<std::uint64_t> addressSpaceLimit;
  std::optional<std::uint64_t> openFilesLimit;
  std::optional<std::uint64_t> freeBytes;
  std::uint32_t user = 1000;
  std::map<std::uint32_t, std::string> userNames{{0, "root"}, {1000, "ann"}};
  std::map<int, std::string> processNames;
  std::map<std::string, std::string> links;  // by the path as the channel opened it
};

}  // namespace vornalix
