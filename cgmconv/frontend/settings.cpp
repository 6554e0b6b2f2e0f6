#include "cgmconv/frontend/settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cgmconv/frontend/frontend_state.h"
#include "cgmconv/frontend/menus.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/stream.h"
#include "platform/dos/user_files.h"

namespace {

constexpr int kSizeTextLength = 5;
constexpr double kPixelsPerInch = 300;

enum PresetResult { kNotRecognised = -1, kRefused = 0, kValueTaken = 1, kOptionMarked = 2 };

void wholeScreen() { setTextWindow(0, 0, 79, 24); }

void setText(int field, const std::string& text) {
  std::snprintf(gFrontEnd.settingTexts[field], kSettingTextBytes, "%s", text.c_str());
}

void mark(int option, bool on) {
  char& first = gFrontEnd.optionItems[option][0];
  first = static_cast<char>(on ? (first | kPickMarked) : (first & ~kPickMarked));
}
bool marked(int option) { return static_cast<std::uint8_t>(gFrontEnd.optionItems[option][0]) & kPickMarked; }

// The temporary folder as a DOS folder ending in "\": TMP (a DOS or host path), else T:.
std::string temporaryFolder() {
  const char* tmp = std::getenv("TMP");
  std::string folder = tmp && *tmp ? dos::dosPathOf(tmp) : std::string();
  if (folder.empty()) folder = "T:\\";
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

// The extension of message 27 line 12, the settings file's name.
std::string settingsExtension() {
  const std::string name = messageLine(msg::kDataValues, 12);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Creates the temporary settings file, open for writing as text.
bool createSettingsFile() {
  FrontEndState& s = gFrontEnd;
  int handle = -1;
  std::string path;
  if (dos::createUniqueFile(temporaryFolder(), settingsExtension(), handle, path) != dos::kNoError) return false;
  dos::closeFile(handle);
  s.settingsPath = path;
  s.settingsFile = dos::openStream(path, "w");
  return s.settingsFile != nullptr;
}

bool startsWithWord(const char* line, const char* word) { return strncasecmp(line, word, std::strlen(word)) == 0; }

// Reads one whole line of the preset without its line end; false at the end of the file.
bool readLine(std::FILE* file, std::string& line) {
  line.clear();
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && c != '\n') line += static_cast<char>(c);
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

double inchesOf(double value) { return gFrontEnd.unitsFlag ? value : value / 2.54; }

}  // namespace

std::string fixedText(double v, int digits) {
  if (!(v > 0)) return "0.";
  // Digits behind the point: the significant digits not used before it (the first non-zero digit of a
  // value below 1 is the first that counts).
  const int magnitude = static_cast<int>(std::floor(std::log10(v)));
  const int decimals = std::max(0, digits - 1 - magnitude);
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string out = text;
  if (out.find('.') == std::string::npos) return out + ".";
  while (out.back() == '0') out.pop_back();
  return out;
}

std::string sizeText(std::string text) {
  if (text.size() > kSizeTextLength) text.resize(kSizeTextLength);
  while (text.size() < kSizeTextLength) text += '0';
  return text;
}

void setSizeTextFromPixels(int field) {
  FrontEndState& s = gFrontEnd;
  double v = s.settingValues[field] / kPixelsPerInch;
  if (!s.unitsFlag) v *= 2.54;
  s.settingValues[field] = v;
  setText(field, sizeText(fixedText(v, 4)));
}

int readPresetValue(char* line, int field) {
  std::string digits;
  const char* p = line;
  for (; *p && *p != ';'; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (digits.size() == 8) break;
    digits += *p;
  }
  if (*p != ';') {
    std::string shown = line;
    if (shown.size() > 40) shown.resize(40);
    shown += " ...";
    showMessageAndWait(msg::kBadPresetLine, shown.c_str());
    return 0;
  }
  gFrontEnd.settingValues[field] = std::atof(digits.c_str());
  if (field < 2) setText(field, digits);
  else setSizeTextFromPixels(field);
  return 1;
}

int readPresetLine(char* line) {
  constexpr const char* kValueWords[] = {"BGColor", "DrawColor", "ImageWidth", "ImageLength"};
  for (int field = 0; field < kSettingFields; ++field)
    if (startsWithWord(line, kValueWords[field])) return readPresetValue(line, field) ? kValueTaken : kRefused;
  if (startsWithWord(line, "EnableTransparency")) {
    mark(0, true);
    return kOptionMarked;
  }
  if (startsWithWord(line, "Rotate90")) {
    mark(1, true);
    return kOptionMarked;
  }
  return kNotRecognised;
}

int openSettingsFiles() {
  FrontEndState& s = gFrontEnd;
  for (int i = 0; i < 2; ++i) {
    std::memset(s.optionItems[i], 0, kMenuItemBytes);
    std::strncpy(s.optionItems[i], messageLine(msg::kSettingTexts, i), kMenuItemBytes - 1);
    mark(i, false);
  }
  setText(0, "64");
  setText(1, "00");
  setText(2, messageLine(msg::kDataValues, 1 + s.unitsFlag));
  setText(3, messageLine(msg::kDataValues, 3 + s.unitsFlag));
  s.presetFile = dos::openStream(s.programFolder + s.presetName, "r");
  if (!s.presetFile) {
    showMessageAndWait(msg::kPresetMissing, s.presetName.c_str());
    return 0;
  }
  if (!createSettingsFile()) {
    std::fclose(s.presetFile);
    s.presetFile = nullptr;
    discardSettingsFile();
    showMessageAndWait(msg::kSettingsNotCreated, temporaryFolder().c_str());
    return 0;
  }
  s.configName = s.settingsPath;
  return 1;
}

int loadPresetSettings() {
  FrontEndState& s = gFrontEnd;
  if (!openSettingsFiles()) return 0;
  std::string line;
  while (readLine(s.presetFile, line)) {
    const int result = readPresetLine(line.data());
    if (result == kRefused) {
      std::fclose(s.presetFile);
      s.presetFile = nullptr;
      return 0;
    }
    if (result == kNotRecognised) std::fprintf(s.settingsFile, "%s\n", line.c_str());
  }
  std::fclose(s.presetFile);
  s.presetFile = nullptr;
  return 1;
}

void showSettingTexts() {
  FrontEndState& s = gFrontEnd;
  for (int i = 0; i < kSettingFields; ++i) {
    if (s.decimalComma)
      for (int k = 0; k < kSizeTextLength && s.settingTexts[i][k]; ++k)
        if (s.settingTexts[i][k] == '.') s.settingTexts[i][k] = ',';
    putTextString(s.settingTexts[i], 43, 9 + i, s.colours.normal);
  }
  // The unit name in a field as wide as the longer name, so that "cm" does not stand over "inches".
  const int width = static_cast<int>(std::max(std::strlen(messageLine(msg::kMenuTexts, 7)),
                                              std::strlen(messageLine(msg::kMenuTexts, 8))));
  const char* unit = messageLine(msg::kMenuTexts, 7 + s.unitsFlag);
  putTextField(49, 11, width, s.colours.normal, unit, textDisplayType());
  putTextField(49, 12, width, s.colours.normal, unit, textDisplayType());
}

void showSettingsWindow(int show) {
  FrontEndState& s = gFrontEnd;
  if (!show) {
    showMessage(msg::kSettingsHelp, 16, "", 0);
    showMessage(msg::kSettingsTitle, 1, "", 0);
    wholeScreen();
    hideTextCursor();
    restoreTextRect(20, 8, s.settingsWindow.get());
    s.settingsWindow.reset();
    return;
  }
  showMessage(msg::kSettingsTitle, 1, "", 1);
  showMessage(msg::kSettingsHelp, 16, "", 1);
  s.settingsWindow = openTextWindow(20, 8, 40, 6, kFrameSingle, s.colours.normal, true);
  wholeScreen();
  for (int i = 0; i < kSettingFields; ++i) {
    putTextString(messageLine(msg::kMenuTexts, 3 + i), 21, 9 + i, s.colours.normal);
    s.settingValues[i] = std::atof(s.settingTexts[i]);
  }
  showSettingTexts();
}

void parseSettingTexts() {
  FrontEndState& s = gFrontEnd;
  for (int i = 0; i < kSettingFields; ++i) {
    char copy[kSettingTextBytes];
    std::memcpy(copy, s.settingTexts[i], kSettingTextBytes);
    int points = 0, zeros = 0, others = 0;
    for (char* c = copy; *c; ++c) {
      if (*c == '.' || (s.decimalComma && *c == ',')) {
        *c = '.';
        ++points;
        continue;
      }
      if (*c == '0') ++zeros;
      ++others;
    }
    double value = std::atof(copy);
    if (points > 1) value = -1;
    if (value == 0 && zeros < others) value = -1;
    s.settingValues[i] = value;
  }
}

int validateSettings() {
  FrontEndState& s = gFrontEnd;
  const double low[kSettingFields] = {0, 0, 0.01, 0.001};
  const double high[kSettingFields] = {64, 64, s.maxImageWidth, s.maxImageLength};
  for (int i = 0; i < kSettingFields; ++i) {
    if (s.settingValues[i] >= low[i] && s.settingValues[i] <= high[i]) continue;
    s.currentField = i;
    showMessageAndWait(msg::kValueOutOfRange, s.settingTexts[i]);
    return 0;
  }
  formatSizeTexts();
  return 1;
}

void formatSizeTexts() {
  FrontEndState& s = gFrontEnd;
  for (int field = 2; field < kSettingFields; ++field) {
    double v = s.settingValues[field];
    std::string text;
    if (v > 0 && v < 1) {
      int steps = 0;
      while (v < 0.1) {
        v *= 10;
        ++steps;
      }
      text = sizeText(fixedText(v, 3));
      for (int n = 0; n < steps; ++n) {
        text[4] = text[3];
        text[3] = text[2];
        text[2] = '0';
      }
    } else {
      text = fixedText(v, 4);
    }
    setText(field, sizeText(text));
  }
  showSettingTexts();
}

void toggleUnits() {
  FrontEndState& s = gFrontEnd;
  parseSettingTexts();
  const double factor = s.unitsFlag ? 2.54 : 0.3937;
  s.settingValues[2] *= factor;
  s.settingValues[3] *= factor;
  s.maxImageWidth *= factor;
  s.maxImageLength *= factor;
  s.unitsFlag = !s.unitsFlag;
  formatSizeTexts();
}

int runSettingsDialog() {
  FrontEndState& s = gFrontEnd;
  showSettingsWindow(1);
  int valid = 1;
  int endKey = 0;
  for (;;) {
    const int field = s.currentField;
    const int width = std::max<int>(field < 2 ? 2 : kSizeTextLength, static_cast<int>(std::strlen(s.settingTexts[field])));
    const int key = editTextLine(43, 9 + field, width, s.colours.highlight, s.settingTexts[field], s.colours.normal,
                                 true, 0, '0');
    endKey = key;
    if (key == 0x1B) break;
    if (key == 0x3B) toggleUnits();
    if (key == 0x48) s.currentField = (field + 3) % kSettingFields;
    if (key == 0x0D || key == 0x50) s.currentField = (field + 1) % kSettingFields;
    parseSettingTexts();
    valid = validateSettings();
    if (key == 0x44 && valid) break;
  }
  showSettingsWindow(0);
  writeSettingValues();
  return endKey == 0x44 ? 1 : 0;
}

void writeSettingValues() {
  FrontEndState& s = gFrontEnd;
  if (!s.settingsFile) return;
  const auto pixels = [&](int field) {
    return static_cast<std::int16_t>(std::trunc(inchesOf(s.settingValues[field]) * kPixelsPerInch));
  };
  std::fprintf(s.settingsFile, "BGColor %s; ", s.settingTexts[0]);
  std::fprintf(s.settingsFile, "\nDrawColor %s; ", s.settingTexts[1]);
  std::fprintf(s.settingsFile, "\nImageWidth %d; ", pixels(2));
  std::fprintf(s.settingsFile, "\nImageLength %d; ", pixels(3));
}

void writeOptionFlags() {
  FrontEndState& s = gFrontEnd;
  if (!s.settingsFile) return;
  if (marked(0)) std::fprintf(s.settingsFile, "\nEnableTransparency; ");
  if (marked(1)) std::fprintf(s.settingsFile, "\nRotate90; ");
}

void showOptionHelp(int item) {
  FrontEndState& s = gFrontEnd;
  if (s.optionHelp > 0) showMessage(s.optionHelp, 18, "", 0);
  s.optionHelp = msg::kOptionsTitle + item;
  showMessage(s.optionHelp, 18, "", 1);
}

int runOptionsDialog() {
  FrontEndState& s = gFrontEnd;
  showMessage(msg::kOptionsTitle, 1, "", 1);
  s.optionHelp = -1;
  TextWindowHandle saved = openTextWindow(23, 10, 33, 4, kFrameSingle, s.colours.dialog, true);
  wholeScreen();
  const int result = runPickList(&s.optionItems[0][0], 2, kMenuItemBytes, 2, 24, 11, 0xFB, s.colours.normal,
                                 s.colours.highlight, 1, kPickWrap | kPickEnterMarks | kPickMarking, showOptionHelp);
  wholeScreen();
  hideTextCursor();
  restoreTextRect(23, 10, saved.get());
  if (s.optionHelp > 0) showMessage(s.optionHelp, 18, "", 0);
  s.optionHelp = -1;
  showMessage(msg::kOptionsTitle, 1, "", 0);
  if (result == 0) return 0;
  writeOptionFlags();
  return 1;
}

int savePresetFromSettings() {
  // The preset is replaced in one step by a whole copy, so a failed copy leaves it as it was.
  FrontEndState& s = gFrontEnd;
  std::FILE* from = dos::openStream(s.configName, "rb");
  if (!from) return 0;
  std::string bytes;
  char block[4096];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, from)) > 0) bytes.append(block, count);
  const bool readWell = !std::ferror(from);
  std::fclose(from);
  if (!readWell) return 0;
  // A preset is one of the files kept in the program folder.
  dos::UserFile file;
  if (dos::createUserFile(s.programFolder + s.presetName, file, dos::kUserFileInProgramFolder) != dos::kNoError)
    return 0;
  std::size_t written = 0;
  if (dos::writeFile(file.handle, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                     written) != dos::kNoError ||
      written != bytes.size()) {
    dos::abandonUserFile(file);
    return 0;
  }
  return dos::finishUserFile(file, dos::kUserFileInProgramFolder) == dos::kNoError ? 1 : 0;
}

