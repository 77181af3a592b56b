#pragma once
// Draws the screen model on a terminal: code page 437 glyphs as UTF-8, the
// 16 text colours, only the cells that changed, the terminal's own
// autowrap off. The 80x25 screen takes the top-left corner of a larger
// terminal; a smaller one shows the part that fits while the program runs
// and gets the final screen as plain rows at the end, so that nothing is
// left cut or garbled.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_console.h"
#include "platform/terminal.h"

namespace vornalix {

// What the renderer needs of the terminal, so that tests can stand in for
// it.
class TerminalPort {
 public:
  virtual ~TerminalPort() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual TerminalSize Size() = 0;
  virtual std::int64_t NowMilliseconds() = 0;
  // What to write should the program end before the renderer's Finish.
  virtual void SetExitText(std::string_view text) = 0;
  // Puts the terminal's saved modes back.
  virtual void EndSession() = 0;
  // What happened to the terminal since the last call; a terminal
  // continued after a stop is in raw mode again when this returns.
  virtual TerminalEvents TakeEvents() = 0;
};

// The terminal on a file descriptor.
class FdTerminalPort : public TerminalPort {
 public:
  explicit FdTerminalPort(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;
  TerminalSize Size() override;
  std::int64_t NowMilliseconds() override;
  void SetExitText(std::string_view text) override;
  void EndSession() override;
  TerminalEvents TakeEvents() override;

 private:
  int fd_;
};

// About 30 frames a second at most while the model keeps changing.
constexpr std::int64_t kFrameIntervalMilliseconds = 33;
// Reading the clock costs more than a change of the model. While changes
// come faster than one a millisecond, the clock is read only every so many
// of them, up to this many; as soon as they slow down, at every change
// again.
constexpr int kMostChangesPerClockRead = 32;

// What the terminal shows, as far as the renderer has drawn it.
struct TerminalView {
  std::array<ScreenCell, kScreenRows * kScreenColumns> cells{};
  bool cleared = false;  // false until the first frame has cleared the terminal
  TerminalSize size;
  int cursorRow = 0;  // the terminal's cursor; 0 when not known
  int cursorColumn = 0;
  bool cursorShown = true;  // as the program found it
  int foreground = -1;      // the colours last selected; -1 when not known
  int background = -1;
  bool bellPending = false;
  std::int64_t lastFrameMilliseconds = 0;
  bool anyFrame = false;
};

// The bytes that bring the terminal from the view to the model; updates
// the view. Empty when nothing is to be drawn.
void BuildFrame(const ConsoleScreen& screen, TerminalView& view, TerminalSize size,
                std::string& out);
// Ends the program's drawing: the last changes, autowrap back on, default
// colours, the cursor shown where the model's cursor stands. On a terminal
// smaller than the screen, the whole final screen is written again as rows
// that the terminal wraps and scrolls itself.
std::string ClosingText(const ConsoleScreen& screen, TerminalView& view, TerminalSize size);
// For an end by a signal between frames: the modes of ClosingText and the
// cursor at the start of the row below everything shown.
std::string InterruptedExitText(const ConsoleScreen& screen, TerminalSize size);

// Each frame first asks the port what happened to the terminal. After a
// stop and continue, or a change of the window's size, the terminal may
// show anything: the renderer forgets what it has drawn, and the frame
// starts over with the modes, a cleared terminal and every cell.
class TerminalRenderer : public ScreenRenderer {
 public:
  explicit TerminalRenderer(TerminalPort& port) : port_(port) {}
  void Changed(const ConsoleScreen& screen) override;
  void Present(const ConsoleScreen& screen) override;
  void Bell() override { view_.bellPending = true; }
  void Finish(const ConsoleScreen& screen) override;

  const TerminalView& View() const { return view_; }

 private:
  void Draw(const ConsoleScreen& screen, std::int64_t now);
  // Forgets the view when the terminal may no longer show it.
  void TakeEvents();

  // Whether the change is one at which the clock is read.
  bool ClockReadDue();

  TerminalPort& port_;
  TerminalView view_;
  int changesPerClockRead_ = 1;
  int changesSinceClockRead_ = 0;
  std::int64_t lastClockRead_ = 0;
  std::string frame_;  // reused for every frame
  bool finished_ = false;
};

}  // namespace vornalix
