/*
 * Runs modal dialogs over resource templates: the caller's values go into the template's items,
 * the dialog is opened and run, and the items are read back only when the result is not 27, so a
 * cancel or a failed open leaves the caller's values as they were. The icon dialogs share the
 * state behind iconChoices(): it is set up before the draw procedures compare against it, presses
 * and arrow keys move its current choice, and the answer is read from it. The fill pattern dialog
 * can replace the shared pattern table halfway and reopens itself to show it. The object text
 * dialog loops instead, redrawing its preview letter before each run.
 */
#include "textart/attributes/object_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/fonts/font_layer.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/paths.h"
#include "platform/dos/stream.h"
#include "textart/attributes/dialog_frame.h"
#include "textart/dialogs/shape_dialogs.h"
#include "textart/layout/glyph_drawing.h"
#include "textart/math/view_geometry.h"
#include "textart/program/qvp_program.h"
#include "textart/program/screen_frame.h"

namespace {

constexpr std::uint16_t kBackground = 0x2A2A;

// A dialog of one number field (item 3) with OK and Cancel; `write` puts the value in first.
int runNumberDialog(const ResourceUse& use, int& value, bool write) {
  ResourceDialog dialog(use.id);
  DialogItem* field = dialog.item(use.focus);
  // A missing template, a missing field, a failed open and a cancel all give 27 with `value`
  // untouched; the caller cannot tell them apart.
  if (!dialog || field == nullptr) return 27;
  if (write) setFieldNumber(field, value, false);
  if (!dialog.open(7, 10, 24, 6)) return 27;
  const int result = dialog.run(use.focus);
  if (result == 27) return 27;
  value = fieldNumber(field);
  return 13;
}

// The pixel box of a custom item whose owner bytes give its column and row in the dialog.
struct PixelRect {
  int x1, y1, x2, y2;
};

void drawOutline(const PixelRect& r, std::uint16_t colour) { outlinePixelBox(r.x1, r.y1, r.x2, r.y2, colour); }

// Drawing the same frame a second time removes it. The vertical sides start and end one pixel
// inside the horizontal ones, since a corner inverted twice would be back to its old colour and
// leave a gap.
void xorFrame(const PixelRect& r) {
  videoXorLine(r.x1, r.y1, r.x2, r.y1);
  videoXorLine(r.x1, r.y2, r.x2, r.y2);
  videoXorLine(r.x1, r.y1 + 1, r.x1, r.y2 - 1);
  videoXorLine(r.x2, r.y1 + 1, r.x2, r.y2 - 1);
}

// ---- Outline and fill style --------------------------------------------------------------------------

constexpr int kLineFirstIcon = 3, kLineFirstRadio = 8;

void drawLineWidthIcon() {
  DialogState& state = dialogState();
  const DialogItem& item = *state.list[state.exchange];
  int x = 0, y = 0;
  customItemOrigin(item, x, y);
  const PixelRect frame{x, y, x + 5 * cellWidth() - 1, y + 2 * cellHeight() - 1};
  hideMouse();
  fillPixelBox(frame.x1, frame.y1, frame.x2, frame.y2, kBackground);
  drawOutline(frame, 0);
  // The line is centred on the frame's middle: with the middle at 50, thickness 4 fills rows 48 to
  // 51 and thickness 3 fills rows 49 to 51.
  const int thickness = item.owner[2], middle = (frame.y1 + frame.y2) / 2;
  fillPixelBox(frame.x1 + 6, middle - thickness / 2, frame.x2 - 6, middle - thickness / 2 + thickness - 1, 0);
  // The region is added after the icon is painted, because highlighting inverts the pixels already
  // there. Its number is the line width it stands for, so the icons must be drawn in the order of
  // their widths.
  const int region = addDialogRegion(frame.x1, frame.y1, frame.x2, frame.y2);
  if (region == iconChoices().current) highlightIconChoice(region);
  showMouse();
}

// ---- Fill patterns -----------------------------------------------------------------------------------

constexpr int kPatternFirstRadio = 2, kSwatchPanelItem = 5, kSwatchCount = 33;
int rememberedPattern = 0;

// Swatches stand eight to a row, five cells apart across and two and a half down. For k = 10 the
// column is 1 + 5 * 2 = 11 and the offset 2 + 5 * 1 = 7 half cells, 49 pixels with 14-pixel cells.
// The last swatch stands alone to the right of the fourth row. The origin is read from the dialog
// state, so the result holds only while the dialog is open.
PixelRect swatchRect(int k) {
  const DialogState& state = dialogState();
  const int column = k < kPatternCount ? 1 + 5 * (k % 8) : 43;
  const int rowHalves = k < kPatternCount ? 2 + 5 * (k / 8) : 2 + 5 * 3;  // half cells below the corner
  const int x = cellPixelX(state.originColumn + column);
  const int y = cellPixelY(state.originRow) + rowHalves * cellHeight() / 2;
  return {x, y, x + 4 * cellWidth() - 1, y + 2 * cellHeight() - 1};
}

// The mark of the current choice: two nested exclusive-or frames around the swatch.
void highlightPatternItem(int region) {
  // The choice number is turned back into a swatch index. As the frames are exclusive-or, the same
  // call both shows and hides the mark, and calls must stay paired.
  const PixelRect r = swatchRect(region - kFirstPatternChoice);
  hideMouse();
  xorFrame({r.x1 - 2, r.y1 - 2, r.x2 + 2, r.y2 + 2});
  xorFrame({r.x1 - 4, r.y1 - 4, r.x2 + 4, r.y2 + 4});
  showMouse();
}

// The panel of the 33 swatches, one custom item: swatch k's outline in colour 0 and, one pixel in, pattern
// k in the fill colour; the last one, "no pattern", empty.
void drawPatternSwatches() {
  hideMouse();
  for (int k = 0; k < kSwatchCount; ++k) {
    const PixelRect r = swatchRect(k);
    drawOutline(r, 0);
    if (k < kPatternCount) fillPixelBox(r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1, kBackground, fillPattern(k));
  }
  const PixelRect first = swatchRect(0), none = swatchRect(kSwatchCount - 1);
  // One region spans the first swatch to the last, which is both the rightmost and in the lowest
  // row. The margin of 4 takes in the outer frame of the mark.
  addDialogRegion(first.x1 - 4, first.y1 - 4, none.x2 + 4, none.y2 + 4);
  highlightIconChoice(iconChoices().current);
  showMouse();
}

// A press on the panel: the swatch under the pointer is the press's choice (4..36).
void pressPatternSwatch() {
  MouseState mouse{};
  getMouseEvent(&mouse);
  for (int k = 0; k < kSwatchCount; ++k) {
    const PixelRect r = swatchRect(k);
    if (mouse.x >= r.x1 && mouse.x <= r.x2 && mouse.y >= r.y1 && mouse.y <= r.y2) {
      // The engine's region number stands for the whole panel, so it is replaced by the swatch's
      // choice number before the shared press procedure reads it. A press in the gaps between
      // swatches reaches no choice and leaves the current one alone.
      dialogState().exchange = kFirstPatternChoice + k;
      iconChoicePress();
      return;
    }
  }
}

// A copy of the table as it is now; it has to be taken again after a pattern file has been loaded.
PatternTable currentPatternTable() {
  PatternTable table{};
  for (int i = 0; i < kPatternCount; ++i) std::memcpy(table[static_cast<std::size_t>(i)].data(), fillPattern(i), 8);
  return table;
}

void showPatternFileMessage() {
  lfShowErrorMessage(attrres::kNotPatternFile.id);
}

void choosePatternFile() {
  char chosen[kSelectorPathSize] = {};
  const int drive = dos::currentDrive();
  // Drive 2 with the folder DOS gives "C:\DOS" as the starting folder.
  const std::string folder = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
  // A selector left without a choice keeps the present patterns; a bad file is reported by
  // loadPatternFile itself, so its answer is not needed here.
  if (selectFileToOpen(folder.c_str(), "*.PAT", "Open a Pattern", chosen) != 13) return;
  loadPatternFile(chosen);
}

// ---- Object text preview -------------------------------------------------------------------------------

struct Preview {
  PixelRect box{};
  int originX = 0, originY = 0, pointSize = 0;
};

// Draws the preview's border and works out where the letter goes; `dialogRow` must be the row the
// dialog really opened on. The letter's height h is half the box, and its origin lies h / 2 left
// of the centre and three quarters down. With 8 by 14 cells the inner box spans 133 by 96 pixels,
// so h is 48 and the origin is 42 right and 72 down from its corner.
Preview measurePreview(int dialogRow) {
  Preview p;
  const PixelRect outer{cellPixelX(57), cellPixelY(dialogRow + 6), cellPixelX(74) - 1, cellPixelY(dialogRow + 13)};
  drawOutline(outer, 0);
  p.box = {outer.x1 + 1, outer.y1 + 1, outer.x2 - 1, outer.y2 - 1};
  const int h = (p.box.y2 - p.box.y1) / 2;
  p.originX = p.box.x1 + (p.box.x2 - p.box.x1) / 2 - h / 2;
  p.originY = p.box.y1 + h + h / 2;
  // Twenty twips make a point.
  p.pointSize = lfViewToTwipsY(h) / 20;
  return p;
}

// Clears the box and draws the letter T with the numbers given, which may be typed and not yet
// checked. `fields` runs shadow x, shadow y, shadow size, slant, width.
void drawTextPreview(const Preview& p, const std::array<int, kObjectTextFields>& fields, const PreviewLook& look,
                     const ObjectTextBoxes& boxes) {
  hideMouse();
  std::int16_t clip[4];
  // The clip keeps a wide letter or a distant shadow inside the box; the old one is put back at
  // the end.
  videoGetClip(clip);
  videoSetClip(p.box.x1, p.box.y1, p.box.x2, p.box.y2);
  // The shadow's size comes first here although it is the third field.
  const ShadowSpec shadow{static_cast<std::int16_t>(fields[2]), static_cast<std::int16_t>(fields[0]),
                          static_cast<std::int16_t>(fields[1])};
  PatternSet patterns;
  patterns.character = look.charPattern;
  // Without a shadow its copy is drawn in the background's white, so it does not show.
  patterns.shadow = boxes.shadow ? look.shadowPattern : Pattern8{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  fillPixelBox(p.box.x1, p.box.y1, p.box.x2, p.box.y2, kBackground);
  setGlyphSlant(previewShearAngle(fields[3], boxes.slant));
  setGlyphRotation(0);
  // A number being typed can be 0 or far too large, so it is held within 20..999; with the width
  // box off it is ignored.
  setGlyphWidthPercent(boxes.width ? std::clamp(fields[4], 20, 999) : 100);
  FontMetrics metrics;
  fontSelect(look.font, p.pointSize, look.style, &metrics);
  drawPreviewGlyph(p.originX, p.originY, 'T', shadow, patterns);
  // Slant and width are settings shared by later glyph drawing, so they go back to neutral.
  setGlyphWidthPercent(100);
  setGlyphSlant(0);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  showMouse();
}

// Items of 1401.
constexpr int kTextItem = 2, kNormalItem = 4, kUprightItem = 5, kShadowBoxItem = 6, kSlantBoxItem = 19,
              kWidthBoxItem = 23;
// Each number field is followed by its minus and its plus button: field 16 has buttons 17 and 18.
constexpr int kFieldItems[kObjectTextFields] = {8, 12, 16, 20, 24};

}  // namespace

// The percentage is not shown on opening: the field keeps the template's text and `percent` only
// receives the answer.
int lfRunScaleObjectDialog(int& percent) { return runNumberDialog(attrres::kScale, percent, false); }

int lfRunRotateDialog(int& angle) { return runNumberDialog(attrres::kRotate, angle, true); }

int lfRunLineStyleDialog(LineStyle& style) {
  ResourceDialog dialog(attrres::kLineStyle.id);
  // Since item() is null past the end, finding the last radio button proves that the icons and
  // radio buttons before it exist too.
  if (!dialog || dialog.item(kLineFirstRadio + 2) == nullptr) return 27;
  for (int n = 0; n < 4; ++n)
    setCustomItemHandlers(drawLineWidthIcon, iconChoicePress, iconChoiceRelease, dialog.item(kLineFirstIcon + n));
  const int radio = lineStyleRadioOf(style);
  for (int n = 0; n < 3; ++n) dialog.item(kLineFirstRadio + n)->selected = n == radio ? 1 : 0;
  // Must come before the icons are drawn, as each compares its region with the current choice. A
  // width outside 1..4 starts on the nearest icon.
  beginIconChoices(1, 4, std::clamp(style.width, 1, 4));
  if (!dialog.open(5, 15, 31, 17)) return 27;
  setDialogLeftHandler(previousIconChoice);
  setDialogRightHandler(nextIconChoice);
  if (dialog.run(attrres::kLineStyle.focus) == 27) return 27;
  // Outline kind 0 stands when no radio button is selected.
  int chosen = 0;
  for (int n = 0; n < 3; ++n)
    if (dialog.item(kLineFirstRadio + n)->selected) chosen = n;
  style = lineStyleOf(iconChoices().current, chosen);
  return 13;
}

int rememberedPatternIndex() { return rememberedPattern; }
void resetRememberedPattern() { rememberedPattern = 0; }

bool loadPatternFile(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* file = dos::openStream(path, "rb")) {
    std::uint8_t chunk[512];
    // Reading stops once more than 256 bytes are held, the size of 32 patterns of 8 bytes, so a
    // large file is never read whole.
    for (std::size_t n; bytes.size() <= 256 && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
      bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
  }
  // A file that could not be opened arrives here as an empty list and takes the same path as one
  // with the wrong contents.
  if (replacePatterns(bytes)) return true;
  showPatternFileMessage();
  return false;
}

// Each turn builds the dialog anew; `choice` and `target` carry the user's selections from one
// turn to the next. A cancel leaves `pattern`, `flags` and the remembered index alone, but
// patterns loaded from a file during the dialog stay loaded.
int lfRunFillPatternDialog(std::array<std::uint8_t, 9>& pattern, std::uint16_t& flags) {
  Pattern8 incoming{};
  std::memcpy(incoming.data(), pattern.data(), 8);
  int choice = initialPatternChoice(currentPatternTable(), incoming, rememberedPattern);
  int target = patternTargetOf(flags);
  for (;;) {
    ResourceDialog dialog(attrres::kFillPattern.id);
    if (!dialog || dialog.item(kSwatchPanelItem + 3) == nullptr) return 27;
    setCustomItemHandlers(drawPatternSwatches, pressPatternSwatch, iconChoiceRelease, dialog.item(kSwatchPanelItem));
    for (int n = 0; n < 3; ++n) dialog.item(kPatternFirstRadio + n)->selected = n == target ? 1 : 0;
    beginIconChoices(kFirstPatternChoice, kNoPatternChoice, choice, highlightPatternItem);
    if (!dialog.open(6, 12, 59, 14)) return 27;
    setDialogLeftHandler(previousIconChoice);
    setDialogRightHandler(nextIconChoice);
    const int result = dialog.run(attrres::kFillPattern.focus);
    // The answers are taken on every result and before close, while the template's items are still
    // held, so that opening a file does not lose them.
    choice = iconChoices().current;
    for (int n = 0; n < 3; ++n)
      if (dialog.item(kPatternFirstRadio + n)->selected) target = n;
    dialog.close();
    if (result == 27) return 27;
    // Result 1 asks for a pattern file. The dialog is already closed, and the next turn draws the
    // swatches from the table as it then stands.
    if (result == 1) {
      choosePatternFile();
      continue;
    }
    // The table is copied again because a file may have replaced it since the dialog was first
    // opened.
    const PatternAnswer answer = patternAnswerOf(currentPatternTable(), choice, target);
    flags = answer.flags;
    pattern = answer.pattern;
    rememberedPattern = answer.remembered;
    return 13;
  }
}

int objectTextDialog(ObjectTextValues& values, const PreviewLook& look) {
  ResourceDialog dialog(attrres::kObjectText.id);
  DialogItem* text = dialog.item(kTextItem);
  if (!dialog || text == nullptr || dialog.item(kFieldItems[4]) == nullptr) return 27;
  // The text field: what fits between its brackets.
  const std::size_t room = std::strlen(text->buffer) - 2;
  // The template's text gives the field its size: a text of 22 characters with its brackets leaves
  // room for 20. It is blanked first so that a shorter text is padded with spaces.
  std::memset(text->buffer + 1, ' ', room);
  const std::string shown = values.text.substr(0, room);
  std::memcpy(text->buffer + 1, shown.data(), shown.size());
  // A printable key that opened the dialog (it waits in the keyboard buffer) is its first key: typed over
  // the field's first character, with the caret after it. The run's flush would lose it otherwise.
  if (const int key = readKey(); key >= 32 && key < 127 && text->last >= text->first) {
    text->buffer[text->first] = static_cast<char>(key);
    text->caret = static_cast<std::uint16_t>(text->first + 1);
  }
  ObjectTextBoxes boxes = initialObjectTextBoxes(values);
  dialog.item(kUprightItem)->selected = (values.flags & kObjectUpright) ? 1 : 0;
  dialog.item(kNormalItem)->selected = (values.flags & kObjectUpright) ? 0 : 1;
  dialog.item(kShadowBoxItem)->checked = boxes.shadow;
  dialog.item(kSlantBoxItem)->checked = boxes.slant;
  dialog.item(kWidthBoxItem)->checked = boxes.width;
  std::array<int, kObjectTextFields> fields = {values.shadowX, values.shadowY, values.shadowSize, values.slant,
                                               values.width};
  for (int n = 0; n < kObjectTextFields; ++n) setFieldNumber(dialog.item(kFieldItems[n]), fields[static_cast<std::size_t>(n)], false);
  const int row = 5;
  if (!dialog.open(row, 8, 66, 16)) return 27;
  // open() passes its row through dialogTopRow, so the preview must do the same or it would sit
  // three rows too high on a taller screen.
  const Preview preview = measurePreview(dialogTopRow(row));
  const auto readBoxes = [&] {
    boxes = {dialog.item(kShadowBoxItem)->checked != 0, dialog.item(kSlantBoxItem)->checked != 0,
             dialog.item(kWidthBoxItem)->checked != 0};
  };
  int focus = kTextItem;
  for (;;) {
    // Numbers and boxes are read back from the items before each drawing, so the preview follows
    // what was typed or ticked in the last run.
    for (int n = 0; n < kObjectTextFields; ++n) fields[static_cast<std::size_t>(n)] = fieldNumber(dialog.item(kFieldItems[n]));
    readBoxes();
    drawTextPreview(preview, fields, look, boxes);
    const int result = dialog.run(focus);
    if (result == 27) return 27;
    if (result == 13) break;
    // Results 1 to 10 are the step buttons, two to a field; another result only refreshes the
    // preview and runs again.
    if (result < 1 || result > 2 * kObjectTextFields) continue;
    // The button steps the number the field holds now, typed or not.
    for (int n = 0; n < kObjectTextFields; ++n) fields[static_cast<std::size_t>(n)] = fieldNumber(dialog.item(kFieldItems[n]));
    readBoxes();
    const StepResult step = pressObjectTextButton(result, fields, boxes);
    if (step.beep) beep();
    const int boxItems[3] = {kShadowBoxItem, kSlantBoxItem, kWidthBoxItem};
    const int box = boxItems[kObjectTextFieldBox[(result - 1) / 2]];
    // Stepping a number switches on the box that governs it. The mark is drawn unfocused because
    // the focus goes to the button.
    if (!dialog.item(box)->checked) setBoxMark(dialog.item(box), true, false);
    setFieldNumber(dialog.item(kFieldItems[(result - 1) / 2]), step.value, true);
    // The next run starts on the button just pressed, so it can be pressed again. Result 6 gives
    // field (6 - 1) / 2 = 2, item 16, and the focus 16 + 1 + 1 = 18.
    focus = kFieldItems[(result - 1) / 2] + 1 + (result - 1) % 2;
  }
  for (int n = 0; n < kObjectTextFields; ++n) fields[static_cast<std::size_t>(n)] = fieldNumber(dialog.item(kFieldItems[n]));
  readBoxes();
  char typed[81];
  readTextField(text, typed, sizeof typed);
  // A text longer than the field is kept whole when its shown part was not edited.
  const std::string kept = values.text.size() > room && shown == typed ? values.text : std::string(typed);
  // The caller's values change only here, after Enter. `shown` was taken before a waiting key was
  // typed in, so such a key counts as an edit of the text.
  values = finishObjectText(kept, dialog.item(kUprightItem)->selected != 0, boxes, fields);
  return 13;
}
