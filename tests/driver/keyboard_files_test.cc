// The host files as the run sees them: the keyboard read as a file goes by
// the console, first with the bytes its keys have read ahead, then with a
// wait of the console before each read; every other file is left alone.

#include "driver/keyboard_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/redirected_console.h"
#include "support/byte_streams.h"
#include "support/fake_files.h"

namespace vornalix {
namespace {

// Keys that hold some bytes read ahead, and count the waits for input.
class KeysReadAhead : public KeySource {
 public:
  std::optional<Key> NextKey() override { return std::nullopt; }
  std::size_t TakeUnused(char* buffer, std::size_t size) override {
    std::size_t count = std::min(size, unused.size());
    unused.copy(buffer, count);
    unused.erase(0, count);
    return count;
  }
  bool AwaitInput() override {
    ++waits;
    return false;
  }
  std::string unused;
  int waits = 0;
};

class KeyboardFilesTest : public ::testing::Test {
 protected:
  std::string ReadAll(int handle, std::size_t blockSize, std::vector<int>& waitsAtRead) {
    std::string text;
    std::vector<char> block(blockSize);
    for (;;) {
      long count = files_.Read(handle, block.data(), block.size());
      waitsAtRead.push_back(keys_.waits);
      if (count <= 0) return text;
      text.append(block.data(), static_cast<std::size_t>(count));
    }
  }

  FakeFiles host_;
  CollectedOutput output_;
  KeysReadAhead keys_;
  RedirectedConsole console_{output_, keys_};
  KeyboardFiles files_{host_, console_};
};

// The bytes typed after the answer come first, block by block, without a
// wait; then each read of standard input waits first.
TEST_F(KeyboardFilesTest, TheKeyboardGivesTheBytesReadAheadFirstAndWaitsBeforeEachRead) {
  keys_.unused = "INPUT A$\r";
  host_.SetKeyboardInput("PRINT\r\x1a");
  int handle = files_.OpenKeyboard();
  ASSERT_GE(handle, 0);
  output_.text = "prompt";
  std::vector<int> waitsAtRead;
  EXPECT_EQ(ReadAll(handle, 4, waitsAtRead), "INPUT A$\rPRINT\r\x1a");
  // Three blocks from the keys, then two from the input and its end.
  EXPECT_EQ(waitsAtRead, (std::vector<int>{0, 0, 0, 1, 2, 3}));
  EXPECT_GE(output_.flushes, 3) << "what was written is put out before each wait";
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_EQ(host_.OpenHandles(), 0u);
}

TEST_F(KeyboardFilesTest, AFileIsReadAsItIsAndAHandleClosedIsNoKeyboardAnyMore) {
  host_.AddFile("PROG.BAS", "CLS\r\n");
  keys_.unused = "typed";
  int keyboard = files_.OpenKeyboard();
  ASSERT_EQ(files_.Close(keyboard), 0);
  int file = files_.OpenForReading("PROG.BAS");
  ASSERT_GE(file, 0);
  std::vector<int> waitsAtRead;
  EXPECT_EQ(ReadAll(file, 64, waitsAtRead), "CLS\r\n");
  EXPECT_EQ(keys_.waits, 0);
  EXPECT_EQ(keys_.unused, "typed");
  files_.Close(file);
}

}  // namespace
}  // namespace vornalix
