#include "foundation/help/help_viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/help/help_format.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/services/program_services.h"
#include "foundation/tables/handle_list.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/stream.h"

namespace {

using namespace helpfile;

constexpr std::uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr int kTab = 9, kEnter = 13, kEsc = 27, kShiftTab = 0x0F00;
constexpr int kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr int kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00;
constexpr int kWindowWidth = 528;
constexpr int kButtonWidth = 80;
constexpr int kNodeSize = 14;  // next, name handle, name length, text position, text length
constexpr int kLineBuffer = kLineColumns + 1;
constexpr const char* kNoTopicText = "Help is not available for this topic.\r\r";

enum Button { kTopics, kPageUp, kPageDown, kCancel, kOk };

struct Viewer {
  std::string fileName = "IK.HLP";
  std::FILE* file = nullptr;
  std::uint32_t fileSize = 0;
  Handle topics = kNoHandle;
  int topicCount = 0;
  Handle text = kNoHandle;
  const std::uint8_t* bytes = nullptr;
  std::uint32_t textLength = 0;
  int lines = 0;

  bool listMode = false;
  int topLine = 0, first = 0, selected = 0;
  int focus = 0;  // index into buttons()
  int thumb = 1;
  Handle regions = kNoHandle;
  int left = 0, top = 0, bottom = 0;
  int textLeft = 0, textTop = 0, textRight = 0, textBottom = 0;
  int buttonTop = 0;
  bool readFailed = false;  // a topic's text could not be read or is not sound
};
Viewer viewer;

int screenWidth() {
  const VideoState* state = videoGetState();
  return state ? state->screenWidth : 640;
}
int textRows() {
  const VideoState* state = videoGetState();
  return state ? state->textRows : 30;
}

// ---- the file ---------------------------------------------------------------------------------------

bool readAt(std::uint32_t position, std::uint8_t* out, std::uint32_t count) {
  if (!viewer.file || std::fseek(viewer.file, static_cast<long>(position), SEEK_SET) != 0) return false;
  return std::fread(out, 1, count, viewer.file) == count;
}

void freeTopicList() {
  for (Handle node = viewer.topics; node != kNoHandle;) {
    const auto* p = static_cast<const std::uint8_t*>(globalLock(node));
    if (!p) break;
    const Handle next = u16At(p), name = u16At(p + 2);
    globalUnlock(node);
    if (name) globalFree(name);
    node = next;
  }
  freeHandleList(&viewer.topics);
  viewer.topicCount = 0;
}

void freeText() {
  if (viewer.text) globalUnlockFree(viewer.text);
  viewer.text = kNoHandle;
  viewer.bytes = nullptr;
  viewer.textLength = 0;
  viewer.lines = 0;
}

struct Node {
  Handle name = kNoHandle;
  std::uint16_t nameLength = 0;
  std::uint32_t textPosition = 0, textLength = 0;
};

bool nodeOf(int topic, Node& node) {
  if (topic < 0 || topic >= viewer.topicCount) return false;
  const Handle block = nthHandleList(viewer.topics, static_cast<std::uint16_t>(topic + 1));
  const auto* p = static_cast<const std::uint8_t*>(globalLock(block));
  if (!p) return false;
  node = {u16At(p + 2), u16At(p + 4), u32At(p + 6), u32At(p + 10)};
  globalUnlock(block);
  return true;
}

// Pictures stand inside the text with their whole record; a line ends at 13.
bool picturesSound(const std::uint8_t* text, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length;) {
    if (text[i] != kPictureMark) {
      ++i;
      continue;
    }
    if (length - i < 3) return false;
    const std::uint32_t n = u16At(text + i + 1);
    if (length - i - 3 < n || n < 4) return false;
    const std::uint32_t needed = pictureBytes(static_cast<std::int16_t>(u16At(text + i + 3)),
                                              static_cast<std::int16_t>(u16At(text + i + 5)));
    if (needed == 0 || needed > n) return false;
    i += 3 + n;
  }
  return true;
}

// The lines of the loaded text.
int countLines() {
  int count = 0;
  std::uint32_t position = 0;
  char line[kLineBuffer];
  while (position < viewer.textLength) {
    getHelpLine(position, line);
    ++count;
  }
  return count;
}

