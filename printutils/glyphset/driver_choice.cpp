// Choosing the driver of the current folder, loading it, and showing the fonts it holds.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <new>

#include "document/printer/printer_driver.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "printutils/glyphset/driver_editor.h"
#include "printutils/glyphset/glyphset.h"
#include "printutils/glyphset/screen_boxes.h"

namespace {

constexpr int kDriverItemBytes = 10;
constexpr std::size_t kDriverTypeBytes = 300;
constexpr std::uint8_t kHpDriverType = 5;
constexpr std::size_t kBatchHeadBytes = 100;
constexpr std::size_t kBaseIdAt = 23;
constexpr int kMaxFontItemWidth = 66;  // the widest list that fits the screen with its frame and shadow

bool beginsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Up to `limit` bytes from the start of a file; empty when it cannot be opened or read.
std::vector<std::uint8_t> fileHead(std::string_view dosPath, std::size_t limit) {
  int handle = -1;
  if (dos::openFile(dosPath, dos::OpenMode::Read, handle) != dos::kNoError) return {};
  std::vector<std::uint8_t> bytes(limit);
  std::size_t count = 0;
  if (dos::readFile(handle, bytes, count) != dos::kNoError) count = 0;
  dos::closeFile(handle);
  bytes.resize(count);
  return bytes;
}

std::string withoutExtension(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

void readBackBaseFontId() {
  GlyphsetState& s = glyphsetState();
  const int id = readBaseFontId(fileHead(withoutExtension(s.driverName) + ".BAT", kBatchHeadBytes));
  if (id >= 0) s.baseFontId = id;
}

// The largest block below `wanted` bytes that can still be had, found by halving steps.
std::size_t availableMemory(std::size_t wanted) {
  std::size_t low = 0, high = wanted;
  while (high - low > 1) {
    const std::size_t mid = low + (high - low) / 2;
    if (void* block = ::operator new(mid, std::nothrow)) {
      ::operator delete(block);
      low = mid;
    } else {
      high = mid;
    }
  }
  return low;
}

void loadFailure(const std::string& message) {
  glyphsetState().exitMessage = message;
  quitProgram(1);
}

}  // namespace

bool isSupportedDriverName(std::string_view name) {
  if (beginsWith(name, "HPLAS") || beginsWith(name, "HPSHADOW")) return true;
  if (beginsWith(name, "HP")) {
    const std::vector<std::uint8_t> head = fileHead(name, kDriverTypeBytes);
    return head.size() > kDriverType && head[kDriverType] == kHpDriverType;
  }
  return beginsWith(name, "ZORBAMIX");
}

std::vector<std::string> buildDriverList() {
  std::vector<std::string> names;
  dos::FindData found;
  for (dos::DosError rc = dos::findFirst("*.PRD", 0, found); rc == dos::kNoError; rc = dos::findNext(found)) {
    if ((found.entry.attribute & dos::kAttrDirectory) != 0) continue;
    if (isSupportedDriverName(found.entry.name)) names.push_back(withoutExtension(found.entry.name));
  }
  return names;
}

int readBaseFontId(std::span<const std::uint8_t> head) {
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  if (!beginsWith(text, "REM 0511") || text.size() <= kBaseIdAt) return -1;
  int id = 0;
  std::size_t at = kBaseIdAt;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && id < 1000; ++at) {
    id = id * 10 + (text[at] - '0');
  }
  return at > kBaseIdAt && id >= 512 && id <= 599 ? id : -1;
}

