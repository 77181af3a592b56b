// Microbenchmarks of the scan's hot path: the line reader, the pre-filter,
// the conflict rules, the whole sequential scan loop (with its fast path
// for plain lines), the fast path's maps and look at a block alone, and
// the parallel pass's count of a segment's line ends, over
// generated sources of 8 MB held in memory. Each shows the
// bytes of source handled per second; the report goes nowhere and the
// spinner does not turn, so these are the scanner's own costs.
//
//   build/bench/scan_benchmarks [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/block_pass.h"
#include "scanner/chunk_maps.h"
#include "scanner/conflicts.h"
#include "scanner/line_reader.h"
#include "scanner/parallel/line_ends.h"
#include "scanner/parallel/parallel_pass.h"
#include "scanner/report.h"
#include "scanner/rules.h"
#include "scanner/scan.h"
#include "scanner/working_line.h"
#include "source_text.h"
#include "support/channel_lines.h"
#include "support/fake_files.h"

namespace vornalix::bench {

namespace {

constexpr std::size_t kSampleSize = 8 << 20;
constexpr std::uint64_t kSeed = 1;
constexpr std::string_view kSourceName = "BENCH.BAS";
constexpr std::string_view kSourcePath = "/work/BENCH.BAS";

// The inputs worth timing apart: ordinary text, and the extremes of line
// length and of conflicts. The other pathological kinds are single lines.
constexpr std::array<std::string_view, 6> kKindNames = {"basic",    "quiet", "long-lines",
                                                        "lone-crs", "nuls",  "conflicts"};
constexpr std::size_t kBlockSize = 64 * 1024;

class NullDestination : public OutputDestination {
 public:
  void PutItem(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void PutLineEnd() override {}
};

std::string_view KindOf(const benchmark::State& state) {
  return kKindNames[static_cast<std::size_t>(state.range(0))];
}

std::string SampleSource(std::string_view kindName) {
  std::string source;
  GenerateSource(*ParseSourceKind(kindName), kSampleSize, kSeed, [&](std::string_view piece) {
    source += piece;
    return true;
  });
  return source;
}

// The source as an in-memory file, opened on the source channel.
struct SourceOnChannel {
  explicit SourceOnChannel(const std::string& source) {
    files.AddFile(std::string(kSourcePath), source);
    channels.files = &files;
  }
  void Reopen() {
    CloseAllChannels(channels);
    OpenForReading(channels, kSourceChannel, std::string(kSourceName));
  }
  FakeFiles files;
  ChannelTable channels;
};

std::vector<std::string> RawLines(const std::string& source) {
  SourceOnChannel input(source);
  input.Reopen();
  std::vector<std::string> lines;
  std::string rawLine;
  std::uint64_t lineFeeds = 0;
  while (!SourceAtEnd(input.channels, kSourceChannel)) {
    ReadSourceLine(input.channels, kSourceChannel, rawLine, lineFeeds);
    lines.push_back(rawLine);
  }
  return lines;
}

std::vector<std::string> WorkingLines(const std::string& source) {
  std::vector<std::string> lines;
  for (std::string& rawLine : RawLines(source)) {
    if (std::optional<std::string_view> working = PrepareWorkingLine(rawLine)) {
      lines.emplace_back(*working);
    }
  }
  return lines;
}

void FinishState(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
  state.SetLabel(std::string(KindOf(state)));
}

void BM_ReadSourceLine(benchmark::State& state) {
  std::string source = SampleSource(KindOf(state));
  SourceOnChannel input(source);
  std::string rawLine;
  std::uint64_t lineFeeds = 0;
  for (auto _ : state) {
    input.Reopen();
    std::size_t lines = 0;
    while (!SourceAtEnd(input.channels, kSourceChannel)) {
      ReadSourceLine(input.channels, kSourceChannel, rawLine, lineFeeds);
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  FinishState(state, source.size());
}

// The lines are prepared in place again and again: once upper-cased they
// take the same path as the first time.
void BM_PrepareWorkingLine(benchmark::State& state) {
  std::string source = SampleSource(KindOf(state));
  std::vector<std::string> lines = RawLines(source);
  for (auto _ : state) {
    std::size_t kept = 0;
    for (std::string& rawLine : lines) kept += PrepareWorkingLine(rawLine).has_value();
    benchmark::DoNotOptimize(kept);
  }
  FinishState(state, source.size());
}

void BM_CheckConflicts(benchmark::State& state) {
  std::string source = SampleSource(KindOf(state));
  std::vector<std::string> lines = WorkingLines(source);
  ChannelTable channels;
  NullDestination report;
  ReportSink sink(report, [](int) {});
  ErrorRegion region = ErrorRegion::kScan;
  ScanState scan{channels, sink, region};
  for (auto _ : state) {
    for (const std::string& line : lines) CheckConflicts(scan, line);
  }
  FinishState(state, source.size());
}

void BM_ScanSource(benchmark::State& state) {
  std::string source = SampleSource(KindOf(state));
  SourceOnChannel input(source);
  NullDestination report;
  ReportSink sink(report, [](int) {});
  ErrorRegion region = ErrorRegion::kScan;
  ScanState scan{input.channels, sink, region};
  for (auto _ : state) {
    input.Reopen();
    scan.lineCounter = 0;
    ScanSource(scan, ParallelSettings{});
    benchmark::DoNotOptimize(scan.lineCounter);
  }
  FinishState(state, source.size());
}

// The maps alone, 64 KiB at a time.
void BM_MapChunks(benchmark::State& state) {
  std::string source = SampleSource(KindOf(state));
  source.append(2, ' ');
  std::vector<ChunkMap> maps(kBlockSize / kChunkBytes);
  std::size_t chunks = (source.size() - 2) / kChunkBytes;
  for (auto _ : state) {
    for (std::size_t chunk = 0; chunk < chunks; chunk += maps.size()) {
      MapChunks(source.data() + chunk * kChunkBytes, std::min(maps.size(), chunks - chunk),
                maps.data());
      benchmark::DoNotOptimize(maps.data());
    }
  }
  FinishState(state, source.size());
}

// The parallel pass's count of line ends, a segment of 128 KiB at a time.
void BM_FindLineEnds(benchmark::State& state) {
  std::string source = SampleSource(KindOf(state));
  constexpr std::size_t kSegmentSize = 2 * kBlockSize;
  for (auto _ : state) {
    std::int64_t ends = 0;
    for (std::size_t position = 0; position < source.size(); position += kSegmentSize) {
      ends += FindLineEnds(std::string_view(source).substr(position, kSegmentSize))
                  .For(ReaderState::kNormal)
                  .count;
    }
    benchmark::DoNotOptimize(ends);
  }
  FinishState(state, source.size());
}

// The fast path's look at the lines, block by block, without the channel
// and without writing; each block's stretch ends before the line that
// runs into the next block.
void BM_FindPlainStretch(benchmark::State& state) {
  std::string source = SampleSource(KindOf(state));
  PlainStretch stretch;
  for (auto _ : state) {
    std::size_t position = 0;
    std::int32_t lines = 0;
    while (position < source.size()) {
      std::string_view block = std::string_view(source).substr(position, kBlockSize);
      FindPlainStretch(block, 1 << 30, stretch);
      lines += stretch.lines;
      position += stretch.taken > 0 ? stretch.taken : block.size();
    }
    benchmark::DoNotOptimize(lines);
  }
  FinishState(state, source.size());
}

void EachKind(benchmark::internal::Benchmark* benchmark) {
  for (std::size_t kind = 0; kind < kKindNames.size(); ++kind) {
    benchmark->Arg(static_cast<std::int64_t>(kind));
  }
  benchmark->Unit(benchmark::kMillisecond);
}

// The kinds with many lines that reach the rules; lone CRs and NULs give
// none.
void KindsWithStatements(benchmark::internal::Benchmark* benchmark) {
  for (std::string_view name : {"basic", "long-lines", "conflicts"}) {
    auto kind = std::find(kKindNames.begin(), kKindNames.end(), name) - kKindNames.begin();
    benchmark->Arg(static_cast<std::int64_t>(kind));
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadSourceLine)->Apply(EachKind);
BENCHMARK(BM_PrepareWorkingLine)->Apply(KindsWithStatements);
BENCHMARK(BM_CheckConflicts)->Apply(KindsWithStatements);
BENCHMARK(BM_ScanSource)->Apply(EachKind);
BENCHMARK(BM_MapChunks)->Apply(EachKind);
BENCHMARK(BM_FindPlainStretch)->Apply(EachKind);
BENCHMARK(BM_FindLineEnds)->Apply(EachKind);

}  // namespace

}  // namespace vornalix::bench

BENCHMARK_MAIN();
