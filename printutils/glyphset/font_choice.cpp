// The adding loop's screens: the font folder prompt, the soft-font list, the name prompt and the
// insertion with its boxes.
#include <algorithm>
#include <cctype>
#include <new>

#include "platform/dos/paths.h"
#include "printutils/glyphset/driver_editor.h"
#include "printutils/glyphset/font_insertion.h"
#include "printutils/glyphset/glyphset.h"
#include "printutils/glyphset/screen_boxes.h"

namespace {

constexpr int kEditWidth = 49;  // at most 48 characters
constexpr std::uint8_t kCheckMark = 0xFB;
constexpr int kEscCode = 27;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Edits `text` in a field of `width` cells; true unless Esc ended it.
bool editField(std::string& text, int column, int row, int width) {
  const GlyphsetState& s = glyphsetState();
  std::vector<char> buffer(static_cast<std::size_t>(width) + 1, '\0');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(width - 1)), buffer.begin());
  useWholeScreen();
  const int key = editTextLineNoPad(column, row, width, s.colours.highlight, buffer.data(), s.colours.normal, false, 0);
  useWholeScreen();
  text = buffer.data();
  return key != kEscCode;
}

char* itemAt(int index) {
  GlyphsetState& s = glyphsetState();
  return s.fontItems.data() + static_cast<std::ptrdiff_t>(index) * s.fontItemWidth;
}

void setMark(int index, bool on) {
  char* item = itemAt(index);
  const auto first = static_cast<std::uint8_t>(item[0]);
  item[0] = static_cast<char>(on ? first | kPickMarked : first & ~kPickMarked);
}

bool scanFontFolder() {
  GlyphsetState& s = glyphsetState();
  TextBox box({18, 18, 42, 5, kFrameDouble, s.colours.message, true},
              {"Looking for all the font files in", s.fontFolder.c_str(), "please wait..."});
  try {
    s.fonts = findPclFonts(s.fontFolder);
    sortPclFontEntries(s.fonts);
    std::size_t longest = 0;
    for (const PclFontEntry& entry : s.fonts) longest = std::max(longest, entry.fontName.size());
    s.fontItemWidth = static_cast<int>(longest) + 2;
    s.fontItems.assign(s.fonts.size() * static_cast<std::size_t>(s.fontItemWidth), ' ');
  } catch (const std::bad_alloc&) {
    s.fonts.clear();
    s.fontItems.clear();
    return false;
  }
  for (std::size_t i = 0; i < s.fonts.size(); ++i) {
    char* item = itemAt(static_cast<int>(i));
    std::copy(s.fonts[i].fontName.begin(), s.fonts[i].fontName.end(), item);
    item[s.fontItemWidth - 1] = '\0';
  }
  s.fontsScanned = !s.fonts.empty();
  return s.fontsScanned;
}

const char* refusalText(InsertRefusal refusal) {
  switch (refusal) {
    case InsertRefusal::TooLarge: return "The PRD file would grow beyond 65535";
    case InsertRefusal::DirectoryFull: return "The PRD file already holds 64 fonts,";
    case InsertRefusal::NoFreeId: return "The PRD file has no free font number,";
    case InsertRefusal::Layout:
    case InsertRefusal::None: break;
  }
  return "This PRD file cannot take another font,";
}

// Inserts the chosen font with the widths read; the key that closed the done box was Esc.
InsertOutcome insertPclFont(const PclFontMetrics& metrics) {
  GlyphsetState& s = glyphsetState();
  const ChosenFont& chosen = chosenFont();
  TextBox box({18, 18, 42, 5, kFrameDouble, s.colours.message, true}, {"Please wait... Inserting Font into the", "PRD file."});
  NewDriverFont font{chosen.name, metrics.pointSize, s.baseFontId + static_cast<int>(s.added.size()), metrics.typeface,
                     metrics.table};
  int directoryId = 0;
  InsertRefusal refusal = InsertRefusal::None;
  try {
    refusal = s.added.size() >= kMaxAddedFonts ? InsertRefusal::DirectoryFull
                                               : insertFontRecord(s.driver, font, directoryId);
  } catch (const std::bad_alloc&) {
    box.close();
    outOfMemoryExit();
  }
  if (refusal != InsertRefusal::None) {
    // The font is refused; what was inserted before stays for saving.
    setMark(chosen.item, false);
    ringBell();
    box.setLines({refusalText(refusal), "so this font was not added.", "Press any key."});
    readTextKey();
    return InsertOutcome::Continue;
  }
  s.added.push_back({chosen.name, directoryId, font.pclId, s.fontFolder + chosen.fileName});
  s.changed = true;
  box.setLines({"Done inserting font into PRD file     ", "Press any key to add more fonts", "Press ESC to exit."});
  return readTextKey() == textkey::kEsc ? InsertOutcome::Leave : InsertOutcome::Continue;
}

}  // namespace