// One line from `position`; the byte positions of the pictures on it go to `pictures`.
int scanLine(std::uint32_t& position, char* line, std::vector<std::uint32_t>* pictures) {
  line[0] = 0;
  if (!viewer.bytes || position >= viewer.textLength) return 2;
  int kind = 0, used = 0;
  while (position < viewer.textLength) {
    const std::uint8_t c = viewer.bytes[position];
    if (c == kLineEnd) {
      ++position;
      break;
    }
    if (c == kPictureMark) {
      if (pictures) pictures->push_back(position);
      position += 3 + u16At(viewer.bytes + position + 1);
      continue;
    }
    ++position;
    if (c == kHighlightMark) {
      kind = 1;
      continue;
    }
    if (used < kLineColumns) line[used++] = static_cast<char>(c == kBulletSource ? kBulletShown : c);
  }
  line[used] = 0;
  return kind;
}

// ---- drawing ----------------------------------------------------------------------------------------

void setLayout() {
  const int ch = cellHeight();
  viewer.left = (screenWidth() / 2 - 264) & ~7;
  viewer.top = textRows() < 26 ? 3 * ch : 6 * ch;
  viewer.bottom = viewer.top + 19 * ch - 1;
  viewer.textLeft = viewer.left + 16;
  viewer.textRight = viewer.left + 495;
  viewer.textTop = viewer.top + 2 * ch - 1;
  viewer.textBottom = viewer.textTop + kHelpVisibleLines * ch - 1;
  viewer.buttonTop = viewer.bottom - ch / 2 - ch;
}

struct ButtonPlace {
  Button button;
  int x;
  const char* label;
};

std::vector<ButtonPlace> buttons() {
  const int half = screenWidth() / 2;
  if (viewer.listMode) return {{kOk, half - 107, "<   OK   >"}, {kCancel, half + 28, "< Cancel >"}};
  return {{kTopics, viewer.textLeft, "< Topics >"},
          {kPageUp, half - 107, "<  PgUp  >"},
          {kPageDown, half + 28, "<  PgDn  >"},
          {kCancel, viewer.textRight - kButtonWidth + 1, "< Cancel >"}};
}

void invertButton(int index) {
  const std::vector<ButtonPlace> places = buttons();
  if (index < 0 || index >= static_cast<int>(places.size())) return;
  ClipKeeper clip;
  setFullScreenClip();
  hideMouse();
  const int x = places[static_cast<std::size_t>(index)].x;
  for (int y = viewer.buttonTop; y < viewer.buttonTop + cellHeight(); ++y) videoXorLine(x, y, x + kButtonWidth - 1, y);
  showMouse();
}

void setFocus(int index) {
  if (index == viewer.focus) return;
  invertButton(viewer.focus);
  viewer.focus = index;
  invertButton(index);
}

void fillWhite(int x1, int y1, int x2, int y2) {
  videoSetColor(kMonoScreenColor);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
}

// Draws the buttons of the mode, registers them as regions 7.. and focuses the first.
void drawButtons() {
  void* list = globalLock(viewer.regions);
  if (list) *static_cast<std::uint16_t*>(list) = kScrollBarSlots;
  globalUnlock(viewer.regions);
  hideMouse();
  fillWhite(viewer.left + 1, viewer.buttonTop, viewer.left + kWindowWidth - 2, viewer.buttonTop + cellHeight() - 1);
  for (const ButtonPlace& place : buttons()) {
    drawTextAt(place.label, place.x, viewer.buttonTop, 255);
    addRegion(viewer.regions, viewer.buttonTop, place.x, viewer.buttonTop + cellHeight() - 1, place.x + kButtonWidth - 1);
  }
  showMouse();
  viewer.focus = 0;
  invertButton(0);
}

int thumbPosition() {
  int position = 1;
  if (viewer.listMode) {
    if (viewer.topicCount > 0) position = viewer.selected * 100 / viewer.topicCount;
  } else if (viewer.lines > kHelpVisibleLines) {
    position = viewer.topLine * 100 / (viewer.lines - kHelpVisibleLines);
  }
  return std::clamp(position, 1, 100);
}

void updateThumb() {
  const int position = thumbPosition();
  drawScrollThumb(viewer.regions, kRegionVerticalTrack, viewer.thumb, position);
  viewer.thumb = position;
}

void drawPicture(std::uint32_t position, int line) {
  const int y = viewer.textTop + (line - viewer.topLine) * cellHeight();
  ClipKeeper clip;
  videoSetClip(viewer.textLeft, viewer.textTop, viewer.textRight, viewer.textBottom);
  programServices().putMonoImage(viewer.textLeft, y, viewer.bytes + position + 3, 1, 0);
}

