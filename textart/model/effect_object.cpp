#include "textart/model/effect_object.h"

#include <algorithm>
#include <cstring>

#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"
#include "textart/model/object_list.h"

namespace {

ObjectDefaults defaults;
std::int16_t shapeOption = 4;
int autoSelectNew = 1;

constexpr Pattern8 kGrey50{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

void showMessageText(const char* text) {
  if (textArtHooks().showMessageText != nullptr) textArtHooks().showMessageText(text);
}

// Steps 1-5 of every creation: the record with the shape's attributes and its box; `tail` fills the
// shape's own fields. Step 6 (append and select, or hand back) follows in finishCreation.
template <typename Tail>
Handle buildObject(int shapeType, const BoxRect& viewBox, Tail tail) {
  Handle object = newEffectObject(effectObjectSize(shapeType));
  if (object == kNoHandle) return kNoHandle;
  {
    LockedObject locked(object);
    if (!locked) {
      globalFree(object);
      return kNoHandle;
    }
    EffectObjectRef r = locked.record();
    r.setShapeType(shapeType);
    r.setOutlinePattern(defaults.outlinePattern);
    r.setOutlineColour(defaults.outlineColour);
    r.setOutlineWidth(shapeType == kShapeLine ? defaults.lineOutlineWidth : 1);
    tail(r);
    r.setFont(defaults.font);
    r.setTypeStyle(defaults.typeStyle);
  }
  setObjectBoxFromView(object, viewBox);
  return object;
}

Handle finishCreation(Handle object) {
  if (object == kNoHandle) return kNoHandle;
  if (autoSelectNew != 1) return object;
  if (addEffectObject(object) != 0) {
    freeEffectObject(object);
    return kNoHandle;
  }
  int shapeType = 0;
  {
    LockedObject locked(object);
    if (locked) shapeType = locked.record().shapeType();
  }
  if (shapeType == kShapeLine && textArtHooks().renderEffectObject != nullptr) {
    textArtHooks().renderEffectObject(object);
  }
  selectNewestObject();
  return kNoHandle;
}

}  // namespace

int effectObjectSize(int shapeType) {
  switch (shapeType) {
    case kShapeLine: return kLineObjectSize;
    case kShapePolygon: return kPolygonObjectSize;
    case kShapeUpperArc:
    case kShapeLowerArc: return kArcObjectSize;
    case kShapePerspective: return kPerspectiveObjectSize;
    default: return 0;
  }
}

void EffectObjectRef::setShadowSpec(const ShadowSpec& value) {
  put16(kObjShadowSpec, value.size);
  put16(kObjShadowSpec + 2, value.offsetX);
  put16(kObjShadowSpec + 4, value.offsetY);
}

std::int32_t EffectObjectRef::font() const {
  return static_cast<std::int32_t>(u16(kObjFont) | static_cast<std::uint32_t>(u16(kObjFont + 2)) << 16);
}

void EffectObjectRef::setFont(std::int32_t value) {
  put16(kObjFont, static_cast<int>(value & 0xFFFF));
  put16(kObjFont + 2, static_cast<int>((static_cast<std::uint32_t>(value) >> 16) & 0xFFFF));
}

void EffectObjectRef::setPatternSet(const PatternSet& value) {
  setPatternFlags(value.flags);
  setShapePattern(value.shape);
  setCharPattern(value.character);
  setShadowPattern(value.shadow);
}

void EffectObjectRef::putRect(int offset, const BoxRect& value) {
  put16(offset, value.left);
  put16(offset + 2, value.top);
  put16(offset + 4, value.right);
  put16(offset + 6, value.bottom);
}

Pattern8 EffectObjectRef::pattern(int offset) const {
  Pattern8 value;
  std::memcpy(value.data(), bytes_ + offset, value.size());
  return value;
}

void EffectObjectRef::putPattern(int offset, const Pattern8& value) { std::memcpy(bytes_ + offset, value.data(), value.size()); }

CharPlacement loadPlacement(const std::uint8_t* array, int index) {
  const std::uint8_t* p = array + kCharPlacementSize * index;
  auto s16 = [p](int offset) { return static_cast<std::int16_t>(p[offset] | p[offset + 1] << 8); };
  return {p[0], p[1], s16(2), s16(4), s16(6), s16(8)};
}

void storePlacement(std::uint8_t* array, int index, const CharPlacement& placement) {
  std::uint8_t* p = array + kCharPlacementSize * index;
  auto put = [p](int offset, std::int16_t value) {
    p[offset] = static_cast<std::uint8_t>(value);
    p[offset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
  };
  p[0] = placement.character;
  p[1] = placement.reserved;
  put(2, placement.x);
  put(4, placement.y);
  put(6, placement.size);
  put(8, placement.angle);
}

LockedObject::LockedObject(Handle handle)
    : handle_(handle), bytes_(handle != kNoHandle ? globalLock(handle) : nullptr), ref_(bytes_) {}

LockedObject::~LockedObject() {
  if (bytes_ != nullptr) globalUnlock(handle_);
}

LockedPlacements::LockedPlacements(Handle handle)
    : handle_(handle),
      bytes_(handle != kNoHandle ? static_cast<std::uint8_t*>(globalLock(handle)) : nullptr),
      count_(bytes_ != nullptr ? static_cast<int>(globalSize(handle) / kCharPlacementSize) : 0) {}

LockedPlacements::~LockedPlacements() {
  if (bytes_ != nullptr) globalUnlock(handle_);
}

ObjectDefaults& objectDefaults() { return defaults; }
std::int16_t shapeOptionValue() { return shapeOption; }
void setShapeOptionValue(int value) { shapeOption = static_cast<std::int16_t>(value); }
void setAutoSelectNew(int flag) { autoSelectNew = flag; }

Handle newEffectObject(int size) {
  lfMarkModified();
  Handle object = size > 0 ? globalAlloc(0, static_cast<std::uint32_t>(size)) : kNoHandle;
  if (object == kNoHandle) {
    showMessageText(kObjectAllocationMessage);
    return kNoHandle;
  }
  globalFill(object, 0);
  LockedObject locked(object);
  if (!locked) return object;
  EffectObjectRef r = locked.record();
  r.setShadowSpec(ShadowSpec{});
  r.setPatternFlags(kCharPatternChosen | kShadowPatternChosen);
  r.setShadowPattern(kGrey50);
  r.setCharWidth(100);
  r.setJustification('C');
  r.setKerning(kKerningOff);
  return object;
}

Handle createPolygonObject(const BoxRect& viewBox) {
  return finishCreation(buildObject(kShapePolygon, viewBox, [](EffectObjectRef& r) { r.setPolygonSides(4); }));
}

Handle createArcObject(int shapeType, const BoxRect& viewBox) {
  if (shapeType != kShapeUpperArc && shapeType != kShapeLowerArc) return kNoHandle;
  return finishCreation(buildObject(shapeType, viewBox, [](EffectObjectRef& r) {
    r.setArcBandHeight(defaults.size * 20);
    r.setArcSweep(180);
  }));
}

Handle createUpperArcObject(const BoxRect& viewBox) { return createArcObject(kShapeUpperArc, viewBox); }
Handle createLowerArcObject(const BoxRect& viewBox) { return createArcObject(kShapeLowerArc, viewBox); }

Handle createLineObject(const BoxRect& viewBox) {
  return finishCreation(buildObject(kShapeLine, viewBox, [&viewBox](EffectObjectRef& r) {
    r.setLineStart({lfViewToTwipsX(viewBox.left), lfViewToTwipsY(viewBox.top)});
    r.setLineEnd({lfViewToTwipsX(viewBox.right), lfViewToTwipsY(viewBox.bottom)});
  }));
}

Handle createPerspectiveObject(const BoxRect& viewBox) {
  return finishCreation(buildObject(kShapePerspective, viewBox, [](EffectObjectRef& r) {
    r.setPerspectiveDirection(1);
    r.setPerspectiveSize(defaults.size);
  }));
}

Handle createObjectOfType(int shapeType, const BoxRect& viewBox) {
  switch (shapeType) {
    case kShapeLine: return createLineObject(viewBox);
    case kShapePolygon: return createPolygonObject(viewBox);
    case kShapeUpperArc: return createUpperArcObject(viewBox);
    case kShapeLowerArc: return createLowerArcObject(viewBox);
    case kShapePerspective: return createPerspectiveObject(viewBox);
    default: return kNoHandle;
  }
}

BoxRect normalizeRect(const BoxRect& rect) {
  return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
          std::max(rect.top, rect.bottom)};
}

void setObjectBoxFromView(Handle object, const BoxRect& viewBox) {
  LockedObject locked(object);
  if (!locked) return;
  BoxRect twips = normalizeRect({lfViewToTwipsX(viewBox.left), lfViewToTwipsY(viewBox.top),
                                 lfViewToTwipsX(viewBox.right), lfViewToTwipsY(viewBox.bottom)});
  locked.record().setBox(twips);
  locked.record().setBounds(twips);
}

Handle makeCharArray(const char* text, int size) {
  std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length == 0) return kNoHandle;
  Handle array = globalAlloc(0, static_cast<std::uint32_t>(length * kCharPlacementSize));
  if (array == kNoHandle) return kNoHandle;
  auto* bytes = static_cast<std::uint8_t*>(globalLock(array));
  if (bytes == nullptr) {
    globalFree(array);
    return kNoHandle;
  }
  for (std::size_t i = 0; i < length; ++i) {
    CharPlacement p{static_cast<std::uint8_t>(text[i]), 0, 0, 0, static_cast<std::int16_t>(size), 0};
    storePlacement(bytes, static_cast<int>(i), p);
  }
  globalUnlock(array);
  return array;
}

