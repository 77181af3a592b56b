#pragma once
// A whole run of the program over an in-memory file system, scripted
// redirected input and collected output, with a fixed clock.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "console/redirected_console.h"
#include "driver/run_program.h"
#include "support/byte_streams.h"
#include "support/fake_files.h"
#include "support/fake_host_facts.h"
#include "support/fixed_clock.h"

namespace vornalix {

struct DriverRun {
  FakeFiles files;
  FakeHostFacts facts;
  std::string notes;  // the lines that wait for the end of the run
  FixedClock clock{CalendarDate{2026, 3, 7}, TimeOfDay{9, 5, 3, 20}};
  CollectedOutput output;
  std::size_t consumed = 0;  // input bytes the run took
  // The report's batches; kChannelBufferSize makes each disk write a call.
  std::size_t writeBatchSize = kWriteBatchSize;

  // Runs the program with the typed bytes, and the name given when there
  // is one; returns the exit status.
  int Run(const std::string& typed, bool interactive = false,
          std::optional<std::string> given = std::nullopt) {
    ScriptedInput input(typed);
    ByteKeySource keys(input);
    RedirectedConsole console(output, keys);
    Environment environment{files, clock, console, interactive, &notes, given, &facts};
    environment.writeBatchSize = writeBatchSize;
    int status = RunProgram(environment);
    console.Finish();
    consumed = input.Consumed();
    return status;
  }
};

class DriverRunTest : public ::testing::Test {
 protected:
  int Run(const std::string& typed, bool interactive = false,
          std::optional<std::string> given = std::nullopt) {
    run_.writeBatchSize = writeBatchSize_;
    int status = run_.Run(typed, interactive, given);
    consumed_ = run_.consumed;
    return status;
  }
  std::string Screen() const { return output_.text; }

  DriverRun run_;
  FakeFiles& files_ = run_.files;
  FakeHostFacts& facts_ = run_.facts;
  std::string& notes_ = run_.notes;
  FixedClock& clock_ = run_.clock;
  CollectedOutput& output_ = run_.output;
  std::size_t consumed_ = 0;  // input bytes the run took
  // The report's batches; kChannelBufferSize makes each disk write a call.
  std::size_t writeBatchSize_ = kWriteBatchSize;
};

}  // namespace vornalix
