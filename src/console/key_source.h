#pragma once
// Where typed keys come from.

#include <cstddef>
#include <optional>

#include "console/console.h"
#include "platform/error_numbers.h"

namespace vornalix {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key, or nothing when the input has ended. A key of kind
  // kNothing: the wait ended without a key because the terminal wants the
  // screen drawn again (the program was continued after a stop, or the
  // window changed its size); the console draws and asks again.
  virtual std::optional<Key> NextKey() = 0;
  // After NextKey gave nothing: the errno of the read that failed, or 0
  // when the input really ended.
  virtual int InputError() const { return 0; }
  // Throws away keys typed ahead and not yet read; only a terminal has any.
  virtual void DiscardTypedAhead() {}

  // For the keyboard read as a file, which takes its bytes from the same
  // input. The bytes the source has taken from the input and not used
  // (typed after the answer's Enter, say), up to size; they come first.
  virtual std::size_t TakeUnused(char* /*buffer*/, std::size_t /*size*/) { return 0; }
  // Waits until the input has bytes (or has ended); true when a terminal
  // event (a continue, a resize) ended the wait first. A source with no
  // terminal to watch returns false at once and leaves the waiting to the
  // read.
  virtual bool AwaitInput() { return false; }
};

}  // namespace vornalix
