#include "textart/attributes/attribute_commands.h"

#include <algorithm>

#include "foundation/dialogs/message_boxes.h"
#include "foundation/resources/format_text.h"
#include "foundation/resources/resource_file.h"
#include "platform/bios/bios.h"
#include "textart/math/fixed_point.h"
#include "textart/math/view_geometry.h"
#include "textart/attributes/object_dialogs.h"
#include "textart/edit/object_commands.h"
#include "textart/edit/object_geometry.h"
#include "textart/edit/selection.h"
#include "textart/attributes/text_dialogs.h"
#include "textart/layout/arc_layout.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/text_layout.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/program/qvp_program.h"
#include "textart/program/screen_frame.h"
#include "textart/render/effect_renderer.h"
#include "textart/resources/qvp_resources.h"

namespace {

Handle selectedOrReport() {
  const Handle h = selection().handle;
  if (h == kNoHandle) lfShowErrorMessage(qvpres::kNoSelection.id);
  return h;
}

// The refresh after a change: the object laid out again, the area of its redraw bounds (and of `before`,
// when given) erased with the other objects in it redrawn, the object drawn and its marks shown.
void refreshObject(Handle object, const BoxRect* before, bool layout = true) {
  lfHideObjectMarks();
  if (layout) layoutEffectObject(object);
  redrawEdited(object, before ? *before : BoxRect{kNoDamage, kNoDamage, kNoDamage, kNoDamage});
}

BoxRect redrawBounds(Handle object) {
  BoxRect bounds;
  objectRedrawBounds(bounds, object);
  return bounds;
}

bool isArc(int type) { return type == kShapeUpperArc || type == kShapeLowerArc; }

// The area of `before` erased and the objects in it redrawn, then the object drawn with its marks: a
// change that needs no new layout.
void redrawChanged(Handle object, const BoxRect& before) { refreshObject(object, &before, false); }

}  // namespace

std::string formatNumberText(const char* format, int value) {
  return fillFormat(format != nullptr ? format : "", "d", {std::to_string(value)});
}

int askSizeLimit(int limit) {
  Handle h = kNoHandle;
  const std::string text = formatNumberText(getResourceString(qvpres::kSizeLimitQuestion.id, &h), limit);
  if (h) globalUnlockFree(h);
  bios::beep();
  return showQuestionBox(text.c_str(), "Warning");
}

int lfChooseFontCommand() {
  ObjectDefaults& defaults = objectDefaults();
  int font = defaults.font, size = defaults.size;
  std::uint16_t style = static_cast<std::uint16_t>(defaults.typeStyle);
  const Handle object = selection().handle;
  if (object != kNoHandle) {
    LockedObject o(object);
    if (o && o->characters() != 0) {
      font = o->font();
      style = static_cast<std::uint16_t>(o->typeStyle());
      size = getObjectText(nullptr, o->characters());
    }
  }
  const int result = lfRunChooseFontDialog(font, size, style);
  if (result != 13) return 0;
  lfMarkModified();
  if (object == kNoHandle) {
    defaults.font = static_cast<std::int16_t>(font);
    defaults.size = static_cast<std::int16_t>(size);
    defaults.typeStyle = static_cast<std::int16_t>(style);
    return 0;
  }
  {
    LockedObject o(object);
    if (!o) return 0;
    if (isArc(o->shapeType())) {
      const int most = arcMaxSize(o->box());
      if (size > most && askSizeLimit(most) == 13) size = most;
    }
    o->setFont(font);
    o->setTypeStyle(style);
    if (o->shapeType() == kShapePerspective) o->setPerspectiveSize(size);
    else if (o->characters() != 0) setCharSizes(o->characters(), size);
  }
  refreshObject(object, nullptr);
  return 0;
}

int lfJustifyCommand() {
  const Handle object = selectedOrReport();
  if (object == kNoHandle) return 0;
  char letter = 'L';
  {
    LockedObject o(object);
    if (o) letter = o->justification();
  }
  if (lfRunJustifyDialog(letter) == 27) return 0;
  lfMarkModified();
  {
    LockedObject o(object);
    if (o) o->setJustification(letter);
  }
  refreshObject(object, nullptr);
  return 0;
}

int lfKerningCommand() {
  const Handle object = selectedOrReport();
  if (object == kNoHandle) return 0;
  std::uint8_t before = kKerningOff;
  {
    LockedObject o(object);
    if (o) before = o->kerning();
  }
  KerningChoice choice = kerningChoiceOf(before);
  if (lfRunKerningDialog(choice.value, choice.on) == 27) return 0;
  lfMarkModified();
  const std::uint8_t after = kerningByteOf(choice);
  {
    LockedObject o(object);
    if (o) o->setKerning(after);
  }
  if (after != before) refreshObject(object, nullptr);
  return 0;
}

int lfCharSpacingCommand() {
  const Handle object = selectedOrReport();
  if (object == kNoHandle) return 0;
  int points = 0;
  {
    LockedObject o(object);
    if (o) points = o->charSpacing() / 20;
  }
  if (lfRunCharSpacingDialog(points) == 27) return 0;
  lfMarkModified();
  {
    LockedObject o(object);
    if (o) o->setCharSpacing(points * 20);
  }
  refreshObject(object, nullptr);
  return 0;
}

