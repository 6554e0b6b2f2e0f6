// The open image of the text-art editor: an ordered list of at most 200 effect objects, its changed
// state and its path. The list is one block of 200 16-bit slots; the used slots are the leading non-zero
// ones, and an object's index is its drawing order (index 0 is drawn first, at the back).
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr int kMaxEffectObjects = 200;
inline constexpr int kImagePathSize = 80;

struct ImageState {
  Handle objectList = kNoHandle;  // 400 bytes: 200 handle slots
  bool changed = false;
  char path[kImagePathSize] = {};  // empty: untitled
  std::int16_t currentPage = 1;
  std::int16_t firstPageNumber = 1;
};
ImageState& imageState();

// The selected object: its handle (0: nothing selected) and index.
struct ObjectSelection {
  Handle handle = kNoHandle;
  std::int16_t index = -1;
};
ObjectSelection& selection();

void lfInitImageState();
// 0, or -1 when all 200 slots are used or the list cannot be locked; marks the image changed either way.
int addEffectObject(Handle object);
Handle getEffectObject(int index);
int findEffectObject(Handle object);
int countEffectObjects();
Handle getObjectList();
// Takes the object at `index` out of the list: later slots move down one, the last becomes 0. The
// object is not freed; its handle is returned (0 for an empty slot or an index out of range).
Handle removeEffectObject(int index);
// Moves the object at `from` to slot `to` (both among the used slots), the objects between moving one
// slot towards `from`. The object's new index, or -1 when either index is not a used slot.
int moveEffectObject(int from, int to);
// Frees the object at an index below 200 and its placements; the slot is left as it is.
void lfFreeObject(int index);
void freeAllObjects();
// Record size plus placement array size.
std::int32_t lfObjectSize(Handle object);
// A copy with its own placement array; 0 when the object is larger than all free memory or the copy
// fails. When only the array copy fails the copy has no characters.
Handle duplicateEffectObject(Handle object);
// Frees an object that is in no list slot, with its placements.
void freeEffectObject(Handle object);

void lfMarkModified();
void lfClearModified();
bool lfIsModified();

// The selection's part of the view: ruler marks for its bounds, and the clip set to its bounds on the
// screen, cut to the view rectangle.
void markSelectionOnRulers();
void clipToSelection();
