// The status line, the page indicator and the document name in the menu bar.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/input/devices.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kNameLength = 12;
// 520 to 623 is 104 pixels, thirteen 8-pixel cells; column 66, used for the cell text below, also
// starts at 520 at that width.
constexpr int kNameLeft = 520, kNameRight = 623;

bool (*pageSource)(PageIndicator* out) = nullptr;
std::string prompt;  // the last text of showStatusLine, which the menus' own texts cover for a while

int screenRight() {
  const VideoState* state = videoGetState();
  return state ? state->screenWidth - 1 : 639;
}

// The top of the last cell row: with 480 lines and 16-pixel cells, 479 - 16 + 1 = 464.
int statusY() {
  const VideoState* state = videoGetState();
  const int bottom = state ? state->screenHeight - 1 : 479;
  return bottom - cellHeight() + 1;
}

void drawOnStatusRow(int x, const std::string& text) {
  ClipKeeper clip;
  setFullScreenClip();
  hideMouse();
  videoDrawText(x, statusY(), text.c_str(), kWriteModeNormal);
  showMouse();
}

}  // namespace

void showMenuHelp(const MenuRecord* menu, int item) {
  // An item out of range leaves the line as it is, while a null help text blanks it.
  if (!menu || !menu->helpTexts || item < 1 || item > menu->itemCount) return;
  drawStatusText(menu->helpTexts[item - 1]);
}

void drawStatusText(const char* text) {
  std::string line(kStatusLineLength, ' ');
  // Replacing as many characters as are copied keeps the line at 69, so its trailing spaces erase
  // a longer earlier text.
  if (text) line.replace(0, std::min(std::strlen(text), line.size()), text, std::min(std::strlen(text), line.size()));
  drawOnStatusRow(0, line);
}

void showStatusLine(const char* text) {
  prompt.assign(text ? text : "", 0, kStatusLineLength);
  drawStatusText(text);
}

void showLastStatusLine() { drawStatusText(prompt.c_str()); }

void showMenuPrompt() { showStatusLine("Press ALT to choose commands."); }

void setPageIndicatorSource(bool (*source)(PageIndicator* out)) { pageSource = source; }

void drawPageIndicator() {
  PageIndicator page;
  if (!pageSource || !pageSource(&page)) return;
  // Page 3 of a document that starts at 5 shows as 3 + 5 - 1 = 7.
  const int number = page.currentPage + page.firstPageNumber - 1;
  if (number < 0) return;
  char text[24];
  std::snprintf(text, sizeof text, " Page %2d", number);
  std::string shown = text;
  // Blanks of the same length wipe out the number drawn before.
  if (page.reduction != 1.0f) shown.assign(shown.size(), ' ');
  // Two cells stay free at the right: eight characters of 8 pixels on a 640-pixel screen start at
  // 639 - 80 = 559.
  drawOnStatusRow(screenRight() - cellWidth() * (static_cast<int>(shown.size()) + 2), shown);
}

void showDocumentName(const char* name) {
  // strnlen stops after 12 characters, so a longer name is not read further.
  std::string padded = name ? std::string(name, strnlen(name, kNameLength)) : std::string();
  padded.resize(kNameLength, ' ');
  ClipKeeper clip;
  setFullScreenClip();
  hideMouse();
  const std::uint16_t kept = videoGetColor();
  const VideoState* state = videoGetState();
  if (isColourDisplay() && state) {
    const std::uint16_t bar = programServices().screenColor(ScreenColor::MenuBar);
    // Filling first removes the previous name before the new one is placed.
    videoFillBar(kNameLeft, 0, kNameRight, cellHeight() - 1, bar, 0xFFFF);
    videoDrawText(0, 0, padded.c_str(), 0);
    videoPutBitImage(kNameLeft, 0, state->textBuffer, kModeInverse | 1);
  } else {
    videoSetColor(0);
    drawCellText(1, 66, padded.c_str());
  }
  videoSetColor(kept);
  showMouse();
}
