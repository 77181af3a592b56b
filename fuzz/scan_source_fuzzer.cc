// The source line reader, the pre-filter and the conflict rules, fed a
// source file of any bytes. The first byte of the input sets how many bytes
// each read of the file returns at most (0: all it asks for), so that line
// ends, NULs and Ctrl-Z also fall on the edges of short reads; the rest is
// the file. The scan, with its fast path, and the line-by-line step alone
// must both end as a plain reading of the DOS text rules says: the same
// line count, spinner steps, flags, report bytes, LFs read into lines and
// first byte, or failure 5 at the first line longer than 32,767 bytes; and
// both must note the same for the notes after the run.
// The first byte also shapes a parallel pass of small blocks and segments
// and a read failure in the file, with which the parallel pass must give
// what the sequential pass gives: every spinner call, the report's bytes
// and writes, the counts and the failure.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "scanner/line_reader.h"
#include "scanner/note_tally.h"
#include "scanner/parallel/parallel_pass.h"
#include "scanner/report.h"
#include "scanner/scan.h"
#include "support/capture_destination.h"
#include "support/channel_lines.h"
#include "support/channel_scan.h"
#include "support/fake_files.h"
#include "textio/items.h"
#include "textio/run_time_error.h"
#include "textio/text_channel.h"

namespace vornalix {
namespace {

constexpr std::size_t kLongestReadLine = 32767;
constexpr int kLineTooLong = 5;

// An in-memory file system whose reads return at most limit bytes (0: no
// limit).
class ShortReadFiles : public FakeFiles {
 public:
  explicit ShortReadFiles(std::size_t limit) : limit_(limit) {}
  long Read(int handle, char* buffer, std::size_t size) override {
    return FakeFiles::Read(handle, buffer, limit_ == 0 ? size : std::min(size, limit_));
  }

 private:
  std::size_t limit_;
};

struct ExpectedScan {
  std::int32_t lineCounter = 0;
  int spinnerSteps = 0;
  StubFlags flags;
  std::string report;
  int failure = 0;
  std::uint64_t lineFeeds = 0;
};

bool Holds(std::string_view line, std::string_view pattern) {
  return line.find(pattern) != std::string_view::npos;
}

void ExpectConflict(ExpectedScan& expected, StubKind kind, std::string_view stubColumn,
                    std::string_view workingLine) {
  expected.flags[kind] = false;
  expected.report += CountFieldText(expected.lineCounter);
  expected.report += stubColumn;
  expected.report += "  ";
  expected.report += workingLine;
  expected.report += "\r\n";
}

void ExpectRules(ExpectedScan& expected, std::string_view line) {
  if (!Holds(line, "FOR INPUT ") && Holds(line, "INPUT ")) {
    ExpectConflict(expected, StubNamed("NOFLTIN"), "  NOFLTIN  ", line);
    ExpectConflict(expected, StubNamed("NOEDIT"), "  NOEDIT   ", line);
  }
  if (Holds(line, "VAL(")) ExpectConflict(expected, StubNamed("NOFLTIN"), "  NOFLTIN  ", line);
  if (Holds(line, "READ ")) ExpectConflict(expected, StubNamed("NOFLTIN"), "  NOFLTIN  ", line);
  if (Holds(line, "LPT1: ") || Holds(line, "LPRINT")) {
    ExpectConflict(expected, StubNamed("NOLPT"), "  NOLPT    ", line);
  }
  if (Holds(line, "COM1:") || Holds(line, "COM2:")) {
    ExpectConflict(expected, StubNamed("NOCOM"), "  NOCOM    ", line);
  }
}

// The scan as the line-end table reads it, one byte at a time.
ExpectedScan ExpectScan(std::string_view source) {
  ExpectedScan expected;
  std::size_t next = 0;
  auto atEnd = [&] { return next == source.size() || source[next] == '\x1A'; };
  while (!atEnd()) {
    std::string line;
    bool afterLineFeed = false;
    while (!atEnd()) {
      char byte = source[next++];
      if (byte == '\r' && !afterLineFeed) {
        if (next < source.size() && source[next] == '\n') ++next;
        break;
      }
      if (byte == '\0') {
        afterLineFeed = false;
        continue;
      }
      // The reader fails as the line grows past its limit, so only the LFs
      // before it are read.
      if (byte == '\n' && line.size() < kLongestReadLine) ++expected.lineFeeds;
      line.push_back(byte);
      afterLineFeed = byte == '\n';
    }
    if (line.size() > kLongestReadLine) {
      expected.failure = kLineTooLong;
      return expected;
    }
    ++expected.lineCounter;
    std::size_t start = line.find_first_not_of(' ');
    std::string working = start == std::string::npos ? std::string() : line.substr(start);
    if (working.size() < 2) continue;
    for (char& c : working) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (working[0] == '\'' || working.compare(0, 3, "REM") == 0) continue;
    ++expected.spinnerSteps;
    ExpectRules(expected, working);
  }
  return expected;
}

}  // namespace
}  // namespace vornalix

