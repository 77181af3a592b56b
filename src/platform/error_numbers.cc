#include "platform/error_numbers.h"

#include <cerrno>

namespace vornalix {

namespace {

// What a host errno value says about the failure, before the operation
// decides which number it raises.
enum class HostCondition {
  kFileNotFound,
  kPathNotFound,
  kAccessDenied,
  kSharingViolation,
  kWriteProtected,
  kNoFreeHandle,
  kNoRoom,
  kUnitUnknown,
  kNotReady,
  kMediaUnknown,
  kDeviceFailure,
  kBadName,
  kNoMemory,
  kOther,
};

HostCondition ClassifyError(int error) {
  switch (error) {
    case ENOENT: return HostCondition::kFileNotFound;
    case ENOTDIR:
    case ELOOP: return HostCondition::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF: return HostCondition::kAccessDenied;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETXTBSY: return HostCondition::kSharingViolation;
    case EROFS: return HostCondition::kWriteProtected;
    case EMFILE:
    case ENFILE: return HostCondition::kNoFreeHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return HostCondition::kNoRoom;
    case ENXIO:
    case ENODEV: return HostCondition::kUnitUnknown;
    case ENOMEDIUM: return HostCondition::kNotReady;
    case EMEDIUMTYPE: return HostCondition::kMediaUnknown;
    case EIO: return HostCondition::kDeviceFailure;
    case ENAMETOOLONG: return HostCondition::kBadName;
    case ENOMEM: return HostCondition::kNoMemory;
    default: return HostCondition::kOther;
  }
}

// The numbers that a disk or device failure, or a lack of memory in the
// system's own work, raises in any operation; 0 for any other condition.
int DiskFailureNumber(HostCondition condition) {
  switch (condition) {
    case HostCondition::kNoMemory: return error_number::kOutOfMemory;
    case HostCondition::kSharingViolation:
    case HostCondition::kWriteProtected: return error_number::kPermissionDenied;
    case HostCondition::kUnitUnknown: return error_number::kDeviceUnavailable;
    case HostCondition::kNotReady: return error_number::kDiskNotReady;
    case HostCondition::kMediaUnknown: return error_number::kDiskMediaError;
    case HostCondition::kDeviceFailure: return error_number::kDeviceIoError;
    default: return 0;
  }
}

// The answers to an open that both kinds of open share; 0 when the
// condition is left to the caller.
int OpenNumber(HostCondition condition) {
  if (int number = DiskFailureNumber(condition)) return number;
  switch (condition) {
    case HostCondition::kPathNotFound: return error_number::kPathNotFound;
    case HostCondition::kAccessDenied: return error_number::kPathFileAccessError;
    case HostCondition::kNoFreeHandle: return error_number::kTooManyFiles;
    case HostCondition::kBadName: return error_number::kBadFileName;
    default: return 0;
  }
}

// Reads and writes: a refusal is 75, anything unnamed a device failure.
int TransferNumber(HostCondition condition) {
  if (int number = DiskFailureNumber(condition)) return number;
  if (condition == HostCondition::kAccessDenied) return error_number::kPathFileAccessError;
  return error_number::kDeviceIoError;
}

}  // namespace

int OpenForReadingErrorNumber(int error) {
  if (int number = OpenNumber(ClassifyError(error))) return number;
  return error_number::kFileNotFound;
}

int OpenExistingForWritingErrorNumber(int error) {
  HostCondition condition = ClassifyError(error);
  if (int number = OpenNumber(condition)) return number;
  if (condition == HostCondition::kFileNotFound) return error_number::kFileNotFound;
  return error_number::kTooManyFiles;
}

int CreateErrorNumber(int error) {
  HostCondition condition = ClassifyError(error);
  if (int number = OpenNumber(condition)) return number;
  if (condition == HostCondition::kFileNotFound) return error_number::kFileNotFound;
  // A full directory, and every other refusal of the creation.
  return error_number::kTooManyFiles;
}

int ReadErrorNumber(int error) { return TransferNumber(ClassifyError(error)); }

int WriteErrorNumber(int error) {
  HostCondition condition = ClassifyError(error);
  if (condition == HostCondition::kNoRoom) return error_number::kDiskFull;
  return TransferNumber(condition);
}

int CloseErrorNumber(int error) {
  HostCondition condition = ClassifyError(error);
  if (int number = DiskFailureNumber(condition)) return number;
  // A write held back by the system can still find the disk full at the close.
  if (condition == HostCondition::kNoRoom) return error_number::kDiskFull;
  return error_number::kPathFileAccessError;
}

}  // namespace vornalix
