// The loaded printer driver: loading through the DOS layer into one handle, and the queries of the font
// layer, the printer dialogs and the print manager.
#include "document/printer/printer_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "document/model/document.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

struct LoadedDriver {
  Handle handle = 0;
  std::uint32_t size = 0;
  const std::uint8_t* address = nullptr;  // while locked
  // Images replaced while the current one was locked: the holder of that lock may still read them through
  // its views, so they stay locked until the lock ends (unlockDriver).
  std::vector<Handle> replaced;
  std::uint32_t start = 0;  // globalStartCount() when the handles above were had
  std::uint16_t flags = 0;  // the image's flags word, read once at load: every drawn character asks for it
  bool noScalable = false;
  bool altTypeface = false;
  DriverError error = DriverError::None;
  int matchedPoints = 0;          // byte +43 of the entry the last getDriverWidths matched
  std::size_t selectedSize = 0;   // image offset of the selected size entry, 0 = none
  bool selectedResident = false;  // that entry is a resident size: decided once per selection
  DriverDocument document;
};

LoadedDriver loaded;

// Handles of an earlier start of the memory manager went with it: they are forgotten, never freed.
void forgetEarlierStart() {
  if (loaded.start == globalStartCount()) return;
  loaded.handle = 0;
  loaded.size = 0;
  loaded.address = nullptr;
  loaded.replaced.clear();
  loaded.start = globalStartCount();
}

// The printer settings of the open document's header, read without disturbing a caller's lock; those
// given with setDriverDocument while no document is open.
DriverDocument currentDocument() {
  const Handle header = getDocHeader();
  if (header == 0) return loaded.document;
  // A block is locked once at a time: a caller's lock is read through, not taken again.
  const bool wasLocked = (globalFlags(header) & kMemLocked) != 0;
  const auto* bytes = static_cast<const std::uint8_t*>(wasLocked ? GlobalAddr(header) : globalLock(header));
  if (bytes == nullptr) return loaded.document;
  DriverDocument document = driverDocumentFromHeader({bytes, globalSize(header)});
  if (!wasLocked) globalUnlock(header);
  return document;
}

bool modeFits(const PrinterDriver& driver) {
  const DriverDocument document = currentDocument();
  const DriverMode mode = driver.mode(document.mode);
  return !mode.bytes.empty() && mode.fits(document.landscape);
}

bool isAvailable(const PrinterDriver& driver, int index) {
  return modeFits(driver) &&
         !driver.mode(currentDocument().mode).excludesTypeface(driver.directoryTypeface(index));
}

// Directory index of available typeface n (0-based, in directory order), -1 when there is none.
int availableIndex(const PrinterDriver& driver, int n) {
  if (n < 0) return -1;
  for (int i = 0; i < std::min<int>(driver.fontCount(), kDriverMaxFonts); ++i) {
    if (!isAvailable(driver, i)) continue;
    if (n-- == 0) return i;
  }
  return -1;
}

// The first size entry of half-point size `halfPoints`, or one more, or scalable; empty when none.
DriverFontSize matchSize(const DriverFontRecord& record, int halfPoints) {
  for (int s = 0; s < record.sizeCount(); ++s) {
    const DriverFontSize size = record.size(s);
    const int entry = size.halfPoints();
    if (entry == halfPoints || entry == halfPoints + 1 || entry == 0) return size;
  }
  return {};
}

bool canEmbolden(const PrinterDriver& driver) { return driver.controlCodes().canEmbolden(); }
bool canSlant(const PrinterDriver& driver) { return driver.controlCodes().canSlant(); }

DriverVariant variantOf(std::uint16_t flags) {
  const bool bold = (flags & kStyleBold) != 0;
  const bool italic = (flags & kStyleItalic) != 0;
  if (bold && italic) return DriverVariant::BoldItalic;
  if (bold) return DriverVariant::Bold;
  if (italic) return DriverVariant::Italic;
  return DriverVariant::Plain;
}

// Rows: the sizes of one entry as the size list shows them.
constexpr int kScalableSizes = 139;  // 6 to 144 points

int rowsOf(const DriverFontSize& size) { return size.isScalable() ? kScalableSizes : 1; }

