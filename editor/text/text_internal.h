// What the text editor's files share among themselves: key codes and the steps that work under a
// locked EditContext.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "editor/text/text_entry.h"

// Key codes (ASCII, or the scan code x 256).
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyCtrlHyphen = 31;
inline constexpr int kKeyShiftTab = 0x0F00;
inline constexpr int kKeyF1 = 0x3B00, kKeyF2 = 0x3C00, kKeyF3 = 0x3D00, kKeyF4 = 0x3E00, kKeyF5 = 0x3F00;
inline constexpr int kKeyF6 = 0x4000, kKeyF7 = 0x4100, kKeyF8 = 0x4200, kKeyF10 = 0x4400;
inline constexpr int kKeyHome = 0x4700, kKeyUp = 0x4800, kKeyPgUp = 0x4900, kKeyLeft = 0x4B00;
inline constexpr int kKeyRight = 0x4D00, kKeyEnd = 0x4F00, kKeyDown = 0x5000, kKeyPgDn = 0x5100;
inline constexpr int kKeyIns = 0x5200, kKeyDel = 0x5300;
inline constexpr int kKeyShiftF2 = 0x5500, kKeyShiftF3 = 0x5600, kKeyShiftF4 = 0x5700, kKeyShiftF5 = 0x5800;
inline constexpr int kKeyShiftF6 = 0x5900, kKeyShiftF8 = 0x5B00, kKeyShiftF9 = 0x5C00, kKeyShiftF10 = 0x5D00;
inline constexpr int kKeyCtrlF1 = 0x5E00;
inline constexpr int kKeyCtrlLeft = 0x7300, kKeyCtrlRight = 0x7400, kKeyCtrlEnd = 0x7500, kKeyCtrlPgDn = 0x7600;
inline constexpr int kKeyCtrlHome = 0x7700, kKeyCtrlPgUp = 0x8400;

// The line (1-based) of the locked frame whose characters include offset; 0 before its first line, the
// line count + 1 past its last.
int lineOfOffset(const std::uint8_t* frame, std::int32_t offset);
// Fills the cursor for an offset of the edited frame; 0 (nothing changed) past its last line.
int setCursorOffset(EditContext& ctx, std::int32_t offset);
// placeCursor under a locked context, which is locked again on return.
int placeCursorLocked(EditContext& ctx, std::int32_t offset);
std::int32_t offsetAtPoint(EditContext& ctx, int screenX, int screenY);
void anchorAtCursor();
void cursorKey(int key);
void wordKey(int key);
void jumpKey(int key);
void backTabKey();

// Selection (text_selection.cpp).
void extendModeKey();
void extendSelectionToCursor();
void selectWordAtCursor();
void extendSelectionToPoint(int screenX, int screenY);
void dragSelection(int screenX, int screenY);
void toggleTextHighlight();
void updateSelectionExtent();

// Room for n more bytes of text in the edited story under a locked context, which is locked again on
// return; false (the context unlocked) when memory ran out.
bool reserveEditedText(EditContext& ctx, std::uint32_t n);
// Removes the story text from `from` to `to` inclusive under a locked context: the text after it keeps
// its look, the runs of the stretch go, later runs move down, and the text still ends with a CR (a story
// emptied this way is CR CR). false when the run table could not grow (nothing changed).
bool deleteStoryText(EditContext& ctx, std::int32_t from, std::int32_t to);
// Adds delta to the first offsets of the lines of the locked frame from line fromLine on.
void shiftLineOffsets(std::uint8_t* frame, int fromLine, std::int32_t delta);

// Redisplay (text_redisplay.cpp).
// A copy of the edited frame's line table, to find the lines a change touched.
struct LineSnapshot {
  std::vector<std::uint8_t> lines;  // the FrameLine records
  int count = 0;
  struct Later {
    std::uint16_t frame;
    std::uint32_t start;
    bool composed;
    std::uint16_t page;
    int count;                        // the lines of a composed frame on the current page
    std::vector<std::uint8_t> lines;  // their FrameLine records
  };
  std::vector<Later> later;  // the later frames of the chain: text starts, whether composed, pages
  std::int32_t editAt = -1;  // the story offset of a one-character edit; -1: not known
};
void snapshotLines(const EditContext& ctx, LineSnapshot& out);
// Redraws the lines of the edited frame that differ from `before` (and line `atLeast`), the space a
// shorter frame left, and the later frames of the chain the change reached.
// `delta` is the edit's size, by which the later frames' text starts moved.
void redisplayChangedLines(const LineSnapshot& before, int atLeast, int delta);
// Erases and redraws the edited frame's inside from the top of line `line` down.
void redrawFromLine(int line);
// Erases and redraws the inside of a frame of the current page.
void redrawFrameInside(std::uint16_t frameId);
