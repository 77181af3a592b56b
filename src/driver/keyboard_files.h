#pragma once
// The host files as the run sees them. The keyboard read as a file (the
// KYBD: source) shares standard input with the console's keys, so its reads
// go by the console: first the bytes the keys have read ahead and not used
// (typed after the answer's Enter, say); else the console puts out what has
// been written (the rule line, the spinner) and waits for input, drawing the
// screen again at a continue or a resize, and then the read is made. Every
// other call goes to the host files unchanged.

#include <cstddef>
#include <vector>

#include "console/console.h"
#include "platform/forwarding_files.h"
#include "platform/host_files.h"

namespace vornalix {

class KeyboardFiles : public ForwardingFiles {
 public:
  KeyboardFiles(HostFiles& files, Console& console) : ForwardingFiles(files), console_(console) {}

  int OpenKeyboard() override;
  long Read(int handle, char* buffer, std::size_t size) override;
  int Close(int handle) override;

 private:
  bool IsKeyboard(int handle) const;

  Console& console_;
  std::vector<int> keyboardHandles_;
};

}  // namespace vornalix
