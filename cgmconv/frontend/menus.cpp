#include "cgmconv/frontend/menus.h"

#include <cstring>
#include <memory>
#include <new>

#include "cgmconv/frontend/frontend_state.h"
#include "platform/dos/find.h"

namespace {

constexpr int kNameSlot = 20;
constexpr int kPresetCount = 6;
constexpr int kHelpBase[3] = {3, 17, 27};
constexpr std::uint8_t kCheckMark = 0xFB;

int gHelpMenu = 0;

void wholeScreen() { setTextWindow(0, 0, 79, 24); }

// A zero-filled list of `count` name slots, or null when it cannot be had.
std::unique_ptr<char[]> nameSlots(int count) {
  return std::unique_ptr<char[]>(new (std::nothrow) char[static_cast<std::size_t>(count) * kNameSlot]());
}

}  // namespace

int runMenu(int itemWidth, int count, char* items, int first, void (*callback)(int), int centreRow, int flags) {
  const ColourSet& c = gFrontEnd.colours;
  const int stride = itemWidth + 1;
  if (first == 0) {
    first = 1;
    for (int i = 0; i < count; ++i)
      if (!(static_cast<std::uint8_t>(items[i * stride]) & kPickMarked)) {
        first = i + 1;
        break;
      }
  }
  const int top = centreRow - (count / 2 + 1);
  const int left = 39 - (itemWidth / 2 + 2);
  wholeScreen();
  TextWindowHandle saved = openTextWindow(left, top, itemWidth + 4, count + 2, kFrameDouble, c.normal, false);
  wholeScreen();
  const std::uint16_t pickFlags = kPickWrap | ((flags & 1) ? kPickNoEscape : 0);
  const int result = runPickList(items, count, stride, count, left + 1, top + 1, kCheckMark, c.normal, c.highlight,
                                 first, pickFlags, callback);
  wholeScreen();
  restoreTextRect(left, top, saved.get());
  return result;
}

void showMenuItemHelp(int item) {
  FrontEndState& s = gFrontEnd;
  if (s.currentHelp >= 0) showMessage(s.currentHelp, 16, "", 0);
  s.currentHelp = kHelpBase[gHelpMenu] + item;
  showMessage(s.currentHelp, 16, "", 1);
}

int runChoiceMenu(int menu) {
  FrontEndState& s = gFrontEnd;
  showMessage(msg::kMenuTitle, 1, "", 1);
  s.currentHelp = -1;
  gHelpMenu = menu;
  const int result = runMenu(29, 2, &s.menuItems[menu][0][0], 0, showMenuItemHelp, 12, 0);
  hideTextCursor();
  if (s.currentHelp >= 0) showMessage(s.currentHelp, 16, "", 0);
  s.currentHelp = -1;
  showMessage(msg::kMenuTitle, 1, "", 0);
  return result;
}

void trimBlanks(char* text) {
  std::size_t begin = 0;
  while (text[begin] == ' ') ++begin;
  std::size_t end = std::strlen(text);
  while (end > begin && text[end - 1] == ' ') --end;
  std::memmove(text, text + begin, end - begin);
  text[end - begin] = '\0';
}

void removeBlanks(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (*in != ' ') *out++ = *in;
  *out = '\0';
}

int editFolder(const std::string& folderText, int promptMessage) {
  FrontEndState& s = gFrontEnd;
  const ColourSet& c = s.colours;
  constexpr int kFieldWidth = 36;
  char buffer[100] = {};
  std::strncpy(buffer, folderText.c_str(), kFieldWidth);
  wholeScreen();
  TextWindowHandle saved = openTextWindow(20, 11, 40, 3, kFrameDouble, c.dialog, true);
  wholeScreen();
  showMessage(msg::kFolderHint, 1, "", 1);
  showMessage(promptMessage, 16, "", 1);
  int key = 0;
  do {
    key = editTextLine(22, 12, kFieldWidth, c.highlight, buffer, c.normal, true,
                       static_cast<int>(std::strlen(buffer)), ' ');
  } while (key != 0x0D && key != 0x44 && key != 0x1B);
  showMessage(promptMessage, 16, "", 0);
  showMessage(msg::kFolderHint, 1, "", 0);
  hideTextCursor();
  wholeScreen();
  restoreTextRect(20, 11, saved.get());
  trimBlanks(buffer);
  if (key == 0x1B || buffer[0] == '\0') return 0;
  removeBlanks(buffer);
  std::string folder = buffer;
  if (folder.back() != '\\') folder += '\\';
  if (promptMessage == msg::kSourceFolderPrompt) s.sourceFolder = folder;
  if (promptMessage == msg::kOutputFolderPrompt) s.outputFolder = folder;
  return 1;
}

std::vector<std::string> listFiles(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  dos::FindData found;
  for (dos::DosError e = dos::findFirst(folder + pattern, 0, found); e == dos::kNoError; e = dos::findNext(found))
    if (!(found.entry.attribute & dos::kAttrDirectory)) names.push_back(found.entry.name);
  return names;
}

int countFiles(const std::string& folder, const char* pattern) {
  return static_cast<int>(listFiles(folder, pattern).size());
}

int pickFile(char* names, int count, int promptMessage) {
  const ColourSet& c = gFrontEnd.colours;
  showMessage(msg::kMenuTitle, 2, "", 1);
  showMessage(promptMessage, 18, "", 1);
  wholeScreen();
  TextWindowHandle saved = openTextWindow(27, 8, 23, 8, kFrameSingle, c.dialog, true);
  const int result =
      runPickList(names, count, kNameSlot, 6, 1, 1, kCheckMark, c.normal, c.highlight, 1, kPickArrows, nullptr);
  wholeScreen();
  hideTextCursor();
  restoreTextRect(27, 8, saved.get());
  showMessage(promptMessage, 18, "", 0);
  showMessage(msg::kMenuTitle, 2, "", 0);
  return result;
}

int selectSourceFile() {
  FrontEndState& s = gFrontEnd;
  std::vector<std::string> names;
  for (;;) {
    if (!editFolder(s.sourceFolder, msg::kSourceFolderPrompt)) return 0;
    names = listFiles(s.sourceFolder, "*.CGM");
    if (!names.empty()) break;
    showMessageAndWait(msg::kNoCgmFiles, s.sourceFolder.c_str());
  }
  const int count = static_cast<int>(names.size());
  std::unique_ptr<char[]> slots = nameSlots(count);
  if (!slots) {
    showMessageAndWait(msg::kNoMemory, "");
    return 0;
  }
  for (int i = 0; i < count; ++i) std::strncpy(&slots[i * kNameSlot], names[i].c_str(), kNameSlot - 1);
  const int chosen = pickFile(slots.get(), count, msg::kFileListPrompt);
  if (chosen > 0) s.sourceName = names[chosen - 1];
  return chosen;
}

int selectPreset() {
  FrontEndState& s = gFrontEnd;
  std::unique_ptr<char[]> slots = nameSlots(kPresetCount);
  if (!slots) {
    showMessageAndWait(msg::kNoMemory, "");
    return 0;
  }
  for (int i = 0; i < kPresetCount; ++i)
    std::strncpy(&slots[i * kNameSlot], messageLine(msg::kSettingTexts, 5 + i), kNameSlot - 1);
  const int chosen = pickFile(slots.get(), kPresetCount, msg::kPresetPrompt);
  if (chosen > 0) {
    s.presetName = messageLine(msg::kDataValues, chosen + 5);
    s.configName = s.programFolder + s.presetName;
  }
  return chosen;
}
