// The driver reader on a small driver of known contents: widths, sizes, styles, modes and resolutions,
// and the refusal of truncated and corrupt files.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "document/model/document.h"
#include "tests/printer_driver/driver_fixture.h"

namespace {

using iktest::Bytes;

// Widths in dots at 300 dpi (type 3), tables for a base size of 10 points that scale.
const char* const kFixture = R"(
driver type=3 units=300 line-unit=0 scaled-widths=1 flags=0x0000
code bold-begin "B"
mode "Portrait" kind=portrait default-font=5
mode "Any" kind=either default-font=7 exclude-resolutions=0 exclude-fonts=9
resolution "Low" x-divisor=1440 y-divisor=1440 x-multiplier=150 y-multiplier=75 x-spot=9 y-spot=19
resolution "High" x-divisor=1440 y-divisor=1440 x-multiplier=300 y-multiplier=300 x-spot=4 y-spot=4
font 5 "Fixed"
size 21 reported=10
plain fixed=120 begin="F"
size 20 reported=11
plain fixed=60
font 7 "Scaled"
size 0
plain widths=t begin="P" end="p"
italic widths=t2 begin="I"
font 9 "Hidden"
size 24 reported=12
plain fixed=30
widths t base=20 first=65 last=67
300 150 600
widths t2 base=20 first=65 last=65
30
)";

std::string withoutBoldCode() {
  std::string source = kFixture;
  source.erase(source.find("code bold-begin \"B\"\n"), std::strlen("code bold-begin \"B\"\n"));
  return source;
}

class DriverReaderTest : public iktest::DriverSession {
 protected:
  void SetUp() override {
    DriverSession::SetUp();
    fixture = iktest::compileDriver(kFixture);
    ASSERT_NE(load(fixture), 0);
  }

  void setDocument(int mode, bool landscape) { setDriverDocument({"TEST.PRD", 0, static_cast<std::uint16_t>(mode), landscape}); }

  std::vector<std::string> rows(std::span<const char> buffer, int width, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      std::string row(buffer.data() + i * width, width);
      out.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    return out;
  }

  Bytes fixture;
};

TEST_F(DriverReaderTest, FixedPitchEntryOfTheNextHalfPointServesAndGivesDeviceDotsInTwips) {
  std::array<std::uint16_t, 256> table;
  table.fill(7);
  // 10 points accepts the 10.5-point entry that comes before the 10-point one; FF78h at 300 dpi.
  EXPECT_EQ(getDriverWidths(5, 20, 0, table.data()), 120 * 1440 / 300);
  EXPECT_EQ(getMatchedFontSize(), 10);
  EXPECT_EQ(table[65], 7);  // a fixed pitch leaves the table alone
}

TEST_F(DriverReaderTest, WidthTablesScaleWithTheSizeAndConvertDotsToTwips) {
  std::array<std::uint16_t, 256> table;
  table.fill(7);
  ASSERT_EQ(getDriverWidths(7, 20, 0, table.data()), 0);
  EXPECT_EQ(table[65], 1440);
  EXPECT_EQ(table[66], 720);
  EXPECT_EQ(table[67], 2880);
  EXPECT_EQ(table[64], 0);
  EXPECT_EQ(table[68], 0);
  EXPECT_EQ(getMatchedFontSize(), 10);  // a scalable entry reports the size asked for
  ASSERT_EQ(getDriverWidths(7, 41, 0, table.data()), 0);
  EXPECT_EQ(table[65], 300 * 41 / 20 * 1440 / 300);
  ASSERT_EQ(getDriverWidths(7, 20, kStyleItalic, table.data()), 0);
  EXPECT_EQ(table[65], 144);
  EXPECT_EQ(table[66], 0);
  // No bold variant: the plain widths, which the printer emboldens.
  ASSERT_EQ(getDriverWidths(7, 20, kStyleBold, table.data()), 0);
  EXPECT_EQ(table[65], 1440);
}

