/*
 * Compares what PosixHostFacts reports with what the test has set up or has asked the system
 * itself. Checks that replace standard input or lower a limit run in a child process, so the test
 * runner keeps its own, and the child's exit code tells which step went wrong.
 */
#include "platform/host_facts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

// Standard input put in place in a child process, and what the facts say
// of it there.
int StandardInputIs(const std::string& path, StreamType type, const std::string& shownPath) {
  // Exit code 2 means the setup failed, 3 a wrong type and 4 a wrong path.
  return RunInChild([&] {
    int pipeEnds[2];
    // An empty path asks for a pipe, which has no name in the file system, so the path shown is
    // expected to be empty too.
    int fd =
        path.empty() ? (::pipe(pipeEnds) == 0 ? pipeEnds[0] : -1) : ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) return 2;
    StreamFacts facts = PosixHostFacts().StandardInput();
    if (facts.type != type) return 3;
    return facts.path == shownPath ? 0 : 4;
  });
}

TEST(PosixHostFacts, TellWhatStandardInputIs) {
  TempDir dir;
  dir.WriteFile("answer", "prog\r");
  EXPECT_EQ(StandardInputIs("", StreamType::kPipe, ""), 0);
  EXPECT_EQ(StandardInputIs(dir.PathOf("answer"), StreamType::kFile, dir.PathOf("answer")), 0);
  EXPECT_EQ(StandardInputIs(dir.Path(), StreamType::kDirectory, dir.Path()), 0);
  EXPECT_EQ(StandardInputIs("/dev/null", StreamType::kDevice, "/dev/null"), 0);
}

TEST(PosixHostFacts, TellTheLimitsSet) {
  int status = RunInChild([] {
    PosixHostFacts facts;
    struct rlimit limit {};
    limit.rlim_cur = 12345;
    limit.rlim_max = RLIM_INFINITY;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    // Only the soft limit changes; the hard one stays as getrlimit just read it.
    limit.rlim_cur = 4096;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    if (facts.FileSizeLimit() != std::optional<std::uint64_t>(4096)) return 3;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    limit.rlim_cur = 20;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    return facts.OpenFilesLimit() == std::optional<std::uint64_t>(20) ? 0 : 4;
  });
  if (status == 10) GTEST_SKIP() << "this machine does not let the limits be lowered";
  EXPECT_EQ(status, 0);
}

TEST(PosixHostFacts, TellUsersProcessesLinksAndRoom) {
  PosixHostFacts facts;
  EXPECT_EQ(facts.UserName(0), "root");
  EXPECT_EQ(facts.UserId(), ::geteuid());
  // The number is above the signed 32-bit range, so treating the id as signed would give
  // -294967296 instead.
  EXPECT_EQ(facts.UserName(4000000000u), "4000000000") << "a user without a name";
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ(facts.ProcessName(::getpid()), name);
  EXPECT_EQ(facts.ProcessName(0), "");

  TempDir dir;
  // The target does not exist, so the expected text can only come from reading the link, not from
  // following it.
  ASSERT_EQ(::symlink("nowhere.bat", dir.PathOf("STUB.BAT").c_str()), 0);
  EXPECT_EQ(facts.LinkTarget(dir.PathOf("STUB.BAT")), std::optional<std::string>("nowhere.bat"));
  EXPECT_EQ(facts.LinkTarget(dir.Path()), std::nullopt);
  EXPECT_TRUE(facts.FreeBytes(dir.Path()).has_value());
  EXPECT_FALSE(facts.FreeBytes(dir.PathOf("missing/x")).has_value());
}

}  // namespace
}  // namespace vornalix
