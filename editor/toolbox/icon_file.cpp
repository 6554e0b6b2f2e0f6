/*
 * Loads the icon and pattern files and draws single icons. The caller of loadIcons must store the
 * block and colour mode in editorState(), because drawIconImage builds its IconFile from those two
 * fields at each call.
 */
#include "editor/toolbox/icon_file.h"

#include <iterator>

#include "editor/objects/page_objects_view.h"
#include "editor/state/editor_state.h"

namespace {

// Kept by hand: a number added to the icon namespace must be added here too, with each Rotate
// choice listed singly.
constexpr int kNamedIcons[] = {
    icon::kAlign,       icon::kText,         icon::kMatchSize,     icon::kRunAround,     icon::kLinkFrames,
    icon::kUnlinkFrame, icon::kPointer,      icon::kLine,          icon::kRectangle,     icon::kEllipse,
    icon::kRoundedRectangle, icon::kLineStyle, icon::kFillPattern, icon::kTextArt,       icon::kTextFrame,
    icon::kAlignLeft,   icon::kAlignRight,   icon::kAlignCentre,   icon::kAlignFull,     icon::kAlignTop,
    icon::kAlignBottom, icon::kAlignMiddle,  icon::kRotateChoices[0], icon::kRotateChoices[1], icon::kRotateChoices[2],
    icon::kRotateChoices[3], icon::kFlipAsImported, icon::kFlipMirror, icon::kFlipTopBottom, icon::kSplitTopBottom,
    icon::kSplitSideBySide, icon::kSpacing, icon::kOverflow};

}  // namespace

const int* namedIcons(int* count) {
  *count = static_cast<int>(std::size(kNamedIcons));
  // The array is static, so the caller must not free it.
  return kNamedIcons;
}

Handle loadIcons(int* colourMode, const char** chosen) {
  const IconFile icons = readIconFile("IK.ICO", "IK.ICC", chosen);
  *colourMode = icons.colour ? 3 : 0;
  // The block passes to the caller, which has to free it.
  return icons.block;
}

Handle loadPatterns() { return readPatternFile("IK.PAT"); }

void drawIconImage(int x, int y, int n, std::uint16_t mode) {
  // The 3 must match the value loadIcons reports for colour.
  const IconFile icons{editorState().icons, editorState().iconColourMode == 3};
  putIcon(x, y, icons, n, mode, putMonoImage);
}

void drawIcon(int x, int y, int n) { drawIconImage(x, y, n, 1); }
void xorIcon(int x, int y, int n) { drawIconImage(x, y, n, 3); }