TEST_F(DriverReaderTest, StylesAreAvailableFromAVariantOrFromThePrinter) {
  EXPECT_EQ(getDriverWidths(7, 24, kStyleBold, nullptr), 0);    // the printer emboldens
  EXPECT_EQ(getDriverWidths(7, 24, kStyleItalic, nullptr), 0);  // an italic variant
  EXPECT_EQ(getDriverWidths(5, 20, kStyleItalic, nullptr), -1); // neither variant nor slanting
  EXPECT_EQ(getDriverWidths(7, 24, kStyleSmallCaps, nullptr), -1);
  EXPECT_EQ(getDriverWidths(6, 24, 0, nullptr), -1);
  EXPECT_EQ(getDriverWidths(5, 30, 0, nullptr), -1);
  EXPECT_EQ(getDriverSizeStyles(1, 5), static_cast<std::uint16_t>(~kStyleSmallCaps));
  EXPECT_EQ(getDriverSizeStyles(0, 1), static_cast<std::uint16_t>(~(kStyleSmallCaps | kStyleItalic)));

  ASSERT_NE(load(iktest::compileDriver(withoutBoldCode())), 0);
  EXPECT_EQ(getDriverWidths(7, 24, kStyleBold, nullptr), -1);
  EXPECT_EQ(getDriverSizeStyles(1, 5) & kStyleBold, 0);
}

TEST_F(DriverReaderTest, ModeAndOrientationDecideWhichFontsAreAvailable) {
  std::vector<char> buffer(3 * 8, ' ');
  EXPECT_EQ(listDriverFonts(buffer, 8, 0), 3);
  EXPECT_EQ(rows(buffer, 8, 3), (std::vector<std::string>{"Fixed", "Scaled", "Hidden"}));
  EXPECT_EQ(listDriverFonts({}, 2, 1), 9);
  EXPECT_STREQ(driverFontName(9), "Hidden");

  setDocument(1, true);  // mode "Any" leaves font 9 out
  EXPECT_EQ(listDriverFonts({}, 0, 0), 2);
  EXPECT_EQ(listDriverFonts({}, 2, 1), -1);
  EXPECT_STREQ(driverFontName(9), "Need to remap");
  EXPECT_EQ(getDriverWidths(9, 24, 0, nullptr), 0);  // widths do not look at the typeface mask

  setDocument(0, true);  // a portrait mode in a landscape document: no driver fonts at all
  EXPECT_EQ(listDriverFonts({}, 0, 0), 0);
  EXPECT_EQ(getDriverWidths(5, 20, 0, nullptr), -1);
  EXPECT_EQ(getDriverWidths(5, 20, kStyleSkipModeTest, nullptr), 0);
  EXPECT_STREQ(driverFontName(5), "Need to remap");
}

TEST_F(DriverReaderTest, SizeListsCountScalableEntriesAsSixToOneHundredFortyFour) {
  EXPECT_EQ(listDriverSizes({}, 1, 0), 139);
  EXPECT_EQ(listDriverSizes({}, 1, 1), 12);
  EXPECT_EQ(listDriverSizes({}, 1, 139), 288);
  std::vector<char> buffer(139 * 4, ' ');
  ASSERT_EQ(listDriverSizes(buffer, 1, 4), 139);
  EXPECT_EQ(std::string(buffer.data(), 4), "  6 ");
  EXPECT_EQ(std::string(buffer.data() + 138 * 4, 4), "144 ");

  EXPECT_EQ(listDriverSizes({}, 0, 0), 2);
  EXPECT_EQ(listDriverSizes({}, 0, 1), 21);
  std::vector<char> sizes(2 * 5, ' ');
  ASSERT_EQ(listDriverSizes(sizes, 0, 5), 2);
  EXPECT_EQ(rows(sizes, 5, 2), (std::vector<std::string>{"10.5", "10"}));
  EXPECT_EQ(listDriverSizes({}, 3, 0), 0);

  int position = -1, sizeIndex = -1;
  EXPECT_EQ(findDriverFontIndex(7, 12, 0, position, sizeIndex), 2);
  EXPECT_EQ(sizeIndex, 6);
  EXPECT_EQ(findDriverFontIndex(5, 10, 0, position, sizeIndex), 1);
  EXPECT_EQ(sizeIndex, 0);
  EXPECT_EQ(findDriverFontIndex(6, 10, 0, position, sizeIndex), 0);
  EXPECT_EQ(sizeIndex, -1);
}

