// The menu bar, the pull-down menus, the status line and the document name in the bar.
//
// The menu bar is the top cell row: the titles from column 5, each next one at its column + its length
// + 2, hot letters underlined. The first drawMenuBar adds one title region per menu (one cell of margin
// on each side) and creates the item region list that every pull-down reuses; later calls only redraw.
//
// trackMenu owns the screen from its start to its return: the pull-down's background is the one saved
// background of the cell screen, put back before it returns. Its results: an item 1..count, 27 for
// cancel, or 256 + n to move to menu n. Several endings queue a press on a title and return 27, so that
// the main loop opens that menu as if it had been clicked.
//
// The status line is the bottom cell row: 69 characters of text on the left and the page indicator
// " Page %2d" at the right end.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/memory/memory_manager.h"

inline constexpr int kMaxMenuItems = 16;
inline constexpr int kMaxMenuRows = 20;
inline constexpr int kMenuCancel = 27;
inline constexpr int kMenuMoveBase = 256;

inline constexpr int kTrackByKeyboard = 1;
inline constexpr int kTrackByMouse = 2;

inline constexpr int kStatusLineLength = 69;

using MenuHandler = int (*)();

// One pull-down menu; the tables belong to the program and hold one entry per item.
struct MenuRecord {
  int width = 0;       // inside width in cells
  int height = 0;      // rows, items and separators
  int itemCount = 0;   // at most 16
  const std::uint16_t* rows = nullptr;  // 0-based row of each item; rows no item uses are separators
  const char* hotLetters = nullptr;     // one per item, not terminated
  const char* const* texts = nullptr;
  const char* const* helpTexts = nullptr;
  const MenuHandler* handlers = nullptr;
  std::uint8_t* flags = nullptr;        // non-zero: a check mark before the item
};

struct MenuBar {
  int menuCount = 0;
  Handle titleRegions = kNoHandle;  // region n is menu n
  MenuRecord* const* menus = nullptr;
};

// Stores the values; a count above 16 or a height above 20 is cut there, so no pull-down outgrows its
// region list or the saved background.
void setMenuRecord(MenuRecord* menu, int width, int height, int count, const std::uint16_t* rows,
                   const char* hotLetters, const char* const* texts, const char* const* helpTexts,
                   const MenuHandler* handlers, std::uint8_t* flags);
void drawMenuBar(const char* const* titles, Handle titleRegions, int menuCount, const char* titleLetters);
// `menu` n (1-based) of the bar; `altCodes` one Alt-key code (scan code x 256) per menu.
int trackMenu(int n, const MenuRecord* menu, Handle titleRegions, const char* titleLetters,
              const std::uint16_t* altCodes, int how, int mousePresent);
// The 1-based position of the first letter equal to the key, both upper-cased (ASCII letters), or -1.
int findHotKey(int key, std::string_view letters);

const MenuRecord* getMenu(const MenuBar& bar, int n);  // null outside 1..menuCount
MenuHandler getMenuItemHandler(const MenuBar& bar, int menu, int item);

// Forgets the title regions and the item region list, so that the next drawMenuBar adds them anew
// (a program that builds a new bar, and tests).
void resetMenuEngine();

// The status line.
void showMenuHelp(const MenuRecord* menu, int item);
void showStatusLine(const char* text);  // cut at 69 characters
// The menus' own texts (item help, the keyboard prompt) are drawn without replacing the last text of
// showStatusLine, which showLastStatusLine draws again once a command leaves a tool waiting.
void drawStatusText(const char* text);
void showLastStatusLine();
void showMenuPrompt();                  // "Press ALT to choose commands."

// The page indicator shows the current page + the first page number - 1 (nothing when that is
// negative), blank while the Show Page display's reduction factor is not 1.0.
struct PageIndicator {
  int currentPage = 0;      // from 1
  int firstPageNumber = 1;
  float reduction = 1.0f;
};
// The program's source of the indicator; false while no document is open (nothing is drawn).
void setPageIndicatorSource(bool (*source)(PageIndicator* out));
void drawPageIndicator();
// The name, padded with spaces to 12 characters (a longer one cut there), in the menu bar.
void showDocumentName(const char* name);
