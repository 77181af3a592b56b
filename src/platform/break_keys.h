#pragma once
// The terminal's break keys, interrupt (Ctrl-C), quit (Ctrl-\) and
// suspend (Ctrl-Z), are switched off for the run and set back to their
// earlier handling on the way out.

#include <signal.h>

namespace vornalix {

struct BreakKeySettings {
  struct sigaction interrupt {};
  struct sigaction quit {};
  struct sigaction suspend {};
  bool saved = false;
};

BreakKeySettings DisableBreakKeys();
void RestoreBreakKeys(BreakKeySettings& settings);

}  // namespace vornalix
