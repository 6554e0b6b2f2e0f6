/*
 * Draws the menu bar and runs one pull-down at a time as a modal loop over the event queue.
 * drawMenuBar has to run first, because it creates the item region list without which trackMenu
 * only cancels. trackMenu inverts the title, lets trackBar handle the bar stage of a keyboard
 * start, then saves the background, draws the items and leaves the choice to trackPullDown. Menus,
 * items and regions share 1-based numbers, so a region hit can be used directly as a result.
 * Handlers are only looked up here, not called.
 */
#include "foundation/menus/menu_engine.h"

#include <algorithm>
#include <cstring>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr std::uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr int kEnter = 13, kEsc = 27;
// The arrow keys are scan code x 256, so 0x48 arrives as 0x4800, while Enter and Esc are plain
// characters.
constexpr int kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr int kAltShift = 8;
constexpr char kCheckMark[] = {7, 0};
constexpr const char* kBarPrompt = "Press first letter in menu or use DIRECTIONAL keys and press ENTER.";

struct Engine {
  Handle itemRegions = kNoHandle;
  // Cleared by the first drawMenuBar; otherwise each redraw would add the same titles to the list
  // again.
  bool addTitleRegions = true;
};
Engine engine;

int screenRight() {
  const VideoState* state = videoGetState();
  return state ? state->screenWidth - 1 : 639;
}

std::uint16_t colourOf(ScreenColor which) { return programServices().screenColor(which); }

// A text rendered into the driver's text buffer and placed as a 1-bit image.
void putRenderedText(int x, int y, const char* text, std::uint16_t mode) {
  const VideoState* state = videoGetState();
  if (!state) return;
  videoDrawText(0, 0, text, 0);
  videoPutBitImage(x, y, state->textBuffer, mode);
}

int upper(int code) { return code >= 'a' && code <= 'z' ? code - 32 : code; }

// Carries a step past either end round to the other: with 5 menus, 0 becomes 5 and 6 becomes 1. A
// count of 0 still yields 0 or 1, so the item callers check itemCount first.
int wrap(int n, int count) {
  if (n < 1) return count;
  if (n > count) return 1;
  return n;
}

// The open pull-down: its rectangle, the item highlighted and where the screen was saved.
struct PullDown {
  const MenuRecord* menu = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;
  int savedColumn = 0;
  bool open = false;
  int highlighted = 0;

  bool contains(int y, int x) const { return left <= x && x <= right && top <= y && y <= bottom; }

  // Inverting the old item a second time restores it, so one item at most stays inverted; 0 means
  // none yet. The early return matters: inverting the same item twice would leave it looking
  // unselected.
  void highlight(int item) {
    if (item == highlighted) return;
    if (highlighted) invertRegion(engine.itemRegions, highlighted);
    highlighted = item;
    invertRegion(engine.itemRegions, item);
    showMenuHelp(menu, item);
  }
};

bool itemOnRow(const MenuRecord& menu, int row) {
  for (int i = 0; i < menu.itemCount; ++i) {
    if (menu.rows[i] == row) return true;
  }
  return false;
}