TEST_F(DriverReaderTest, DefaultFontsTakeTenOrTwelvePointsFirst) {
  int typeface = -1, size = -1;
  getModeDefaultFont(0, typeface, size);
  EXPECT_EQ(typeface, 5);
  EXPECT_EQ(size, 10);
  getModeDefaultFont(1, typeface, size);
  EXPECT_EQ(typeface, 7);
  EXPECT_EQ(size, 12);
  getFirstDriverFont(typeface, size);
  EXPECT_EQ(typeface, 5);
  EXPECT_EQ(size, 10);
}

TEST_F(DriverReaderTest, ModesAndResolutionsByNameAndMask) {
  EXPECT_EQ(getModeKind(0), 0);
  EXPECT_EQ(getModeKind(1), 2);
  std::vector<char> modes(2 * 6, ' ');
  EXPECT_EQ(listDriverModes(modes, 6, 5), 2);
  EXPECT_EQ(rows(modes, 6, 2), (std::vector<std::string>{"Portra", "Any"}));
  EXPECT_EQ(listDriverModes({}, 6, 1), 1);
  EXPECT_EQ(listDriverResolutions(0, {}, 0), 2);
  std::vector<char> names(4, ' ');
  EXPECT_EQ(listDriverResolutions(1, names, 4), 1);
  EXPECT_EQ(std::string(names.data(), 4), "High");
  EXPECT_STREQ(describeDriverMode(1, 0), "Any (High)");
  EXPECT_STREQ(describeDriverMode(0, 0), "Portrait (Low)");

  int x = 0, y = 0, xSpot = 0, ySpot = 0;
  ASSERT_EQ(getDriverResolution(x, y, xSpot, ySpot, 0), 0);
  EXPECT_EQ(std::vector<int>({x, y, xSpot, ySpot}), (std::vector<int>{150, 75, 160, 75}));
  EXPECT_EQ(getDriverResolution(x, y, xSpot, ySpot, 2), -1);
}

TEST_F(DriverReaderTest, SelectedSizeEntryGivesItsCommandsToThePrintManager) {
  ASSERT_NE(lockDriver(), nullptr);
  ASSERT_EQ(selectDriverSize(5, 10), 0);
  EXPECT_TRUE(isResidentSize());
  EXPECT_EQ(getSelectedSize().halfPoints(), 21);
  const PrinterDriver driver{{lockDriver(), fixture.size()}};
  const std::span<const std::uint8_t> begin = driver.codeBytes(getSelectedSize().beginCode(DriverVariant::Plain));
  EXPECT_EQ(std::string(begin.begin(), begin.end()), "F");
  ASSERT_EQ(selectDriverSize(7, 30), 0);
  EXPECT_FALSE(isResidentSize());
  const std::span<const std::uint8_t> end = driver.codeBytes(getSelectedSize().endCode(DriverVariant::Plain));
  EXPECT_EQ(std::string(end.begin(), end.end()), "p");
  EXPECT_TRUE(getDriverCodes().canEmbolden());
  EXPECT_FALSE(getDriverCodes().canSlant());
  EXPECT_EQ(selectDriverSize(9, 11), -1);
  EXPECT_TRUE(getSelectedSize().bytes.empty());
}

TEST_F(DriverReaderTest, FlagsAreNotedAtLoad) {
  EXPECT_FALSE(noScalableFonts());
  EXPECT_FALSE(isAltDefaultTypeface());
  std::string source = kFixture;
  source.replace(source.find("flags=0x0000"), 12, "flags=0x4012");
  ASSERT_NE(load(iktest::compileDriver(source)), 0);
  EXPECT_EQ(getDriverFlags(), 0x4012);
  EXPECT_TRUE(noScalableFonts());
  EXPECT_TRUE(isAltDefaultTypeface());
}

// Bytes in use in all the memory manager's pools.
std::uint32_t usedBytes() {
  std::uint32_t used = 0;
  for (const MemoryPool& pool : globalControlBlock().pools) used += pool.used;
  return used;
}

// Changing printers again and again: each load frees the image it replaces, so memory in use is that of
// one image, as after the first load.
TEST_F(DriverReaderTest, ALoadFreesTheImageItReplaces) {
  const Bytes other = iktest::compileDriver(withoutBoldCode());
  ASSERT_NE(other.size(), fixture.size());
  const std::uint32_t withFixture = usedBytes();
  ASSERT_NE(load(other, "OTHER.PRD"), 0);
  const std::uint32_t withOther = usedBytes();
  for (int change = 0; change < 20; ++change) {
    ASSERT_NE(load(fixture), 0);
    ASSERT_EQ(usedBytes(), withFixture) << "change " << change;
    ASSERT_NE(load(other, "OTHER.PRD"), 0);
    ASSERT_EQ(usedBytes(), withOther) << "change " << change;
  }
}

