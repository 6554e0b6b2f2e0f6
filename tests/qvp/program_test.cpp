// IK.QVP under the machine host: it starts with its menus, makes its first object, saves and exits 0;
// started by the launcher with a resume record after "@", the save at Exit patches the record and the
// first program comes back with the "@" text; a damaged record is refused and nothing is deleted.
//
// The round trip from the layout editor itself waits for IK.LYT: ikprobe stands in for it here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/editor_shell/lyt_session.h"
#include "tests/host/host_process.h"

namespace {

namespace fs = std::filesystem;

// A resume record as the layout editor writes it for a text-art hand-off (262 bytes).
std::vector<std::uint8_t> resumeRecord() {
  std::vector<std::uint8_t> record(262, 0);
  std::memcpy(record.data(), "KARDO", 6);
  const std::string title = "C:\\NEWS.IKD", working = "T:\\IK000001.TMP";
  std::memcpy(record.data() + 6, title.data(), title.size());
  std::memcpy(record.data() + 86, working.data(), working.size());
  record[178] = 2;
  return record;
}

class QvpProgram : public ::testing::Test {
 protected:
  hosttest::Result run(const std::string& script, std::vector<std::string> arguments) {
    hosttest::writeFile((folder_.path / "script.txt").string(), script);
    std::vector<std::string> args{"--headless", "--script", "script.txt"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    hosttest::Run r = hosttest::host(folder_.path, args);
    r.environment = {"IK_DRIVE_C=" + folder_.path.string()};
    return r();
  }
  std::string text(const std::string& name) const {
    return hosttest::readFile((folder_.path / name).string());
  }
  std::vector<std::uint8_t> bytes(const std::string& name) const {
    const std::string data = hosttest::readFile((folder_.path / name).string());
    return {data.begin(), data.end()};
  }
  void writeRecord(const std::vector<std::uint8_t>& record) {
    hosttest::writeFile((folder_.path / "RESUME.R$$").string(), std::string(record.begin(), record.end()));
  }

  // Copy, Paste (the image changes), then Exit answered Enter (save) and a name typed over the
  // selector's 12-character UNTITLED.IKI.
  static std::string changeAndExitSaving(const std::string& name) {
    return "idle 5\n"
           "alt\nidle 1\nkey e\nkey o\nidle 2\n"
           "alt\nidle 1\nkey e\nkey p\nidle 2\n"
           "alt\nidle 1\nkey f\nkey x\nidle 2\n"
           "key Enter\nidle 2\n" +
           std::string("type \"") + name + "\"\nkey Enter\n";
  }

  hosttest::TempFolder folder_;
};

TEST_F(QvpProgram, StartsWithItsMenusAndExitsWithZero) {
  const hosttest::Result r = run(
      "idle 5\ntextdump screen.txt\n"
      "alt\nidle 1\nkey f\nidle 2\ntextdump file.txt\nkey Esc\nidle 1\n"
      "alt\nidle 1\nkey h\nidle 2\ntextdump help.txt\nkey Esc\nidle 1\n"
      "alt\nidle 1\nkey t\nidle 2\ntextdump text.txt\nkey Esc\nidle 1\n"
      "key F1\nidle 2\ntextdump index.txt\nkey Esc\nidle 1\n"
      "alt\nidle 1\nkey f\nkey x\nexpect-exit 0\n",
      {"--program", "IK.QVP"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string screen = text("screen.txt");
  for (const char* title : {"File", "Edit", "Text", "Objects", "Help", "UNTITLED.IKI", "Press ALT to choose commands."})
    EXPECT_NE(screen.find(title), std::string::npos) << title << "\n" << screen;
  const std::string file = text("file.txt");
  for (const char* item : {"New", "Open...", "Append...", "Save      F10", "Save As...", "Close", "Exit"})
    EXPECT_NE(file.find(item), std::string::npos) << item << "\n" << file;
  const std::string help = text("help.txt");
  for (const char* item : {"Using Help...", "Help Index...     F1", "Getting Started..."})
    EXPECT_NE(help.find(item), std::string::npos) << item << "\n" << help;
  // The Text menu's six rows: its first item on the first, its last on the last, none left empty.
  const std::string menu = text("text.txt");
  const auto rowOf = [&menu](const char* item) {
    const std::size_t at = menu.find(item);
    return at == std::string::npos ? -1 : static_cast<int>(std::count(menu.begin(), menu.begin() + at, '\n'));
  };
  EXPECT_EQ(rowOf("Choose Font..."), 1) << menu;
  EXPECT_EQ(rowOf("Character Spacing..."), 6) << menu;
  EXPECT_LT(rowOf("Justify Text..."), rowOf("Kerning...")) << menu;
  // F1: the topic list of QV.HLP.
  EXPECT_NE(text("index.txt").find("About Help"), std::string::npos) << text("index.txt");
}

// The horizontal bar's right arrow moves the view along the page (16 pixels a step, repeated while the
// button is held), and the ruler with it; the left arrow moves it back.
TEST_F(QvpProgram, ScrollArrowsMoveTheViewAndItsRuler) {
  const hosttest::Result r = run(
      "idle 5\ntextdump before.txt\n"
      "click 610 456\nidle 2\ntextdump right.txt\n"
      "click 8 456\nidle 2\ntextdump back.txt\n"
      "alt\nidle 1\nkey f\nkey x\nexpect-exit 0\n",
      {"--program", "IK.QVP"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  auto rulerRow = [this](const std::string& name) {
    const std::string screen = text(name);
    std::size_t at = 0;
    for (int row = 1; row < 4; ++row) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  };
  const std::string before = rulerRow("before.txt"), right = rulerRow("right.txt"), back = rulerRow("back.txt");
  const auto inch = [](const std::string& row) { return static_cast<int>(row.find('1')); };
  EXPECT_EQ(before.find('0'), 3u) << before;
  EXPECT_LT(inch(right), inch(before)) << before << "\n" << right;
  EXPECT_EQ((inch(before) - inch(right)) % 2, 0);  // whole 16-pixel steps, two cells each
  EXPECT_GT(inch(back), inch(right)) << right << "\n" << back;
}

// The start-up image: a bare name is looked for as it is, then with ".IKI"; a name with an extension is
// not retried; a missing image starts a new one, with a beep and a debug line.
TEST_F(QvpProgram, StartupImageIsFoundWithItsExtensionAndAMissingOneStartsNew) {
  ASSERT_EQ(run(changeAndExitSaving("LOGO        "), {"--program", "IK.QVP"}).code, 0);
  ASSERT_TRUE(fs::exists(folder_.path / "LOGO.IKI"));
  const std::string quit = "alt\nidle 1\nkey f\nkey x\nexpect-exit 0\n";
  hosttest::Result r = run("idle 5\ntextdump opened.txt\n" + quit, {"--program", "IK.QVP", "--", "logo"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(text("opened.txt").find("LOGO.IKI"), std::string::npos) << text("opened.txt");
  // A host path into a folder no drive holds, with a space in its name, gets a drive of its own.
  const fs::path outside = folder_.path.parent_path() / (folder_.path.filename().string() + " art");
  fs::create_directories(outside);
  fs::copy_file(folder_.path / "LOGO.IKI", outside / "LOGO.IKI", fs::copy_options::overwrite_existing);
  r = run("idle 5\ntextdump outside.txt\n" + quit, {"--program", "IK.QVP", "--", (outside / "LOGO.IKI").string()});
  fs::remove_all(outside);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(text("outside.txt").find("LOGO.IKI"), std::string::npos) << text("outside.txt");
  fs::copy_file(folder_.path / "LOGO.IKI", folder_.path / "MY.PIC.IKI");
  hosttest::Run missing = hosttest::host(folder_.path, {"--headless", "--script", "script.txt", "--program", "IK.QVP", "--", "MY.PIC"});
  hosttest::writeFile((folder_.path / "script.txt").string(), "idle 5\ntextdump new.txt\n" + quit);
  missing.environment = {"IK_DRIVE_C=" + folder_.path.string(), "PDEBUG=" + (folder_.path / "debug.txt").string()};
  r = missing();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(text("new.txt").find("UNTITLED.IKI"), std::string::npos) << text("new.txt");
  EXPECT_NE(text("debug.txt").find("startup file not located C:\\MY.PIC"), std::string::npos) << text("debug.txt");
}

// Open of a file that is no text-art image (its 15th entry is not the objects tag) and of a damaged one:
// each says so, and the editor goes on with an untitled image.
TEST_F(QvpProgram, OpenRefusesForeignAndDamagedImages) {
  ASSERT_EQ(run(changeAndExitSaving("LOGO        "), {"--program", "IK.QVP"}).code, 0);
  std::string image = hosttest::readFile((folder_.path / "LOGO.IKI").string());
  std::string foreign = image;
  foreign[178] = foreign[179] = 0;
  hosttest::writeFile((folder_.path / "FOREIGN.IKI").string(), foreign);
  hosttest::writeFile((folder_.path / "BROKEN.IKI").string(), image.substr(0, 200));
  // A failed read leaves the image changed (what was read stays), so the next Open asks first: No.
  auto open = [](const std::string& name, const std::string& dump, bool asked) {
    return "alt\nidle 1\nkey f\nkey o\nidle 2\n" + std::string(asked ? "key Tab\nkey Enter\nidle 2\n" : "") +
           "key Shift+Tab\ntype \"" + name + "\"\nkey Enter\nidle 2\ntextdump " + dump + "\nkey Enter\nidle 2\n";
  };
  const hosttest::Result r = run("idle 5\n" + open("FOREIGN.IKI", "foreign.txt", false) + open("BROKEN.IKI", "broken.txt", true) +
                                     "textdump after.txt\nalt\nidle 1\nkey f\nkey x\nidle 2\nkey Tab\nkey Enter\nexpect-exit 0\n",
                                 {"--program", "IK.QVP"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(text("foreign.txt").find("This file is not a text-art image."), std::string::npos) << text("foreign.txt");
  EXPECT_NE(text("broken.txt").find("The image could not be read."), std::string::npos) << text("broken.txt");
  EXPECT_NE(text("after.txt").find("UNTITLED.IKI"), std::string::npos) << text("after.txt");
}

TEST_F(QvpProgram, SaveAtExitPatchesTheResumeRecordAndHandsBack) {
  writeRecord(resumeRecord());
  const hosttest::Result r = run(changeAndExitSaving("LOGO        "),
                                 {"--program", "ikprobe", "--", "launch", "--program", "P:\\IK.QVP", "--tail",
                                  "-owidth=2880 -oheight=1440", "--restart", "@C:\\RESUME.R$$"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_TRUE(fs::exists(folder_.path / "LOGO.IKI")) << r.out << r.err;
  // The first program is back with the "@" text.
  EXPECT_NE(r.out.find("arg 1: @C:\\RESUME.R$$"), std::string::npos) << r.out;
  const auto record = bytes("RESUME.R$$");
  ASSERT_EQ(record.size(), 262u);
  EXPECT_EQ(record[180], 0x00);
  EXPECT_EQ(record[181], 0x80);
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 182), "C:\\LOGO.IKI");
  auto expected = resumeRecord();
  for (std::size_t i = 0; i < 180; ++i) EXPECT_EQ(record[i], expected[i]) << i;
  // The saved image is a TIFF that outside tools read.
  EXPECT_EQ(std::system(("tiffinfo " + (folder_.path / "LOGO.IKI").string() + " > /dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(std::system(("tifftopnm " + (folder_.path / "LOGO.IKI").string() + " > /dev/null 2>&1").c_str()), 0);
}

// F10 on an unchanged image writes nothing and leaves the resume record alone; Exit then ends at once.
TEST_F(QvpProgram, SaveOfAnUnchangedImageWritesNothing) {
  writeRecord(resumeRecord());
  const hosttest::Result r = run("idle 5\nkey F10\nidle 2\nalt\nidle 1\nkey f\nkey x\n",
                                 {"--program", "ikprobe", "--", "launch", "--program", "P:\\IK.QVP", "--restart",
                                  "@C:\\RESUME.R$$"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(bytes("RESUME.R$$"), resumeRecord());
  for (const auto& entry : fs::directory_iterator(folder_.path))
    EXPECT_NE(entry.path().extension(), ".IKI") << entry.path();
}

TEST_F(QvpProgram, DamagedResumeRecordIsRefusedAndNothingDeleted) {
  auto damaged = resumeRecord();
  damaged[0] = 'X';
  writeRecord(damaged);
  const hosttest::Result r = run(changeAndExitSaving("LOGO        "),
                                 {"--program", "ikprobe", "--", "launch", "--program", "P:\\IK.QVP", "--restart",
                                  "@C:\\RESUME.R$$"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(bytes("RESUME.R$$"), damaged);
  EXPECT_TRUE(fs::exists(folder_.path / "LOGO.IKI"));
}

// The save that New asks for fails (LOGO.IKI is a folder, so the image cannot be put in its place): the
// failure is shown, New stops, and the image is still there and still changed, so Exit asks again.
TEST_F(QvpProgram, FailedSaveKeepsTheImageAndSaysSo) {
  fs::create_directory(folder_.path / "LOGO.IKI");
  const hosttest::Result r = run(
      "idle 5\n"
      "alt\nidle 1\nkey e\nkey o\nidle 2\n"
      "alt\nidle 1\nkey e\nkey p\nidle 2\n"
      "alt\nidle 1\nkey f\nkey n\nidle 2\n"
      "key Enter\nidle 2\n"
      "type \"LOGO        \"\nkey Enter\nidle 2\n"
      "key Tab\nkey Enter\nidle 2\n"  // the replace question, answered OK
      "textdump failed.txt\n"
      "key Enter\nidle 2\n"
      "alt\nidle 1\nkey f\nkey x\nidle 2\n"
      "textdump asked.txt\n"
      "key Tab\nkey Enter\nexpect-exit 0\n",  // No: exit without saving
      {"--program", "IK.QVP"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(text("failed.txt").find("The image could not be saved."), std::string::npos) << text("failed.txt");
  EXPECT_NE(text("asked.txt").find("The image has changed. Save the changes?"), std::string::npos) << text("asked.txt");
  EXPECT_TRUE(fs::is_directory(folder_.path / "LOGO.IKI"));
  for (const auto& entry : fs::directory_iterator(folder_.path))
    EXPECT_EQ(entry.path().extension().string().find(".$"), std::string::npos) << entry.path();
}

// A start-up name with a drive and a folder relative to it is completed with that drive's current folder
// at start-up: after Save As has made another folder current and been cancelled, F10 still writes the
// image where it was read.
TEST_F(QvpProgram, DriveRelativeStartupNameKeepsItsFolder) {
  ASSERT_EQ(run(changeAndExitSaving("LOGO        "), {"--program", "IK.QVP"}).code, 0);
  fs::create_directory(folder_.path / "SUB");
  fs::rename(folder_.path / "LOGO.IKI", folder_.path / "SUB" / "LOGO.IKI");
  const auto before = fs::file_size(folder_.path / "SUB" / "LOGO.IKI");
  const hosttest::Result r = run(
      "idle 5\ntextdump opened.txt\nclick 324 230\nidle 2\n"  // the line the image starts with
      "alt\nidle 1\nkey e\nkey o\nidle 2\n"
      "alt\nidle 1\nkey e\nkey p\nidle 2\n"
      "alt\nidle 1\nkey f\nkey v\nidle 2\nkey Esc\nidle 2\n"
      "key F10\nidle 2\ntextdump saved.txt\n"
      "alt\nidle 1\nkey f\nkey x\nexpect-exit 0\n",
      {"--program", "IK.QVP", "--", "C:SUB\\LOGO"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.err << text("saved.txt");
  EXPECT_NE(text("opened.txt").find("LOGO.IKI"), std::string::npos) << text("opened.txt");
  EXPECT_EQ(text("saved.txt").find("could not be saved"), std::string::npos) << text("saved.txt");
  EXPECT_GT(fs::file_size(folder_.path / "SUB" / "LOGO.IKI"), before);  // the pasted copy is in it
  EXPECT_FALSE(fs::exists(folder_.path / "SUB" / "SUB"));
}

// Choose Font opens with the current typeface and size highlighted, before either list is entered.
TEST_F(QvpProgram, ChooseFontOpensOnTheCurrentFaceAndSize) {
  const auto r = run("idle 5\nalt\nidle 1\nkey t\nidle 2\nkey f\nidle 5\nshot font.png\nkey Esc\nidle 2\n"
                     "alt\nidle 1\nkey f\nkey x\nexpect-exit 0\n",
                     {"--program", "IK.QVP"});
  ASSERT_EQ(r.code, 0) << r.err;
  const lyt::Screen shot = lyt::readScreen(folder_.path / "font.png");
  ASSERT_GT(shot.width, 0);
  // The lists' rows 13 to 18: faces from column 11, 28 wide; sizes from column 44, 4 wide. A highlighted
  // row is mostly not paper.
  for (const auto& [column, width] : {std::pair{11, 28}, std::pair{44, 4}}) {
    int highlighted = 0;
    for (int row = 13; row <= 18; ++row) {
      const int x = (column - 1) * 8, y = (row - 1) * 16;
      highlighted += shot.countIn(0xFFFFFF, x, y, x + 8 * width - 1, y + 15) < 8 * width * 16 / 4;
    }
    EXPECT_EQ(highlighted, 1) << "the list at column " << column;
  }
}

}  // namespace
