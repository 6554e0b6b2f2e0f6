// What the layouts and the shape change ask of the program beyond the engine's own hooks (program_hooks.h):
// the shape option command, keeping an object on the page, and the renderer's thick line. An empty slot
// does nothing (applyShapeOption answers 0, as after OK).
#pragma once

#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_use.h"

struct LayoutHooks {
  // The shape option of `type`: mode 0 runs its dialog (27 when cancelled), modes 1 and 2 apply the stored
  // value to the selected object (1 also lays it out again).
  int (*applyShapeOption)(int type, int mode) = nullptr;
  void (*keepObjectOnPage)(Handle object) = nullptr;
  // A line `width` pixels wide between two points in screen pixels, in the current colour and line style.
  void (*drawThickLine)(int x1, int y1, int x2, int y2, int width) = nullptr;
};

const LayoutHooks& setLayoutHooks(const LayoutHooks& hooks);
const LayoutHooks& layoutHooks();

// The numbered messages of QV.RES the layouts show.
inline constexpr ResourceUse kMessageTextDoesNotFit = stringResource(2301);
inline constexpr ResourceUse kMessageCannotLayOut = stringResource(2401);
inline constexpr ResourceUse kMessageRotatedArcFill = stringResource(3201);
inline constexpr ResourceUse kLayoutResources[] = {kMessageTextDoesNotFit, kMessageCannotLayOut, kMessageRotatedArcFill};
// Shows a message through the engine's showMessage hook.
void showLayoutMessage(int id);
