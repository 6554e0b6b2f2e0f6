// Driver extension: copies extended by soft fonts read back through the driver reader (fonts, widths,
// commands, header), the layouts an insertion meets, and the refusals that leave the block as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printutils/glyphset/driver_editor.h"
#include "tests/printer_driver/driver_fixture.h"

namespace {

using iktest::Bytes;
using iktest::compileDriver;

constexpr const char* kDriverHead =
    "driver type=5 units=300 line-unit=0 scaled-widths=1 flags=0x0404\n"
    "code bold-begin \"\\x1b(s3B\"\n"
    "code italic-begin \"\\x1b(s1S\"\n"
    "mode \"Standard\" kind=either default-font=1\n"
    "resolution \"300 dpi\" x-divisor=1440 y-divisor=1440 x-multiplier=300 y-multiplier=300 x-spot=4 y-spot=4\n";

constexpr const char* kFonts =
    "font 1 \"Mono\"\n"
    "size 24 reported=12\n"
    "plain fixed=30 begin=\"\\x1b(s0p10h12v0s0b4099T\"\n"
    "font 24 \"Serif\"\n"
    "size 20\n"
    "plain widths=serif begin=\"\\x1b(s1p0s0b16901t\"\n"
    "bold widths=serif-b begin=\"\\x1b(s1p0s3b16901t\"\n"
    "widths serif base=20 first=32 last=36\n"
    "10 11 12 13 14\n"
    "widths serif-b base=20 first=32 last=34\n"
    "20 21 22\n";

int word(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

NewDriverFont font(const std::string& name, int points, int pclId, int typeface, std::initializer_list<std::pair<int, int>> widths) {
  NewDriverFont f{name, points, pclId, typeface, {}};
  for (const auto& [code, width] : widths) f.widths.widths[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(width);
  f.widths.first = widths.begin()->first;
  f.widths.last = (widths.end() - 1)->first;
  return f;
}

std::string text(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

class DriverCopy : public iktest::DriverSession {
 protected:
  // The widths the reader gives for a typeface and size, -1 in [0] when it has none.
  std::vector<std::uint16_t> widths(int typeface, int halfPoints, std::uint16_t style = 0) {
    std::vector<std::uint16_t> table(256);
    if (getDriverWidths(typeface, halfPoints, style, table.data()) != 0) table[0] = 0xFFFF;
    return table;
  }
};

TEST_F(DriverCopy, TwoFontsReadBackThroughTheReader) {
  const Bytes original = compileDriver(std::string(kDriverHead) + kFonts);
  ASSERT_NE(load(original, "ORIG.PRD"), 0u);
  const auto serifBefore = widths(24, 20);
  const auto serifBoldBefore = widths(24, 20, kStyleBold);
  const auto monoBefore = widths(1, 24);

  Bytes driver = original;
  int first = -1, second = -1;
  ASSERT_EQ(insertFontRecord(driver, font("Alpha_12", 12, 511, 5, {{32, 13}, {65, 40}, {66, 44}}), first),
            InsertRefusal::None);
  const Bytes once = driver;
  ASSERT_EQ(insertFontRecord(driver, font("Beta_10", 10, 512, 1, {{48, 25}, {57, 26}}), second), InsertRefusal::None);
  EXPECT_EQ(first, 7) << "typeface 5 prefers id 7";
  EXPECT_EQ(second, 0) << "typeface 1 prefers id 0";

  ASSERT_NE(load(driver, "HPNEW.PRD"), 0u) << driverErrorText(lastDriverError());
  const PrinterDriver view{driver};
  EXPECT_EQ(view.fontCount(), 4);
  std::vector<char> names(4 * 20, ' ');
  ASSERT_EQ(listDriverFonts(names, 20, 0), 4);
  EXPECT_EQ(std::string(names.data() + 40, 8), "Alpha_12");
  EXPECT_EQ(std::string(names.data() + 60, 7), "Beta_10");

  // Widths in dots become twips at 300 dpi; the old fonts are unchanged.
  const auto alpha = widths(7, 24);
  EXPECT_EQ(alpha[65], 40 * 1440 / 300);
  EXPECT_EQ(alpha[66], 44 * 1440 / 300);
  EXPECT_EQ(alpha[67], 0);
  EXPECT_EQ(widths(0, 20)[57], 26 * 1440 / 300);
  EXPECT_EQ(widths(24, 20), serifBefore);
  EXPECT_EQ(widths(24, 20, kStyleBold), serifBoldBefore);
  EXPECT_EQ(widths(1, 24), monoBefore);

  // Every style of a new font selects it by its id and deselects it with the same command.
  ASSERT_NE(lockDriver(), nullptr);
  for (const auto& [id, points, select] : {std::tuple{7, 12, "\x1b(511X"}, std::tuple{0, 10, "\x1b(512X"}}) {
    ASSERT_EQ(selectDriverSize(id, points), 0);
    for (int v = 0; v < 4; ++v) {
      const auto variant = static_cast<DriverVariant>(v);
      EXPECT_EQ(text(view.codeBytes(getSelectedSize().beginCode(variant))), select);
      EXPECT_EQ(text(view.codeBytes(getSelectedSize().endCode(variant))), "\x1b(10U\x1b(sp10h12vsb3T");
    }
  }
  EXPECT_EQ(text(view.codeBytes(view.controlCodes().code(kCodeBoldBegin))), "\x1b(s3B");
  EXPECT_EQ(view.modeName(0), "Standard");
  EXPECT_EQ(view.resolutionName(0), "300 dpi");
  EXPECT_EQ(view.resolution(0).xDpi(), 300);

  // The header: lengths, the count, the zeroed word and the blocks word.
  const int growth1 = static_cast<int>(once.size() - original.size());
  const int growth2 = static_cast<int>(driver.size() - once.size());
  EXPECT_EQ(word(driver, 14), static_cast<int>(driver.size()));
  EXPECT_EQ(word(driver, 216), word(driver, 14));
  EXPECT_EQ(word(driver, 228), word(original, 228) + growth1 + growth2);
  EXPECT_EQ(word(driver, 16), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(word(driver, 18 + 2 * i), static_cast<int>(driver.size() + growth2) / 128);
  EXPECT_EQ((growth1 - 40) % 16, 0);

  // The second record follows the first one's record, not its width table, which moved up.
  EXPECT_EQ(view.directoryOffset(3), view.directoryOffset(2) + 49 + 8);
  const DriverWidthTable alphaTable = view.widthTable(view.fontRecord(2).size(0).widthWord(DriverVariant::Plain));
  EXPECT_EQ(alphaTable.baseHalfPoints(), 24);
  EXPECT_EQ(alphaTable.first(), 32);
  EXPECT_EQ(alphaTable.last(), 66);
  EXPECT_EQ(view.fontRecord(2).size(0).reportedPoints(), 0);
}

TEST_F(DriverCopy, ARecordEndingOnASixteenByteBoundary) {
  // Mono's record is 4 + 2 x 44 + "Abc" and its NUL: 96 bytes, so the data behind starts right there.
  const Bytes original = compileDriver(std::string(kDriverHead) +
                                       "font 1 \"Abc\"\nsize 20\nplain widths=t begin=\"\\x1bA\"\n"
                                       "size 24\nplain widths=t begin=\"\\x1bB\"\n"
                                       "widths t base=20 first=65 last=66\n30 31\n");
  const PrinterDriver before{original};
  ASSERT_EQ(before.fontArea() % 16, 0);
  const std::uint16_t oldWord = before.fontRecord(0).size(0).widthWord(DriverVariant::Plain);
  ASSERT_EQ(16 * oldWord, 96) << "the table follows the record at once";
  Bytes driver = original;
  int id = -1;
  const NewDriverFont added = font("New", 12, 511, 99, {{65, 7}});
  ASSERT_EQ(insertFontRecord(driver, added, id), InsertRefusal::None);
  const PrinterDriver after{driver};
  EXPECT_EQ(after.directoryOffset(1), 96) << "the new record starts at the old data";
  // D = L + p2 + V + p3: record 52 bytes, padded to 64; table 8 bytes, padded to 16.
  const std::uint16_t newWord = after.fontRecord(1).size(0).widthWord(DriverVariant::Plain);
  EXPECT_EQ(16 * newWord, 96 + 64);
  EXPECT_EQ(after.fontRecord(0).size(0).widthWord(DriverVariant::Plain), oldWord + 80 / 16);
  EXPECT_EQ(after.fontRecord(0).size(1).widthWord(DriverVariant::Plain), oldWord + 80 / 16);
  EXPECT_EQ(after.widthTable(newWord).width(65), 7);
  EXPECT_EQ(after.widthTable(oldWord + 5).width(66), 31);
  EXPECT_EQ(id, 0) << "no preferred id for typeface 99: the smallest free one";
  EXPECT_EQ(checkDriverImage(driver), DriverError::None);
}

TEST_F(DriverCopy, ADriverWithoutFonts) {
  const Bytes original = compileDriver(kDriverHead);
  ASSERT_EQ(PrinterDriver{original}.codePool() - PrinterDriver{original}.controlCodesOffset(), kDriverControlCodesSize);
  Bytes driver = original;
  int id = -1;
  ASSERT_EQ(insertFontRecord(driver, font("Only", 12, 511, 5, {{65, 40}}), id), InsertRefusal::None);
  ASSERT_NE(load(driver), 0u) << driverErrorText(lastDriverError());
  const PrinterDriver view{driver};
  EXPECT_EQ(view.fontCount(), 1);
  EXPECT_EQ(view.directoryOffset(0), 0);
  EXPECT_EQ(text(view.codeBytes(view.controlCodes().code(kCodeItalicBegin))), "\x1b(s1S") << "the control codes moved along";
  EXPECT_EQ(view.modeName(0), "Standard");
  EXPECT_EQ(widths(7, 24)[65], 40 * 1440 / 300);
}

TEST_F(DriverCopy, RefusalsLeaveTheBlockAsItWas) {
  std::string many = kDriverHead;
  for (int i = 0; i < 64; ++i) many += "font " + std::to_string(i) + " \"F" + std::to_string(i) + "\"\nsize 24\nplain fixed=30\n";
  Bytes full = compileDriver(many);

  Bytes large = compileDriver(std::string(kDriverHead) + kFonts);
  large.resize(kDriverMaxSize - 100, 0);  // room behind the resolution texts, too little for a font

  Bytes shuffled = compileDriver(std::string(kDriverHead) + kFonts);
  const PrinterDriver view{shuffled};
  const std::uint16_t a = view.directoryOffset(0), b = view.directoryOffset(1);
  shuffled[kDriverDirectory + 2] = static_cast<std::uint8_t>(b);
  shuffled[kDriverDirectory + 3] = static_cast<std::uint8_t>(b >> 8);
  shuffled[kDriverDirectory + 6] = static_cast<std::uint8_t>(a);
  shuffled[kDriverDirectory + 7] = static_cast<std::uint8_t>(a >> 8);
  ASSERT_EQ(checkDriverImage(shuffled), DriverError::None) << "the reader takes it; an insertion would corrupt it";

  Bytes truncated = compileDriver(std::string(kDriverHead) + kFonts);
  truncated.resize(truncated.size() - 3);

  struct Case {
    const char* label;
    Bytes driver;
    InsertRefusal refusal;
  } cases[] = {
      {"64 fonts", full, InsertRefusal::DirectoryFull},
      {"beyond 65535 bytes", large, InsertRefusal::TooLarge},
      {"records out of directory order", shuffled, InsertRefusal::Layout},
      {"a damaged driver", truncated, InsertRefusal::Layout},
  };
  for (const auto& c : cases) {
    Bytes driver = c.driver;
    int id = -1;
    EXPECT_EQ(insertFontRecord(driver, font("Refused", 12, 511, 5, {{65, 40}}), id), c.refusal) << c.label;
    EXPECT_EQ(driver, c.driver) << c.label;
  }
}

TEST_F(DriverCopy, DirectoryIds) {
  std::string tenFonts = kDriverHead;
  for (int i = 0; i < 10; ++i) tenFonts += "font " + std::to_string(i) + " \"F\"\nsize 24\nplain fixed=30\n";
  const Bytes ten = compileDriver(tenFonts);
  const Bytes sparse = compileDriver(std::string(kDriverHead) + "font 1 \"A\"\nsize 24\nplain fixed=30\n"
                                     "font 24 \"B\"\nsize 24\nplain fixed=30\nfont 40 \"C\"\nsize 24\nplain fixed=30\n");
  struct Case {
    const Bytes& driver;
    int typeface, id;
  } cases[] = {
      {ten, 4, -1},     // preferred 8 is taken, and ids 0-9 are all in use
      {ten, 19, 55},    // the map's id, free
      {sparse, 5, 7},   // the map's id
      {sparse, 1, 0},   // the map's id, free
      {sparse, 3, 0},   // the map's 1 is taken: the smallest free below the count
      {sparse, 64, 0},  // numbers above 63 have no preferred id
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseTypefaceId(c.driver, c.typeface), c.id) << c.typeface;
  }
  // Where the rules give no id, the insertion takes the smallest id no entry uses.
  Bytes driver = ten;
  int id = -1;
  ASSERT_EQ(insertFontRecord(driver, font("Eleven", 12, 511, 4, {{65, 40}}), id), InsertRefusal::None);
  EXPECT_EQ(id, 10);
}

TEST(CommandBlock, SelectAndDeselect) {
  const auto block = fontCommandBlock(511);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 10), std::string("\x1b(511X\0\0\0\0", 10));
  EXPECT_EQ(std::string(block.begin() + 10, block.begin() + 29), "\x1b(10U\x1b(sp10h12vsb3T");
  EXPECT_EQ(std::string(block.begin() + 29, block.end()), std::string(11, '\0'));
}

}  // namespace
