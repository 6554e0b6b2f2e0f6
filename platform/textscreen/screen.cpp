// Where the screen is, the two pages of video memory and the BIOS video services.
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/host/machine.h"
#include "platform/textscreen/terminal.h"
#include "platform/textscreen/textscreen.h"

namespace textscreen {
namespace {

constexpr std::uint16_t kBlank = 0x0720;
constexpr std::int64_t kFlushIntervalNs = 30'000'000;

struct ScreenState {
  bool decided = false;
  bool memoryOnly = false;
  Display chosen = Display::Memory;
  CellPage mono, colour;  // the pages this process keeps (under the host, the hidden one only)
  std::uint8_t cursorRow = 0, cursorColumn = 0;
  std::uint16_t cursorShape = 0x0607;
  std::int64_t lastFlush = 0;

  ScreenState() {
    std::fill(&mono[0][0], &mono[0][0] + kRows * kColumns, kBlank);
    std::fill(&colour[0][0], &colour[0][0] + kRows * kColumns, kBlank);
  }
};

ScreenState& state() {
  static ScreenState s;
  return s;
}

std::int64_t nowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

Display decide() {
  const char* fd = std::getenv(host::kMachineFdVariable);
  std::string error;
  if (fd && *fd && host::attachMachine(error)) return Display::Machine;
  if (!state().memoryOnly && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return Display::Terminal;
  return Display::Memory;
}

bool monoDisplay() { return (equipmentWord() & 0x30) == 0x30; }
std::uint16_t shownSegment() { return monoDisplay() ? kMonoSegment : kColourSegment; }

CellPage& shownPage() {
  if (host::MachineSegment* m = host::machine()) return m->textScreen;
  return monoDisplay() ? state().mono : state().colour;
}

// The page at `segment`, or null for memory where no page lies.
CellPage* pageAt(std::uint16_t segment) {
  if (segment == shownSegment()) return &shownPage();
  if (segment == kMonoSegment) return &state().mono;
  if (segment == kColourSegment) return &state().colour;
  return nullptr;
}

// The shown page or the cursor changed: the terminal catches up now and then, and before key reads.
void changed() {
  if (display() != Display::Terminal) return;
  if (nowNs() - state().lastFlush >= kFlushIntervalNs) flush();
}

}  // namespace

Display display() {
  if (host::machine()) return Display::Machine;
  ScreenState& s = state();
  if (!s.decided) {
    s.chosen = decide();
    s.decided = true;
  }
  return s.chosen == Display::Machine && !host::machine() ? Display::Memory : s.chosen;
}

std::string screenProblem() {
  const Display shown = display();
  if (shown == Display::Machine || (shown == Display::Memory && state().memoryOnly)) return {};
  if (shown == Display::Memory) return "standard input and output are not a terminal";
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  if (size.ws_col >= kColumns && size.ws_row >= kRows) return {};
  return "the terminal is " + std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row) + ", at least " +
         std::to_string(kColumns) + " x " + std::to_string(kRows) + " is needed";
}

void useMemoryScreen() {
  ScreenState& s = state();
  s.memoryOnly = true;
  if (s.decided && s.chosen == Display::Terminal) closeTerminal();
  if (s.chosen != Display::Machine) {
    s.chosen = Display::Memory;
    s.decided = true;
  }
}

std::uint16_t readCell(std::uint16_t segment, std::uint16_t offset) {
  CellPage* page = pageAt(segment);
  if (!page || offset >= kPageBytes || offset % 2) return 0;
  return (*page)[offset / 160][offset % 160 / 2];
}

void writeCell(std::uint16_t segment, std::uint16_t offset, std::uint16_t cell) {
  CellPage* page = pageAt(segment);
  if (!page || offset >= kPageBytes || offset % 2) return;
  (*page)[offset / 160][offset % 160 / 2] = cell;
  if (page == &shownPage()) changed();
}

std::uint16_t equipmentWord() {
  if (host::MachineSegment* m = host::machine()) return m->bios.equipment;
  return 0x0020;
}

void setCursorPosition(std::uint8_t row, std::uint8_t column) {
  if (host::MachineSegment* m = host::machine()) {
    m->textCursorRow = row;
    m->textCursorColumn = column;
    return;
  }
  state().cursorRow = row;
  state().cursorColumn = column;
  changed();
}

std::uint8_t cursorRow() {
  if (host::MachineSegment* m = host::machine()) return static_cast<std::uint8_t>(m->textCursorRow);
  return state().cursorRow;
}

std::uint8_t cursorColumn() {
  if (host::MachineSegment* m = host::machine()) return static_cast<std::uint8_t>(m->textCursorColumn);
  return state().cursorColumn;
}

void setCursorShape(std::uint8_t start, std::uint8_t end) {
  state().cursorShape = static_cast<std::uint16_t>(start << 8 | end);
  changed();
}

std::uint16_t cursorShape() { return state().cursorShape; }

void scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
              std::uint8_t bottom, std::uint8_t right) {
  bottom = std::min<std::uint8_t>(bottom, kRows - 1);
  right = std::min<std::uint8_t>(right, kColumns - 1);
  if (top > bottom || left > right) return;
  CellPage& page = shownPage();
  const int height = bottom - top + 1;
  const int shift = lines == 0 || lines > height ? height : lines;
  const auto blank = static_cast<std::uint16_t>(attribute << 8 | ' ');
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      page[row][column] = row + shift <= bottom ? page[row + shift][column] : blank;
  changed();
}

void flush() {
  ScreenState& s = state();
  if (display() != Display::Terminal) return;
  if (!terminalOpen() && !openTerminal()) {
    s.chosen = Display::Memory;  // the terminal cannot be used: keep the screen in memory
    return;
  }
  drawTerminal(shownPage(), s.cursorRow, s.cursorColumn, s.cursorShape);
  s.lastFlush = nowNs();
}

void closeScreen() { closeTerminal(); }

}  // namespace textscreen
