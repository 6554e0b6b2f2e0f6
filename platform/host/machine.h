// The shared machine segment: everything that outlives one program on the emulated PC.
//
// The machine host (`inkstead`) creates one segment, a memfd, and hands its descriptor to every program
// it starts in the environment variable IK_MACHINE_FD. Each program maps the same pages, so the video
// state and framebuffer, the text screen, the BIOS data, the mouse driver's state and the launcher's texts
// persist across the chain IK.LYT -> IK.PRT -> IK.LYT exactly as the resident drivers keep them on a PC.
//
// What the segment keeps true:
//  1. Only one program runs at a time; it is the single writer of everything except the input fields that
//     the host's window thread feeds (keyboard ring, shift flags, mouse position and buttons), which are
//     atomics.
//  2. Pointers stored in the segment (VideoState's line style, fill pattern and text buffer) point into the
//     memory of the program that stored them. The drawing code resets them whenever a program attaches,
//     so no program ever follows another's pointer.
//  3. The layout is versioned: a segment whose magic or version differs is refused, never reinterpreted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

inline constexpr std::uint32_t kMachineMagic = 0x4B494D53;  // "SMIK"
inline constexpr std::uint32_t kMachineVersion = 2;
inline constexpr const char* kMachineFdVariable = "IK_MACHINE_FD";

inline constexpr int kMaxScreenWidth = 640;
inline constexpr int kMaxScreenHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kMaxCellRows = 30;  // 480 / 16
inline constexpr int kKeyRingSize = 16;  // BIOS keyboard buffer, 16 words
inline constexpr int kButtonRingSize = 16;  // button transitions not yet reported by function 3

// The resident video driver's state table. Field order follows the driver's published offsets (given as
// comments); pointer fields are native pointers into the memory of the program that set them.
struct VideoState {
  std::uint16_t displayMode;          // 00h: BIOS display mode; 8 needs the mouse reset for that mode
  std::uint16_t graphicsOn;           // 02h: graphics mode already on
  std::uint16_t screenWidth;          // 04h
  std::uint16_t screenHeight;         // 06h
  std::uint16_t resolutionX;          // 08h: dots per inch
  std::uint16_t resolutionY;          // 0Ah
  std::uint16_t dotSizeX;             // 0Ch: twips per pixel
  std::uint16_t dotSizeY;             // 0Eh
  std::int16_t clipX1;                // 16h: clip rectangle, inclusive; x2/y2 may equal the screen size
  std::int16_t clipY1;                // 18h
  std::int16_t clipX2;                // 1Ah
  std::int16_t clipY2;                // 1Ch
  std::uint16_t colorClass;           // 28h: 3 or more = colour display
  std::uint16_t colorDepth;           // 2Ah: bit planes of a screen image
  std::uint16_t textColumn;           // 30h: text cell column
  std::uint16_t textRow;              // 32h: text cell row
  std::uint16_t textColumns;          // 34h
  std::uint16_t textRows;             // 36h
  std::uint16_t cellWidth;            // 40h: pixels
  std::uint16_t cellHeight;           // 42h
  std::uint8_t* textBuffer;           // 48h: 1-bit render buffer of text mode 0
  std::uint16_t color;                // 4Ah: current colour
  std::uint8_t lineStyleLength;       // 4Eh: bits in the line style word
  const std::uint16_t* lineStyle;     // 4Fh: line style word (null = solid)
  std::uint8_t patternWidth;          // 53h: fill pattern width in bytes
  std::uint8_t patternHeight;         // 54h: fill pattern height in rows
  const std::uint8_t* pattern;        // 55h: 8 x 8 fill pattern (null = none)

  // The driver's own fields, not part of the published table.
  std::uint16_t nominalResolutionX;   // resolution and dot size of the display profile, never zoomed
  std::uint16_t nominalResolutionY;
  std::uint16_t nominalDotSizeX;
  std::uint16_t nominalDotSizeY;
  std::int16_t penX;                  // current point of move-to / line-to
  std::int16_t penY;
};

// A display profile: what function 0 puts into VideoState.
struct DisplayProfile {
  std::uint16_t displayMode;
  std::uint16_t width, height;
  std::uint16_t colorClass, colorDepth;
  std::uint16_t cellWidth, cellHeight;
  std::uint16_t resolutionX, resolutionY;
  std::uint16_t dotSizeX, dotSizeY;
};

inline constexpr DisplayProfile kProfileVga16{0x12, 640, 480, 3, 4, 8, 16, 80, 80, 18, 18};
inline constexpr DisplayProfile kProfileEga16{0x10, 640, 350, 3, 4, 8, 14, 80, 60, 18, 24};
inline constexpr DisplayProfile kProfileMono{0x11, 640, 480, 2, 1, 8, 16, 80, 80, 18, 18};

struct BiosArea {
  std::atomic<std::uint16_t> keyRing[kKeyRingSize];  // ASCII in the low byte, scan code in the high byte
  std::atomic<std::uint16_t> keyHead;                // 0040:001A, index of the next key to read
  std::atomic<std::uint16_t> keyTail;                // 0040:001C, index where the next key goes
  std::atomic<std::uint8_t> shiftFlags;              // 0040:0017: 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt
  std::uint8_t videoModeByte;                        // 0040:0049
  std::uint8_t modelByte;                            // F000:FFFE
  std::uint16_t equipment;                           // INT 11h
  std::atomic<std::uint32_t> ticks;                  // INT 1Ah, 18.2 per second
  std::uint32_t beeps;                               // speaker beeps sounded
  std::uint16_t dosPendingScan;                      // 100h | scan code owed by INT 21h AH=07h; 0 = none
  std::int64_t clockBase;                            // window runs: monotonic ns at tick 0; 0 = not started
  std::uint64_t virtualClock;                        // headless runs: time in 1/64 ticks
};

