#pragma once
// Where output statements go: the console or a file channel.

#include <string_view>

namespace vornalix {

class OutputDestination {
 public:
  virtual ~OutputDestination() = default;
  // One item, whole: the console may start a new row first when the item
  // does not fit in the rest of its row; a file takes the bytes unchanged.
  virtual void PutItem(std::string_view bytes) = 0;
  // The line end: CR LF in a file, a new row on the console.
  virtual void PutLineEnd() = 0;
};

}  // namespace vornalix