int editObjectTextTool() {
  const Handle object = selectedOrReport();
  if (object == kNoHandle) return 0;
  const BoxRect before = redrawBounds(object);
  ObjectTextValues values;
  PreviewLook look;
  {
    LockedObject o(object);
    if (!o) return 0;
    char text[80];
    getObjectText(text, o->characters());
    values.text = text;
    values.flags = static_cast<std::uint16_t>(o->flags() & (kObjectUpright | kObjectShadow));
    const ShadowSpec shadow = o->shadowSpec();
    values.shadowX = shadow.offsetX;
    values.shadowY = shadow.offsetY;
    values.shadowSize = shadow.size;
    values.slant = o->slant();
    values.width = o->charWidth();
    look.font = o->font() != 0 ? o->font() : objectDefaults().font;
    look.style = static_cast<std::uint16_t>(o->typeStyle());
    look.charPattern = o->charPattern();
    look.shadowPattern = o->shadowPattern();
  }
  if (objectTextDialog(values, look) == 27) return 0;
  lfMarkModified();
  {
    LockedObject o(object);
    if (!o) return 0;
    const int size = getObjectText(nullptr, o->characters());
    if (o->characters() != 0) globalFree(o->characters());
    if (o->font() == 0) o->setFont(objectDefaults().font);
    o->setCharacters(static_cast<std::uint16_t>(makeCharArray(values.text.c_str(), size)));
    o->setFlags(static_cast<std::uint16_t>((o->flags() & ~(kObjectUpright | kObjectShadow | 1)) | values.flags));
    o->setShadowSpec({static_cast<std::int16_t>(values.shadowSize), static_cast<std::int16_t>(values.shadowX),
                      static_cast<std::int16_t>(values.shadowY)});
    o->setSlant(values.slant);
    o->setCharWidth(values.width);
  }
  refreshObject(object, &before);
  return 0;
}

int lfLineStyleTool() {
  const Handle object = selectedOrReport();
  if (object == kNoHandle) return 0;
  LineStyle style;
  {
    LockedObject o(object);
    if (!o) return 0;
    style = {o->outlineWidth(), o->outlinePattern(), o->outlineColour()};
  }
  if (lfRunLineStyleDialog(style) == 27) return 0;
  lfMarkModified();
  const BoxRect before = redrawBounds(object);
  {
    LockedObject o(object);
    if (!o) return 0;
    o->setOutlineWidth(static_cast<std::uint8_t>(style.width));
    o->setOutlinePattern(style.pattern);
    o->setOutlineColour(static_cast<std::uint8_t>(style.colour));
  }
  redrawChanged(object, before);
  return 0;
}

int patternTool() {
  const Handle object = selectedOrReport();
  if (object == kNoHandle) return 0;
  std::array<std::uint8_t, 9> pattern{};
  {
    LockedObject o(object);
    if (!o) return 0;
    const Pattern8 shape = o->shapePattern();
    std::copy(shape.begin(), shape.end(), pattern.begin());
  }
  std::uint16_t value = kFillShape;
  if (lfRunFillPatternDialog(pattern, value) != 13) return 0;
  lfMarkModified();
  const BoxRect before = redrawBounds(object);
  bool refused = false;
  {
    LockedObject o(object);
    if (!o) return 0;
    Pattern8 bytes{};
    std::copy(pattern.begin(), pattern.begin() + 8, bytes.begin());
    if (value & 0x8000) {
      o->setPatternFlags(static_cast<std::uint16_t>(o->patternFlags() & ~(value & 0x7FFF)));
    } else if ((value & kFillShape) && !(value & (kCharPatternChosen | kShadowPatternChosen)) &&
               isArc(o->shapeType()) && o->angle() != 0) {
      o->setPatternFlags(0);
      refused = true;
    } else {
      o->setPatternFlags(static_cast<std::uint16_t>(o->patternFlags() | value));
      if (value & kCharPatternChosen) o->setCharPattern(bytes);
      else if (value & kShadowPatternChosen) o->setShadowPattern(bytes);
      else if (value & kFillShape) o->setShapePattern(bytes);
    }
  }
  if (refused) lfShowErrorMessage(kMessageRotatedArcFill.id);
  redrawChanged(object, before);
  return 0;
}

int runRotateDialog() {
  const Handle object = selection().handle;
  if (object == kNoHandle) return -1;
  int angle = 0;
  {
    LockedObject o(object);
    if (!o) return -1;
    angle = o->angle();
  }
  if (lfRunRotateDialog(angle) == 27) return -1;
  return normalizeObjectAngle(angle);
}

int lfScaleObjectCommand() {
  const Handle object = selectedOrReport();
  if (object == kNoHandle) return 0;
  const BoxRect before = redrawBounds(object);
  int percent = 0;
  do {
    if (lfRunScaleObjectDialog(percent) == 27) return 0;
  } while (!scaleValueAccepted(percent));
  BoxRect bounds;
  {
    LockedObject o(object);
    if (!o) return 0;
    const BoxRect old = o->bounds();
    const auto scaled = [percent](int from, int to) {
      const std::int32_t size = std::max<std::int32_t>((to - from + 1) * percent / 100, 15);
      return static_cast<std::int16_t>(std::min<std::int32_t>(from + size, 32000));
    };
    bounds = {old.left, old.top, scaled(old.left, old.right), scaled(old.top, old.bottom)};
    o->setAngle(0);
  }
  lfHideObjectMarks();
  setObjectBounds(object, bounds, true);
  keepObjectOnPage(object);
  redrawEdited(object, before);
  return 0;
}