// Size entry and row within it of the k-th listed size (1-based); empty when there is no such row.
struct ListedSize {
  DriverFontSize entry;
  int row = 0;
};
ListedSize listedSize(const DriverFontRecord& record, int k) {
  for (int s = 0; s < record.sizeCount() && k > 0; ++s) {
    const DriverFontSize size = record.size(s);
    if (k <= rowsOf(size)) return {size, k - 1};
    k -= rowsOf(size);
  }
  return {};
}

// Copies `text` into row `row` of `width` characters, when the row lies inside the buffer.
void putRow(std::span<char> buffer, int width, int row, std::string_view text) {
  if (width <= 0) return;
  const std::size_t start = static_cast<std::size_t>(row) * width;
  if (start + width > buffer.size()) return;
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), width), buffer.begin() + start);
}

DriverError readWhole(std::string_view path, std::vector<std::uint8_t>& bytes) {
  int file = 0;
  if (dos::openFile(path, dos::OpenMode::Read, file) != dos::kNoError) return DriverError::CannotOpen;
  bytes.assign(kDriverMaxSize + 1, 0);
  std::size_t total = 0;
  DriverError error = DriverError::None;
  while (total < bytes.size()) {
    std::size_t count = 0;
    if (dos::readFile(file, std::span(bytes).subspan(total), count) != dos::kNoError) {
      error = DriverError::ReadFailed;
      break;
    }
    if (count == 0) break;
    total += count;
  }
  dos::closeFile(file);
  bytes.resize(total);
  if (error == DriverError::None && total > kDriverMaxSize) error = DriverError::TooLarge;
  return error;
}

char gNameBuffer[13];
char gDescription[160];

const char* copyName(const std::string& name) {
  std::snprintf(gNameBuffer, sizeof gNameBuffer, "%s", name.c_str());
  return gNameBuffer;
}

}  // namespace

// ---- Document settings ----------------------------------------------------------------------------------

void setDriverDocument(const DriverDocument& document) { loaded.document = document; }

DriverDocument driverDocumentFromHeader(std::span<const std::uint8_t> header) {
  DriverDocument document;
  const std::span<const std::uint8_t> name = driverSlice(header, 92, 13);
  document.driverName.assign(name.begin(), std::find(name.begin(), name.end(), std::uint8_t{0}));
  document.resolution = driverWord(header, 212);
  document.mode = driverWord(header, 214);
  document.landscape = driverWord(header, 218) != 0;
  return document;
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 12 || name.front() == '.') return false;
  return name.find_first_of(":\\/") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

// ---- Loading --------------------------------------------------------------------------------------------

Handle loadDriverFile(std::string_view path) {
  std::vector<std::uint8_t> bytes;
  loaded.error = readWhole(path, bytes);
  if (loaded.error != DriverError::None) return 0;
  loaded.error = checkDriverImage(bytes);
  if (loaded.error != DriverError::None) return 0;
  const Handle handle = globalAlloc(0, static_cast<std::uint32_t>(bytes.size()));
  auto* block = handle == 0 ? nullptr : static_cast<std::uint8_t*>(globalLock(handle));
  if (block == nullptr) {
    if (handle != 0) globalFree(handle);
    loaded.error = DriverError::NoMemory;
    return 0;
  }
  std::copy(bytes.begin(), bytes.end(), block);
  forgetEarlierStart();
  // The image replaced is freed now that the new one is in place; one a caller holds locked is kept until
  // that lock ends, and the lock goes on with the new image.
  if (loaded.address != nullptr) {
    loaded.replaced.push_back(loaded.handle);
    loaded.address = block;
  } else {
    globalUnlock(handle);
    globalFree(loaded.handle);
  }
  const PrinterDriver driver{bytes};
  loaded.handle = handle;
  loaded.size = static_cast<std::uint32_t>(bytes.size());
  loaded.flags = driver.flags();
  loaded.noScalable = (driver.flags() & kDriverNoScalable) != 0;
  loaded.altTypeface = (driver.flags() & kDriverAltTypeface) != 0;
  loaded.matchedPoints = 0;
  loaded.selectedSize = 0;
  loaded.selectedResident = false;
  return handle;
}

std::string driverFolderPath() {
  char folder[kPathSize] = {};
  resolveDirPath(folder, userIniText(kIniDriverFolder, 64).c_str());
  std::string text = folder;
  if (!text.empty() && text.back() != '\\' && text.back() != ':') text += '\\';
  return text;
}