void drawTopicLines() {
  ClipKeeper clip;
  setFullScreenClip();
  hideMouse();
  fillWhite(viewer.textLeft, viewer.textTop, viewer.textRight, viewer.textBottom);
  int pictureLine = -1;
  long picture = -1;
  long start = findHelpLine(viewer.topLine, &pictureLine, &picture);
  std::vector<std::pair<std::uint32_t, int>> pictures;
  if (picture >= 0 && pictureLine < viewer.topLine) pictures.emplace_back(static_cast<std::uint32_t>(picture), pictureLine);
  std::uint32_t position = start < 0 ? viewer.textLength : static_cast<std::uint32_t>(start);
  for (int k = 0; k < kHelpVisibleLines; ++k) {
    char line[kLineBuffer];
    std::vector<std::uint32_t> onLine;
    const int kind = scanLine(position, line, &onLine);
    if (kind == 2) break;
    for (std::uint32_t p : onLine) pictures.emplace_back(p, viewer.topLine + k);
    std::string padded(line);
    padded.resize(kLineColumns, ' ');
    drawTextAt(padded.c_str(), viewer.textLeft, viewer.textTop + k * cellHeight(), kind == 1 ? 0 : 255);
  }
  for (const auto& [p, lineNumber] : pictures) drawPicture(p, lineNumber);
  showMouse();
  updateThumb();
}

void drawTopicList() {
  ClipKeeper clip;
  setFullScreenClip();
  hideMouse();
  fillWhite(viewer.textLeft, viewer.textTop, viewer.textRight, viewer.textBottom);
  const int width = (viewer.textRight - 8 - (viewer.textLeft + 8) + 1) / 8;
  for (int k = 0; k < kHelpVisibleLines && viewer.first + k < viewer.topicCount; ++k) {
    char name[64];
    helpTopicName(viewer.first + k, name, sizeof name);
    std::string padded(name);
    padded.resize(static_cast<std::size_t>(width), ' ');
    drawTextAt(padded.c_str(), viewer.textLeft + 8, viewer.textTop + k * cellHeight(), 255);
  }
  const int row = viewer.selected - viewer.first;
  if (viewer.topicCount > 0 && row >= 0 && row < kHelpVisibleLines) {
    const int y = viewer.textTop + row * cellHeight();
    for (int line = y; line < y + cellHeight(); ++line) videoXorLine(viewer.textLeft + 8, line, viewer.textRight - 8, line);
  }
  showMouse();
  updateThumb();
}

void drawWindow() {
  ClipKeeper clip;
  setFullScreenClip();
  const std::uint16_t kept = videoGetColor();
  const int ch = cellHeight();
  const int right = viewer.left + kWindowWidth - 1;
  fillWhite(viewer.left, viewer.top, right, viewer.bottom);
  videoSetColor(0);
  videoSetLineStyle(kLineStyleSolid);
  videoDrawBox(kShapeOutline, viewer.left - 1, viewer.top - 1, right + 1, viewer.bottom + 1);
  const int titleX = viewer.left + kWindowWidth / 2 - 16;
  if (isColourDisplay()) {
    videoFillBar(viewer.left, viewer.top, right, viewer.top + ch - 1, programServices().screenColor(ScreenColor::TitleBands),
                 0xFFFF);
    drawTextAt("Help", titleX, viewer.top, 0);
  } else {
    drawTextAt("Help", titleX, viewer.top, 255);
  }
  videoSetColor(0);
  videoDrawBox(kShapeOutline, viewer.textLeft - 2, viewer.textTop - 2, viewer.textRight + 2, viewer.textBottom + 2);
  clearScrollBarParts();
  const int barX = viewer.textRight + 5;
  drawScrollBar(barX, viewer.textTop - 2, barX, viewer.textBottom + 2, 0);
  registerScrollBarParts(viewer.regions);
  videoSetColor(kept);
}

// ---- modes ------------------------------------------------------------------------------------------

// Shows the selected topic; false when the viewer must end.
bool showTopic() {
  int result = loadTopicText(viewer.selected);
  if (result == kHelpNoText) {
    freeText();
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(kNoTopicText));
    viewer.text = globalAlloc(0, length);
    if (viewer.text) {
      viewer.bytes = static_cast<std::uint8_t*>(globalLock(viewer.text));
      if (viewer.bytes) std::memcpy(const_cast<std::uint8_t*>(viewer.bytes), kNoTopicText, length);
    }
    result = viewer.bytes ? kHelpOk : kHelpNoMemory;
    viewer.textLength = viewer.bytes ? length : 0;
    viewer.lines = countLines();
  }
  if (result == kHelpNoMemory) {
    programServices().reportInsufficientMemory();
    freeTopicList();
    return false;
  }
  if (result != kHelpOk) {
    viewer.readFailed = true;
    return false;
  }
  viewer.listMode = false;
  viewer.topLine = 0;
  drawButtons();
  drawTopicLines();  // the thumb moves from where the list left it to the topic's start
  return true;
}

