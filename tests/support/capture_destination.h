#pragma once
// An output destination that keeps what is written: the bytes as a file
// would hold them (line ends as CR LF) and each item on its own.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "textio/output_destination.h"

namespace vornalix {

class CaptureDestination : public OutputDestination {
 public:
  void PutItem(std::string_view bytes) override {
    if (beforeEachWrite) beforeEachWrite();
    text.append(bytes);
    items.emplace_back(bytes);
  }
  void PutLineEnd() override {
    if (beforeEachWrite) beforeEachWrite();
    text.append("\r\n");
    ++lineEnds;
  }

  std::string text;
  std::vector<std::string> items;
  int lineEnds = 0;
  // Called before every item and line end, e.g. to look at the run state
  // while a statement is written or to make a write fail.
  std::function<void()> beforeEachWrite;
};

}  // namespace vornalix
