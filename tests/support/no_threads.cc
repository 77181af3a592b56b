#include "support/no_threads.h"

#include <grp.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace vornalix {

namespace {

// The overflow user and group of Linux, which own no files of the tests.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

void* DoNothing(void*) { return nullptr; }

}  // namespace

int RefuseThreads() {
  if (geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
        setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
      return errno;
    }
  }
  struct rlimit limit {
    1, 1
  };
  if (setrlimit(RLIMIT_NPROC, &limit) != 0) return errno;
  return 0;
}

bool ThreadsCanStart() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, DoNothing, nullptr) != 0) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace vornalix
