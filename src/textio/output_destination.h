#pragma once
// Where output statements go: the console or a file channel.

#include <cstddef>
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
  // Whether PutItemLine of items of so many bytes in all is sure to write
  // nothing to the device, which is where a write can fail: true when a
  // buffer takes the line whole.
  virtual bool TakesLineWithoutWriting(std::size_t /*itemBytes*/) const { return false; }
  // The bytes of whole lines, line ends included, that a buffer takes now
  // without writing to the device; 0 when it cannot tell.
  virtual std::size_t RoomWithoutWriting() const { return 0; }
  // Whole lines laid out already, their line ends included, of no more
  // bytes than RoomWithoutWriting: as PutItemLine of each would store them.
  virtual void PutLinesWithoutWriting(std::string_view /*lines*/) {}
};

}  // namespace vornalix
