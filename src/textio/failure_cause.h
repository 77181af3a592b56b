#pragma once
// What the channels know of the failure that they raised last: the call
// that failed, the file's DOS name and Linux path, and what the system
// answered. The failure itself travels as its number alone; this record
// stays behind in the channel table, so that once the run has ended the
// driver can say in words what happened and what to do.

#include <string>

#include "platform/dos_names.h"
#include "platform/host_files.h"

namespace vornalix {

enum class FailedCall {
  kNone,
  kResolveName,     // the name against the DOS rules and the directories
  kDevice,          // a device name that cannot be opened so
  kHeldByChannel,   // another channel holds the file
  kOpenForReading,  // the system's open of an existing file for reading
  kOpenForWriting,  // the system's open of an existing file for writing
  kCreate,          // the system's creation of a new file
  kLocked,          // another process holds the file locked
  kRead,
  kWrite,  // also the cut of the old content
  kClose,
  kSeek,
};

struct FailureCause {
  int number = 0;  // the error number that was raised
  FailedCall call = FailedCall::kNone;
  int channel = 0;
  std::string name;         // the DOS name given to the open
  std::string path;         // the Linux path, once the name was resolved
  int error = 0;            // the errno of the call; 0 when the system gave none
  int lockHolder = 0;       // the process that holds the lock, when the system tells it
  bool forWriting = false;  // the file was being opened for writing
  HostPath resolution{};    // for kResolveName: why the name could not be used
  RuleRefusal refusal{};    // for a refused open: the host files' rule that refused it, if any
};

}  // namespace vornalix
