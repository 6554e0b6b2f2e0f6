#include "textart/layout/shape_change.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "textart/layout/layout_hooks.h"
#include "textart/layout/text_layout.h"
#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"

namespace {

constexpr int kTemplateSize = 90;
constexpr int kCancelKey = 27;
constexpr int kApplyWithoutLayout = 2;
constexpr int kOptionDialog = 0;
constexpr int kInch = 1440;

int applyShapeOption(int type, int mode) {
  const auto hook = layoutHooks().applyShapeOption;
  return hook ? hook(type, mode) : 0;
}

BoxRect screenRectOf(const BoxRect& twips) {
  const PackedPoint a = pageToScreenPoint(twipsToViewPoint(packPoint(twips.left, twips.top)));
  const PackedPoint b = pageToScreenPoint(twipsToViewPoint(packPoint(twips.right, twips.bottom)));
  return {pointX(a), pointY(a), pointX(b), pointY(b)};
}

void redraw(const BoxRect& oldScreenRect, Handle object) {
  const TextArtHooks& hooks = textArtHooks();
  viewState().damage = oldScreenRect;
  if (hooks.redrawDamage) hooks.redrawDamage();
  if (hooks.renderEffectObject) hooks.renderEffectObject(object);
}

void setListSlot(int index, Handle object) {
  const Handle list = getObjectList();
  auto* slots = static_cast<std::uint8_t*>(globalLock(list));
  if (!slots) return;
  slots[2 * index] = static_cast<std::uint8_t>(object);
  slots[2 * index + 1] = static_cast<std::uint8_t>(object >> 8);
  globalUnlock(list);
}

}  // namespace

int changeObjectShape(int type) {
  const ObjectSelection selected = selection();
  if (!selected.handle || effectObjectSize(type) == 0) return 0;

  // The template: the selected record, at most its first 90 bytes, the rest zero.
  std::array<std::uint8_t, kTemplateSize> bytes{};
  {
    const void* record = globalLock(selected.handle);
    if (!record) return 0;
    std::memcpy(bytes.data(), record, std::min<std::uint32_t>(globalSize(selected.handle), kTemplateSize));
    globalUnlock(selected.handle);
  }
  EffectObjectRef shape(bytes.data());
  const BoxRect oldScreenRect = screenRectOf(shape.bounds());

  // A straight line's box may have no width or no height; the new shape gets an inch there, and keeps it.
  BoxRect box = shape.box();
  if (shape.shapeType() == kShapeLine) {
    if (box.right == box.left) box.right = static_cast<std::int16_t>(box.right + kInch);
    if (box.bottom == box.top) box.bottom = static_cast<std::int16_t>(box.bottom + kInch);
  }
  const BoxRect viewBox{lfTwipsToViewX(box.left), lfTwipsToViewY(box.top), lfTwipsToViewX(box.right),
                        lfTwipsToViewY(box.bottom)};

  if (type == shape.shapeType()) {
    applyShapeOption(type, kOptionDialog);
    return 0;
  }

  if (type != kShapeLine) {
    selection() = {};
    const int key = applyShapeOption(type, kOptionDialog);
    selection() = selected;
    if (key == kCancelKey) return 0;
  }

  const TextArtHooks& hooks = textArtHooks();
  if (hooks.hideSelectionMarks) hooks.hideSelectionMarks();
  setAutoSelectNew(0);
  const Handle created = createObjectOfType(type, viewBox);
  setAutoSelectNew(1);
  if (!created) {
    if (hooks.showSelectionMarks) hooks.showSelectionMarks();
    return 0;
  }

  if ((type == kShapeUpperArc || type == kShapeLowerArc) && shape.angle() != 0 &&
      (shape.patternFlags() & kFillShape)) {
    showLayoutMessage(kMessageRotatedArcFill.id);
    shape.setPatternFlags(0);
  }

  {
    LockedObject locked(created);
    EffectObjectRef object = locked.record();
    object.setAngle(shape.angle());
    object.setBox(box);
    object.setShadowSpec(shape.shadowSpec());
    object.setFont(shape.font());
    object.setTypeStyle(shape.typeStyle());
    object.setCharacters(shape.characters());
    object.setSlant(shape.slant());
    object.setPatternSet(shape.patternSet());
    object.setCharWidth(shape.charWidth());
    object.setCharSpacing(shape.charSpacing());
    object.setJustification(shape.justification());
    object.setKerning(shape.kerning());
    object.setFlags(static_cast<std::uint16_t>(object.flags() | (shape.flags() & (kObjectShadow | kObjectUpright))));
    object.setBounds(rotatedBoundingBox(box, shape.angle()));
    if (type == kShapeLine) {
      const Fixed* sine = lockSineTable();
      const PointXY s = object.lineStart();
      const PointXY e = object.lineEnd();
      const PackedPoint ts = rotatePointInBox(s.x, s.y, shape.angle(), box, sine);
      const PackedPoint te = rotatePointInBox(e.x, e.y, shape.angle(), box, sine);
      unlockSineTable();
      object.setLineStart({pointX(ts), pointY(ts)});
      object.setLineEnd({pointX(te), pointY(te)});
    }
  }
  if (shape.shapeType() == kShapePerspective && type != kShapePerspective) {
    setCharSizes(shape.characters(), shape.perspectiveSize());
  }
  if (layoutHooks().keepObjectOnPage) layoutHooks().keepObjectOnPage(created);

  globalFree(selected.handle);
  setListSlot(selected.index, created);
  selection() = {created, selected.index};
  if (type != kShapeLine) applyShapeOption(type, kApplyWithoutLayout);

  layoutEffectObject(created);
  redraw(oldScreenRect, created);
  if (hooks.showSelectionMarks) hooks.showSelectionMarks();
  return 0;
}
