// The program's flow on an in-process machine, keys from a headless script: fonts added to a copy of a
// driver, the batch file, the font id carried over from an old batch file, the questions, refused names,
// a failed save, damaged soft fonts, and the driver list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/printer/printer_driver.h"
#include "platform/bios/bios.h"
#include "platform/dos/paths.h"
#include "printutils/glyphset/glyphset.h"
#include "tests/glyphset/soft_font_builder.h"
#include "tests/printer_driver/driver_fixture.h"
#include "tests/textscreen/text_fixture.h"

namespace {

namespace fs = std::filesystem;
using glyphtest::softFont;

constexpr const char* kDriver =
    "driver type=5 units=300 line-unit=0 scaled-widths=1 flags=0x0404\n"
    "code bold-begin \"\\x1b(s3B\"\n"
    "mode \"Standard\" kind=either default-font=1\n"
    "resolution \"300 dpi\" x-divisor=1440 y-divisor=1440 x-multiplier=300 y-multiplier=300 x-spot=4 y-spot=4\n"
    "font 1 \"Mono\"\nsize 24 reported=12\nplain fixed=30 begin=\"\\x1b(s0p10h12v0s0b4099T\"\n"
    "font 24 \"Serif\"\nsize 20\nplain widths=serif begin=\"\\x1b(s1p0s0b16901t\"\n"
    "widths serif base=20 first=32 last=35\n10 11 12 13\n";

// Title, driver, its fonts, the folder C:\FONTS (typed over the program folder the field starts with).
constexpr const char* kToTheFontList =
    "ticks 70\n"
    "key enter\n"
    "key enter\n"
    "type \"C:\\\\FONTS\"\n"
    "key enter\n";

class GlyphsetRun : public TextMachine {
 protected:
  void SetUp() override {
    TextMachine::SetUp();
    work_ = dir_ + "/c";
    fs::create_directories(work_ + "/FONTS");
    setenv("IK_DRIVE_C", work_.c_str(), 1);
    dos::initDrives();
    original_ = iktest::compileDriver(kDriver);
    writeBytes("HPLAS1.PRD", original_);
    write("FONTS/HELV.SFP", softFont({"Helv", 200}));
    write("FONTS/TMSRMN.SFP", softFont({"Tms Rmn", 40, 3, 1, 1}));
  }
  void TearDown() override {
    unsetenv("IK_DRIVE_C");
    TextMachine::TearDown();
  }

  void write(const std::string& name, const std::string& bytes) { std::ofstream(work_ + "/" + name, std::ios::binary) << bytes; }
  void writeBytes(const std::string& name, const iktest::Bytes& bytes) { write(name, std::string(bytes.begin(), bytes.end())); }
  iktest::Bytes bytes(const std::string& name) { return iktest::readFileBytes(work_ + "/" + name); }
  std::string file(const std::string& name) {
    const iktest::Bytes b = bytes(name);
    return {b.begin(), b.end()};
  }
  std::string dump(const std::string& name) { return file("../" + name); }

  int run(const std::string& script, std::vector<const char*> arguments = {"glyphset"}) {
    keys(script);
    return glyphsetMain(static_cast<int>(arguments.size()), const_cast<char**>(arguments.data()));
  }

  // No temporary file is left in the folder.
  void expectNoTemporaries() {
    for (const auto& entry : fs::directory_iterator(work_)) {
      EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    }
  }

