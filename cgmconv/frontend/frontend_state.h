// FrontEndState: the global state of the CGM front end mfshell for the whole run.
//
// Paths are DOS paths. Every shipped file the front end reads (the message file, the presets) and the
// converter it runs are taken from `programFolder`; the settings file it writes for the converter is a
// unique file of the temporary folder, and `configName` always holds the full path of the configuration
// the converter is to read.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "cgmconv/frontend/message_file.h"
#include "foundation/textmode/console.h"
#include "foundation/textmode/text_window.h"

inline constexpr int kMenuItemBytes = 30;
inline constexpr int kSettingFields = 4;
inline constexpr int kSettingTextBytes = 6;

inline constexpr std::uint8_t kBackgroundAttribute = 0x17;
inline constexpr ColourSet kColourDisplay{0x30, 0x03, 0x4E, 0x37, 0x3E};
inline constexpr ColourSet kMonoDisplay{0x07, 0x70, 0x07, 0x70, 0x70};

struct FrontEndState {
  std::string programFolder;  // ends in "\" (or is a drive and colon)
  std::string sourceFolder;
  std::string outputFolder;
  std::string sourceName;
  std::string presetName;     // the chosen preset's file name, in programFolder
  std::string configName;     // full path of the configuration handed to the converter
  std::string outputName;
  int unitsFlag = 0;          // 1 inches, 0 centimetres
  int decimalComma = 0;
  bool monochrome = false;
  BreakFlag breakFlag{0};
  ColourSet colours = kColourDisplay;

  ConverterMessageFile messages;
  bool messagesLoaded = false;
  char menuItems[3][2][kMenuItemBytes] = {};
  std::array<TextWindowHandle, kPopUpSlots> messageWindows;
  TextWindowHandle statusBox;
  int currentHelp = -1;

  // Settings step.
  std::array<double, kSettingFields> settingValues{};
  char settingTexts[kSettingFields][kSettingTextBytes] = {};
  int currentField = 0;
  double maxImageWidth = 0;
  double maxImageLength = 0;
  char optionItems[2][kMenuItemBytes] = {};
  int optionHelp = -1;
  std::FILE* presetFile = nullptr;
  std::FILE* settingsFile = nullptr;
  std::string settingsPath;   // the temporary settings file while it exists
  TextWindowHandle settingsWindow;
};

extern FrontEndState gFrontEnd;

// Message numbers with a fixed use.
namespace msg {
inline constexpr int kNoCgmFiles = 1, kOutputFolderMissing = 2, kMenuTitle = 3, kFileListPrompt = 4,
                     kSourceFolderPrompt = 6, kOutputFolderPrompt = 7, kStartPrompt = 8, kFolderHint = 9,
                     kSettingsTitle = 10, kSettingsHelp = 11, kValueOutOfRange = 12, kOptionsTitle = 13,
                     kSettingTexts = 20, kPresetMissing = 22, kBadPresetLine = 23, kMenuTexts = 25,
                     kDataValues = 27, kKeywordNumber = 30, kPresetPrompt = 31, kConverterResults = 32,
                     kUnknownCode = 33, kSettingsNotCreated = 34, kCopyFailed = 35, kNoMemory = 37,
                     kConfigError = 38, kNameDoesNotFit = 39, kNotConverted = 40;
}  // namespace msg