void drawPullDown(PullDown& pull) {
  const MenuRecord& menu = *pull.menu;
  const int cw = cellWidth(), ch = cellHeight();
  const std::uint16_t background = colourOf(ScreenColor::PullDownMenus);
  // Zeroing the first word empties the list, so the regions added below number from 1 again and
  // region n is item n.
  globalLock(engine.itemRegions);
  *static_cast<std::uint16_t*>(GlobalAddr(engine.itemRegions)) = 0;
  globalUnlock(engine.itemRegions);
  videoSetFillPattern(kSolidPattern);
  if (isColourDisplay()) {
    videoFillBar(pull.left, pull.top, pull.right, pull.bottom, background, 0xFFFF);
  } else {
    videoSetColor(background);
    videoDrawBox(kShapeFilled, pull.left + 1, pull.top + 1, pull.right - 1, pull.bottom - 1);
  }
  videoSetColor(0);
  videoDrawBox(kShapeOutline, pull.left, pull.top, pull.right, pull.bottom);
  // t counts cells from 0 and drawCellText from 1, hence the t + 1. With 8 x 16 cells and left =
  // 24, t is 5: the image goes to x = 40 and the cell text to column 6, the same place. Row 0 lies
  // just under the bar, at y = 16 or cell row 2.
  const int t = pull.left / cw + 2;
  const std::uint16_t textMode = background == 0 || background == 8 ? kWriteModeNormal : kModeInverse | 1;
  for (int i = 0; i < menu.itemCount; ++i) {
    const int r = menu.rows[i];
    // A null text is drawn as an empty one, but the item still gets its region, which keeps the
    // numbering in step.
    const char* text = menu.texts[i] ? menu.texts[i] : "";
    if (isColourDisplay()) {
      putRenderedText(8 * t, (r + 1) * ch, text, textMode);
    } else {
      drawCellText(r + 2, t + 1, text);
    }
    underlineHotLetter(r + 2, t + 1, text, menu.hotLetters[i]);
    if (menu.flags && menu.flags[i]) {
      if (isColourDisplay()) {
        putRenderedText(8 * t - 8, (r + 1) * ch, kCheckMark, kModeInverse | 1);
      } else {
        drawCellText(r + 2, t, kCheckMark);
      }
    }
    const int y = (r + 1) * ch;
    // The region stays one pixel inside the left and right edges, so that inverting an item leaves
    // the frame alone.
    addRegion(engine.itemRegions, y, pull.left + 1, y + ch - 1, pull.right - 1);
  }
  videoSetColor(0);
  for (int row = 0; row < menu.height; ++row) {
    if (itemOnRow(menu, row)) continue;
    // The line runs through the middle of its cell row: for row 3 and 16-pixel cells, y = 4 * 16 +
    // 8 = 72.
    const int y = (row + 1) * ch + ch / 2;
    videoLine(pull.left, y, pull.right, y);
  }
}

// The bar stage of a keyboard start: 0 to pull the menu down, else the result.
int trackBar(int n, Handle titleRegions, const char* titleLetters, const std::uint16_t* altCodes, int mouse) {
  const int menuCount = static_cast<int>(std::strlen(titleLetters));
  drawStatusText(kBarPrompt);
  // Key events with code 0 carry only a shift state. They are ignored until a real key arrives, so
  // the Alt press that opened the bar does not close it. A key that matches returns at once, so a
  // later Alt press cancels only after an unmatched key.
  bool skippingAlt = true;
  for (;;) {
    EventRecord event;
    if (!getEvent(&event)) {
      pollInput(mouse);
      if (!getEvent(&event)) continue;
    }
    if (event.type == kEventButtonDown) {
      // Only a press on a title is put back for the main loop; a press elsewhere just cancels and
      // is used up.
      if (hitRegion(titleRegions, packPoint(event.y, event.x)) > 0) putBackEvent(&event);
      return kMenuCancel;
    }
    if (event.type != kEventKey) continue;
    if (event.code == 0) {
      if (skippingAlt) continue;
      if (!(event.shift & kAltShift)) continue;
      flushInput(mouse);
      return kMenuCancel;
    }
    skippingAlt = false;
    switch (event.code) {
      case kEnter:
      case kDown: return 0;
      case kEsc: return kMenuCancel;
      // Left from menu 1 of 5 gives 256 + 5 = 261. Being non-zero, it makes trackMenu skip the
      // pull-down.
      case kLeft: return kMenuMoveBase + wrap(n - 1, menuCount);
      case kRight: return kMenuMoveBase + wrap(n + 1, menuCount);
      default: break;
    }
    // Codes above 256 are compared with the Alt codes alone; one without a match is dropped
    // without a beep.
    if (event.code > 256) {
      for (int m = 1; m <= menuCount; ++m) {
        if (altCodes && altCodes[m - 1] == event.code) {
          clickRegion(titleRegions, m);
          return kMenuCancel;
        }
      }
      continue;
    }
    const int m = findHotKey(upper(event.code), titleLetters);
    if (m > 0) {
      clickRegion(titleRegions, m);
      return kMenuCancel;
    }
    beep();
  }
}