  std::string work_;
  iktest::Bytes original_;
};

std::string batchText(int next, std::initializer_list<std::pair<int, const char*>> fonts) {
  std::string text = "REM 0511 next fontid = " + std::to_string(next) +
                     "\r\nECHO OFF\r\nECHO This batch file downloads fonts to your HP Laserjet\r\nPAUSE\r\n";
  for (const auto& [id, path] : fonts) {
    text += "ECHO \x1b*c" + std::to_string(id) + "D>PRN\r\nECHO ON\r\nCOPY /B " + path +
            " PRN\r\nREM\r\nECHO OFF\r\nECHO \x1b*c5F>PRN\r\n";
  }
  return text;
}

TEST_F(GlyphsetRun, TwoFontsAddedToACopyWithItsBatchFile) {
  const int code = run(std::string(kToTheFontList) +
                       "textdump list.txt\n"
                       "key enter\n"       // Helv_12
                       "key esc\n"         // the derived name stays
                       "textdump done.txt\n"
                       "key x\n"
                       "textdump marked.txt\n"
                       "key down\n"
                       "key enter\n"       // Tms_Bold_Italic_2
                       "key end\n"
                       "type \"X\"\n"
                       "key enter\n"
                       "key esc\n"         // leave the adding loop
                       "textdump save.txt\n"
                       "type \"test\"\n"
                       "key enter\n");
  EXPECT_EQ(code, 0);
  EXPECT_NE(dump("list.txt").find("Helv_12"), std::string::npos) << dump("list.txt");
  EXPECT_NE(dump("done.txt").find("Done inserting font into PRD file"), std::string::npos) << dump("done.txt");
  EXPECT_NE(dump("marked.txt").find("√Helv_12"), std::string::npos) << dump("marked.txt");
  EXPECT_NE(dump("save.txt").find("Enter New PRD Filename"), std::string::npos) << dump("save.txt");

  EXPECT_EQ(bytes("HPLAS1.PRD"), original_) << "the chosen driver is only read";
  EXPECT_EQ(file("HPTEST.BAT"), batchText(513, {{511, "C:\\FONTS\\HELV.SFP"}, {512, "C:\\FONTS\\TMSRMN.SFP"}}));
  const iktest::Bytes driver = bytes("HPTEST.PRD");
  ASSERT_EQ(checkDriverImage(driver), DriverError::None);
  const PrinterDriver view{driver};
  ASSERT_EQ(view.fontCount(), 4);
  EXPECT_EQ(view.fontRecord(2).name(), "Helv_12");
  EXPECT_EQ(view.fontRecord(3).name(), "Tms_Bold_Italic_2X");
  EXPECT_EQ(view.fontRecord(3).size(0).halfPoints(), 4);
  const auto select = view.codeBytes(view.fontRecord(3).size(0).beginCode(DriverVariant::Plain));
  EXPECT_EQ(std::string(select.begin(), select.end()), "\x1b(512X");
  EXPECT_EQ(view.directoryTypeface(2), 7) << "typeface 5";
  EXPECT_EQ(view.directoryTypeface(3), 0) << "typeface 1";
  expectNoTemporaries();
}

TEST_F(GlyphsetRun, TheFontIdGoesOnFromTheOldBatchFile) {
  write("HPLAS1.BAT", "rem 0511 next fontid = 515\r\nECHO OFF\r\n");
  EXPECT_EQ(run(std::string(kToTheFontList) + "key enter\nkey enter\nkey x\nkey down\nkey enter\nkey enter\nkey esc\n"
                                              "type \"T2\"\nkey enter\n"),
            0);
  EXPECT_EQ(file("HPT2.BAT"), batchText(517, {{515, "C:\\FONTS\\HELV.SFP"}, {516, "C:\\FONTS\\TMSRMN.SFP"}}));
  EXPECT_EQ(readBaseFontId({reinterpret_cast<const std::uint8_t*>("REM 0511 next fontid = 600"), 26}), -1);
  EXPECT_EQ(readBaseFontId({reinterpret_cast<const std::uint8_t*>("REM 0511 next fontid = 599\r\n"), 28}), 599);
}

TEST_F(GlyphsetRun, EscAtTheFolderPromptAsksBeforeAnyFontAndNotAfter) {
  const int code = run("ticks 70\nkey enter\nkey enter\n"
                       "type \"C:\\\\FONTS\"\n"
                       "key esc\n"
                       "textdump abort.txt\n"
                       "type \"n\"\n"
                       "textdump fonts.txt\n"
                       "key enter\nkey enter\nkey x\n"  // one font added, back at the list
                       "key esc\n"                      // to the folder prompt
                       "key esc\n"                      // no question now: the save follows
                       "textdump save.txt\n"
                       "key esc\n"                      // not saved
                       "textdump unsaved.txt\n"
                       "type \"y\"\n");
  EXPECT_EQ(code, 0);
  EXPECT_NE(dump("abort.txt").find("Are You Sure You Want To Abort?"), std::string::npos) << dump("abort.txt");
  EXPECT_NE(dump("fonts.txt").find("Select FONT File"), std::string::npos) << "the folder as entered: " << dump("fonts.txt");
  EXPECT_NE(dump("save.txt").find("Enter New PRD Filename"), std::string::npos) << dump("save.txt");
  EXPECT_NE(dump("unsaved.txt").find("PRD File has NOT been saved"), std::string::npos) << dump("unsaved.txt");
  EXPECT_EQ(bytes("HPLAS1.PRD"), original_);
  EXPECT_FALSE(fs::exists(work_ + "/HP.PRD"));
}

TEST_F(GlyphsetRun, TheChosenDriverCannotBeTheNewName) {
  const int code = run(std::string(kToTheFontList) + "key enter\nkey enter\nkey esc\n"
                                                     "type \"las1\"\nkey enter\n"
                                                     "textdump refused.txt\n"
                                                     "key x\n"
                                                     "type \"a/b\"\nkey enter\n"  // not a name: the bell
                                                     "type \"new\"\nkey enter\n");
  EXPECT_EQ(code, 0);
  EXPECT_NE(dump("refused.txt").find("HPLAS1.PRD"), std::string::npos) << dump("refused.txt");
  EXPECT_NE(dump("refused.txt").find("is the driver being extended."), std::string::npos);
  EXPECT_EQ(bytes("HPLAS1.PRD"), original_);
  EXPECT_TRUE(fs::exists(work_ + "/HPNEW.PRD"));
  EXPECT_TRUE(fs::exists(work_ + "/HPNEW.BAT"));
  EXPECT_GE(bios::beepCount(), 2u);
}

TEST_F(GlyphsetRun, TheNameFieldTakesOnlyWhatFitsBehindHp) {
  const std::uint32_t beeps = bios::beepCount();
  const int code = run(std::string(kToTheFontList) + "key enter\nkey enter\nkey esc\n"
                                                     "type \"HPLASMY\"\n"
                                                     "textdump field.txt\n"
                                                     "key enter\n");
  EXPECT_EQ(code, 0);
  // Six characters behind "HP" make the eight of a DOS name; the seventh is refused with the bell.
  EXPECT_NE(dump("field.txt").find("HPHPLASM"), std::string::npos) << dump("field.txt");
  EXPECT_EQ(dump("field.txt").find("HPLASMY"), std::string::npos) << dump("field.txt");
  EXPECT_TRUE(fs::exists(work_ + "/HPHPLASM.PRD"));
  EXPECT_EQ(bios::beepCount(), beeps + 1);
}

TEST_F(GlyphsetRun, AFailedSaveLeavesNoHalfWrittenFile) {
  fs::create_directory(work_ + "/HPDIR.PRD");  // a folder where the new driver would go
  const int code = run(std::string(kToTheFontList) + "key enter\nkey enter\nkey esc\n"
                                                     "type \"dir\"\nkey enter\n"
                                                     "textdump exists.txt\n"
                                                     "type \"y\"\n"
                                                     "textdump unsaved.txt\n"
                                                     "type \"y\"\n");
  EXPECT_EQ(code, 0);
  EXPECT_NE(dump("exists.txt").find("already exists."), std::string::npos) << dump("exists.txt");
  EXPECT_NE(dump("unsaved.txt").find("Are you sure you want to exit (Y/N)?"), std::string::npos) << dump("unsaved.txt");
  EXPECT_TRUE(fs::is_directory(work_ + "/HPDIR.PRD"));
  EXPECT_FALSE(fs::exists(work_ + "/HPDIR.BAT"));
  expectNoTemporaries();
}

TEST_F(GlyphsetRun, ADamagedSoftFontIsNotAddedAndLosesItsMark) {
  // Listed, but its header command announces a descriptor too long to read.
  write("FONTS/BROKEN.SFP", "\033)s9999W" + glyphtest::fontDescriptorBytes({"Broken"}) + std::string(200, '\0'));
  const int code = run(std::string(kToTheFontList) +
                       "textdump list.txt\n"
                       "key enter\n"  // Broken_12, first in the list
                       "key enter\n"
                       "textdump back.txt\n"
                       "key esc\nkey esc\n"
                       "type \"y\"\n");
  EXPECT_EQ(code, 0) << "nothing added: leaving asks nothing more";
  EXPECT_NE(dump("list.txt").find("Broken_12"), std::string::npos) << dump("list.txt");
  EXPECT_NE(dump("back.txt").find(" Broken_12"), std::string::npos) << dump("back.txt");
  EXPECT_EQ(dump("back.txt").find("√"), std::string::npos);
  EXPECT_EQ(dump("back.txt").find("Done inserting"), std::string::npos);
  EXPECT_FALSE(fs::exists(work_ + "/HP.PRD"));
}

TEST_F(GlyphsetRun, LoadFailuresAndNoDriver) {
  write("HPLAS2.PRD", std::string(70000, 'x'));
  fs::remove(work_ + "/HPLAS1.PRD");
  testing::internal::CaptureStdout();
  EXPECT_EQ(run("ticks 70\nkey enter\n"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nERROR: Read Error in PRDFile HPLAS2.PRD\n");
  EXPECT_EQ(text(0, 0, 20), std::string(20, ' ')) << "the screen is cleared";

  fs::remove(work_ + "/HPLAS2.PRD");
  EXPECT_EQ(run("ticks 70\ntextdump none.txt\nkey x\ntextdump abort.txt\ntype \"y\"\n"), 1);
  EXPECT_NE(dump("none.txt").find("No PRDs found in current directory."), std::string::npos) << dump("none.txt");
  EXPECT_NE(dump("abort.txt").find("Are You Sure You Want To Abort?"), std::string::npos) << dump("abort.txt");
}

TEST_F(GlyphsetRun, SupportedDriversOfTheFolder) {
  iktest::Bytes typed = original_;
  typed[200] = 5;
  writeBytes("HPX5.PRD", typed);
  typed[200] = 3;
  writeBytes("HPX3.PRD", typed);
  writeBytes("ZORBAMIX.PRD", typed);
  writeBytes("HPSHADOW.PRD", typed);
  writeBytes("OTHER.PRD", typed);
  write("HPSHORT.PRD", "tiny");
  const std::vector<std::string> expected = {"HPLAS1", "HPSHADOW", "HPX5", "ZORBAMIX"};
  EXPECT_EQ(buildDriverList(), expected);
}

}  // namespace
