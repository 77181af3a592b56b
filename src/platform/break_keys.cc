/*
 * Ignores SIGINT, SIGQUIT and SIGTSTP and keeps their earlier actions in the caller's settings,
 * which RestoreBreakKeys needs back.
 */
#include "platform/break_keys.h"

namespace vornalix {

BreakKeySettings DisableBreakKeys() {
  BreakKeySettings settings;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  bool interruptSaved = sigaction(SIGINT, &ignore, &settings.interrupt) == 0;
  bool quitSaved = sigaction(SIGQUIT, &ignore, &settings.quit) == 0;
  bool suspendSaved = sigaction(SIGTSTP, &ignore, &settings.suspend) == 0;
  settings.saved = interruptSaved && quitSaved && suspendSaved;
  return settings;
}

void RestoreBreakKeys(BreakKeySettings& settings) {
  if (!settings.saved) return;
  sigaction(SIGINT, &settings.interrupt, nullptr);
  sigaction(SIGQUIT, &settings.quit, nullptr);
  sigaction(SIGTSTP, &settings.suspend, nullptr);
  // A second call with the same settings then changes nothing, so handling set up since stays.
  settings.saved = false;
}

}  // namespace vornalix
