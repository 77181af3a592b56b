/*
 * The input hands out a fixed string byte by byte and the output appends to a string, counting
 * flushes.
 */
#pragma once
// Standard input and output doubles: scripted input bytes, collected output.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/std_streams.h"

namespace vornalix {

class ScriptedInput : public ByteInput {
 public:
  explicit ScriptedInput(std::string bytes) : bytes_(std::move(bytes)) {}
  int ReadByte() override {
    if (position_ >= bytes_.size()) return -1;
    // Without the cast, a byte 0xFF could come out as -1 where char is signed and look like the
    // end.
    return static_cast<unsigned char>(bytes_[position_++]);
  }
  std::size_t Consumed() const { return position_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

class CollectedOutput : public ByteOutput {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  void Flush() override { ++flushes; }
  std::string text;
  int flushes = 0;
};

}  // namespace vornalix
