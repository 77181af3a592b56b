#pragma once
// A whole run of the program over an in-memory file system, scripted
// redirected input and collected output, with a fixed clock.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "driver/redirected_console.h"
#include "driver/run_program.h"
#include "support/byte_streams.h"
#include "support/fake_files.h"
#include "support/fixed_clock.h"

namespace vornalix {

class DriverRunTest : public ::testing::Test {
 protected:
  // Runs the program with the typed bytes; returns the exit status.
  int Run(const std::string& typed, bool interactive = false) {
    ScriptedInput input(typed);
    ByteKeySource keys(input);
    RedirectedConsole console(output_, keys);
    Environment environment{files_, clock_, console, interactive};
    environment.writeBatchSize = writeBatchSize_;
    int status = RunProgram(environment);
    console.Finish();
    consumed_ = input.Consumed();
    return status;
  }
  std::string Screen() const { return output_.text; }

  FakeFiles files_;
  FixedClock clock_{CalendarDate{2026, 3, 7}, TimeOfDay{9, 5, 3, 20}};
  CollectedOutput output_;
  std::size_t consumed_ = 0;  // input bytes the run took
  // The report's batches; kChannelBufferSize makes each disk write a call.
  std::size_t writeBatchSize_ = kWriteBatchSize;
};

}  // namespace vornalix