// An image replaced while a caller holds it locked (the print manager's views of a printing document)
// stays readable until that lock ends; the lock goes on with the new image, and its end frees the old one.
TEST_F(DriverReaderTest, AnImageReplacedWhileLockedIsFreedWhenTheLockEnds) {
  const std::uint32_t withFixture = usedBytes();
  const std::uint8_t* old = lockDriver();
  ASSERT_NE(old, nullptr);
  const PrinterDriver held{{old, fixture.size()}};
  ASSERT_NE(load(iktest::compileDriver(withoutBoldCode()), "OTHER.PRD"), 0);
  EXPECT_EQ(held.modeName(0), "Portrait");
  EXPECT_TRUE(held.controlCodes().canEmbolden());
  const std::uint8_t* current = lockDriver();
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, old);
  EXPECT_NE(globalFlags(getDriverHandle()) & kMemLocked, 0);
  {
    const DriverImageUse use;  // a query meanwhile: the new image, and the lock left in place
    EXPECT_FALSE(use.driver().controlCodes().canEmbolden());
  }
  EXPECT_FALSE(getDriverCodes().canEmbolden());
  EXPECT_EQ(lockDriver(), current);
  unlockDriver();
  EXPECT_EQ(globalFlags(getDriverHandle()) & kMemLocked, 0);
  ASSERT_NE(load(fixture), 0);
  EXPECT_EQ(usedBytes(), withFixture);
}

TEST_F(DriverReaderTest, DriverNamesArePlainFileNamesInTheDriverFolder) {
  EXPECT_NE(loadDriver("test.prd"), 0);
  for (const char* name : {"..\\TEST.PRD", "P:TEST.PRD", "SUB\\TEST.PRD", "/TEST.PRD", ""}) {
    EXPECT_EQ(loadDriver(name), 0) << name;
    EXPECT_EQ(lastDriverError(), DriverError::CannotOpen) << name;
  }
  setDriverDocument({"TEST.PRD", 0, 0, false});
  EXPECT_STREQ(getDocDriverName(), "TEST.PRD");
  EXPECT_NE(loadDocDriver(), 0);
}

TEST_F(DriverReaderTest, AnOpenDocumentsHeaderGivesModeAndOrientation) {
  const Handle header = globalAlloc(0, 1024);
  ASSERT_NE(header, 0);
  auto* bytes = static_cast<std::uint8_t*>(globalLock(header));
  std::memset(bytes, 0, 1024);
  std::memcpy(bytes + 92, "TEST.PRD", 8);
  bytes[218] = 1;  // landscape, mode 0 is portrait only
  documentState().header = header;
  EXPECT_EQ(listDriverFonts({}, 0, 0), 0);
  EXPECT_NE(globalFlags(header) & kMemLocked, 0);  // the caller's lock stays
  bytes[214] = 1;
  globalUnlock(header);
  EXPECT_EQ(listDriverFonts({}, 0, 0), 2);
  EXPECT_EQ(globalFlags(header) & kMemLocked, 0);
  EXPECT_STREQ(getDocDriverName(), "TEST.PRD");
  documentState().header = 0;
  globalFree(header);
}

TEST(DriverDocumentTest, PrinterSettingsComeFromTheDocumentHeaderOffsets) {
  std::vector<std::uint8_t> header(220, 0);
  std::memcpy(header.data() + 92, "HPLASER.PRD", 11);
  header[212] = 2;
  header[214] = 1;
  header[218] = 1;
  const DriverDocument document = driverDocumentFromHeader(header);
  EXPECT_EQ(document.driverName, "HPLASER.PRD");
  EXPECT_EQ(document.resolution, 2);
  EXPECT_EQ(document.mode, 1);
  EXPECT_TRUE(document.landscape);
}

// ---- Refusals -------------------------------------------------------------------------------------------

