// The font layer on printer-driver fonts: the shipped drivers' widths on screen and in print, the screen
// substitute's typeface and set size, scalable type turned into the printer's fonts, the driver's own
// defaults, and the width cache's slots refilled with fixed-pitch and table fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/fonts/font_layer.h"
#include "document/printer/printer_driver.h"
#include "tests/fonts/font_session.h"
#include "tests/printer_driver/driver_fixture.h"

namespace {

using Widths = std::vector<std::uint16_t>;

struct Request {
  int id;
  int size;
  std::uint16_t flags;
};

class DriverFontSession : public fonttest::FontSession {
 protected:
  void SetUp() override {
    FontSession::SetUp();
    setDriverDocument({});
  }
  void TearDown() override {
    unlockDriver();
    FontSession::TearDown();
  }

  void loadShipped(const std::string& name) {
    std::filesystem::copy_file(std::string(IK_PROGRAM_DIR) + "/" + name, folder + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(loadDriverFile("P:\\" + name), 0) << name << ": " << driverErrorText(lastDriverError());
  }

  void loadSource(const std::string& source) {
    const iktest::Bytes bytes = iktest::compileDriver(source);
    std::ofstream(folder + "/TEST.PRD", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_NE(loadDriverFile("P:\\TEST.PRD"), 0) << driverErrorText(lastDriverError());
  }

  static Widths select(const Request& r) {
    FontMetrics metrics;
    fontSelect(r.id, r.size, r.flags, &metrics);
    Widths widths(256);
    fontGetWidths(widths.data());
    return widths;
  }

  static const WidthCacheSlot& current() { return widthCacheSlots()[widthCacheCurrent()]; }
};

// What the loaded driver itself gives for a font: its table, or its fixed pitch for every character.
Widths driverWidths(int id, int size, std::uint16_t flags) {
  Widths table(256);
  const int pitch = getDriverWidths(id, 2 * size, flags, table.data());
  if (pitch > 0) table.assign(256, static_cast<std::uint16_t>(pitch));
  return table;
}

void startScreen() { fontSelect(0, 0, 0, nullptr); }

TEST_F(DriverFontSession, DriverFontsMeasureAsTheDriverSaysOnScreenAndInPrint) {
  struct Case {
    const char* driver;
    Request request;
    int fixedWidth;      // 0: a width table
    int effectiveSize;   // the matched size entry's
    std::uint32_t face;  // the screen substitute's scaler font id
    int screenSetSize;   // -1: not pinned here
  };
  const Case cases[] = {
      // Laser, flag bit 4: fonts 0..15 are shown in the fixed-pitch typeface. Line printer: 18 dots at
      // 300 dpi (86 twips) at 8 points, against the substitute's 96: 64 x 86 / 96.
      {"HPLASER.PRD", {0, 8, 0}, 86, 8, 94021, 57},
      {"HPLASER.PRD", {1, 12, 0}, 144, 12, 94021, 96},
      {"HPLASER.PRD", {1, 10, kStyleBoldFace}, 120, 10, 94021, 80},
      {"HPLASER.PRD", {24, 12, kStyleItalicFace}, 0, 12, 92500, -1},
      {"HPLASER.PRD", {40, 9, 0}, 0, 9, 92500, -1},
      // PostScript: no alternative typeface, so its fonts are shown in the sans, but for the fixed-pitch
      // font 1, which every driver's font 1 is: it is shown in the fixed-pitch typeface.
      {"POSTSCRP.PRD", {1, 12, 0}, 0, 12, 94021, -1},
      {"POSTSCRP.PRD", {8, 10, kStyleBoldFace}, 0, 10, 92244, -1},
      {"POSTSCRP.PRD", {24, 12, kStyleBoldFace | kStyleItalicFace}, 0, 12, 92500, -1},
      {"MATRIX9.PRD", {2, 10, 0}, 120, 10, 92244, -1},
      {"MATRIX9.PRD", {3, 8, kStyleUnderline}, 84, 8, 92244, -1},
      {"MATRIX24.PRD", {2, 12, 0}, 144, 12, 92244, -1},
  };
  for (const Case& c : cases) {
    const Request& r = c.request;
    SCOPED_TRACE(std::string(c.driver) + " font " + std::to_string(r.id) + " at " + std::to_string(r.size));
    loadShipped(c.driver);
    const Widths expected = driverWidths(r.id, r.size, r.flags);
    ASSERT_GT(expected['M'], 0);
    for (const bool print : {true, false}) {
      SCOPED_TRACE(print ? "print" : "screen");
      if (print) startPrint(300);
      else startScreen();
      EXPECT_EQ(select(r), expected);
      const WidthCacheSlot& slot = current();
      EXPECT_EQ(fontCurrentId(), r.id);
      EXPECT_EQ(fontCurrentFlags(), r.flags);  // a driver font the printer has is not substituted
      EXPECT_EQ(slot.fixedWidth, c.fixedWidth);
      EXPECT_EQ(slot.widths == 0, c.fixedWidth != 0);
      EXPECT_EQ(slot.effectiveSize, c.effectiveSize);
      EXPECT_EQ(fontCharWidth('i'), expected['i']);
      EXPECT_EQ(fontWidestChar(nullptr), *std::max_element(expected.begin(), expected.end()));
      EXPECT_EQ(ifFontContext().font_id, c.face);
      EXPECT_EQ(ifFontContext().point_size, 8 * r.size);
      if (print) {
        EXPECT_EQ(slot.setSize, 8 * r.size);
      } else if (c.screenSetSize >= 0) {
        EXPECT_EQ(slot.setSize, c.screenSetSize);
      }
      EXPECT_EQ(ifFontContext().set_size, slot.setSize);
    }
  }
}

TEST_F(DriverFontSession, ScreenSubstituteOfTheSameFaceKeepsItsSetSize) {
  // The PostScript serif and sans are the substitutes' own faces: the set size stays (within the
  // truncation of the driver's widths) the point size.
  loadShipped("POSTSCRP.PRD");
  startScreen();
  for (const Request& r : {Request{24, 12, 0}, Request{8, 10, 0}, Request{24, 36, 0}}) {
    select(r);
    EXPECT_NEAR(current().setSize, 8 * r.size, 1) << r.id << " at " << r.size;
  }
}

TEST_F(DriverFontSession, ScalableTypeBecomesThePrintersFontsWhenItCannotPrintThem) {
  constexpr std::uint16_t kSub = kStyleSubstituted;
  struct Case {
    const char* driver;
    Request asked;
    Request measured;
  };
  const Case cases[] = {
      {"POSTSCRP.PRD", {2244, 12, 0}, {8, 12, kSub}},
      // The style stays with the printer's font: bold sans is the driver's bold sans, not plain serif.
      {"POSTSCRP.PRD", {2244, 12, kStyleBoldFace}, {8, 12, kStyleBoldFace | kSub}},
      {"POSTSCRP.PRD", {2244, 10, kStyleBoldFace | kStyleItalicFace | kStyleUnderline},
       {8, 10, kStyleBoldFace | kStyleItalicFace | kStyleUnderline | kSub}},
      {"POSTSCRP.PRD", {2500, 12, kStyleItalicFace}, {24, 12, kStyleItalicFace | kSub}},
      // The fixed-pitch typeface, in every style, becomes the printer's fixed-pitch font 1.
      {"POSTSCRP.PRD", {4021, 11, 0}, {1, 11, kSub}},
      {"POSTSCRP.PRD", {4021, 11, kStyleBoldFace | kStyleItalicFace}, {1, 11, kStyleBoldFace | kStyleItalicFace | kSub}},
      {"POSTSCRP.PRD", {2244, 12, kStyleSmallCapitals | kStyleUnderline}, {8, 12, kStyleUnderline | kSub}},
      {"POSTSCRP.PRD", {3000, 12, kStyleBoldFace}, {24, 12, kStyleBoldFace | kSub}},  // not listed
      // Driver fonts the printer lacks go through the scalable substitutes to the printer's fonts.
      {"POSTSCRP.PRD", {20, 12, 0}, {24, 12, kSub}},
      {"POSTSCRP.PRD", {5, 4, 0}, {8, 6, kSub}},
      // A printer that takes scalable type keeps it, and takes the style face.
      {"HPLASER.PRD", {2244, 12, kStyleBoldFace}, {2246, 12, kSub}},
      {"HPLASER.PRD", {5, 12, 0}, {2244, 12, kSub}},
      // A printer without printer fonts sets the fixed-pitch font 1 of a document in the fixed-pitch face.
      {"FAX.PRD", {1, 12, 0}, {4021, 12, kSub}},
      {"FAX.PRD", {24, 12, 0}, {2500, 12, kSub}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " asked " + std::to_string(c.asked.id) + " flags " +
                 std::to_string(c.asked.flags));
    loadShipped(c.driver);
    std::vector<Widths> measured;
    for (const bool print : {true, false}) {
      if (print) startPrint(300);
      else startScreen();
      measured.push_back(select(c.asked));
      EXPECT_EQ(fontCurrentId(), c.measured.id);
      EXPECT_EQ(fontCurrentSize(), c.measured.size);
      EXPECT_EQ(fontCurrentFlags(), c.measured.flags);
      // Asked again, the substitute's slot answers: nothing is loaded twice.
      select(c.asked);
      EXPECT_EQ(widthCacheSlots().size(), 1u);
    }
    EXPECT_EQ(measured[0], measured[1]);  // screen and print break lines alike
    if (c.measured.id < kFirstScalableId) {
      EXPECT_EQ(measured[0], driverWidths(c.measured.id, c.measured.size, c.measured.flags));
    }
  }
}

TEST_F(DriverFontSession, SmallCapitalsOfACarriedDriverFontAreMadeFromTheCapitals) {
  constexpr std::uint16_t kCarried = kStyleSubstituted | kStyleSmallCapitals;
  loadShipped("MATRIX9.PRD");
  startPrint(300);
  const Widths fixed = select({2, 10, kCarried});
  EXPECT_EQ(current().fixedWidth, 120);
  EXPECT_EQ(fontCharWidth('q'), 80);
  EXPECT_EQ(fixed['q'], 80);
  EXPECT_EQ(fixed['Q'], 120);
  EXPECT_EQ(fixed['1'], 120);

  loadShipped("POSTSCRP.PRD");
  startPrint(300);
  const Widths plain = driverWidths(24, 12, 0);
  const Widths caps = select({24, 12, kCarried});
  EXPECT_EQ(caps['a'], plain['A'] * 2 / 3);
  EXPECT_EQ(caps['A'], plain['A']);
  EXPECT_EQ(caps['1'], plain['1']);
}

TEST_F(DriverFontSession, SlotsAreRefilledAcrossFixedPitchAndTableFonts) {
  loadShipped("HPLASER.PRD");
  startPrint(300);
  const Request fixed12{1, 12, 0}, serif12{24, 12, 0}, line8{0, 8, 0}, sans12{2244, 12, 0};
  for (const Request& r : {fixed12, serif12, line8, sans12}) select(r);
  auto slots = widthCacheSlots();
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_EQ(slots[0].widths, 0);
  EXPECT_EQ(slots[2].widths, 0);
  const Handle serifTable = slots[1].widths;
  const Handle sansTable = slots[3].widths;
  ASSERT_NE(serifTable, 0);
  ASSERT_NE(sansTable, 0);

  // Selected again, a fixed-pitch slot answers its pitch and stays as old as it was.
  const std::uint32_t age = slots[0].loadTick;
  select(fixed12);
  EXPECT_EQ(widthCacheCurrent(), 0);
  EXPECT_EQ(widthCacheSlots()[0].loadTick, age);
  EXPECT_EQ(fontCharWidth('x'), 144);

  struct Step {
    Request request;
    int slot;            // the slot refilled: the one filled first
    int fixedWidth;
    Handle freed;        // the table given back, 0 none
  };
  const Step steps[] = {
      {{1, 10, kStyleBoldFace}, 0, 120, 0},  // fixed over fixed
      {{40, 10, 0}, 1, 0, serifTable},       // table over table
      {{24, 14, 0}, 2, 0, 0},                // table over fixed
      {line8, 3, 86, sansTable},             // fixed over the scalable font's table
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.slot);
    const Widths widths = select(step.request);
    EXPECT_EQ(widthCacheSlots().size(), 4u);
    EXPECT_EQ(widthCacheCurrent(), step.slot);
    EXPECT_EQ(current().fontId, step.request.id);
    EXPECT_EQ(current().fixedWidth, step.fixedWidth);
    EXPECT_EQ(current().widths == 0, step.fixedWidth != 0);
    EXPECT_EQ(widths, driverWidths(step.request.id, step.request.size, step.request.flags));
    if (step.freed) {
      EXPECT_EQ(globalEntry(step.freed)->state, kEntryFree);
    }
  }

  std::vector<Handle> tables;
  for (const WidthCacheSlot& s : widthCacheSlots()) {
    if (s.widths) tables.push_back(s.widths);
  }
  EXPECT_EQ(tables.size(), 2u);
  fontClear();
  for (Handle table : tables) EXPECT_EQ(globalEntry(table)->state, kEntryFree);
  EXPECT_EQ(debugText().find("zero handle"), std::string::npos);  // fixed pitch is not a missing table
  fontReselect();
  EXPECT_EQ(fontCurrentId(), 0);
  EXPECT_EQ(current().fixedWidth, 86);
  EXPECT_EQ(fontCharWidth('W'), 86);
}

TEST_F(DriverFontSession, SelectingADriverFontLeavesThePrintManagersLockAlone) {
  loadShipped("HPLASER.PRD");
  startPrint(300);
  const std::uint8_t* image = lockDriver();
  ASSERT_NE(image, nullptr);
  select({24, 12, 0});
  select({1, 10, 0});
  EXPECT_NE(globalFlags(getDriverHandle()) & kMemLocked, 0);
  EXPECT_EQ(lockDriver(), image);
}

TEST_F(DriverFontSession, AFontTheDriverLacksKeepsTheSizeAskedFor) {
  loadShipped("HPLASER.PRD");
  startPrint(300);
  select({0, 8, 0});                     // matches the 8-point line printer entry
  select({99, 12, kStyleSubstituted});  // carried as is; the driver has no font 99
  EXPECT_EQ(current().effectiveSize, 12);
}

// A small driver whose font 15 has a 12.5-point entry reported as 13 points and a 10-point entry.
std::string ownDefaultsDriver(const char* flags) {
  return std::string("driver type=1 units=1 scaled-widths=0 flags=") + flags +
         "\n"
         "mode \"Standard\" kind=either default-font=15\n"
         "resolution \"300 dpi\" x-divisor=1440 y-divisor=1440 x-multiplier=300 y-multiplier=300 x-spot=4 "
         "y-spot=4\n"
         "font 15 \"Book\"\n"
         "size 25 reported=13\n"
         "plain fixed=150\n"
         "size 20 reported=10\n"
         "plain fixed=120\n"
         "font 16 \"Wide\"\n"
         "size 24 reported=12\n"
         "plain fixed=160\n";
}

TEST_F(DriverFontSession, DriverDefaultsAndTheMatchedSize) {
  struct Case {
    const char* flags;
    int lineHeight;     // of a 12-point request matched by the 13-point entry
    int pointSize;      // the substitute's, in 1/8 point
    std::uint32_t face;
    Request defaultFont;
  };
  const Case cases[] = {
      // The driver supplies the default fonts: metrics and the substitute follow the matched entry.
      {"0x4010", 13 * 20, 13 * 8, 94021, {15, 10, 0}},
      {"0x0010", 12 * 20, 12 * 8, 94021, {2500, 12, 0}},
      {"0x0000", 12 * 20, 12 * 8, 92244, {2500, 12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    loadSource(ownDefaultsDriver(c.flags));
    startScreen();
    FontMetrics metrics{};
    fontSelect(15, 12, 0, &metrics);
    EXPECT_EQ(current().fixedWidth, 150);
    EXPECT_EQ(current().effectiveSize, 13);
    EXPECT_EQ(metrics.lineHeight, c.lineHeight);
    EXPECT_EQ(metrics.emWidth, 150);
    EXPECT_EQ(ifFontContext().font_id, c.face);
    EXPECT_EQ(ifFontContext().point_size, c.pointSize);
    fontSelect(16, 12, 0, &metrics);
    EXPECT_EQ(ifFontContext().font_id, 92500u);  // above 15: the default typeface
    Request font{-1, -1, 1};
    getDefaultFont(font.id, font.size, font.flags);
    EXPECT_EQ(font.id, c.defaultFont.id);
    EXPECT_EQ(font.size, c.defaultFont.size);
    EXPECT_EQ(font.flags, 0);
  }
}

}  // namespace