void showList() {
  viewer.listMode = true;
  drawButtons();
  drawTopicList();
}

void scrollTopicTo(int line) {
  const int last = std::max(viewer.lines - 1, 0);
  line = std::clamp(line, 0, last);
  if (line == viewer.topLine) return;
  viewer.topLine = line;
  drawTopicLines();
}

void selectTopic(int topic, int firstShown) {
  if (viewer.topicCount == 0) return;
  viewer.selected = std::clamp(topic, 0, viewer.topicCount - 1);
  viewer.first = std::clamp(firstShown, 0, std::max(viewer.topicCount - kHelpVisibleLines, 0));
  if (viewer.selected < viewer.first) viewer.first = viewer.selected;
  if (viewer.selected >= viewer.first + kHelpVisibleLines) viewer.first = viewer.selected - kHelpVisibleLines + 1;
  drawTopicList();
}

void applyThumb(int p) {
  if (viewer.listMode) {
    if (viewer.topicCount == 0) return;
    int topic = p * viewer.topicCount / 100;
    if (p <= 1) topic = 0;
    if (p >= 100) topic = viewer.topicCount - 1;
    selectTopic(topic, topic);
    return;
  }
  if (viewer.lines <= kHelpVisibleLines) return;
  int line = p * (viewer.lines - kHelpVisibleLines) / 100;
  if (p <= 1) line = 0;
  if (p >= 100) line = viewer.lines - kHelpVisibleLines;
  scrollTopicTo(line);
}

int upper(int code) { return code >= 'a' && code <= 'z' ? code - 32 : code; }

void letterJump(int letter) {
  if (viewer.topicCount == 0) return;
  int found = viewer.topicCount - 1;
  for (int i = 0; i < viewer.topicCount; ++i) {
    char name[64];
    helpTopicName(i, name, sizeof name);
    if (upper(static_cast<unsigned char>(name[0])) >= letter) {
      found = i;
      break;
    }
  }
  selectTopic(found, viewer.first);
}

// Acts as a button; false when the viewer closes.
bool pressButton(Button button) {
  switch (button) {
    case kTopics: showList(); return true;
    case kPageUp: scrollTopicTo(std::max(viewer.topLine - kHelpVisibleLines, 0)); return true;
    case kPageDown:
      if (viewer.topLine + kHelpVisibleLines < viewer.lines) scrollTopicTo(viewer.topLine + kHelpVisibleLines);
      return true;
    case kOk: return viewer.topicCount > 0 ? showTopic() : true;
    case kCancel: return false;
  }
  return false;
}

// One key; false when the viewer closes.
bool helpKey(int key) {
  const int count = static_cast<int>(buttons().size());
  if (key == kEsc) return false;
  if (key == kTab || key == kRight) {
    setFocus((viewer.focus + 1) % count);
    return true;
  }
  if (key == kShiftTab || key == kLeft) {
    setFocus((viewer.focus + count - 1) % count);
    return true;
  }
  if (key == kEnter) return pressButton(buttons()[static_cast<std::size_t>(viewer.focus)].button);
  if (viewer.listMode) {
    const int letter = upper(key);
    if (letter >= 'A' && letter <= 'Z') letterJump(letter);
    if (key == kHome) selectTopic(0, 0);
    if (key == kUp) selectTopic(viewer.selected - 1, viewer.first);
    if (key == kDown) selectTopic(viewer.selected + 1, viewer.first);
    if (key == kPgUp) selectTopic(viewer.selected - kHelpVisibleLines, viewer.first - kHelpVisibleLines);
    if (key == kPgDn && viewer.selected + kHelpVisibleLines < viewer.topicCount) {
      selectTopic(viewer.selected + kHelpVisibleLines, viewer.first + kHelpVisibleLines);
    }
    if (key == kEnd) applyThumb(100);
    return true;
  }
  if (key == kHome) scrollTopicTo(0);
  if (key == kUp) scrollTopicTo(viewer.topLine - 1);
  if (key == kDown && viewer.topLine + 1 < viewer.lines) scrollTopicTo(viewer.topLine + 1);
  if (key == kPgUp) return pressButton(kPageUp);
  if (key == kPgDn) return pressButton(kPageDown);
  if (key == kEnd) applyThumb(100);
  return true;
}

