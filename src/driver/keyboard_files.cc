/*
 * Keeps a list of the handles that the keyboard open gave out; a read looks its handle up there to
 * learn whether the console must be served first, and a close takes the handle off again.
 */
#include "driver/keyboard_files.h"

#include <algorithm>

namespace vornalix {

bool KeyboardFiles::IsKeyboard(int handle) const {
  return std::find(keyboardHandles_.begin(), keyboardHandles_.end(), handle) !=
         keyboardHandles_.end();
}

int KeyboardFiles::OpenKeyboard() {
  int handle = ForwardingFiles::OpenKeyboard();
  if (handle >= 0) keyboardHandles_.push_back(handle);
  return handle;
}

long KeyboardFiles::Read(int handle, char* buffer, std::size_t size) {
  if (!IsKeyboard(handle)) return ForwardingFiles::Read(handle, buffer, size);
  if (std::size_t unused = console_.TakeUnusedInput(buffer, size); unused > 0)
    return static_cast<long>(unused);
  console_.AwaitKeyboardInput();
  return ForwardingFiles::Read(handle, buffer, size);
}

int KeyboardFiles::Close(int handle) {
  // Forgotten even if the close below fails; a number left here would send a later file's reads
  // through the console.
  keyboardHandles_.erase(std::remove(keyboardHandles_.begin(), keyboardHandles_.end(), handle),
                         keyboardHandles_.end());
  return ForwardingFiles::Close(handle);
}

}  // namespace vornalix
