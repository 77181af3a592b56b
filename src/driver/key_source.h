#pragma once
// Where typed keys come from.

#include <optional>

#include "driver/console.h"

namespace vornalix {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key, or nothing when the input has ended. A key of kind
  // kNothing: the wait ended without a key because the terminal wants the
  // screen drawn again (the program was continued after a stop, or the
  // window changed its size); the console draws and asks again.
  virtual std::optional<Key> NextKey() = 0;
  // Throws away keys typed ahead and not yet read; only a terminal has any.
  virtual void DiscardTypedAhead() {}
};

}  // namespace vornalix
