// The insertion of a soft font's record, width table and commands into a driver block.
#include "printutils/glyphset/driver_editor.h"

#include <algorithm>
#include <cstring>

#include "document/printer/printer_driver.h"

namespace {

constexpr std::uint16_t kOwnSizes = 0xFF00;
constexpr std::size_t kHeaderLength = 14;
constexpr std::size_t kHeaderZeroed = 16;
constexpr std::size_t kHeaderBlocks = 18;  // six words
constexpr std::size_t kHeaderLengthCopy = 216;
constexpr std::size_t kMovableAreas[] = {210, 212, 214};
constexpr char kDeselectCommand[] = "\x1b(10U\x1b(sp10h12vsb3T";
constexpr std::size_t kDeselectAt = 10;

// PCL typeface number to the preferred directory id.
constexpr std::pair<int, int> kTypefaceMap[] = {
    {0, 7},   {1, 0},   {2, 2},   {3, 1},   {4, 8},   {5, 7},   {6, 4},   {7, 32},  {8, 3},
    {10, 48}, {11, 12}, {18, 28}, {19, 55}, {20, 38}, {22, 30}, {23, 25}, {24, 31},
};

std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void putWord(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::size_t padTo16(std::size_t offset) { return (16 - offset % 16) % 16; }

std::size_t recordLength(const DriverFontRecord& record) {
  return 4 + kDriverFontSizeSize * record.sizeCount() + record.name().size() + 1;
}

// Where the data behind the records starts, F + E + p1, when the driver's layout lets a record be
// inserted there; 0 when it does not. `end` receives E.
std::size_t dataStartOf(const PrinterDriver& driver, std::size_t& end) {
  const std::size_t fontArea = driver.fontArea();
  const std::size_t modesEnd = kDriverModes + kDriverModeSize * driver.modeCount();
  if (fontArea < modesEnd) return 0;
  if (!(fontArea <= driver.codePool() && driver.codePool() <= driver.resolutionList() &&
        driver.resolutionList() <= driver.image.size())) {
    return 0;
  }
  // Records one after another in directory order.
  end = 0;
  for (int i = 0; i < driver.fontCount(); ++i) {
    if (driver.directoryOffset(i) < end) return 0;
    end = driver.directoryOffset(i) + recordLength(driver.fontRecord(i));
  }
  const std::size_t dataStart = fontArea + end + padTo16(fontArea + end);
  // Everything the records refer to, and the areas above the font area, lie behind them.
  for (int i = 0; i < driver.fontCount(); ++i) {
    const DriverFontRecord record = driver.fontRecord(i);
    for (int s = 0; s < record.sizeCount(); ++s) {
      for (int v = 0; v < 4; ++v) {
        const std::uint16_t word = record.size(s).widthWord(static_cast<DriverVariant>(v));
        if (word < kWidthNone && fontArea + 16 * std::size_t{word} < dataStart) return 0;
      }
    }
  }
  for (std::size_t field : kMovableAreas) {
    const std::size_t area = driverWord(driver.image, field);
    if (area > fontArea && area < dataStart) return 0;
  }
  if (driver.codePool() < dataStart) return 0;
  return dataStart;
}

// An area offset moves with the data behind the records. (With no fonts the code pool may start at the
// font area itself, and it moves too.)
bool areaMoves(std::size_t area, std::size_t fontArea, std::size_t dataStart, bool noFonts) {
  return area >= dataStart && (area > fontArea || noFonts);
}

}  // namespace

DriverHeaderInfo readDriverHeader(std::span<const std::uint8_t> driver) {
  const PrinterDriver view{driver};
  return {view.fontCount(), view.fontArea(), view.codePool(), view.resolutionList()};
}

int chooseTypefaceId(std::span<const std::uint8_t> driver, int typeface) {
  const PrinterDriver view{driver};
  const int count = std::min<int>(view.fontCount(), kDriverMaxFonts);
  std::array<bool, kDriverMaxFonts> used{};
  for (int i = 0; i < count; ++i) {
    if (view.directoryTypeface(i) < kDriverMaxFonts) used[view.directoryTypeface(i)] = true;
  }
  for (const auto& [number, id] : kTypefaceMap) {
    if (number == typeface && !used[static_cast<std::size_t>(id)]) return id;
  }
  for (int id = 0; id < count; ++id) {
    if (!used[static_cast<std::size_t>(id)]) return id;
  }
  return -1;
}

std::array<std::uint8_t, kCommandBlockBytes> fontCommandBlock(int pclId) {
  std::array<std::uint8_t, kCommandBlockBytes> block{};
  const std::string select = "\x1b(" + std::to_string(pclId) + "X";
  std::copy_n(select.begin(), std::min<std::size_t>(select.size(), kDeselectAt), block.begin());
  std::copy_n(kDeselectCommand, sizeof kDeselectCommand - 1, block.begin() + kDeselectAt);
  return block;
}

InsertRefusal insertFontRecord(std::vector<std::uint8_t>& driver, const NewDriverFont& font, int& directoryId) {
  if (checkDriverImage(driver) != DriverError::None) return InsertRefusal::Layout;
  const PrinterDriver view{driver};
  const int count = view.fontCount();
  if (count >= static_cast<int>(kDriverMaxFonts)) return InsertRefusal::DirectoryFull;
  std::size_t end = 0;  // E
  const std::size_t dataStart = dataStartOf(view, end);
  if (dataStart == 0) return InsertRefusal::Layout;

  const std::size_t fontArea = view.fontArea();
  const std::size_t codePool = view.codePool();
  const std::size_t list = view.resolutionList();
  const std::size_t oldLength = driver.size();
  const std::string name = font.name.substr(0, kMaxNewFontName);
  const std::size_t recordBytes = 49 + name.size();                                     // L
  const std::size_t tableAt = end + recordBytes + padTo16(fontArea + end + recordBytes);  // W
  const std::size_t tableBytes = 6 + 2 * static_cast<std::size_t>(font.widths.count());  // V
  const std::size_t insertEnd = tableAt + tableBytes + padTo16(fontArea + tableAt + tableBytes);
  const std::size_t moved = insertEnd - (dataStart - fontArea);  // D
  const std::size_t growth = moved + kCommandBlockBytes;         // G
  const std::size_t newLength = oldLength + growth;
  if (newLength > kDriverMaxSize) return InsertRefusal::TooLarge;

  int id = chooseTypefaceId(driver, font.typeface);
  if (id < 0) {
    // No id by the usual rules: any id below 64 that no entry uses.
    for (int candidate = 0; candidate < static_cast<int>(kDriverMaxFonts) && id < 0; ++candidate) {
      if (view.directoryIndex(candidate) < 0) id = candidate;
    }
  }
  if (id < 0) return InsertRefusal::NoFreeId;

  std::vector<std::uint8_t> out(newLength, 0);
  std::copy_n(driver.begin(), fontArea + end, out.begin());
  std::copy(driver.begin() + static_cast<std::ptrdiff_t>(dataStart), driver.begin() + static_cast<std::ptrdiff_t>(list),
            out.begin() + static_cast<std::ptrdiff_t>(dataStart + moved));
  std::copy(driver.begin() + static_cast<std::ptrdiff_t>(list), driver.end(),
            out.begin() + static_cast<std::ptrdiff_t>(list + growth));

  // The new record, its width table and the commands.
  const std::size_t record = fontArea + end;
  const auto position = static_cast<std::uint16_t>(tableAt / 16);
  const auto commands = static_cast<std::uint16_t>(list - codePool);  // C
  const auto block = fontCommandBlock(font.pclId);
  const auto selectLength = static_cast<std::uint8_t>(std::strlen(reinterpret_cast<const char*>(block.data())));
  putWord(out, record, kOwnSizes);
  putWord(out, record + 2, 1);
  putWord(out, record + 4, static_cast<unsigned>(2 * font.pointSize));
  for (int v = 0; v < 4; ++v) {
    putWord(out, record + 6 + 2 * v, position);
    const std::size_t refs = record + 14 + 8 * v;
    putWord(out, refs, commands);
    out[refs + 3] = selectLength;
    putWord(out, refs + 4, commands + kDeselectAt);
    out[refs + 7] = sizeof kDeselectCommand - 1;
  }
  std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(record + 48));
  const std::size_t table = fontArea + tableAt;
  putWord(out, table, static_cast<unsigned>(2 * font.pointSize));
  putWord(out, table + 2, static_cast<unsigned>(font.widths.first));
  putWord(out, table + 4, static_cast<unsigned>(font.widths.last));
  for (int c = font.widths.first; c <= font.widths.last; ++c) {
    putWord(out, table + 6 + 2 * static_cast<std::size_t>(c - font.widths.first),
            font.widths.widths[static_cast<std::size_t>(c)]);
  }
  std::copy(block.begin(), block.end(), out.begin() + static_cast<std::ptrdiff_t>(list + moved));
  putWord(out, kDriverDirectory + 4 * static_cast<std::size_t>(count), static_cast<unsigned>(id));
  putWord(out, kDriverDirectory + 4 * static_cast<std::size_t>(count) + 2, static_cast<unsigned>(end));