Handle loadDriver(std::string_view name) {
  if (!isPlainFileName(name)) {
    loaded.error = DriverError::CannotOpen;
    return 0;
  }
  const Handle handle = loadDriverFile(driverFolderPath() + std::string(name));
  if (handle != 0 || loaded.error != DriverError::CannotOpen) return handle;
  const std::string programFolder = dos::launchFolder();
  return programFolder.empty() || programFolder == driverFolderPath() ? 0 : loadDriverFile(programFolder + std::string(name));
}

const char* getIniDriverName() { return copyName(userIniText(kIniDriverFile, 13)); }
const char* getDocDriverName() { return copyName(currentDocument().driverName); }
Handle loadIniDriver() { return loadDriver(getIniDriverName()); }
Handle loadDocDriver() { return loadDriver(getDocDriverName()); }
DriverError lastDriverError() { return loaded.error; }

Handle getDriverHandle() { return loaded.handle; }

const std::uint8_t* lockDriver() {
  if (loaded.handle == 0) return nullptr;
  if (loaded.address == nullptr) loaded.address = static_cast<const std::uint8_t*>(globalLock(loaded.handle));
  return loaded.address;
}

void unlockDriver() {
  forgetEarlierStart();
  if (loaded.address == nullptr) return;
  globalUnlock(loaded.handle);
  loaded.address = nullptr;
  for (const Handle old : loaded.replaced) globalUnlockFree(old);
  loaded.replaced.clear();
}

DriverImageUse::DriverImageUse() : wasLocked_(loaded.address != nullptr) { lockDriver(); }

DriverImageUse::~DriverImageUse() {
  if (!wasLocked_) unlockDriver();
}

bool DriverImageUse::ok() const { return loaded.address != nullptr; }

PrinterDriver DriverImageUse::driver() const {
  if (!ok()) return {};
  return {{loaded.address, loaded.size}};
}

void freeDriver() {
  if (loaded.handle == 0) return;
  unlockDriver();
  globalFree(loaded.handle);
  loaded.handle = 0;
  loaded.size = 0;
}

std::uint16_t getDriverFlags() { return loaded.handle != 0 ? loaded.flags : 0; }
bool noScalableFonts() { return loaded.handle != 0 && loaded.noScalable; }
bool isAltDefaultTypeface() { return loaded.handle != 0 && loaded.altTypeface; }

// ---- Modes and resolutions ------------------------------------------------------------------------------

int getModeKind(int mode) {
  const DriverImageUse use;
  return use.driver().mode(mode).kind();
}

int listDriverModes(std::span<char> buffer, int width, int max) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  const int count = std::min<int>(driver.modeCount(), std::max(max, 0));
  for (int i = 0; i < count; ++i) putRow(buffer, width, i, driver.modeName(i));
  return count;
}

namespace {

// List index of the n-th resolution the mode allows (0-based), -1 when there is none.
int allowedResolution(const PrinterDriver& driver, const DriverMode& mode, int n) {
  if (n < 0) return -1;
  for (int i = 0; i < driver.resolutionCount(); ++i) {
    if (i < 16 && (mode.resolutionMask() & (1 << i)) != 0) continue;
    if (n-- == 0) return i;
  }
  return -1;
}

}  // namespace

int listDriverResolutions(int mode, std::span<char> buffer, int width) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  const DriverMode entry = driver.mode(mode);
  if (entry.bytes.empty()) return 0;
  int count = 0;
  for (int index; (index = allowedResolution(driver, entry, count)) >= 0; ++count) {
    putRow(buffer, width, count, driver.resolutionName(index));
  }
  return count;
}

const char* describeDriverMode(int mode, int n) {
  const DriverImageUse use;
  if (!use.ok()) return nullptr;
  const PrinterDriver driver = use.driver();
  const std::string_view name = driver.modeName(mode);
  const int index = allowedResolution(driver, driver.mode(mode), n);
  const std::string_view resolution = index < 0 ? std::string_view{} : driver.resolutionName(index);
  std::snprintf(gDescription, sizeof gDescription, "%.*s (%.*s)", static_cast<int>(name.size()), name.data(),
                static_cast<int>(resolution.size()), resolution.data());
  return gDescription;
}

