// Making new page objects: the tools prepare a record with the current pen and fill and switch to
// creation mode (tool mode 1); the next press on the page starts a rubber band that follows the mouse
// until the release, when the object gets its box, its name and its pen and is added, drawn and
// selected (a new text frame goes straight on to typing). Also the grid snap of a moved object and the
// routines that end a tool mode.
//
// What creation keeps true:
//  1. No page ever holds more than 400 objects: the limit is tested at the tool and at every release.
//  2. Every object made has a box of at least 10 view units each way (a line excepted) on the page.
//  3. The pending record is freed when creation is cancelled, refused or the tool changes.
#pragma once

#include <cstdint>

#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"

struct PenState {
  std::uint8_t colour = 0;
  std::uint8_t lineWidth = 1;
  std::uint16_t lineStyle = 0xFFFF;
  int fillIndex = 0;  // 0 none, 1..32 a pattern of IK.PAT
};
PenState& currentPen();

int lineTool();
int boxTool(int isFrame);
int rectangleTool();
int textFrameTool();
int roundedRectangleTool();
int ellipseTool();
Handle newPageObject(int fillIndex, int type);
// The placeholder of a text import, named "IMPORT RECTANGLE" and outlined as a text frame: its box is
// dragged with a band from a press on the page; a click, or a box too small for a frame, gives the
// default box of a new object. It is added to the page and drawn. 0 after Esc (which says that nothing
// is imported), on a full page or without memory.
Handle createImportFrame(int fillIndex);
void cancelPendingCreation();
Handle pendingCreation();  // the record a creation waits to place, or 0
void beginCreation(Handle object);
int rubberBandCreate(const EventRecord& event);
void snapSelectedObject(int resize);
// A band dragged past the page view's edge: the view scrolls 16 pixels that way.
void scrollTowardsPoint(int x, int y);
// The crop tool's click on a picture: the band, the question, the cut.
int cropPicture(Handle object);

void resetCommandMode();
void leaveTextTool();
void selectPointerTool();
void endToolPending();
