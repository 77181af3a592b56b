#pragma once
// Where output statements go: the console or a file channel.

#include <initializer_list>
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
  // The items that are not empty, one after the other, then the line end.
  // A destination may take them in one go.
  virtual void PutItemLine(std::initializer_list<std::string_view> items) {
    for (std::string_view item : items) {
      if (!item.empty()) PutItem(item);
    }
    PutLineEnd();
  }
};

}  // namespace vornalix