bool helpPress(EventRecord& event) {
  const std::uint32_t point = packPoint(event.y, event.x);
  const int region = hitRegion(viewer.regions, point);
  if (region == kRegionUpArrow || region == kRegionDownArrow) {
    const int step = region == kRegionUpArrow ? -1 : 1;
    if (viewer.listMode) {
      selectTopic(viewer.selected + step, viewer.first);
    } else if (viewer.topLine + step < viewer.lines) {
      scrollTopicTo(viewer.topLine + step);
    }
    waitTicks(1);
    return true;
  }
  if (region == kRegionVerticalTrack) {
    const int p = trackScrollThumb(viewer.regions, &event, viewer.thumb, kRegionVerticalTrack);
    if (p > 0) applyThumb(p);
    return true;
  }
  if (region > kScrollBarSlots) {
    const int index = region - kScrollBarSlots - 1;
    setFocus(index);
    waitButtonRelease();
    return pressButton(buttons()[static_cast<std::size_t>(index)].button);
  }
  const bool inText = viewer.textLeft <= event.x && event.x <= viewer.textRight && viewer.textTop <= event.y &&
                      event.y <= viewer.textBottom;
  if (!viewer.listMode || !inText) return true;
  const int topic = viewer.first + (event.y - viewer.textTop) / cellHeight();
  if (topic >= viewer.topicCount) return true;
  waitButtonRelease();
  if (topic == viewer.selected) return showTopic();
  selectTopic(topic, viewer.first);
  return true;
}

void runViewer() {
  const int mouse = isMousePresent();
  for (;;) {
    EventRecord event;
    if (!getEvent(&event)) {
      pollInput(mouse);
      if (!getEvent(&event)) continue;
    }
    if (event.type == kEventKey && event.code != 0 && !helpKey(event.code)) return;
    if (event.type == kEventButtonDown && !helpPress(event)) return;
  }
}

}  // namespace

void setHelpFileName(const char* name) { viewer.fileName = name ? name : "IK.HLP"; }

int checkHelpHeader() {
  std::uint8_t bytes[kHeaderSize];
  if (!readAt(0, bytes, kHeaderSize)) return kHelpReadError;
  Header header;
  if (readHeader(bytes, header) != HeaderCheck::Ok) return kHelpForeign;
  return kHelpOk;
}

int readHelpIndex() {
  freeTopicList();
  std::uint8_t head[kHeaderSize];
  Header header;
  if (!readAt(0, head, kHeaderSize) || readHeader(head, header) != HeaderCheck::Ok) return kHelpReadError;
  if (header.indexPosition > viewer.fileSize || viewer.fileSize - header.indexPosition < header.indexSize) {
    return kHelpReadError;
  }
  std::vector<std::uint8_t> index(header.indexSize);
  if (!readAt(header.indexPosition, index.data(), header.indexSize)) return kHelpReadError;
  std::uint32_t offset = 0;
  int read = 0;
  while (header.indexSize > kIndexTail && offset < header.indexSize - kIndexTail) {
    TopicEntry entry;
    std::uint32_t next = 0;
    if (!readEntry(index, offset, entry, next)) return kHelpReadError;
    if (entry.textPosition != 0 && (entry.textPosition > viewer.fileSize ||
                                    viewer.fileSize - entry.textPosition < entry.textLength)) {
      freeTopicList();
      return kHelpReadError;
    }
    const Handle name = globalAlloc(0, std::max<std::uint32_t>(static_cast<std::uint32_t>(entry.name.size()), 2));
    const Handle node = name ? pushHandleList(&viewer.topics, kNodeSize) : kNoHandle;
    if (!node) {
      if (name) globalFree(name);
      freeTopicList();
      return kHelpNoMemory;
    }
    if (auto* p = static_cast<std::uint8_t*>(globalLock(name))) {
      std::memcpy(p, entry.name.data(), entry.name.size());
      globalUnlock(name);
    }
    if (auto* p = static_cast<std::uint8_t*>(globalLock(node))) {
      putU16(p + 2, name);
      putU16(p + 4, static_cast<std::uint16_t>(entry.name.size()));
      putU32(p + 6, entry.textPosition);
      putU32(p + 10, entry.textLength);
      globalUnlock(node);
    }
    ++viewer.topicCount;
    if (++read % 5 == 0) stepWaitCursor();
    offset = next;
  }
  return kHelpOk;
}

