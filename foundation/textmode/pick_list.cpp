// The scrolling pick list: highlight bar, scroll arrows, letter search and item marks.
#include <cctype>

#include "foundation/textmode/console.h"
#include "foundation/textmode/text_window.h"

namespace {

constexpr std::uint8_t kArrowBoth = 0x12, kArrowUp = 0x18, kArrowDown = 0x19;

// What drawPickList drew last; -1 after a reset.
int drawnTop = -1;
int drawnCursor = -1;

const char* itemAt(const char* items, int stride, int index) { return items + static_cast<std::ptrdiff_t>(index) * stride; }
char* itemAt(char* items, int stride, int index) { return items + static_cast<std::ptrdiff_t>(index) * stride; }

bool marked(const char* item) { return (static_cast<std::uint8_t>(item[0]) & kPickMarked) != 0; }
bool groupMember(const char* item) { return (item[0] & 0x7F) == ' '; }

void setMark(char* item, bool on) {
  const auto first = static_cast<std::uint8_t>(item[0]);
  item[0] = static_cast<char>(on ? first | kPickMarked : first & ~kPickMarked);
}

void drawBlankRow(int x, int y, int stride, std::uint8_t attribute) {
  for (int i = 0; i <= stride; ++i) putTextChar(' ', x + i, y, attribute);
}

std::uint8_t arrowFor(int item, int count) {
  const bool above = item > 0, below = item < count - 1;
  if (above && below) return kArrowBoth;
  if (above) return kArrowUp;
  if (below) return kArrowDown;
  return ' ';
}

struct PickPosition {
  int top;
  int cursor;
  int item() const { return top + cursor; }
};

// Puts `item` on the page: where it is when visible, else on the top row.
void showItem(PickPosition& p, int item, int rows) {
  if (item >= p.top && item < p.top + rows) {
    p.cursor = item - p.top;
    return;
  }
  p.top = item;
  p.cursor = 0;
}

// The next item after the highlighted one, circularly, whose first non-blank character is `letter`.
int findLetter(const char* items, int count, int stride, int from, char letter) {
  for (int step = 1; step <= count; ++step) {
    const int index = (from + step) % count;
    const char* item = itemAt(items, stride, index);
    int k = 0;
    while (k < stride && item[k] == ' ') ++k;
    if (k < stride && std::toupper(static_cast<unsigned char>(item[k])) == letter) return index;
  }
  return -1;
}

// Space toggles, '+' marks, '-' unmarks; a group head carries its members, unmarking a member also
// unmarks its head.
void markItems(char* items, int count, int stride, int index, char key) {
  char* item = itemAt(items, stride, index);
  const bool on = key == '+' ? true : key == '-' ? false : !marked(item);
  setMark(item, on);
  if (!groupMember(item)) {
    for (int i = index + 1; i < count && groupMember(itemAt(items, stride, i)); ++i) setMark(itemAt(items, stride, i), on);
    return;
  }
  if (on) return;
  for (int i = index - 1; i >= 0; --i) {
    char* head = itemAt(items, stride, i);
    if (!groupMember(head)) {
      setMark(head, false);
      return;
    }
  }
}

}  // namespace

void defaultPickMove(int) { hideTextCursor(); }

void drawPickItem(int x, int y, const char* item, int stride, std::uint8_t attribute, std::uint8_t markCharacter,
                  std::uint8_t rightCharacter) {
  putTextChar(marked(item) ? markCharacter : ' ', x, y, attribute);
  bool ended = false;
  for (int i = 0; i < stride - 1; ++i) {
    if (!ended && item[i] == 0) ended = true;
    std::uint8_t character = ended ? ' ' : static_cast<std::uint8_t>(item[i]);
    if (i == 0) character &= static_cast<std::uint8_t>(~kPickMarked);
    putTextChar(character, x + 1 + i, y, attribute);
  }
  putTextChar(rightCharacter, x + stride, y, attribute);
}

