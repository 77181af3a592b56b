#pragma once
// The signals that matter while the program holds a terminal. Those that
// end the program must let it restore the terminal first. A continue after
// a stop means the terminal has been in other hands and must be taken
// again and drawn again; a change of the window's size means it must be
// drawn again. The handlers for these two only note the signal and write a
// byte to a wake-up pipe, so that a wait which watches the pipe too cannot
// miss one, not even one that arrives just before the wait.

#include <signal.h>

namespace vornalix {

// For every signal whose default action ends the process (apart from those
// the program ignores or keeps as break keys), the real-time ones too, and
// that was not ignored when the program started: calls restore, then ends
// the program as the signal would have. However many of them arrive, on
// whichever threads, restore is called once, and the program ends by the
// first one taken. restore must be safe in a signal handler.
void CatchEndingSignals(void (*restore)());

// Blocks in the calling thread the ending signals that come from outside
// the program (all but those a thread raises at its own fault); saved gets
// the mask it had. A thread started meanwhile keeps them blocked, so that
// the main thread takes them.
void BlockOutsideEndingSignals(sigset_t& saved);

// Installs the handlers for SIGCONT and SIGWINCH and makes the wake-up
// pipe; once. 0 or an errno value.
int WatchTerminalSignals();

// The reading end of the wake-up pipe, readable while a byte for a noted
// signal waits in it; -1 when nothing is watched.
int WakeUpFd();
// Empties the wake-up pipe. The notes stay until they are taken.
void DrainWakeUps();

// Each note is taken by one reader: true when its signal arrived since the
// note was last taken.
bool TakeContinuedForModes();   // the terminal's mode must be set again
bool TakeContinuedForScreen();  // the screen must be drawn again
bool TakeResized();

}  // namespace vornalix
