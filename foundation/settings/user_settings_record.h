// The user settings record, the whole of IK.INI: fields at fixed byte offsets, little-endian words,
// texts NUL-terminated within their field. Bytes outside the fields are carried along unchanged, and a
// file may be longer than the record; the whole file is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class SettingsFieldKind : std::uint8_t { Word, Byte, Text };

struct SettingsField {
  std::string_view name;  // the name in the text form of the record
  std::uint16_t offset;
  std::uint16_t size;
  SettingsFieldKind kind;
};

// The offsets callers use.
// Five colour words; -1 keeps the built-in colour.
inline constexpr std::uint16_t kIniMenuBarColour = 6;
inline constexpr std::uint16_t kIniMenuColour = 8;         // pull-down menus
inline constexpr std::uint16_t kIniRulerColour = 10;
inline constexpr std::uint16_t kIniDialogColour = 12;      // dialog title bands
inline constexpr std::uint16_t kIniScrollBarColour = 14;
inline constexpr std::uint16_t kIniPrintProgram = 18;      // file name of the print program, in the program folder
inline constexpr std::uint16_t kIniDriverFile = 31;        // printer driver file name, NAME.PRD
inline constexpr std::uint16_t kIniDriverFolder = 44;      // folder of the printer driver files
inline constexpr std::uint16_t kIniDataFolder = 108;       // put in front of data file names without a drive
inline constexpr std::uint16_t kIniTemplateFolder = 172;   // folders end in "\"
inline constexpr std::uint16_t kIniDocumentFolder = 236;
inline constexpr std::uint16_t kIniPictureFolder = 300;
inline constexpr std::uint16_t kIniTextFolder = 364;
inline constexpr std::uint16_t kIniPictureMask = 428;      // file mask of the Import Picture dialog
inline constexpr std::uint16_t kIniTextMask = 441;         // file mask of the Import Text dialog
inline constexpr std::uint16_t kIniResolutionChoice = 454;  // byte
inline constexpr std::uint16_t kIniModeIndex = 455;         // byte
inline constexpr std::uint16_t kIniPrintOption = 456;       // word
inline constexpr std::uint16_t kIniPrintPort = 458;         // word: an output port number 0..11

// The record's length: every block holds at least this much.
inline constexpr std::size_t kUserSettingsSize = 460;

inline constexpr SettingsField kUserSettingsFields[] = {
    {"menuBarColour", kIniMenuBarColour, 2, SettingsFieldKind::Word},
    {"menuColour", kIniMenuColour, 2, SettingsFieldKind::Word},
    {"rulerColour", kIniRulerColour, 2, SettingsFieldKind::Word},
    {"dialogColour", kIniDialogColour, 2, SettingsFieldKind::Word},
    {"scrollBarColour", kIniScrollBarColour, 2, SettingsFieldKind::Word},
    {"printProgram", kIniPrintProgram, 13, SettingsFieldKind::Text},
    {"driverFile", kIniDriverFile, 13, SettingsFieldKind::Text},
    {"driverFolder", kIniDriverFolder, 64, SettingsFieldKind::Text},
    {"dataFolder", kIniDataFolder, 64, SettingsFieldKind::Text},
    {"templateFolder", kIniTemplateFolder, 64, SettingsFieldKind::Text},
    {"documentFolder", kIniDocumentFolder, 64, SettingsFieldKind::Text},
    {"pictureFolder", kIniPictureFolder, 64, SettingsFieldKind::Text},
    {"textFolder", kIniTextFolder, 64, SettingsFieldKind::Text},
    {"pictureMask", kIniPictureMask, 13, SettingsFieldKind::Text},
    {"textMask", kIniTextMask, 13, SettingsFieldKind::Text},
    {"resolutionChoice", kIniResolutionChoice, 1, SettingsFieldKind::Byte},
    {"modeIndex", kIniModeIndex, 1, SettingsFieldKind::Byte},
    {"printOption", kIniPrintOption, 2, SettingsFieldKind::Word},
    {"printPort", kIniPrintPort, 2, SettingsFieldKind::Word},
};

// Field access on a block of at least kUserSettingsSize bytes.
inline std::uint16_t settingsWord(std::span<const std::uint8_t> block, std::uint16_t offset) {
  return static_cast<std::uint16_t>(block[offset] | block[offset + 1] << 8);
}
inline void setSettingsWord(std::span<std::uint8_t> block, std::uint16_t offset, std::uint16_t value) {
  block[offset] = value & 0xFF;
  block[offset + 1] = value >> 8;
}
// The text of a field, up to its NUL and never past the field (a field filled to its end has no NUL).
inline std::string settingsText(std::span<const std::uint8_t> block, std::uint16_t offset, std::uint16_t size) {
  std::string text;
  for (std::uint16_t i = 0; i < size && block[offset + i] != 0; ++i) text += static_cast<char>(block[offset + i]);
  return text;
}
// Stores `text` cut to size - 1 characters, NUL-filling the rest of the field.
inline void setSettingsText(std::span<std::uint8_t> block, std::uint16_t offset, std::uint16_t size,
                            std::string_view text) {
  for (std::uint16_t i = 0; i < size; ++i) {
    block[offset + i] = i + 1u < size && i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  }
}