int getObjectText(char* buffer, Handle characters) {
  if (buffer != nullptr) std::memset(buffer, 0, 80);
  LockedPlacements placements(characters);
  if (!placements || placements.count() == 0) return defaults.size;
  if (buffer != nullptr) {
    int n = std::min(placements.count(), 79);
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(placements.get(i).character);
  }
  return placements.get(0).size;
}

int setCharSizes(Handle characters, int size) {
  if (characters == kNoHandle) return 10;
  LockedPlacements placements(characters);
  for (int i = 0; i < placements.count(); ++i) {
    CharPlacement p = placements.get(i);
    p.size = static_cast<std::int16_t>(size);
    placements.set(i, p);
  }
  return 0;
}

void selectNewestObject() {
  int count = countEffectObjects();
  if (count == 0) return;
  Handle object = getEffectObject(count - 1);
  selection() = {object, static_cast<std::int16_t>(count - 1)};
  int shapeType = 0;
  {
    LockedObject locked(object);
    if (locked) shapeType = locked.record().shapeType();
  }
  const TextArtHooks& hooks = textArtHooks();
  if (shapeType != kShapeLine) {
    if (hooks.applyShapeOption != nullptr) hooks.applyShapeOption(object, 1);
    return;
  }
  if (hooks.selectObject != nullptr) hooks.selectObject(object);
  if (hooks.xorObjectOutline != nullptr) hooks.xorObjectOutline(object);
}

BoxRect rotatedBoundingBox(const BoxRect& box, int angle) {
  const Fixed* table = lockSineTable();
  boundsReset();
  boundsAdd(rotatePointInBox(box.left, box.top, angle, box, table));
  boundsAdd(rotatePointInBox(box.right, box.top, angle, box, table));
  boundsAdd(rotatePointInBox(box.right, box.bottom, angle, box, table));
  boundsAdd(rotatePointInBox(box.left, box.bottom, angle, box, table));
  unlockSineTable();
  return *boundsGet();
}
