// Soft fonts that the laser back end makes from the shipped typefaces, read by glyphset and added to the
// shipped laser driver: the driver reader gives the font layer's widths back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "document/printer/printer_driver.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/soft_fonts.h"
#include "printutils/glyphset/driver_editor.h"
#include "printutils/glyphset/soft_font_reader.h"
#include "tests/fonts/font_session.h"

namespace {

class BackEndFont : public fonttest::FontSession {
 protected:
  void SetUp() override {
    FontSession::SetUp();
    setPclWriter(capturePclBytes);
    pclCaptureBuffer().clear();
    startPrint(300);
  }
  void TearDown() override {
    setPclWriter(nullptr);
    FontSession::TearDown();
  }

  static int dots(int twips) { return (twips * 300 + 720) / 1440; }
};

TEST_F(BackEndFont, ReadBackAndAddedToTheLaserDriver) {
  const std::string text = "AHamz.";
  CharacterSet set{};
  for (unsigned char c : text) setCharacter(set, c);
  ASSERT_EQ(downloadFontHP(2500, 12, 0, set), 0);
  std::ofstream(folder + "/ROMAN12.SFP", std::ios::binary) << pclCaptureBuffer();

  // The back end's height field holds its cells' ink height (4 x ascent + descent), so the point size
  // read from it is that of the cell, not the 12 points the font was made at.
  const std::string& file = pclCaptureBuffer();
  const int height = static_cast<std::uint8_t>(file[6 + 18]) << 8 | static_cast<std::uint8_t>(file[6 + 19]);
  const int points = pclPointSize(height);
  ASSERT_GT(points, 0);
  const std::vector<PclFontEntry> entries = findPclFonts("P:\\");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fontName, "2500CG12_" + std::to_string(points));
  PclFontMetrics metrics;
  ASSERT_TRUE(readCharacterWidths("P:\\ROMAN12.SFP", metrics));
  EXPECT_EQ(metrics.pointSize, points);
  FontMetrics layer{};
  ASSERT_EQ(fontSelect(2500, 12, 0, &layer), 0);
  std::vector<int> twips(256);
  for (unsigned char c : text) twips[c] = fontCharWidth(c);
  for (unsigned char c : text) EXPECT_NEAR(metrics.table.widths[c], dots(twips[c]), 1) << c;
  EXPECT_EQ(metrics.table.widths[' '], points + 1) << "the back end sends no space";

  std::ifstream in(std::string(IK_PROGRAM_DIR) + "/HPLASPCL.PRD", std::ios::binary);
  std::vector<std::uint8_t> driver{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(driver.empty());
  int id = -1;
  ASSERT_EQ(insertFontRecord(driver, {"Roman soft 12", metrics.pointSize, 511, metrics.typeface, metrics.table}, id),
            InsertRefusal::None);
  std::ofstream(folder + "/HPSOFT.PRD", std::ios::binary)
      .write(reinterpret_cast<const char*>(driver.data()), static_cast<std::streamsize>(driver.size()));
  ASSERT_NE(loadDriverFile("P:\\HPSOFT.PRD"), 0u) << driverErrorText(lastDriverError());
  setDriverDocument({});
  std::vector<std::uint16_t> widths(256);
  ASSERT_EQ(getDriverWidths(id, 2 * points, 0, widths.data()), 0);
  for (unsigned char c : std::string("AHamz")) {
    EXPECT_NEAR(widths[c], twips[c], 1440 / 300) << c << ": twips from the driver's dots";
  }
}

}  // namespace
