// The settings step's texts and values: the size format, reading the texts back, the range checks, the
// unit switch, and which preset lines are taken into the fields.
#include <gtest/gtest.h>

#include <cstring>

#include "cgmconv/frontend/frontend_state.h"
#include "cgmconv/frontend/settings.h"
#include "platform/textscreen/textscreen.h"
#include "tests/host/host_process.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    textscreen::useMemoryScreen();  // a pop-up's key read gives Esc
    initTextScreen();
    const std::string file = hosttest::readFile(hosttest::programDir() + "/mfconv.msg");
    ASSERT_EQ(parseMessageFile({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, gFrontEnd.messages), "");
    loadMessageDefaults();  // inches, maximum 8.5 x 11
    gFrontEnd.decimalComma = 0;
  }
  void setTexts(const char* a, const char* b, const char* c, const char* d) {
    const char* texts[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) std::snprintf(gFrontEnd.settingTexts[i], kSettingTextBytes, "%s", texts[i]);
  }
  std::string text(int field) { return gFrontEnd.settingTexts[field]; }
  double value(int field) { return gFrontEnd.settingValues[field]; }
};

TEST_F(Settings, FixedTextAndSizeText) {
  struct Case {
    double v;
    int digits;
    const char* text;
    const char* size;
  };
  const Case cases[] = {
      {7.5, 4, "7.5", "7.500"},   {64, 4, "64.", "64.00"},    {0.1234, 3, "0.123", "0.123"},
      {19.05, 4, "19.05", "19.05"}, {2250.0 / 300, 4, "7.5", "7.500"}, {10, 4, "10.", "10.00"},
      {0.5, 4, "0.5", "0.500"},   {12345, 4, "12345.", "12345"}, {0, 4, "0.", "0.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixedText(c.v, c.digits), c.text) << c.v;
    EXPECT_EQ(sizeText(fixedText(c.v, c.digits)), c.size) << c.v;
  }
}

TEST_F(Settings, SizeTextsAfterValidation) {
  struct Case {
    double v;
    const char* text;
  };
  const Case cases[] = {{0.0123, "0.012"}, {0.5, "0.500"}, {7.5, "7.500"}, {8.25, "8.250"}, {0.05, "0.050"}};
  for (const Case& c : cases) {
    gFrontEnd.settingValues[2] = c.v;
    gFrontEnd.settingValues[3] = c.v;
    formatSizeTexts();
    EXPECT_EQ(text(2), c.text) << c.v;
    EXPECT_EQ(text(3), c.text) << c.v;
  }
}

TEST_F(Settings, TextsReadBackAndRangeChecks) {
  struct Case {
    const char* name;
    const char* width;
    double value;
    bool valid;
  };
  const Case cases[] = {
      {"two points", "1.2.3", -1, false}, {"letters", "ab", -1, false}, {"zeros and a point", "0.000", 0, false},
      {"below the least width", "0.005", 0.005, false}, {"plain", "7.25", 7.25, true},
      {"above the page", "9.000", 9, false}, {"the page's width", "8.500", 8.5, true},
  };
  for (const Case& c : cases) {
    setTexts("64", "00", c.width, "10.00");
    gFrontEnd.currentField = 0;
    parseSettingTexts();
    EXPECT_DOUBLE_EQ(value(2), c.value) << c.name;
    EXPECT_EQ(validateSettings(), c.valid ? 1 : 0) << c.name;
    EXPECT_EQ(gFrontEnd.currentField, c.valid ? 0 : 2) << c.name;
  }
  // The length takes a smaller least value than the width; a grey level of zeros and a point is 0.
  setTexts("0.", "64", "7.500", "0.005");
  parseSettingTexts();
  EXPECT_EQ(value(0), 0);
  EXPECT_EQ(validateSettings(), 1);
  setTexts("65", "00", "7.500", "10.00");
  parseSettingTexts();
  EXPECT_EQ(validateSettings(), 0);
  EXPECT_EQ(gFrontEnd.currentField, 0);
}

TEST_F(Settings, DecimalCommaAndUnitSwitch) {
  gFrontEnd.decimalComma = 1;
  setTexts("64", "00", "7,25", "10,00");
  parseSettingTexts();
  EXPECT_DOUBLE_EQ(value(2), 7.25);
  gFrontEnd.decimalComma = 0;

  setTexts("64", "00", "7.500", "10.00");
  ASSERT_EQ(gFrontEnd.unitsFlag, 1);
  toggleUnits();
  EXPECT_EQ(gFrontEnd.unitsFlag, 0);
  EXPECT_EQ(text(2), "19.05");
  EXPECT_EQ(text(3), "25.40");
  EXPECT_NEAR(gFrontEnd.maxImageWidth, 8.5 * 2.54, 1e-9);
  toggleUnits();
  EXPECT_EQ(text(2), "7.500");
  EXPECT_EQ(gFrontEnd.unitsFlag, 1);
  EXPECT_EQ(text(0), "64");
}

TEST_F(Settings, PresetLines) {
  struct Case {
    const char* line;
    int units;
    int result;  // -1 copied, 0 refused, else taken
    int field;   // the field whose text is checked, or -1
    const char* text;
    bool rotate;
  };
  const Case cases[] = {
      {"imagewidth 2250;", 1, 1, 2, "7.500", false},
      {"imagewidth 2250;", 0, 1, 2, "19.05", false},
      {"BGCOLOR 32;", 1, 1, 0, "32", false},
      {" ImageWidth 1500;", 1, -1, -1, "", false},
      {"Lighten 50;", 1, -1, -1, "", false},
      {"ImageWidth 2250; Rotate90;", 1, 1, 2, "7.500", false},
      {"Rotate90;", 1, 2, -1, "", true},
      {"ImageLength 123456789;", 1, 0, -1, "", false},
      {"ImageLength 3000", 1, 0, -1, "", false},
  };
  for (const Case& c : cases) {
    gFrontEnd.unitsFlag = c.units;
    std::memset(gFrontEnd.optionItems, 0, sizeof gFrontEnd.optionItems);
    std::string line = c.line;
    const int result = readPresetLine(line.data());
    EXPECT_EQ(result < 0 ? -1 : (result == 0 ? 0 : (result == 1 ? 1 : 2)), c.result) << c.line;
    if (c.field >= 0) {
      EXPECT_EQ(text(c.field), c.text) << c.line;
    }
    EXPECT_EQ((static_cast<std::uint8_t>(gFrontEnd.optionItems[1][0]) & kPickMarked) != 0, c.rotate) << c.line;
  }
}

}  // namespace
