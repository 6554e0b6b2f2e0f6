// Saving the extended driver under a new name, and the download batch file.
#include <algorithm>
#include <cctype>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/user_files.h"
#include "printutils/glyphset/glyphset.h"
#include "printutils/glyphset/screen_boxes.h"

namespace {

constexpr int kNameWidth = 7;  // at most 6 characters
constexpr int kEscCode = 27;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool fileExists(std::string_view dosPath) {
  std::uint8_t attributes = 0;
  return dos::getAttributes(dosPath, attributes) == dos::kNoError;
}

std::string upperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Asks for the new name until one is accepted; false for Esc.
bool askNewName(std::string& name) {
  GlyphsetState& s = glyphsetState();
  for (;;) {
    char buffer[kNameWidth + 1] = {};
    useWholeScreen();
    const int key = editTextLineNoPad(23, 8, kNameWidth, s.colours.highlight, buffer, s.colours.normal, false, 0);
    useWholeScreen();
    if (key == kEscCode) return false;
    if (!isValidNewNameText(buffer)) {
      ringBell();
      continue;
    }
    name = "HP" + upperCase(buffer) + ".PRD";
    if (equalsIgnoringCase(name, s.driverName)) {
      // The chosen driver is never written.
      ringBell();
      TextBox box({19, 14, 40, 5, kFrameDouble, s.colours.message, false});
      box.put(name.c_str(), 1, 1, s.colours.message);
      box.put("is the driver being extended.", 1, 2, s.colours.message);
      box.put("Press any key for another name.", 1, 3, s.colours.message);
      readTextKey();
      continue;
    }
    if (!fileExists(name)) return true;
    ringBell();
    TextBox box({19, 14, 40, 5, kFrameDouble, s.colours.message, false});
    box.put(name.c_str(), 1, 1, s.colours.message);
    box.put("already exists.", 20, 1, s.colours.message);
    box.put("Do you wish to replace it (Y/N) ?", 1, 2, s.colours.message);
    const std::uint16_t answer = readTextKey();
    if ((answer >> 8) == 'Y' || (answer >> 8) == 'y') return true;
  }
}

}  // namespace

bool isValidNewNameText(std::string_view text) {
  // The characters of a DOS file name; nothing that would make the name a path.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$'()-@_`{}~").find(c) != std::string_view::npos;
  });
}

// The driver and the batch file are the soft-font utility's own files of the program folder.
bool writeWholeFile(std::string_view dosPath, std::span<const std::uint8_t> bytes) {
  dos::UserFile file;
  if (dos::createUserFile(dosPath, file, dos::kUserFileInProgramFolder) != dos::kNoError) return false;
  std::size_t written = 0;
  if (dos::writeFile(file.handle, bytes, written) != dos::kNoError || written != bytes.size()) {
    dos::abandonUserFile(file);
    return false;
  }
  return dos::finishUserFile(file, dos::kUserFileInProgramFolder) == dos::kNoError;
}

bool saveNewDriverFile() {
  GlyphsetState& s = glyphsetState();
  std::string name;
  bool accepted = false;
  {
    TextBox entry({19, 7, 40, 3, kFrameDouble, s.colours.dialog, false});
    entry.setTitle("Enter New PRD Filename", s.colours.title);
    entry.put("HP", 2, 1, s.colours.normal);
    TextBox help({15, 13, 48, 9, kFrameDouble, s.colours.message, false},
                 {"Enter the name of the New PRD file.   ", "Inkstead treats PRD names prefixed",
                  "with HPLAS as laserjet drivers.", "PRD file names prefixed with 'HP' but not",
                  "HPLAS, are treated as HPSHADOW type drivers", "Consult your manual for the differences",
                  "of each driver."});
    accepted = askNewName(name);
  }
  if (!accepted || !writeWholeFile(name, s.driver)) return false;
  s.newDriverName = name;
  s.changed = false;
  return true;
}

std::string downloadBatchText(int baseFontId, std::span<const AddedFont> fonts) {
  std::string text;
  auto add = [&](const std::string& line) { text += line + "\r\n"; };
  const std::string esc(1, '\x1B');
  add("REM 0511 next fontid = " + std::to_string(baseFontId + static_cast<int>(fonts.size())));
  add("ECHO OFF");
  add("ECHO This batch file downloads fonts to your HP Laserjet");
  add("PAUSE");
  for (const AddedFont& font : fonts) {
    add("ECHO " + esc + "*c" + std::to_string(font.pclId) + "D>PRN");
    add("ECHO ON");
    add("COPY /B " + font.path + " PRN");
    add("REM");
    add("ECHO OFF");
    add("ECHO " + esc + "*c5F>PRN");
  }
  return text;
}

bool writeDownloadBatch() {
  GlyphsetState& s = glyphsetState();
  const std::string name = s.newDriverName.substr(0, s.newDriverName.find('.')) + ".BAT";
  const std::string text = downloadBatchText(s.baseFontId, s.added);
  if (writeWholeFile(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) return true;
  // The driver is saved; without its batch file the fonts never reach the printer, so say so.
  ringBell();
  TextBox box({15, 12, 50, 5, kFrameSingle, s.colours.message, false},
              {"The download batch file could not be written:", name.c_str(), "Press any key."});
  readTextKey();
  return false;
}