struct MouseArea {
  std::uint8_t present;                              // 0: no mouse driver
  std::atomic<std::int16_t> x, y;                    // pointer position in screen pixels
  std::atomic<std::uint16_t> buttons;                // bit 0 left, bit 1 right
  std::atomic<std::uint16_t> pressCount, releaseCount;  // left button, since the last query
  std::atomic<std::int16_t> pressX, pressY, releaseX, releaseY;
  std::atomic<std::int16_t> motionX, motionY;        // motion counters, cleared when read
  std::atomic<std::int16_t> wheel;                   // wheel notches turned towards the user (negative: away)
  // Button transitions not yet reported, oldest first: buttons after the change | x << 16 | y << 32. The
  // host appends, function 3 takes; head = tail is empty, and a transition arriving at a full ring is dropped.
  std::atomic<std::uint64_t> transitions[kButtonRingSize];
  std::atomic<std::uint16_t> transitionHead, transitionTail;
  std::int16_t hideLevel;                            // 0 = pointer shown; each hide adds 1
  std::uint16_t shape[32];                           // 16 words screen mask, 16 words cursor mask
  std::int16_t hotX, hotY;
  std::uint16_t shapeIndex;                          // last cursor shape handed over, for tests
};

// What the launcher keeps between programs.
struct LauncherArea {
  std::uint8_t present;                              // 0: no launcher
  char restartText[128];                             // function 1; function 6 reads it back
  char commandTail[128];                             // function 2
  char program[80];                                  // function 5
  std::uint16_t handoffEnd;                          // function 7: how the last hand-off's program ended
  std::uint8_t launcherRecord[66];                   // function 4: folder without drive (64), drive (16-bit)
  std::uint16_t monitorSegment;                      // function 100h: B000h, B800h or 0 (off)
  std::uint16_t monitor[kTextRows][kTextColumns];    // debug monitor cells: character | attribute << 8
  std::uint16_t monitorRow;                          // next line to write
};

// Headless runs: the script is executed by whichever program polls and finds no input pending, so one
// script drives the whole chain; the host checks expect-exit steps when a program ends.
struct ScriptArea {
  std::uint8_t headless;                             // 1: input comes from the script, time is virtual
  char scriptPath[1024];                             // host path of the script
  char outputDir[1024];                              // host folder for screenshots and dumps
  std::uint32_t nextLine;                            // 1-based line of the next step to run
  std::uint32_t nextPart;                            // part of that step to run next (0 = its start)
  std::uint32_t idlePolls;                           // empty polls still owed to an `idle` step
  std::uint8_t settled;                              // 1: a poll has found nothing since the last input
  std::uint64_t emptyPolls;                          // consecutive polls that found nothing to do
  std::uint64_t events;                              // input events delivered so far
  std::int32_t failure;                              // 0, or the exit code a failed step ends the run with
  char failureText[256];
};

struct MachineSegment {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t size;                                // sizeof(MachineSegment) of the creator

  char videoSignature[8];                            // "BBDI" + 0 while the video driver is present
  char launcherSignature[16];                        // "KARDO_INT" + 0 while the launcher is present

  VideoState video;
  DisplayProfile profile;
  std::uint8_t palette[16][3];                       // RGB of each colour index
  std::uint32_t frameCount;                          // bumped by drawing, so the presenter knows to repaint
  std::uint8_t framebuffer[kMaxScreenHeight * kMaxScreenWidth];  // one colour index per pixel

  std::uint16_t textScreen[kTextRows][kTextColumns]; // B800h: character | attribute << 8
  std::uint16_t textCursorRow, textCursorColumn;

  char shadowText[kMaxCellRows][kTextColumns];       // texts drawn on screen, by cell; 0 = none
  std::uint32_t driverCalls[0x22];                   // driver calls by function number

  BiosArea bios;
  MouseArea mouse;
  // Bumped by every key, shift change, pointer move and button change the host feeds in; a program that
  // waits for input sleeps on it (a futex shared by the processes) until it changes.
  std::atomic<std::uint32_t> inputSerial;
  LauncherArea launcher;
  ScriptArea script;
};

struct MachineOptions {
  DisplayProfile profile = kProfileVga16;
  bool videoDriver = true;
  bool launcher = true;
  bool mouse = true;
  std::uint8_t modelByte = 0xFC;
};

// The segment this process is attached to, or null.
MachineSegment* machine();

// Creates a new segment, resets it from the options and attaches this process to it. Returns the
// descriptor (to be inherited by child programs), or -1 with a message in error.
int createMachine(const MachineOptions& options, std::string& error);

// Attaches to the segment named by IK_MACHINE_FD. False, with a message, when the variable is missing or the
// segment is of another layout.
bool attachMachine(std::string& error);

// Unmaps the segment from this process (tests that create several machines).
void detachMachine();

// Input arrived: bumps inputSerial and wakes a program waiting for it.
void signalInput();

// Sleeps until inputSerial differs from `seen` or `timeoutNs` has passed (returns at once when it differs).
void waitForInput(std::uint32_t seen, std::int64_t timeoutNs);

}  // namespace host