// Returns an item or kMenuCancel, never a move: left and right queue a click on the neighbouring
// title instead.
int trackPullDown(int n, PullDown& pull, Handle titleRegions, const char* titleLetters, int mouse) {
  const MenuRecord& menu = *pull.menu;
  const int menuCount = static_cast<int>(std::strlen(titleLetters));
  // With the first item highlighted from the start, Enter finds nothing to choose only in an empty
  // menu.
  if (menu.itemCount > 0) pull.highlight(1);
  resetMouseButton();
  // Input queued before the pull-down appeared is dropped, so that it cannot choose an item.
  clearEventQueue();
  for (;;) {
    EventRecord event;
    if (!getEvent(&event)) {
      pollInput(mouse);
      if (!getEvent(&event)) continue;
    }
    if (event.type == kEventKey) {
      switch (event.code) {
        case 0: continue;
        case kEnter:
          if (pull.highlighted) return pull.highlighted;
          continue;
        case kEsc: return kMenuCancel;
        case kUp:
        case kDown:
          if (menu.itemCount > 0) pull.highlight(wrap(pull.highlighted + (event.code == kUp ? -1 : 1), menu.itemCount));
          continue;
        case kLeft:
        case kRight:
          clickRegion(titleRegions, wrap(n + (event.code == kLeft ? -1 : 1), menuCount));
          return kMenuCancel;
        default: break;
      }
      if (event.shift != 0) continue;
      // The letters have no terminator, so their length has to come from itemCount.
      const int item = findHotKey(event.code, std::string_view(menu.hotLetters, static_cast<std::size_t>(menu.itemCount)));
      if (item > 0) {
        showMenuHelp(&menu, item);
        return item;
      }
      beep();
      continue;
    }
    const std::uint32_t point = packPoint(event.y, event.x);
    const int item = hitRegion(engine.itemRegions, point);
    const int title = hitRegion(titleRegions, point);
    if (event.type == kEventButtonDown) {
      // A press only moves the highlight; the release further down makes the choice.
      if (item > 0) {
        pull.highlight(item);
        continue;
      }
      if (title > 0 && title != n) {
        putBackEvent(&event);
        return kMenuCancel;
      }
      continue;
    }
    if (event.type != kEventButtonUp) continue;
    if (item > 0) return item;
    // A release on the menu's own title, as after the click that opened it, keeps the menu open
    // and goes back to the first item.
    if (title == n) {
      if (menu.itemCount > 0) pull.highlight(1);
      continue;
    }
    // A release inside the frame but on no item, such as on a separator, is ignored; one outside
    // closes the menu and is put back.
    if (pull.contains(event.y, event.x)) continue;
    putBackEvent(&event);
    return kMenuCancel;
  }
}

}  // namespace

void setMenuRecord(MenuRecord* menu, int width, int height, int count, const std::uint16_t* rows,
                   const char* hotLetters, const char* const* texts, const char* const* helpTexts,
                   const MenuHandler* handlers, std::uint8_t* flags) {
  menu->width = width;
  // A negative height or count becomes 0. The tables are kept as pointers, so they must outlive
  // the record.
  menu->height = std::clamp(height, 0, kMaxMenuRows);
  menu->itemCount = std::clamp(count, 0, kMaxMenuItems);
  menu->rows = rows;
  menu->hotLetters = hotLetters;
  menu->texts = texts;
  menu->helpTexts = helpTexts;
  menu->handlers = handlers;
  menu->flags = flags;
}

void drawMenuBar(const char* const* titles, Handle titleRegions, int menuCount, const char* titleLetters) {
  ClipKeeper clip;
  setFullScreenClip();
  hideMouse();
  const std::uint16_t kept = videoGetColor();
  const std::uint16_t barColour = colourOf(ScreenColor::MenuBar);
  const int cw = cellWidth(), ch = cellHeight();
  videoSetFillPattern(kSolidPattern);
  videoSetColor(barColour);
  if (isColourDisplay()) {
    videoFillBar(0, 0, screenRight(), ch - 1, barColour, 0xFFFF);
  } else {
    videoDrawBox(kShapeFilled, 0, 0, screenRight(), ch - 1);
    videoSetColor(0);
  }
  const int letters = titleLetters ? static_cast<int>(std::strlen(titleLetters)) : 0;
  // k is a 1-based column. With 8-pixel cells a four-letter title at column 5 gets x 24 to 71, and
  // the next one, at column 11, starts at 72: the margins meet without overlapping.
  int k = 5;
  for (int m = 0; m < menuCount; ++m) {
    const char* title = titles[m] ? titles[m] : "";
    const int length = static_cast<int>(std::strlen(title));
    if (isColourDisplay()) {
      putRenderedText(8 * k - 8, 0, title, kModeInverse | 1);
    } else {
      drawCellText(1, k, title);
    }
    underlineHotLetter(1, k, title, m < letters ? titleLetters[m] : 0);
    if (engine.addTitleRegions) addRegion(titleRegions, 0, (k - 2) * cw, ch - 1, (k + length) * cw - 1);
    k += length + 2;
  }
  videoSetColor(0);
  videoLine(0, ch, screenRight() - 2 * cw, ch);
  videoSetColor(kept);
  engine.addTitleRegions = false;
  showMouse();
  // The capacity equals the item limit that setMenuRecord enforces, so one list serves every menu
  // stored through it.
  if (engine.itemRegions == kNoHandle) engine.itemRegions = createRegionList(kMaxMenuItems);
}

