#pragma once
// The run-time error numbers, what each means, and how host errno values
// turn into them for each kind of file operation.

#include <array>
#include <string_view>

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

// The numbers that have a text of their own: the last-resort report prints
// each of them as "Error NN occurred" and every other number as an
// unprintable error. A meaning says in a few words, for the reason line,
// what a failure of that number is; the numbers that this program raises
// for no cause of their own have none, and neither have those it never
// raises.
struct ErrorNumberRow {
  int number;
  std::string_view meaning = {};
};

inline constexpr std::array<ErrorNumberRow, 43> kErrorNumbers = {{
    {2},
    {3},
    {4},
    {error_number::kArgumentOutOfRange, "an argument out of range"},
    {error_number::kOverflow, "an overflow"},
    {error_number::kOutOfMemory, "out of memory"},
    {9},
    {10},
    {11},
    {13},
    {error_number::kOutOfStringSpace, "out of string space"},
    {error_number::kStringFormulaTooComplex},
    {19},
    {20},
    {error_number::kDeviceTimeout},
    {error_number::kDeviceFault},
    {error_number::kOutOfPaper},
    {40},
    {50},
    {51},
    {error_number::kBadFileNumber, "a bad file number"},
    {error_number::kFileNotFound, "file not found"},
    {error_number::kBadFileMode, "a bad file mode"},
    {error_number::kFileAlreadyOpen, "a file already open"},
    {56},
    {error_number::kDeviceIoError, "a device I/O error"},
    {58},
    {59},
    {error_number::kDiskFull, "the disk is full"},
    {error_number::kInputPastEnd, "input past its end"},
    {63},
    {error_number::kBadFileName, "a bad file name"},
    {error_number::kTooManyFiles, "too many files"},
    {error_number::kDeviceUnavailable, "a device unavailable"},
    {69},
    {error_number::kPermissionDenied, "permission denied"},
    {error_number::kDiskNotReady, "a disk not ready"},
    {error_number::kDiskMediaError, "a disk media error"},
    {73},
    {74},
    {error_number::kPathFileAccessError, "a path or file access error"},
    {error_number::kPathNotFound, "path not found"},
    {error_number::kDeviceNotSupported, "a feature unavailable"},
}};

// Whether the last-resort report prints the number as "Error NN occurred".
constexpr bool LastResortPrints(int number) {
  for (const ErrorNumberRow& row : kErrorNumbers) {
    if (row.number == number) return true;
  }
  return false;
}

// The number's meaning; empty when it has none.
constexpr std::string_view ErrorNumberMeaning(int number) {
  for (const ErrorNumberRow& row : kErrorNumbers) {
    if (row.number == number) return row.meaning;
  }
  return {};
}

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
