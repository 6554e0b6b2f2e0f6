// The toolbox: a band of 32 x 32 icon cells under the menu bar, 34 pixels apart from x = 4 cell widths,
// and the tools its cells run. A press draws a cell pressed; the release over a cell runs the tool of the
// cell under the release (the main loop calls pressToolCell and runToolHandler).
//
// The current toolbox is a pair of tables, icon numbers (ended by 0) and handlers of the same order;
// another module may show a toolbox of its own with drawToolbox, and its Pointer cell brings the main
// one back. Tools set the tool mode (foundation/input/cursors.h), which chooses the pointer shape over
// the page and what the next click on the page does.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

using ToolHandler = int (*)();

// Tool modes.
inline constexpr int kToolPointer = 0;
inline constexpr int kToolCreate = 1;
inline constexpr int kToolMove = 2;
inline constexpr int kToolLinkFrames = 3;
inline constexpr int kToolUnlinkFrame = 4;
inline constexpr int kToolText = 5;
inline constexpr int kToolAlign = 10;
inline constexpr int kToolMatchSize = 11;
inline constexpr int kToolRunAround = 15;
inline constexpr int kToolCrop = 16;

inline constexpr int kToolboxRegionSlots = 20;
inline constexpr int kToolboxCells = 18;

// Start-up: the icon file of the display (its name for the report when it is missing), the patterns, the
// toolbox regions. Each load gives 0, 1 when the file is missing or damaged, 3 without memory.
int loadToolboxIcons();
const char* iconFileName();
int loadToolboxPatterns();
Handle createToolboxRegions();
void releaseIcons();
void reloadIcons();
void releaseToolboxMemory();  // the out-of-memory report frees icons, patterns and the region lists

void initToolbox();
void drawToolbox(const std::uint8_t* icons, const ToolHandler* handlers);
void drawMainToolbox();
int toolCellAt(int x, int y);  // the toolbox cell (from 1) under the point, 0 none
void pressToolCell(int n);
void releaseToolCell();
int runToolHandler(int n);

// The tools with handlers of their own in the toolbox.
int pointerTool();
int textTool();
int linkFramesTool();
int unlinkFrameTool();
int alignTool();
int matchSizeTool();
int runaroundTool();
int textArtTool();
int cropImageCommand();

// Leaves the tool mode for the pointer: mode 0, the arrow, the menu prompt.
void restorePointerTool();