ChosenFont& chosenFont() {
  static ChosenFont chosen;
  return chosen;
}

bool isValidFolder(std::string_view path) {
  if (path.size() > kMaxFolderPath || !isBatchSafePath(path)) return false;
  const int savedDrive = dos::currentDrive();
  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  const int drive = hasDrive ? std::toupper(static_cast<unsigned char>(path[0])) - 'A' : savedDrive;
  if (drive < 0 || drive >= dos::kDriveCount) return false;
  const std::string savedFolder = dos::currentFolder(drive);
  bool valid = false;
  if (hasDrive && path.size() <= 3) {
    valid = dos::setCurrentDrive(drive);
  } else if (!hasDrive || dos::setCurrentDrive(drive)) {
    std::string folder(path);
    if (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':') folder.pop_back();
    valid = dos::setCurrentFolder(folder) == dos::kNoError;
  }
  if (dos::driveMapped(drive)) dos::setCurrentFolder(std::string(1, static_cast<char>('A' + drive)) + ":\\" + savedFolder);
  dos::setCurrentDrive(savedDrive);
  return valid;
}

bool chooseFontFolder() {
  GlyphsetState& s = glyphsetState();
  TextBox help({16, 17, 46, 6, kFrameDouble, s.colours.message, false},
               {"Enter the directory where your glyphsets", "are, then press Enter to continue.",
                "Press Escape to quit from GLYPHSET."});
  TextBox entry({13, 11, 54, 3, kFrameDouble, s.colours.dialog, false});
  entry.setTitle("Select Font Directory", s.colours.title);
  const char* error = "";
  std::string text;
  bool escaped = false;
  for (;;) {
    putAt(error, 18, 21, s.colours.message);
    text = s.fontFolder;
    escaped = !editField(text, 15, 12, kEditWidth);
    trimToFirstWord(text);
    if (escaped || isValidFolder(text)) break;
    ringBell();
    error = "The Path you entered is Invalid";
  }
  if (text.empty() || text.back() != '\\') text += '\\';
  if (!equalsIgnoringCase(text, s.fontFolder)) {
    s.fontsScanned = false;
    s.fonts.clear();
    s.fontItems.clear();
    s.fontFolder = text;
  }
  return escaped;
}

FontChoice choosePclFont() {
  GlyphsetState& s = glyphsetState();
  if (!s.fontsScanned && !scanFontFolder()) return FontChoice::Escape;
  const int width = s.fontItemWidth;
  const int left = 40 - (width + 8) / 2;
  TextBox help({18, 18, 42, 5, kFrameDouble, s.colours.message, false},
               {"Select the Font file you wish to Add", "then press Enter to continue.",
                "or press Escape to change directory."});
  int item = 0;
  {
    TextBox list({left, 4, width + 8, 10, kFrameDouble, s.colours.dialog, false});
    list.setTitle("Select FONT File", s.colours.title);
    item = runPickList(s.fontItems.data(), static_cast<int>(s.fonts.size()), width, 8, left + 1, 5, kCheckMark,
                       s.colours.normal, s.colours.highlight, 1, kPickArrows, nullptr);
    useWholeScreen();
    if (item == 0) return FontChoice::Escape;
    if ((static_cast<std::uint8_t>(itemAt(item - 1)[0]) & kPickMarked) != 0) return FontChoice::AddedBefore;
    help.setLines({"Enter the name by which this glyphset", "will be known to IK.  This name will",
                   "appear on IK's Choose Fonts dialog box."});
    ChosenFont& chosen = chosenFont();
    const PclFontEntry& entry = s.fonts[static_cast<std::size_t>(item - 1)];
    chosen.fileName = entry.fileName;
    chosen.name = entry.fontName.substr(0, kMaxNewFontName);
    chosen.item = item - 1;
    setMark(chosen.item, true);
    TextBox nameEntry({13, 11, 54, 3, kFrameDouble, s.colours.dialog, false});
    nameEntry.setTitle("Enter PRD Font Name", s.colours.title);
    std::string name = chosen.name;
    if (editField(name, 15, 12, kEditWidth)) chosen.name = name;
  }
  return FontChoice::Chosen;
}

InsertOutcome addChosenFont() {
  GlyphsetState& s = glyphsetState();
  const ChosenFont& chosen = chosenFont();
  PclFontMetrics metrics;
  bool read = false;
  {
    TextBox box({16, 10, 46, 4, kFrameDouble, s.colours.message, true},
                {"Building the character width tables from", "the Glyphset File.  Please wait..."});
    read = readCharacterWidths(s.fontFolder + chosen.fileName, metrics);
  }
  if (!read) {
    setMark(chosen.item, false);
    return InsertOutcome::Continue;
  }
  return insertPclFont(metrics);
}
