// The commands on the selected effect object (its shape option, rotation and the tools of the toolbox)
// and the shape tools that arm the creation of a new object by dragging.
//
// The text, line style, fill pattern, scale, align and match-size commands and the Rotate dialog are the
// attribute dialogs' (textart/attributes/attribute_commands.h).
#pragma once

#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"
#include "textart/attributes/attribute_commands.h"
#include "textart/math/fixed_point.h"

inline constexpr int kApplyDialog = 0;
inline constexpr int kApplyStoredRelayout = 1;
inline constexpr int kApplyStoredOnly = 2;

// 0, or 27 when the dialog was cancelled.
int applyShapeOption(int type, int mode);
// 0; 36 without a selection. Mode -1 turns by the mouse, 0 by the Rotate dialog.
int rotateObject(int mode);
int lfRotateObjectCommand();

// The toolbox, cells 1 to 12.
int selectPointerTool();
int polygonTool();
int upperArcTool();
int lowerArcTool();
int perspectiveTool();
int straightLineTool();
int rotateTool();
int runToolCell(int cell);  // 1..12
// The object's area and `oldBounds` (twips; kNoDamage for none) erased with the other objects in them
// redrawn, then the object drawn with its marks.
void redrawEdited(Handle object, const BoxRect& oldBounds);
// 1 while a tool waits for a click on the page.
int toolArmed();
void setToolArmed(int on);

// Creation: the armed shape tool's press on the page, and leaving the creation mode.
int armShapeTool(int shapeType);
int dragCreateObject(const EventRecord& press);
// While a shape tool is armed, takes its pointer marks off the rulers.
void leaveCreateMode();
void resetToolState();