int getDriverResolution(int& xres, int& yres, int& xspot, int& yspot, int n) {
  const DriverImageUse use;
  const DriverResolution record = use.driver().resolution(n);
  if (record.bytes.empty()) return -1;
  xres = record.xDpi();
  yres = record.yDpi();
  xspot = record.xSpotDivisor() == 0 ? 0 : 1440 / record.xSpotDivisor();
  yspot = record.ySpotDivisor() == 0 ? 0 : 1440 / record.ySpotDivisor();
  return 0;
}

// ---- Fonts ----------------------------------------------------------------------------------------------

int getDriverWidths(int typeface, int halfPoints, std::uint16_t flags, std::uint16_t* table) {
  if ((flags & kStyleSmallCaps) != 0) return -1;
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  if ((flags & kStyleSkipModeTest) == 0 && !modeFits(driver)) return -1;
  const int index = driver.directoryIndex(typeface);
  if (index < 0) return -1;
  const DriverFontSize size = matchSize(driver.fontRecord(index), halfPoints);
  if (size.bytes.empty()) return -1;
  // A scalable entry reports no size of its own: it is the size asked for.
  loaded.matchedPoints = size.reportedPoints() != 0 ? size.reportedPoints() : halfPoints / 2;
  if (table == nullptr) {
    if ((flags & kStyleBold) != 0 && !size.hasBold() && !canEmbolden(driver)) return -1;
    if ((flags & kStyleItalic) != 0 && !size.hasItalic() && !canSlant(driver)) return -1;
    return 0;
  }
  // A variant the entry does not have is printed from the plain face (the printer emboldens or slants).
  std::uint16_t word = size.widthWord(variantOf(flags));
  if (word == kWidthNone) word = size.widthWord(DriverVariant::Plain);
  const long resolution = driver.resolutionOrMultiplier();
  if (word > kWidthNone) {
    const long width = word - kWidthNone;
    if (driver.widthsInDots()) return resolution == 0 ? 0 : static_cast<int>(width * 1440 / resolution);
    return static_cast<int>(width * resolution);
  }
  // One truncating division for both factors, so that a width in dots is not cut to whole dots of the
  // smaller size before it becomes twips.
  const DriverWidthTable widths = driver.widthTable(word);
  long long numerator = 1;
  long long denominator = 1;
  if (driver.widthsScale() && widths.baseHalfPoints() != 0) {
    numerator *= halfPoints;
    denominator *= widths.baseHalfPoints();
  }
  if (driver.widthsInDots() && resolution != 0) {
    numerator *= 1440;
    denominator *= resolution;
  }
  for (int c = 0; c < 256; ++c) {
    table[c] = static_cast<std::uint16_t>(widths.width(c) * numerator / denominator);
  }
  return 0;
}

int getMatchedFontSize() { return loaded.matchedPoints; }

namespace {

// The default size of a typeface in points: its first entry of 10 or 12 points (a scalable entry
// counts as 12), else its first entry's size; 12 when it has no entries.
int defaultPoints(const DriverFontRecord& record) {
  for (int s = 0; s < record.sizeCount(); ++s) {
    const int halfPoints = record.size(s).halfPoints();
    if (halfPoints == 0) return 12;
    if (halfPoints == 20 || halfPoints == 24) return halfPoints / 2;
  }
  return record.sizeCount() > 0 ? record.size(0).halfPoints() / 2 : 12;
}

}  // namespace

void getModeDefaultFont(int mode, int& typeface, int& size) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  typeface = driver.mode(mode).defaultTypeface();
  const int index = driver.directoryIndex(typeface);
  size = index < 0 ? 12 : defaultPoints(driver.fontRecord(index));
}

void getFirstDriverFont(int& typeface, int& size) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  typeface = driver.fontCount() > 0 ? driver.directoryTypeface(0) : 0;
  size = driver.fontCount() > 0 ? defaultPoints(driver.fontRecord(0)) : 12;
}

int listDriverFonts(std::span<char> buffer, int n, int pick) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  if (pick != 0) {
    const int index = availableIndex(driver, n);
    return index < 0 ? -1 : driver.directoryTypeface(index);
  }
  int count = 0;
  for (int index; (index = availableIndex(driver, count)) >= 0; ++count) {
    putRow(buffer, n, count, driver.fontRecord(index).name());
  }
  return count;
}