namespace vornalix {
namespace {

// One scan of the source: with the fast path, or line by line. Returns
// what the scan noted for the notes after the run.
NoteTally CheckScan(std::size_t readLimit, const std::string& source, bool lineByLine,
                    const ExpectedScan& expected) {
  ShortReadFiles files(readLimit);
  files.AddFile("/work/PROG.BAS", source);
  ChannelTable channels;
  channels.files = &files;
  OpenForReading(channels, 1, "PROG.BAS");
  CaptureDestination report;
  ErrorRegion region = ErrorRegion::kScan;
  int spinnerSteps = 0;
  ReportSink sink(report, [&](int steps) { spinnerSteps += steps; });
  ScanState state{channels, sink, region};
  int failure = 0;
  try {
    if (lineByLine) {
      while (!SourceAtEnd(channels, kSourceChannel)) ScanNextLine(state);
    } else {
      ScanSource(state, ParallelSettings{});
    }
  } catch (const RunTimeError& error) {
    failure = error.number;
  }
  Require(failure == expected.failure, "the scan fails exactly on a line that is too long");
  Require(state.lineCounter == expected.lineCounter, "every line read is counted once");
  Require(spinnerSteps == expected.spinnerSteps, "the spinner steps once per line tested");
  Require(state.flags.usable == expected.flags.usable, "the flags are those of the rules");
  Require(report.text == expected.report, "the conflict lines are those of the rules");
  Require(state.lineFeedsInLines == expected.lineFeeds, "every LF read into a line is counted");
  Require((failure == kLineTooLong) == (state.longLineBytes > kLongestReadLine) &&
              state.longLineBytes <= source.size(),
          "a line too long leaves what was read of it, more than a line holds");
  if (!lineByLine) {
    Require(source.empty() ? !state.firstByte.has_value()
                           : state.firstByte == static_cast<unsigned char>(source.front()),
            "the first byte of the source is kept");
  }
  Require(state.notes.noted == NotedCount(state.notes), "the notes count what they hold");
  CloseAllChannels(channels);
  Require(files.OpenHandles() == 0, "closing all channels leaves no file open");
  return state.notes;
}

// The parallel pass and the sequential one over the source, in blocks and
// segments of a few bytes (of a few dozen blocks for a long source), with
// a read failing at a place of the file.
void CheckParallelPass(std::uint8_t knob, const std::string& source) {
  ParallelSettings settings;
  settings.workers = 1 + (knob / 3) % 3;
  settings.segmentBlocks = 1 + knob % 3;
  settings.segmentsInFlight = (knob / 9) % 4;
  settings.leastSegments = 1;
  // A long source in fewer, longer blocks, so that each input runs soon.
  const std::size_t blockSize = std::max<std::size_t>(8 + knob % 29, source.size() / 64);
  const int faultKind = (knob / 36) % 4;
  const std::size_t faultAt = source.empty() ? 0 : (knob * 2654435761u) % source.size();
  ScanSetUp setUp = [&](ChannelScan& fixture) {
    if (faultKind > 0)
      fixture.files.FailReadsAt(kScannedSource, faultAt, faultKind == 3 ? 0 : EIO, faultKind >= 2);
  };
  ScanRun run{source, blockSize, setUp, true};
  ScanResult sequential =
      RunScan(run, [](ScanState& state) { ScanSource(state, ParallelSettings{}); });
  ScanResult parallel = RunScan(run, [&](ScanState& state) { ScanSource(state, settings); });
  Require(parallel == sequential, "the parallel pass gives what the sequential pass gives");
}

}  // namespace
}  // namespace vornalix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornalix;
  if (size == 0) return 0;
  std::size_t readLimit = data[0];
  std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);
  ExpectedScan expected = ExpectScan(source);
  NoteTally fastPath = CheckScan(readLimit, source, false, expected);
  NoteTally lineByLine = CheckScan(readLimit, source, true, expected);
  Require(fastPath == lineByLine, "the fast path notes what the line-by-line path notes");
  CheckParallelPass(data[0], source);
  return 0;
}