void discardSettingsFile() {
  FrontEndState& s = gFrontEnd;
  if (s.settingsFile) std::fclose(s.settingsFile);
  s.settingsFile = nullptr;
  if (!s.settingsPath.empty()) dos::deleteFile(s.settingsPath);
  s.settingsPath.clear();
}

int runSettingsStep() {
  FrontEndState& s = gFrontEnd;
  if (!selectPreset()) return 0;
  const int first = runChoiceMenu(1);
  if (first == 0) return 0;
  if (first == 1) return 1;
  if (!loadPresetSettings()) return 0;
  if (!runSettingsDialog() || !runOptionsDialog()) {
    std::fclose(s.settingsFile);
    s.settingsFile = nullptr;
    return 0;
  }
  // A settings file that could not be written whole is not handed to the converter.
  const bool written = !std::ferror(s.settingsFile);
  const bool closed = std::fclose(s.settingsFile) == 0;
  s.settingsFile = nullptr;
  if (!written || !closed) {
    showMessageAndWait(msg::kSettingsNotCreated, temporaryFolder().c_str());
    return 0;
  }
  for (;;) {
    const int choice = runChoiceMenu(2);
    if (choice == 0) return 0;
    if (choice == 2) return 1;
    if (savePresetFromSettings()) continue;
    if (showMessageAndWait(msg::kCopyFailed, "") != textkey::kEsc) return 1;
  }
}
