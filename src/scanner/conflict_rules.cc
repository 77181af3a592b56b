#include "scanner/conflict_rules.h"

#include <array>

#include "scanner/report.h"

namespace vornalix {

namespace {

constexpr std::array<std::string_view, 5> kStubColumnTexts = {
    "  NOFLTIN  ", "  NOEDIT   ", "  NOCOM    ", "  NOLPT    ", ""};

constexpr std::string_view kForInput = "FOR INPUT ";
constexpr std::string_view kInput = "INPUT ";
constexpr std::string_view kValCall = "VAL(";
constexpr std::string_view kRead = "READ ";
constexpr std::string_view kPrinterDevice = "LPT1: ";
constexpr std::string_view kLprint = "LPRINT";
constexpr std::string_view kFirstPort = "COM1:";
constexpr std::string_view kSecondPort = "COM2:";

bool Contains(std::string_view line, std::string_view pattern) {
  return line.find(pattern) != std::string_view::npos;
}

void ReportConflict(ScanState& state, StubKind kind, std::string_view workingLine) {
  state.flags[kind] = false;
  WriteConflictLine(state, StubColumnText(kind), workingLine);
  state.region = ErrorRegion::kScan;
}

}  // namespace

std::string_view StubColumnText(StubKind kind) {
  return kStubColumnTexts[static_cast<std::size_t>(kind)];
}

void CheckConflicts(ScanState& state, std::string_view workingLine) {
  // An INPUT that is part of an OPEN ... FOR INPUT does not read the keyboard.
  if (!Contains(workingLine, kForInput) && Contains(workingLine, kInput)) {
    ReportConflict(state, StubKind::kNofltin, workingLine);
    ReportConflict(state, StubKind::kNoedit, workingLine);
  }
  if (Contains(workingLine, kValCall)) ReportConflict(state, StubKind::kNofltin, workingLine);
  if (Contains(workingLine, kRead)) ReportConflict(state, StubKind::kNofltin, workingLine);
  if (Contains(workingLine, kPrinterDevice) || Contains(workingLine, kLprint)) {
    ReportConflict(state, StubKind::kNolpt, workingLine);
  }
  if (Contains(workingLine, kFirstPort) || Contains(workingLine, kSecondPort)) {
    ReportConflict(state, StubKind::kNocom, workingLine);
  }
}

}  // namespace vornalix