void drawPickList(const char* items, int count, int stride, int rows, int top, int cursor, int x, int y,
                  std::uint8_t markCharacter, std::uint8_t normal, std::uint8_t highlight, bool arrows) {
  if (!items) {
    drawnTop = drawnCursor = -1;
    return;
  }
  const std::uint8_t right = arrows ? arrowFor(top + cursor, count) : ' ';
  auto drawRow = [&](int row, bool highlighted) {
    const int index = top + row;
    if (index >= count) {
      drawBlankRow(x, y + row, stride, normal);
      return;
    }
    drawPickItem(x, y + row, itemAt(items, stride, index), stride, highlighted ? highlight : normal, markCharacter,
                 highlighted ? right : ' ');
  };
  if (top != drawnTop) {
    for (int row = 0; row < rows; ++row) drawRow(row, row == cursor);
  } else {
    if (drawnCursor >= 0 && drawnCursor < rows) drawRow(drawnCursor, false);
    drawRow(cursor, true);
  }
  drawnTop = top;
  drawnCursor = cursor;
  setTextCursorPos(x, y + cursor);
}

int runPickList(char* items, int count, int stride, int rows, int x, int y, std::uint8_t markCharacter,
                std::uint8_t normal, std::uint8_t highlight, int first, std::uint16_t flags, PickMoveCallback callback) {
  if (!items || count <= 0 || rows <= 0 || stride < 1) return 0;
  if (!callback) callback = defaultPickMove;
  PickPosition p{0, 0};
  showItem(p, first < 1 ? 0 : first > count ? count - 1 : first - 1, rows);
  auto keepLastPageFull = [&] {
    if (count > rows && p.top > count - rows) {
      p.cursor += p.top - (count - rows);
      p.top = count - rows;
    }
  };
  keepLastPageFull();
  drawPickList(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false);
  for (;;) {
    drawPickList(items, count, stride, rows, p.top, p.cursor, x, y, markCharacter, normal, highlight,
                 (flags & kPickArrows) != 0);
    callback(p.item() + 1);
    std::uint16_t key = readTextKey();
    if (key == textkey::kEnter && (flags & kPickEnterMarks)) key = textkey::kSpace;
    const int last = count - 1;
    const char character = static_cast<char>(key >> 8);
    switch (key) {
      case textkey::kEnter:
      case textkey::kF10: return p.item() + 1;
      case textkey::kEsc:
        if (!(flags & kPickNoEscape)) return 0;
        break;
      case textkey::kUp:
      case textkey::kLeft:
        if (p.cursor > 0) --p.cursor;
        else if (p.top > 0) --p.top;
        else if (count == rows) p.cursor = rows - 1;
        break;
      case textkey::kDown:
      case textkey::kRight:
        if (p.item() < last) {
          if (p.cursor < rows - 1) ++p.cursor;
          else ++p.top;
        } else if (flags & kPickWrap) {
          p = {0, 0};
        }
        break;
      case textkey::kHome: p = {0, 0}; break;
      case textkey::kEnd:
        p = count > rows ? PickPosition{count - rows, rows - 1} : PickPosition{0, last};
        break;
      case textkey::kPgUp:
        p = p.top >= rows ? PickPosition{p.top - rows, 0} : PickPosition{0, 0};
        break;
      case textkey::kPgDn:
        if (p.top + rows < count) p = {p.top + rows, 0};
        else p.cursor = last - p.top;
        break;
      default:
        if ((key & 0xFF) != 0) break;
        if (std::isalpha(static_cast<unsigned char>(character))) {
          const int found = findLetter(items, count, stride, p.item(),
                                       static_cast<char>(std::toupper(static_cast<unsigned char>(character))));
          if (found >= 0) showItem(p, found, rows);
        } else if ((flags & kPickMarking) && (character == ' ' || character == '+' || character == '-')) {
          markItems(items, count, stride, p.item(), character);
          if (p.item() < last) {
            if (p.cursor < rows - 1) ++p.cursor;
            else ++p.top;
          }
          drawPickList(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false);
        }
        break;
    }
    keepLastPageFull();
  }
}
