// The PC's 80 x 25 text screen: video memory, the BIOS video services the text-mode programs call, and
// the keyboard they read, wherever the program runs.
//
// Where the screen is, decided when a program first uses it:
//   Machine   under the machine host (a machine is attached, or IK_MACHINE_FD names one): the cells are
//             the machine's text screen, which the host shows while graphics mode is off and a headless
//             script's textdump writes; keys come from the machine's BIOS keyboard.
//   Terminal  standard input and output are a terminal: the cells are drawn on it (alternate screen,
//             CP437 shown as UTF-8, PC attributes as colours, only changed cells redrawn), keys are read
//             raw and decoded into BIOS key words; the terminal is put back on every exit path.
//   Memory    neither: the cells stay in memory and nothing is shown; a blocking key read gives Esc, so a
//             program never waits for a key nobody can press, and a key poll finds none.
//
// Video memory: two pages of 80 x 25 cells, each cell a word character | attribute << 8 at byte offset
// row x 160 + column x 2, at segment B800h (colour) and B000h (monochrome). The page of the display the
// equipment word reports is the one shown; the other is memory that no display shows. Accesses beyond
// the 4000 bytes of a page are dropped (reads give 0).
//
// Ctrl-C and Ctrl-Break: a program may hook the two break vectors. On the terminal SIGINT (the terminal's
// Ctrl-C) calls the Ctrl-C vector; under the host the key words 2E03h (Ctrl-C) and 0000h (Ctrl-Break, as
// the BIOS stores it) call the Ctrl-C or Ctrl-Break vector and are taken out of the keyboard buffer.
// Without a hook a SIGINT ends the program (terminal put back) and the two keys are ordinary keys.
#pragma once

#include <cstdint>
#include <string>

namespace textscreen {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr std::uint16_t kPageBytes = kColumns * kRows * 2;
inline constexpr std::uint16_t kColourSegment = 0xB800;
inline constexpr std::uint16_t kMonoSegment = 0xB000;

enum class Display { Machine, Terminal, Memory };

// Where this process's screen is (deciding it on the first call).
Display display();

// For a program that cannot run without its screen and keys: "" when it has them (the machine host, a
// terminal of at least 80 x 25, or a screen kept in memory on purpose), else what is missing, for the
// program to say on standard error before it exits non-zero ("standard input and output are not a
// terminal"; "the terminal is 60 x 20, at least 80 x 25 is needed").
std::string screenProblem();

// Keeps the screen in memory from now on, whatever the standard streams are (tests, and programs that
// must leave the terminal alone). Ignored under the machine host.
void useMemoryScreen();

// Video memory.
std::uint16_t readCell(std::uint16_t segment, std::uint16_t offset);
void writeCell(std::uint16_t segment, std::uint16_t offset, std::uint16_t cell);

// INT 11h: the equipment word; bits 4 and 5 give the display at start (11b: 80 x 25 monochrome). Without
// a machine it reports 80 x 25 colour (0020h).
std::uint16_t equipmentWord();

// INT 10h function 02h, page 0: the cursor at (row, column); a row of 25 or more puts it off the screen.
void setCursorPosition(std::uint8_t row, std::uint8_t column);
std::uint8_t cursorRow();
std::uint8_t cursorColumn();

// INT 10h function 01h and the BIOS word 0040:0060: cursor start line (high byte) and end line (low
// byte); start line bit 5 hides the cursor. Starts as 0607h.
void setCursorShape(std::uint8_t start, std::uint8_t end);
std::uint16_t cursorShape();

// INT 10h function 06h on the shown page: scrolls the rectangle (top, left)-(bottom, right) up by `lines`,
// filling the freed rows with blanks in `attribute`; 0 lines (or more than the rectangle holds) clears
// it. Corners beyond the screen are taken back to its edge.
void scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
              std::uint8_t bottom, std::uint8_t right);

// INT 16h functions 01h and 00h: key words scan code << 8 | ASCII (ASCII 0 for an extended key).
bool keyWaiting(std::uint16_t* key = nullptr);
std::uint16_t waitKey();
// INT 21h function 07h: a key's character without echo; an extended key gives 0, then its scan code.
std::uint8_t dosReadKey();

// The break vectors (INT 23h Ctrl-C, INT 1Bh Ctrl-Break). A handler may run from a signal handler: it
// must only store to a lock-free atomic or a volatile sig_atomic_t.
enum class BreakVector { CtrlC, CtrlBreak };
using BreakHandler = void (*)();
BreakHandler breakVector(BreakVector vector);
void setBreakVector(BreakVector vector, BreakHandler handler);

// Terminal: brings the terminal up to date now (drawing is otherwise done before every key read and at
// most every few hundredths of a second while cells change).
void flush();

// Terminal: puts the terminal back as it was found (also done at exit and on fatal signals); the next use
// of the screen takes it over again.
void closeScreen();

}  // namespace textscreen