  // The header and the records that were there before.
  putWord(out, kHeaderLength, wordAt(out, kHeaderLength) + growth);
  putWord(out, kHeaderZeroed, 0);
  for (std::size_t i = 0; i < 6; ++i) putWord(out, kHeaderBlocks + 2 * i, static_cast<unsigned>((newLength + growth) / 128));
  putWord(out, kDriverFontCount, static_cast<unsigned>(count + 1));
  for (std::size_t field : kMovableAreas) {
    const std::size_t area = wordAt(out, field);
    if (areaMoves(area, fontArea, dataStart, count == 0)) putWord(out, field, static_cast<unsigned>(area + moved));
  }
  putWord(out, kHeaderLengthCopy, wordAt(out, kHeaderLength));
  putWord(out, kDriverResolutionList, static_cast<unsigned>(list + growth));
  for (int i = 0; i < count; ++i) {
    const std::size_t at = fontArea + view.directoryOffset(i);
    if (wordAt(out, at) != kOwnSizes) putWord(out, at, wordAt(out, at) + moved);
    for (std::size_t s = 0; s < wordAt(out, at + 2); ++s) {
      for (std::size_t v = 0; v < 4; ++v) {
        const std::size_t word = at + 4 + kDriverFontSizeSize * s + 2 + 2 * v;
        if (wordAt(out, word) < kWidthNone) putWord(out, word, wordAt(out, word) + moved / 16);
      }
    }
  }
  if (checkDriverImage(out) != DriverError::None) return InsertRefusal::Layout;
  driver = std::move(out);
  directoryId = id;
  return InsertRefusal::None;
}

std::vector<std::string> driverFontItems(std::span<const std::uint8_t> driver) {
  const PrinterDriver view{driver};
  std::vector<std::string> items;
  for (int i = 0; i < std::min<int>(view.fontCount(), kDriverMaxFonts); ++i) {
    const DriverFontRecord record = view.fontRecord(i);
    for (int s = 0; s < record.sizeCount(); ++s) {
      items.push_back(std::string(record.name()) + " " + std::to_string(record.size(s).halfPoints() / 2));
    }
  }
  return items;
}