int trackMenu(int n, const MenuRecord* menu, Handle titleRegions, const char* titleLetters,
              const std::uint16_t* altCodes, int how, int mousePresent) {
  const int toolMode = getToolMode();
  setToolMode(0);
  setArrowCursor();
  setFullScreenClip();
  hideMouse();
  clearEventQueue();
  HitRegion title{};
  // Nothing has been inverted or saved yet, so this exit only has to put back the mouse and the
  // tool mode.
  if (!menu || !titleLetters || !copyRegion(titleRegions, n, title) || engine.itemRegions == kNoHandle) {
    showMouse();
    setToolMode(toolMode);
    return kMenuCancel;
  }
  invertRegion(titleRegions, n);
  const std::uint16_t kept = videoGetColor();
  showMouse();

  // A mouse start skips the bar stage and opens the pull-down at once.
  int result = how == kTrackByKeyboard ? trackBar(n, titleRegions, titleLetters, altCodes, mousePresent) : 0;
  PullDown pull;
  pull.menu = menu;
  if (result == 0) {
    const int cw = cellWidth(), ch = cellHeight();
    // For a title region at x = 24, width 10, height 5 and 8 x 16 cells, the box spans x 24 to 103
    // and y 16 to 104. The saved cells are columns 2 to 13 and rows 2 to 7, which cover it with a
    // cell to spare on the left.
    pull.left = title.x1;
    pull.right = pull.left + menu->width * cw - 1;
    pull.top = ch;
    pull.bottom = (menu->height + 1) * ch + ch / 2;
    pull.savedColumn = std::max(pull.left / cw - 1, 1);
    hideMouse();
    // The save has to come before drawPullDown, which paints over these cells.
    if (saveCellRect(pull.savedColumn, 2, pull.savedColumn + menu->width + 1, menu->height + 2) != kSaveDone) {
      programServices().fatalOutOfMemory();
    }
    pull.open = true;
    drawPullDown(pull);
    showMouse();
    result = trackPullDown(n, pull, titleRegions, titleLetters, mousePresent);
  }

  hideMouse();
  invertRegion(titleRegions, n);
  // A start that ended in the bar stage saved nothing, so there is nothing to restore.
  if (pull.open) restoreCellRect(pull.savedColumn, 2);
  videoSetColor(kept);
  setToolMode(toolMode);
  if (toolMode != 0) {
    setToolCursor(toolMode);
  } else {
    setArrowCursor();
  }
  showMouse();
  programServices().clipToView();
  return result;
}

// The first match wins when a letter occurs twice, and an empty list gives -1. The cast keeps
// characters above 127 from turning negative.
int findHotKey(int key, std::string_view letters) {
  const int wanted = upper(key);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (upper(static_cast<unsigned char>(letters[i])) == wanted) return static_cast<int>(i) + 1;
  }
  return -1;
}

const MenuRecord* getMenu(const MenuBar& bar, int n) {
  if (n < 1 || n > bar.menuCount || !bar.menus) return nullptr;
  return bar.menus[n - 1];
}

// Null also comes back when the item's own table entry is null, so the result needs a check before
// it is called.
MenuHandler getMenuItemHandler(const MenuBar& bar, int menu, int item) {
  const MenuRecord* record = getMenu(bar, menu);
  if (!record || item < 1 || item > record->itemCount || !record->handlers) return nullptr;
  return record->handlers[item - 1];
}

void resetMenuEngine() {
  // The list is freed before the assignment below forgets its handle; the title region list
  // belongs to the caller and is left alone.
  if (engine.itemRegions != kNoHandle) freeRegionList(engine.itemRegions);
  engine = {};
}
