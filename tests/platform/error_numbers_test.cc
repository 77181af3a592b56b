#include "platform/error_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace vornalix {
namespace {

// One host error and the number each operation turns it into.
struct MappingCase {
  int error;
  int openForReading;
  int openForWriting;
  int create;
  int read;
  int write;
  int close;
};

TEST(ErrorNumbers, EachOperationNumbersEachHostError) {
  const MappingCase cases[] = {
      // Missing file: found at the open; a create that meets it lacks the path.
      {ENOENT, 53, 53, 53, 57, 57, 75},
      // A directory on the path missing, or a path through a plain file.
      {ENOTDIR, 76, 76, 76, 57, 57, 75},
      {ELOOP, 76, 76, 76, 57, 57, 75},
      // Refused access: read-only file, a directory opened as a file.
      {EACCES, 75, 75, 75, 75, 75, 75},
      {EPERM, 75, 75, 75, 75, 75, 75},
      {EISDIR, 75, 75, 75, 75, 75, 75},
      {EBADF, 75, 75, 75, 75, 75, 75},
      // Write-protected disk and sharing or lock violations.
      {EROFS, 70, 70, 70, 70, 70, 70},
      {EAGAIN, 70, 70, 70, 70, 70, 70},
      {EWOULDBLOCK, 70, 70, 70, 70, 70, 70},
      {ETXTBSY, 70, 70, 70, 70, 70, 70},
      // No free handle.
      {EMFILE, 67, 67, 67, 57, 57, 75},
      {ENFILE, 67, 67, 67, 57, 57, 75},
      // No room: a full directory at a create, a full disk at a write.
      {ENOSPC, 53, 67, 67, 57, 61, 61},
      {EDQUOT, 53, 67, 67, 57, 61, 61},
      {EFBIG, 53, 67, 67, 57, 61, 61},
      // Device and disk failures.
      {EIO, 57, 57, 57, 57, 57, 57},
      {ENXIO, 68, 68, 68, 68, 68, 68},
      {ENODEV, 68, 68, 68, 68, 68, 68},
      {ENOMEDIUM, 71, 71, 71, 71, 71, 71},
      {EMEDIUMTYPE, 72, 72, 72, 72, 72, 72},
      // The system short of memory for its own work (opendir, say).
      {ENOMEM, 7, 7, 7, 7, 7, 7},
      // A name the system finds too long.
      {ENAMETOOLONG, 64, 64, 64, 57, 57, 75},
      // A refusal that no row names.
      {EINVAL, 53, 67, 67, 57, 57, 75},
      {EEXIST, 53, 67, 67, 57, 57, 75},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(std::string("errno ") + std::to_string(c.error) + " " + std::strerror(c.error));
    EXPECT_EQ(OpenForReadingErrorNumber(c.error), c.openForReading);
    EXPECT_EQ(OpenExistingForWritingErrorNumber(c.error), c.openForWriting);
    EXPECT_EQ(CreateErrorNumber(c.error), c.create);
    EXPECT_EQ(ReadErrorNumber(c.error), c.read);
    EXPECT_EQ(WriteErrorNumber(c.error), c.write);
    EXPECT_EQ(CloseErrorNumber(c.error), c.close);
  }
}

}  // namespace
}  // namespace vornalix
