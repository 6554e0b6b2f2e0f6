/*
 * Keeps the handles of the open image's effect objects in one lockable memory block, together with
 * the changed flag and the current selection. Operations on the list go through LockedList, which
 * locks the block for one scope and reads or writes its slots. The used slots have to stay packed
 * at the front, because counting, searching and appending stop at the first zero slot. An object
 * owns a second block for its characters, so freeing, sizing and duplicating handle both blocks.
 * The last functions turn the selected object's bounds into screen coordinates for the ruler marks
 * and the clip rectangle.
 */
#include "textart/model/object_list.h"

#include <algorithm>

#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"

namespace {

ImageState image;
ObjectSelection selected;

constexpr std::uint32_t kListBytes = 2 * kMaxEffectObjects;

// The list block, locked for the lifetime of one operation.
class LockedList {
 public:
  // A missing list or a failed lock leaves bytes_ null, so callers test the object before they
  // touch a slot.
  LockedList() : bytes_(image.objectList != kNoHandle ? static_cast<std::uint8_t*>(globalLock(image.objectList)) : nullptr) {}
  // The handle is read again from image here, so image.objectList must not change while a
  // LockedList is alive.
  ~LockedList() {
    if (bytes_ != nullptr) globalUnlock(image.objectList);
  }
  LockedList(const LockedList&) = delete;
  LockedList& operator=(const LockedList&) = delete;
  explicit operator bool() const { return bytes_ != nullptr; }
  // Slots are stored low byte first: bytes 0x34, 0x12 give the handle 0x1234.
  Handle slot(int index) const { return static_cast<Handle>(bytes_[2 * index] | bytes_[2 * index + 1] << 8); }
  void setSlot(int index, Handle value) {
    bytes_[2 * index] = static_cast<std::uint8_t>(value);
    bytes_[2 * index + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  // Stops at the first zero slot, so slots 5, 7, 0, 9 would count as 2; the bound ends the scan
  // when all slots are used.
  int count() const {
    int n = 0;
    while (n < kMaxEffectObjects && slot(n) != kNoHandle) ++n;
    return n;
  }

 private:
  std::uint8_t* bytes_;
};

// The record is unlocked again on return; 0 means either no characters or a record that could not
// be locked.
Handle charactersOf(Handle object) {
  LockedObject locked(object);
  return locked ? locked.record().characters() : kNoHandle;
}

}  // namespace

ImageState& imageState() { return image; }
ObjectSelection& selection() { return selected; }

void lfInitImageState() {
  // The old block goes first, because the reset in the next step overwrites the only handle to it.
  if (image.objectList != kNoHandle) globalFree(image.objectList);
  image = ImageState{};
  selected = ObjectSelection{};
  image.objectList = globalAlloc(0, kListBytes);
  globalFill(image.objectList, 0);
}

int addEffectObject(Handle object) {
  lfMarkModified();
  LockedList list;
  if (!list) return -1;
  int count = list.count();
  if (count >= kMaxEffectObjects) return -1;
  list.setSlot(count, object);
  return 0;
}

Handle getEffectObject(int index) {
  if (index < 0 || index >= kMaxEffectObjects) return kNoHandle;
  LockedList list;
  return list ? list.slot(index) : kNoHandle;
}

int findEffectObject(Handle object) {
  if (object == kNoHandle) return -1;
  LockedList list;
  if (!list) return -1;
  int count = list.count();
  for (int i = 0; i < count; ++i) {
    if (list.slot(i) == object) return i;
  }
  return -1;
}

int countEffectObjects() {
  LockedList list;
  return list ? list.count() : 0;
}

Handle getObjectList() { return image.objectList; }

int moveEffectObject(int from, int to) {
  LockedList list;
  if (!list) return -1;
  const int count = list.count();
  if (from < 0 || from >= count || to < 0 || to >= count) return -1;
  // The moving handle is held aside while the others shift over its slot. With A B C D, a move
  // from 0 to 2 gives B C A D, and one from 3 to 1 gives A D B C.
  const Handle moving = list.slot(from);
  const int step = to > from ? 1 : -1;
  for (int i = from; i != to; i += step) list.setSlot(i, list.slot(i + step));
  list.setSlot(to, moving);
  return to;
}

Handle removeEffectObject(int index) {
  if (index < 0 || index >= kMaxEffectObjects) return kNoHandle;
  LockedList list;
  if (!list) return kNoHandle;
  Handle removed = list.slot(index);
  if (removed == kNoHandle) return kNoHandle;
  for (int i = index; i + 1 < kMaxEffectObjects; ++i) list.setSlot(i, list.slot(i + 1));
  // The shift leaves the last slot unchanged, so in a full list the last handle would otherwise
  // appear twice.
  list.setSlot(kMaxEffectObjects - 1, kNoHandle);
  return removed;
}

void freeEffectObject(Handle object) {
  if (object == kNoHandle) return;
  // The characters handle is stored inside the record, so it must be read before the record is
  // freed.
  Handle characters = charactersOf(object);
  if (characters != kNoHandle) globalFree(characters);
  globalFree(object);
}

void lfFreeObject(int index) {
  if (index < 0 || index >= kMaxEffectObjects) return;
  freeEffectObject(getEffectObject(index));
}

void freeAllObjects() {
  globalDeferCompaction(1);
  // The count is taken once and stays valid, since lfFreeObject leaves the slots as they are; the
  // fill at the end empties them together.
  int count = countEffectObjects();
  for (int i = 0; i < count; ++i) lfFreeObject(i);
  globalDeferCompaction(0);
  if (image.objectList != kNoHandle) globalFill(image.objectList, 0);
}

std::int32_t lfObjectSize(Handle object) {
  if (object == kNoHandle) return 0;
  Handle characters = charactersOf(object);
  return static_cast<std::int32_t>(globalSize(object) + (characters != kNoHandle ? globalSize(characters) : 0));
}

Handle duplicateEffectObject(Handle object) {
  if (object == kNoHandle) return kNoHandle;
  // Widened before the multiplication, because 4194304 KB times 1024 no longer fits in 32 bits.
  std::uint64_t freeBytes = static_cast<std::uint64_t>(globalAvailKB(kMemAnyType)) * 1024;
  if (static_cast<std::uint64_t>(lfObjectSize(object)) > freeBytes) return kNoHandle;
  Handle copy = globalDuplicate(object);
  if (copy == kNoHandle) return kNoHandle;
  Handle characters = charactersOf(object);
  Handle charactersCopy = characters != kNoHandle ? globalDuplicate(characters) : kNoHandle;
  LockedObject locked(copy);
  if (!locked) {
    // The two blocks are freed separately: the copied record still names the original's
    // characters, which freeEffectObject would release.
    if (charactersCopy != kNoHandle) globalFree(charactersCopy);
    globalFree(copy);
    return kNoHandle;
  }
  // Until this call both records refer to the same character array, and freeing one object would
  // take the array from the other.
  locked.record().setCharacters(charactersCopy);
  return copy;
}

void lfMarkModified() { image.changed = true; }
void lfClearModified() { image.changed = false; }
bool lfIsModified() { return image.changed; }

namespace {

// Converts each edge in two steps, twips to view and then page to screen; a record that cannot be
// locked gives a default rectangle.
BoxRect selectionOnScreen() {
  LockedObject locked(selected.handle);
  if (!locked) return {};
  BoxRect b = locked.record().bounds();
  return {lfPageToScreenX(lfTwipsToViewX(b.left)), lfPageToScreenY(lfTwipsToViewY(b.top)),
          lfPageToScreenX(lfTwipsToViewX(b.right)), lfPageToScreenY(lfTwipsToViewY(b.bottom))};
}

}  // namespace

void markSelectionOnRulers() {
  const TextArtHooks& hooks = textArtHooks();
  // The hooks are optional: a null one means there are no rulers to mark.
  if (selected.handle == kNoHandle || hooks.rulersShown == nullptr || !hooks.rulersShown()) return;
  if (hooks.xorRulerMarks == nullptr) return;
  BoxRect s = selectionOnScreen();
  hooks.xorRulerMarks(s.left, s.top, s.right, s.bottom);
}

void clipToSelection() {
  if (selected.handle == kNoHandle) return;
  const ViewState& view = viewState();
  BoxRect s = selectionOnScreen();
  // Intersects the two rectangles by the larger left and top and the smaller right and bottom: a
  // selection from 50 to 400 in a view from 100 to 300 gives 100 to 300. The result replaces the
  // stored damage rectangle, which clipToDamageRect then applies.
  viewState().damage = {std::max(s.left, view.viewLeft), std::max(s.top, view.viewTop),
                        std::min(s.right, view.viewRight), std::min(s.bottom, view.viewBottom)};
  clipToDamageRect();
}
