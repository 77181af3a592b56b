#include "driver/output_file_streams.h"

#include <array>

#include "linkbatch/link_batch.h"
#include "platform/dos_names.h"
#include "reasons/program_lines.h"

namespace vornalix {

namespace {

constexpr std::string_view kStandardOutput = "standard output";
constexpr std::string_view kStandardError = "standard error";

// A terminal, a pipe or /dev/null is never one of the outputs, which are
// regular files only.
bool SameRegularFile(const EntryStatus& a, const EntryStatus& b) {
  return a.error == 0 && b.error == 0 && a.kind == EntryKind::kFile && b.kind == EntryKind::kFile &&
         a.device == b.device && a.inode == b.inode;
}

// What the run would open as the output of this name; missing when it
// would create the file, or cannot resolve the name.
EntryStatus OutputFileStatus(HostFiles& files, std::string_view name) {
  HostPath resolved = ResolveDosName(files, name, NameMatch::kWholeNames);
  if (resolved.errorNumber != 0) return EntryStatus{};
  return files.Status(resolved.path);
}

std::string LineFor(std::string_view stream, std::string_view output) {
  Holes holes;
  holes.stream = std::string(stream);
  holes.output = std::string(output);
  std::string line;
  AppendProgramLine(line, Sentence::kStreamOnOutputFile, holes);
  return line;
}

}  // namespace

std::string StreamOnOutputFileLine(HostFiles& files, const StandardStreams& streams) {
  const std::array<std::string_view, 2> outputs = {kReportFileName, kBatchFileName};
  const std::array<EntryStatus, 2> outputFiles = {OutputFileStatus(files, outputs[0]),
                                                  OutputFileStatus(files, outputs[1])};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (SameRegularFile(streams.output, outputFiles[i]))
      return LineFor(kStandardOutput, outputs[i]);
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (SameRegularFile(streams.error, outputFiles[i])) return LineFor(kStandardError, outputs[i]);
  }
  return {};
}

}  // namespace vornalix