bool chooseDriverFile() {
  GlyphsetState& s = glyphsetState();
  const std::vector<std::string> names = buildDriverList();
  if (names.empty()) {
    TextBox none({18, 12, 42, 5, kFrameSingle, s.colours.message, true}, {"No PRDs found in current directory."}, 2);
    readTextKey();
    return false;
  }
  std::vector<char> items(kDriverItemBytes * (names.size() + 1), ' ');
  for (std::size_t i = 0; i < names.size(); ++i) {
    char* item = items.data() + kDriverItemBytes * i;
    std::copy_n(names[i].begin(), std::min<std::size_t>(names[i].size(), kDriverItemBytes - 1), item);
    item[kDriverItemBytes - 1] = '\0';
  }
  int chosen = 0;
  {
    TextBox help({18, 17, 43, 6, kFrameDouble, s.colours.message, true},
                 {"Select the printer driver file you want", "to modify by moving the highlight to ",
                  "that name and pressing Enter.", "Press ESC to cancel"});
    TextBox list({27, 4, 17, 10, kFrameDouble, s.colours.dialog, true});
    list.setTitle("Select PRD File", s.colours.title);
    chosen = runPickList(items.data(), static_cast<int>(names.size()), kDriverItemBytes, 8, 28, 5, ' ',
                         s.colours.normal, s.colours.highlight, 1, kPickArrows, nullptr);
  }
  if (chosen == 0) return false;
  std::string name(items.data() + kDriverItemBytes * (chosen - 1));
  s.driverName = name.substr(0, name.find(' ')) + ".PRD";
  readBackBaseFontId();
  return true;
}

void loadDriverFile() {
  GlyphsetState& s = glyphsetState();
  const char* name = s.driverName.c_str();
  char message[160];
  int handle = -1;
  if (dos::openFile(s.driverName, dos::OpenMode::Read, handle) != dos::kNoError) {
    std::snprintf(message, sizeof message, "\n\nERROR: Cannot open PRD File %s\n", name);
    loadFailure(message);
  }
  std::uint32_t length = 0;
  std::uint32_t ignored = 0;
  dos::seekFile(handle, 0, dos::SeekOrigin::End, length);
  dos::seekFile(handle, 0, dos::SeekOrigin::Start, ignored);
  // Only the format's limit counts here; a longer file reads short and is refused below.
  const std::uint32_t limit = std::min<std::uint32_t>(length, kDriverMaxSize);
  try {
    s.driver.assign(limit, 0);
  } catch (const std::bad_alloc&) {
    dos::closeFile(handle);
    std::snprintf(message, sizeof message, "\n\nERROR: Insufficient memory PRDFile %s. Needs %lu, have only %lu\n", name,
                  static_cast<unsigned long>(length), static_cast<unsigned long>(availableMemory(limit)));
    loadFailure(message);
  }
  std::size_t count = 0;
  const dos::DosError rc = dos::readFile(handle, s.driver, count);
  dos::closeFile(handle);
  if (rc != dos::kNoError || count < length) {
    std::snprintf(message, sizeof message, "\n\nERROR: Read Error in PRDFile %s\n", name);
    loadFailure(message);
  }
}

bool showDriverFonts() {
  GlyphsetState& s = glyphsetState();
  const std::vector<std::string> texts = driverFontItems(s.driver);
  // No fonts to show: straight on to adding them.
  if (texts.empty()) return true;
  const PrinterDriver view{s.driver};
  std::size_t longest = 0;
  for (int i = 0; i < std::min<int>(view.fontCount(), kDriverMaxFonts); ++i) {
    longest = std::max(longest, view.fontRecord(i).name().size());
  }
  const int width = std::min(static_cast<int>(longest) + 5, kMaxFontItemWidth);
  const int stride = width + 1;
  std::vector<char> items(static_cast<std::size_t>(stride) * texts.size(), ' ');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    char* item = items.data() + static_cast<std::size_t>(stride) * i;
    std::copy_n(texts[i].begin(), std::min<std::size_t>(texts[i].size(), static_cast<std::size_t>(width)), item);
    item[width] = '\0';
  }
  const int left = 38 - width / 2;
  TextBox help({14, 16, 51, 7, kFrameDouble, s.colours.message, true},
               {"The printer driver you have selected contains", "the fonts listed above. Press Enter if you",
                "want to add to this list. Use the Pg_Up and", "Pg_Dn keys to see more fonts. Press ESC to",
                "choose a different PRD file."});
  TextBox list({left, 4, width + 7, 10, kFrameDouble, s.colours.dialog, true});
  list.setTitle(withoutExtension(s.driverName).c_str(), s.colours.title);
  return runPickList(items.data(), static_cast<int>(texts.size()), stride, 8, left + 1, 5, ' ', s.colours.normal,
                     s.colours.normal, 1, 0, nullptr) != 0;
}
