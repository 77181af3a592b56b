#include "support/process_status.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace vornalix {

namespace {

// The value of one field of /proc/<pid>/status, empty when there is none.
std::string StatusField(pid_t pid, std::string_view field) {
  std::string status = ReadWholeFile("/proc/" + std::to_string(pid) + "/status");
  std::string label = "\n" + std::string(field) + ":";
  std::size_t at = status.find(label);
  if (at == std::string::npos) return "";
  at += label.size();
  std::size_t end = status.find('\n', at);
  return status.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

int ThreadsOf(pid_t pid) { return std::atoi(StatusField(pid, "Threads").c_str()); }

bool PendingInProcess(pid_t pid, int signalNumber) {
  // A mask in hexadecimal, signal n as bit n - 1.
  unsigned long long pending = std::strtoull(StatusField(pid, "ShdPnd").c_str(), nullptr, 16);
  return ((pending >> (signalNumber - 1)) & 1) != 0;
}

}  // namespace vornalix