int findDriverFontIndex(int typeface, int size, [[maybe_unused]] std::uint16_t flags, int& position,
                        int& sizeIndex) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  position = 0;
  sizeIndex = -1;
  for (int n = 0, index; (index = availableIndex(driver, n)) >= 0; ++n) {
    if (driver.directoryTypeface(index) != typeface) continue;
    position = n + 1;
    const DriverFontRecord record = driver.fontRecord(index);
    for (int s = 0, row = 0; s < record.sizeCount(); row += rowsOf(record.size(s)), ++s) {
      const DriverFontSize entry = record.size(s);
      if (entry.isScalable() && size >= 6 && size <= 144) {
        sizeIndex = row + size - 6;
        break;
      }
      if (entry.halfPoints() == 2 * size || entry.halfPoints() == 2 * size + 1) {
        sizeIndex = row;
        break;
      }
    }
    break;
  }
  return position;
}

const char* driverFontName(int typeface) {
  static std::string name;
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  const int index = driver.directoryIndex(typeface);
  if (index < 0 || !isAvailable(driver, index)) return "Need to remap";
  name = driver.fontRecord(index).name();
  return name.c_str();
}

int listDriverSizes(std::span<char> buffer, int n, int width) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  const int index = availableIndex(driver, n);
  if (index < 0) return 0;
  const DriverFontRecord record = driver.fontRecord(index);
  int rows = 0;
  for (int s = 0; s < record.sizeCount(); ++s) rows += rowsOf(record.size(s));
  if (buffer.empty()) {
    if (width <= 0) return rows;
    const ListedSize listed = listedSize(record, width);
    if (listed.entry.bytes.empty()) return 0;
    return listed.entry.isScalable() ? 2 * (listed.row + 1) + 10 : listed.entry.halfPoints();
  }
  for (int k = 1; k <= rows; ++k) {
    const ListedSize listed = listedSize(record, k);
    char text[16];
    const int halfPoints = listed.entry.halfPoints();
    if (listed.entry.isScalable()) {
      std::snprintf(text, sizeof text, "%3d", listed.row + 6);
    } else {
      std::snprintf(text, sizeof text, halfPoints % 2 ? "%d.5" : "%d", halfPoints / 2);
    }
    putRow(buffer, width, k - 1, text);
  }
  return rows;
}

std::uint16_t getDriverSizeStyles(int n, int k) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  const int index = availableIndex(driver, n);
  if (index < 0) return 0;
  const ListedSize listed = listedSize(driver.fontRecord(index), k);
  if (listed.entry.bytes.empty()) return 0;
  std::uint16_t styles = static_cast<std::uint16_t>(~kStyleSmallCaps);
  if (!listed.entry.hasBold() && !canEmbolden(driver)) styles &= ~kStyleBold;
  if (!listed.entry.hasItalic() && !canSlant(driver)) styles &= ~kStyleItalic;
  return styles;
}

// ---- The print manager's size entry ---------------------------------------------------------------------

int selectDriverSize(int typeface, int size) {
  const DriverImageUse use;
  const PrinterDriver driver = use.driver();
  loaded.selectedSize = 0;
  loaded.selectedResident = false;
  const int index = driver.directoryIndex(typeface);
  if (index < 0) return -1;
  const DriverFontSize entry = matchSize(driver.fontRecord(index), 2 * size);
  if (entry.bytes.empty()) return -1;
  loaded.selectedSize = static_cast<std::size_t>(entry.bytes.data() - driver.image.data());
  loaded.selectedResident = entry.isResident();
  return 0;
}

DriverFontSize getSelectedSize() {
  if (loaded.address == nullptr || loaded.selectedSize == 0) return {};
  return {driverSlice({loaded.address, loaded.size}, loaded.selectedSize, kDriverFontSizeSize)};
}

// Asked for every character the back ends print: answered from the selection, without the image.
bool isResidentSize() { return loaded.handle != 0 && loaded.selectedResident; }

DriverControlCodes getDriverCodes() {
  if (loaded.address == nullptr) return {};
  return PrinterDriver{{loaded.address, loaded.size}}.controlCodes();
}
