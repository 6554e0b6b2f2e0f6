#include "platform/textscreen/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/charset/cp437.h"

namespace textscreen {
namespace {

// Leaves the alternate screen with default colours, a visible default cursor.
constexpr char kRestoreOutput[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1049l";
constexpr char kTakeOverOutput[] = "\x1b[?1049h\x1b[0m\x1b[2J\x1b[?25l";

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalSlots = 32;

// PC colour order (blue, green, cyan, red, ...) to the terminal's (red, green, yellow, blue, ...).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Session {
  bool open = false;
  termios saved{};
  CellPage shown{};
  bool shownValid[kRows][kColumns]{};
  int attribute = -1;         // attribute the terminal draws with now; -1 unknown
  int row = -1, column = -1;  // where the terminal's cursor is; -1 unknown
  int cursorState = -1;       // 0 hidden, 1 underline, 2 block; -1 unknown
  int rows = kRows, columns = kColumns;
};

Session session;
volatile sig_atomic_t restored = 1;   // the saved modes are in place (nothing to put back)
volatile sig_atomic_t resized = 0;
struct sigaction previous[kSignalSlots];
bool handlersInstalled = false;
bool interruptInstalled = false;
struct sigaction previousInterrupt;

// Async-signal-safe: tcsetattr and write only.
void restoreTerminal() {
  if (restored) return;
  restored = 1;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &session.saved);
  ssize_t ignored = write(STDOUT_FILENO, kRestoreOutput, sizeof kRestoreOutput - 1);
  (void)ignored;
}

void onFatalSignal(int signal) {
  restoreTerminal();
  sigaction(signal, &previous[signal], nullptr);
  raise(signal);
}

void onInterrupt(int) {
  if (BreakHandler handler = breakVector(BreakVector::CtrlC)) {
    handler();
    return;
  }
  restoreTerminal();
  sigaction(SIGINT, &previousInterrupt, nullptr);
  raise(SIGINT);
}

void onResize(int) { resized = 1; }

void installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : kFatalSignals) sigaction(signal, &action, &previous[signal]);
  struct sigaction resize {};
  resize.sa_handler = onResize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  std::atexit(closeTerminal);
}

void measure() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    session.rows = size.ws_row;
    session.columns = size.ws_col;
  }
}

void writeAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

void moveTo(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row + 1);
  out += ';';
  appendNumber(out, column + 1);
  out += 'H';
  session.row = row;
  session.column = column;
}

// Foreground: low nibble, bit 3 bright. Background: bits 4..6 (bit 7, blink, is not shown).
void setAttribute(std::string& out, int attribute) {
  const int ink = attribute & 0x0F, paper = (attribute >> 4) & 0x07;
  out += "\x1b[0;";
  appendNumber(out, (ink & 8 ? 90 : 30) + kAnsiColour[ink & 7]);
  out += ';';
  appendNumber(out, 40 + kAnsiColour[paper]);
  out += 'm';
  session.attribute = attribute;
}

void drawCursor(std::string& out, std::uint8_t row, std::uint8_t column, std::uint16_t shape) {
  const bool visible = row < kRows && column < kColumns && row < session.rows && column < session.columns &&
                       !(shape & 0x2000);
  const int state = !visible ? 0 : (shape >> 8 & 0x1F) == 0 ? 2 : 1;
  if (state != session.cursorState) {
    if (state == 0) out += "\x1b[?25l";
    else out += state == 2 ? "\x1b[?25h\x1b[2 q" : "\x1b[?25h\x1b[4 q";
    session.cursorState = state;
  }
  if (visible && (session.row != row || session.column != column)) moveTo(out, row, column);
}

}  // namespace

bool openTerminal() {
  if (session.open) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  termios raw{};
  if (tcgetattr(STDIN_FILENO, &session.saved) != 0) return false;
  raw = session.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VINTR] = 0x03;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  installHandlers();
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
  restored = 0;
  session.open = true;
  session.attribute = session.row = session.column = session.cursorState = -1;
  std::memset(session.shownValid, 0, sizeof session.shownValid);
  measure();
  writeAll(kTakeOverOutput);
  session.cursorState = 0;
  updateInterruptHandler();
  return true;
}

bool terminalOpen() { return session.open; }

void closeTerminal() {
  if (!session.open) return;
  session.open = false;
  restoreTerminal();
  updateInterruptHandler();
}

void drawTerminal(const CellPage& cells, std::uint8_t cursorRow, std::uint8_t cursorColumn, std::uint16_t cursorShape) {
  if (!session.open) return;
  std::string out;
  if (resized) {
    resized = 0;
    measure();
    std::memset(session.shownValid, 0, sizeof session.shownValid);
    out += "\x1b[0m\x1b[2J";
    session.attribute = session.row = session.column = -1;
  }
  const int rows = session.rows < kRows ? session.rows : kRows;
  const int columns = session.columns < kColumns ? session.columns : kColumns;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::uint16_t cell = cells[row][column];
      if (session.shownValid[row][column] && session.shown[row][column] == cell) continue;
      if (session.row != row || session.column != column) moveTo(out, row, column);
      if (session.attribute != cell >> 8) setAttribute(out, cell >> 8);
      charset::appendUtf8(out, charset::cp437ToUnicode(static_cast<std::uint8_t>(cell & 0xFF)));
      session.shown[row][column] = cell;
      session.shownValid[row][column] = true;
      // After the last column the terminal's cursor waits to wrap: its place is not known.
      session.column = column + 1 < session.columns ? column + 1 : -1;
    }
  }
  drawCursor(out, cursorRow, cursorColumn, cursorShape);
  if (!out.empty()) writeAll(out);
}

int readTerminal(std::uint8_t* buffer, int size, int timeoutMs) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, timeoutMs);
  if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
  if (ready < 0) return -1;
  const ssize_t n = read(STDIN_FILENO, buffer, static_cast<std::size_t>(size));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  return n > 0 ? static_cast<int>(n) : -1;
}

void updateInterruptHandler() {
  const bool wanted = session.open || (breakVector(BreakVector::CtrlC) && display() != Display::Machine);
  if (wanted == interruptInstalled) return;
  interruptInstalled = wanted;
  if (!wanted) {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    return;
  }
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInterrupt);
}

}  // namespace textscreen