int openHelpFile() {
  closeHelpFile();
  const std::string folder = programServices().programFolder();
  const std::string primary = folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + viewer.fileName;
  viewer.file = dos::openStream(primary, "rb");
  if (!viewer.file) viewer.file = dos::openStream("B:\\" + viewer.fileName, "rb");
  if (!viewer.file) return kHelpReadError;
  if (std::fseek(viewer.file, 0, SEEK_END) != 0) return kHelpReadError;
  const long size = std::ftell(viewer.file);
  viewer.fileSize = size > 0 ? static_cast<std::uint32_t>(size) : 0;
  if (checkHelpHeader() != kHelpOk) return kHelpReadError;
  stepWaitCursor();
  return readHelpIndex();
}

void closeHelpFile() {
  freeText();
  freeTopicList();
  if (viewer.file) std::fclose(viewer.file);
  viewer.file = nullptr;
  viewer.fileSize = 0;
}

int helpTopicCount() { return viewer.topicCount; }

bool helpTopicName(int topic, char* out, int size) {
  Node node;
  if (size <= 0 || !nodeOf(topic, node)) return false;
  const auto* p = static_cast<const char*>(globalLock(node.name));
  const int length = p ? std::min<int>(node.nameLength, size - 1) : 0;
  if (p) std::memcpy(out, p, static_cast<std::size_t>(length));
  out[length] = 0;
  if (p) globalUnlock(node.name);
  return true;
}

int loadTopicText(int topic) {
  freeText();
  Node node;
  if (!nodeOf(topic, node)) return kHelpReadError;
  if (node.textPosition == 0) return kHelpNoText;
  viewer.text = globalAlloc(0, std::max<std::uint32_t>(node.textLength, 2));
  if (!viewer.text) return kHelpNoMemory;
  auto* bytes = static_cast<std::uint8_t*>(globalLock(viewer.text));
  if (!bytes || !readAt(node.textPosition, bytes, node.textLength) || !picturesSound(bytes, node.textLength)) {
    freeText();
    return kHelpReadError;
  }
  viewer.bytes = bytes;
  viewer.textLength = node.textLength;
  viewer.lines = countLines();
  return kHelpOk;
}

int helpLineCount() { return viewer.lines; }

int getHelpLine(std::uint32_t& position, char* line) { return scanLine(position, line, nullptr); }

long findHelpLine(int n, int* pictureLine, long* picture) {
  if (pictureLine) *pictureLine = -1;
  if (picture) *picture = -1;
  std::uint32_t position = 0;
  char line[kLineBuffer];
  for (int k = 0;; ++k) {
    if (position >= viewer.textLength) return -1;
    std::vector<std::uint32_t> pictures;
    const std::uint32_t start = position;
    scanLine(position, line, &pictures);
    if (!pictures.empty() && pictureLine && picture) {
      *pictureLine = k;
      *picture = static_cast<long>(pictures.back());
    }
    if (k == n) return static_cast<long>(start);
  }
}

void showHelp(int topic) {
  freeTopicList();
  const int toolMode = getToolMode();
  resetMouseButton();
  clearEventQueue();
  viewer.readFailed = false;
  viewer.listMode = topic < 0;
  viewer.first = viewer.selected = topic < 0 ? 0 : topic;
  setWaitCursor();
  const int opened = openHelpFile();
  setArrowCursor();
  setToolMode(0);
  if (opened == kHelpOk && (viewer.listMode || viewer.selected < viewer.topicCount)) {
    setLayout();
    hideMouse();
    viewer.regions = createRegionList(kScrollBarSlots + 4);
    if (!viewer.regions) {
      showMouse();
      programServices().reportInsufficientMemory();
    } else {
      drawWindow();
      viewer.thumb = 0;
      const bool running = viewer.listMode ? (showList(), true) : showTopic();
      showMouse();
      if (running) runViewer();
    }
  }
  if (viewer.regions) freeRegionList(viewer.regions);
  viewer.regions = kNoHandle;
  const bool failed = opened == kHelpReadError || viewer.readFailed;
  closeHelpFile();
  programServices().redrawWorkspace();
  if (failed) {
    beep();
    const std::string message = "Unable to load \"" + viewer.fileName + "\".  Help not available.";
    showErrorBox(message.c_str());
  }
  setToolMode(toolMode);
  if (toolMode != 0) {
    setToolCursor(toolMode);
  } else {
    setArrowCursor();
  }
}
