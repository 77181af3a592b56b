#pragma once
// The run-time error numbers, and how host errno values turn into them
// for each kind of file operation.

namespace vornalix {

namespace error_number {
constexpr int kArgumentOutOfRange = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kOutOfStringSpace = 14;
constexpr int kStringFormulaTooComplex = 16;
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kDiskMediaError = 72;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;
constexpr int kDeviceNotSupported = 80;
}  // namespace error_number

// Each takes a positive errno value and gives the error number that the
// failing operation raises.
int OpenForReadingErrorNumber(int error);
int OpenExistingForWritingErrorNumber(int error);
int CreateErrorNumber(int error);
int ReadErrorNumber(int error);
int WriteErrorNumber(int error);
int CloseErrorNumber(int error);

// The error number of a key wait that found no more keys: only the real end
// of the input is "input past end"; a read that failed is numbered as a read.
inline int KeysEndedNumber(int inputError) {
  return inputError == 0 ? error_number::kInputPastEnd : ReadErrorNumber(inputError);
}

}  // namespace vornalix