void putWord(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

struct Corruption {
  const char* name;
  std::function<void(Bytes&, const PrinterDriver&)> apply;
  DriverError expected;
};

TEST_F(DriverReaderTest, TruncatedAndCorruptDriversAreRefusedAndTheLoadedOneStays) {
  const Handle good = getDriverHandle();
  const std::size_t entry = [&] {
    const PrinterDriver driver{fixture};
    return static_cast<std::size_t>(driver.fontRecord(1).size(0).bytes.data() - fixture.data());
  }();
  const Corruption cases[] = {
      {"empty", [](Bytes& b, const PrinterDriver&) { b.clear(); }, DriverError::Header},
      {"shorter than the header", [](Bytes& b, const PrinterDriver&) { b.resize(513); }, DriverError::Header},
      {"last byte cut", [](Bytes& b, const PrinterDriver&) { b.pop_back(); }, DriverError::Resolutions},
      {"cut inside the font records",
       [](Bytes& b, const PrinterDriver& d) { b.resize(d.fontArea() + 10); }, DriverError::Header},
      {"longer than 65535 bytes", [](Bytes& b, const PrinterDriver&) { b.resize(65536); }, DriverError::TooLarge},
      {"dots without a resolution", [](Bytes& b, const PrinterDriver&) { putWord(b, 194, 0); }, DriverError::Header},
      {"code pool outside", [](Bytes& b, const PrinterDriver&) { putWord(b, 214, 0xFFF0); }, DriverError::Header},
      {"control codes outside", [](Bytes& b, const PrinterDriver&) { putWord(b, 212, 0xFFF0); }, DriverError::Header},
      {"65 typefaces", [](Bytes& b, const PrinterDriver&) { putWord(b, 192, 65); }, DriverError::Directory},
      {"record outside", [](Bytes& b, const PrinterDriver&) { putWord(b, 258, 0xF000); }, DriverError::Directory},
      {"sizes past the end", [](Bytes& b, const PrinterDriver& d) { putWord(b, d.fontArea() + d.directoryOffset(0) + 2, 999); },
       DriverError::FontRecord},
      {"width table outside", [&](Bytes& b, const PrinterDriver&) { putWord(b, entry + 2, 0xFE00); }, DriverError::WidthTable},
      {"width table last before first",
       [&](Bytes& b, const PrinterDriver& d) { b[d.fontArea() + 16 * d.fontRecord(1).size(0).widthWord(DriverVariant::Plain) + 4] = 1; },
       DriverError::WidthTable},
      {"command past the end", [&](Bytes& b, const PrinterDriver&) { putWord(b, entry + 10, 0xFF00); }, DriverError::CodeRef},
      {"control code past the end", [](Bytes& b, const PrinterDriver& d) { putWord(b, d.controlCodesOffset() + 128, 0xFF00); },
       DriverError::CodeRef},
      {"255 modes", [](Bytes& b, const PrinterDriver&) { b[512] = 255; }, DriverError::Modes},
      {"mode name outside", [](Bytes& b, const PrinterDriver&) { putWord(b, 514 + 28, 0xF000); }, DriverError::Modes},
      {"resolution list outside", [](Bytes& b, const PrinterDriver&) { putWord(b, 228, 0xFFF0); }, DriverError::Resolutions},
      {"resolution record outside", [](Bytes& b, const PrinterDriver& d) { putWord(b, d.resolutionList(), 0xF000); },
       DriverError::Resolutions},
  };
  for (const Corruption& corruption : cases) {
    Bytes bytes = fixture;
    corruption.apply(bytes, PrinterDriver{fixture});
    EXPECT_EQ(checkDriverImage(bytes), corruption.expected) << corruption.name;
    EXPECT_EQ(load(bytes, "BAD.PRD"), 0) << corruption.name;
    EXPECT_EQ(lastDriverError(), corruption.expected) << corruption.name;
    EXPECT_EQ(getDriverHandle(), good) << corruption.name;
  }
  EXPECT_EQ(loadDriverFile("P:\\NONE.PRD"), 0);
  EXPECT_EQ(lastDriverError(), DriverError::CannotOpen);
  // A resolution list without its end mark stops at the end of the file.
  Bytes open = fixture;
  const PrinterDriver view{fixture};
  open.resize(view.resolutionList() + 4);
  EXPECT_EQ(PrinterDriver{open}.resolutionCount(), 2);
}

}  // namespace
