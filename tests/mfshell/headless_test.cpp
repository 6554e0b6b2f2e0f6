// mfshell under the machine host, driven by headless scripts: a whole conversion pass with edited
// settings saved over the preset, the converter's exit codes as the user sees them, damaged or missing
// presets and message files. A stand-in converter in the kit's folder (P:) records how it was called
// and exits with the number in its output name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/host_process.h"

namespace {

namespace fs = std::filesystem;
using hosttest::readFile;
using hosttest::writeFile;

class Front : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_ = work_.path / "KIT";
    fs::create_directories(kit_);
    fs::create_directories(work_.path / "TMP");
    fs::create_directories(work_.path / "DRAW");
    fs::create_directories(work_.path / "OUT");
    for (const char* name : {"mfconv.msg", "FULLPAGE.CFG", "HALFPAGE.CFG", "QUARTER.CFG", "LANDSCAP.CFG",
                             "TRANSPAR.CFG", "LIGHTEN.CFG"})
      fs::copy_file(hosttest::programDir() + "/" + name, kit_ / name);
    fs::copy_file(std::string(IK_TEST_DIR) + "/fake_mfconv", kit_ / "mfconv");
    writeFile(work_.path / "DRAW" / "A.CGM", "a");
    writeFile(work_.path / "DRAW" / "B.CGM", "b");
  }

  hosttest::Result run(const std::string& script) {
    writeFile(work_.path / "script.txt", script);
    return hosttest::host(work_.path, {"--headless", "--script", "script.txt", "--program", "mfshell", "--drive",
                                       "P=" + kit_.string(), "--drive", "T=" + (work_.path / "TMP").string()})();
  }
  std::string dump(const std::string& name) { return readFile(work_.path / name); }
  std::vector<std::string> leftInTemp() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work_.path / "TMP")) names.push_back(e.path().filename().string());
    return names;
  }

  hosttest::TempFolder work_;
  fs::path kit_;
};

// The answer to a message that waits for a key: the keyboard is drained before and after the key is read,
// and each drain's poll would take the next scripted key, so an empty poll stands on either side.
std::string answer(const std::string& key, const std::string& before = "") {
  return before + "idle 1\nkey " + key + "\nidle 1\n";
}

// Title, start prompt, then the first item of the main menu.
const std::string kToMenu = "key x\nidle 1\n" + answer("Enter");
constexpr const char* kSourceB =
    "key Enter\n"
    "key Backspace\nkey Backspace\nkey Backspace\ntype \"C:\\DRAW\"\nkey Enter\n"
    "key Down\nkey Enter\n";

// The drawings are looked for in the folder the user started in (C:), not among the program's files.
TEST_F(Front, TheSourceFolderIsTheStartFolder) {
  const hosttest::Result result = run(kToMenu + "key Enter\ntextdump source.txt\nkey Esc\nkey Esc\nexpect-exit 0\n");
  ASSERT_TRUE(result.exited) << result.err;
  const std::string screen = dump("source.txt");
  EXPECT_NE(screen.find("C:\\"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("P:\\"), std::string::npos) << screen;
}

TEST_F(Front, EditedSettingsReachTheConverterAndThePreset) {
  const std::string script = kToMenu + kSourceB +
                             "key Enter\n"                      // preset 1, full page
                             "key Down\nkey Enter\n"            // change the settings
                             "textdump dialog.txt\n"
                             "key Down\nkey Down\n"             // to the width
                             "type \"8.25\"\n"
                             "key F1\ntextdump cm.txt\nkey F1\n"  // centimetres and back
                             "key F10\n"
                             "key Down\nkey Space\nkey F10\n"   // the second option, rotation
                             "key Enter\n"                      // save over the preset
                             "key Down\nkey Enter\n"            // convert
                             "key Backspace\nkey Backspace\nkey Backspace\ntype \"C:\\OUT\\PIC\"\nkey Enter\n"
                             "textdump after.txt\n"
                             "key Esc\n"
                             "expect-exit 0\n";
  const hosttest::Result result = run(script);
  ASSERT_TRUE(result.exited) << result.err;
  ASSERT_EQ(result.code, 0) << result.err << result.out;

  EXPECT_NE(dump("dialog.txt").find("Picture width         7.500 inches"), std::string::npos) << dump("dialog.txt");
  EXPECT_NE(dump("dialog.txt").find("Picture length        10.00 inches"), std::string::npos);
  EXPECT_NE(dump("cm.txt").find("Picture width         20.96 cm    "), std::string::npos) << dump("cm.txt");

  const std::string settings =
      "/* Full page: 7.5 x 10 inches at 300 dots per inch. */\n"
      "BGColor 64; \nDrawColor 0; \nImageWidth 2475; \nImageLength 3000; \nRotate90; ";
  const std::string call = dump("CALL.TXT");
  ASSERT_FALSE(call.empty()) << result.out;
  EXPECT_TRUE(call.starts_with("P:\\MFCONV\n/T:\\")) << call;
  EXPECT_NE(call.find(".$$$\nC:\\DRAW\\B.CGM\nC:\\OUT\\PIC.TIF\n--- configuration\n" + settings), std::string::npos)
      << call;
  EXPECT_EQ(readFile(kit_ / "FULLPAGE.CFG"), settings);
  EXPECT_TRUE(leftInTemp().empty());
  for (const auto& e : fs::directory_iterator(kit_)) EXPECT_NE(e.path().extension(), ".$$$");
  // Back at the main menu once the converter reported success.
  EXPECT_NE(dump("after.txt").find("Convert a CGM drawing"), std::string::npos) << dump("after.txt");
}

// One pass per exit code, with the preset as it is; the box or message each code shows.
TEST_F(Front, ConverterExitCodesAsTheUserSeesThem) {
  struct Case {
    const char* output;
    std::vector<std::string> shown;
    bool keywordStep = false;
    bool leftOutStep = false;  // the elements the converter left out follow the box
  };
  const std::string warning = "The conversion finished with a warning.";
  const std::string failure = "The conversion did not succeed.";
  const std::vector<Case> cases = {
      {"C3", {warning, "There was not enough memory."}},
      {"C9", {warning, "Elements of the drawing came out of order."}},
      {"C10", {warning, "The drawing holds elements that are not converted."}, false, true},
      {"C12", {warning, "No configuration was found; defaults were used."}},
      {"C66", {"The configuration holds an error"}, true},
      {"C128", {failure, "The drawing ends before its picture is complete."}},
      {"C130", {failure, "The CGM drawing was not found."}},
      {"C137", {failure, "Elements of the drawing came out of order."}},
      {"C138", {failure, "The drawing holds elements that are not converted."}},  // real-number coordinates
      {"C190", {"unknown code 62."}},
      {"KILL", {failure}},
  };
  std::string script = kToMenu + kSourceB +
                       "key Enter\nkey Enter\n"  // preset 1 as it is
                       "key Backspace\nkey Backspace\nkey Backspace\ntype \"C:\\OUT\\C0\"\nkey Enter\n"
                       "textdump zero.txt\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    script += "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n";  // menu, folder, file, preset, as it is
    script += "type \"" + std::string(cases[i].output) + "\"\nkey Enter\n";
    const std::string shot = "textdump code" + std::to_string(i) + ".txt\n";
    if (cases[i].keywordStep) script += answer("F10", shot) + answer("Enter", "textdump keyword.txt\n");
    else if (cases[i].leftOutStep) script += answer("Enter", shot) + answer("Enter", "textdump left.txt\n");
    else script += answer("Enter", shot);
  }
  script += "key Esc\nexpect-exit 0\n";
  const hosttest::Result result = run(script);
  ASSERT_TRUE(result.exited) << result.err;
  ASSERT_EQ(result.code, 0) << result.err << result.out;

  EXPECT_NE(dump("zero.txt").find("Convert a CGM drawing"), std::string::npos) << dump("zero.txt");
  EXPECT_EQ(dump("zero.txt").find("conversion"), std::string::npos);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string screen = dump("code" + std::to_string(i) + ".txt");
    for (const std::string& text : cases[i].shown) EXPECT_NE(screen.find(text), std::string::npos) << cases[i].output << "\n" << screen;
  }
  EXPECT_NE(dump("keyword.txt").find("statement number 2."), std::string::npos) << dump("keyword.txt");
  EXPECT_NE(dump("left.txt").find("Not converted: 2 elements: class 5 id 37, class 1 id 1."), std::string::npos)
      << dump("left.txt");
  EXPECT_TRUE(leftInTemp().empty()) << "the report file is removed";
  EXPECT_NE(dump("CALL.TXT").find("C:\\OUT\\KILL.TIF"), std::string::npos);
}

TEST_F(Front, ConverterMissingFromTheProgramFolder) {
  fs::remove(kit_ / "mfconv");
  const std::string script = kToMenu + kSourceB +
                             "key Enter\nkey Enter\n"
                             "key Enter\n"  // the output folder C:\ as it is
                             + answer("Enter", "textdump missing.txt\n") + "key Esc\nexpect-exit 0\n";
  const hosttest::Result result = run(script);
  ASSERT_EQ(result.code, 0) << result.err;
  const std::string screen = dump("missing.txt");
  EXPECT_NE(screen.find("The conversion did not succeed."), std::string::npos) << screen;
  EXPECT_NE(screen.find("The converter is not in the program folder."), std::string::npos) << screen;
}

TEST_F(Front, AnOutputNameTooLongForDosIsNamedAndNotCut) {
  const std::string script = kToMenu + kSourceB +
                             "key Enter\nkey Enter\n"
                             "key Backspace\nkey Backspace\nkey Backspace\ntype \"C:\\OUT\\DRAWING-FINAL.TIF\"\nkey Enter\n" +
                             answer("Enter", "textdump long.txt\n") + "textdump again.txt\nkey Esc\nkey Esc\nexpect-exit 0\n";
  const hosttest::Result result = run(script);
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(dump("long.txt").find("The name DRAWING-FINAL.TIF does not fit DOS"), std::string::npos) << dump("long.txt");
  EXPECT_NE(dump("again.txt").find("Enter the folder for the TIFF picture"), std::string::npos) << dump("again.txt");
  EXPECT_FALSE(fs::exists(work_.path / "CALL.TXT")) << "the converter was not started";
}

TEST_F(Front, BadPresetsEndThePassWithTheirMessage) {
  fs::remove(kit_ / "HALFPAGE.CFG");
  writeFile(kit_ / "QUARTER.CFG", "BGColor 64;\nImageWidth 123456789;\nImageLength 1500;\n");
  const std::string script = kToMenu + kSourceB +
                             "key Down\nkey Enter\n"  // preset 2, missing
                             "key Down\nkey Enter\n"  // change the settings
                             + answer("Enter", "textdump missing.txt\n") +
                             "textdump menu.txt\n"
                             "key Enter\nkey Enter\nkey Enter\n"
                             "key Down\nkey Down\nkey Enter\n"  // preset 3, damaged
                             "key Down\nkey Enter\n"
                             + answer("Enter", "textdump damaged.txt\n") + "key Esc\nexpect-exit 0\n";
  const hosttest::Result result = run(script);
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(dump("missing.txt").find("The preset HALFPAGE.CFG cannot be read."), std::string::npos) << dump("missing.txt");
  EXPECT_NE(dump("menu.txt").find("Convert a CGM drawing"), std::string::npos);
  EXPECT_NE(dump("damaged.txt").find("Bad preset line: ImageWidth 123456789; ..."), std::string::npos)
      << dump("damaged.txt");
  EXPECT_TRUE(leftInTemp().empty());
  EXPECT_FALSE(fs::exists(work_.path / "CALL.TXT"));
}

TEST_F(Front, MessageFileMissingOrDamaged) {
  struct Case {
    const char* name;
    std::string content;  // empty: no file
    std::string message;
  };
  const std::string good = readFile(kit_ / "mfconv.msg");
  const Case cases[] = {
      {"missing", "", "\n\tCould not find the \".msg\" file.\n"},
      {"cut in its table", good.substr(0, good.size() - 1), "\n\tError reading \".msg\" (msg table).\n"},
  };
  for (const Case& c : cases) {
    fs::remove(kit_ / "mfconv.msg");
    if (!c.content.empty()) writeFile(kit_ / "mfconv.msg", c.content);
    const hosttest::Result result = run("expect-exit 1\n");
    EXPECT_EQ(result.code, 1) << c.name << result.err;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << c.name << result.out;
  }
}

// The real converter of the program folder: a drawing from plotutils converts with edited settings into
// a TIFF picture that libtiff reads; a file that is not a CGM drawing is reported as such.
TEST_F(Front, RealConverterWithEditedSettingsAndAFileThatIsNoDrawing) {
  const fs::path converter = fs::path(hosttest::programDir()) / "mfconv";
  if (!fs::exists(converter) || !fs::exists("/usr/bin/graph") || !fs::exists("/usr/bin/tiffinfo"))
    GTEST_SKIP() << "needs mfconv in the program folder, graph and tiffinfo";
  fs::remove(kit_ / "mfconv");
  fs::copy_file(converter, kit_ / "mfconv");
  fs::remove(work_.path / "DRAW" / "A.CGM");
  fs::remove(work_.path / "DRAW" / "B.CGM");
  hosttest::writeFile(work_.path / "points.txt", "0 0\n1 1\n2 0\n");
  hosttest::Run graph;
  graph.program = "/usr/bin/graph";
  graph.arguments = {"-T", "cgm", "points.txt"};
  graph.folder = work_.path;
  graph.environment = {"CGM_MAX_VERSION=1"};
  ASSERT_EQ(graph().code, 0);
  fs::rename(work_.path / "stdout.txt", work_.path / "DRAW" / "LINE.CGM");
  writeFile(work_.path / "DRAW" / "BAD.CGM", "this is no drawing");

  const std::string toOutput = "key Backspace\nkey Backspace\nkey Backspace\ntype \"C:\\OUT\"\nkey Enter\n";
  const std::string script = kToMenu +
                             "key Enter\n"
                             "key Backspace\nkey Backspace\nkey Backspace\ntype \"C:\\DRAW\"\nkey Enter\n"
                             "key Down\nkey Enter\n"            // LINE.CGM
                             "key Down\nkey Enter\n"            // preset 2, half page
                             "key Down\nkey Enter\n"            // change the settings
                             "key F10\nkey F10\n"               // values and options as they are
                             "key Down\nkey Enter\n" +          // convert without saving
                             toOutput +
                             "textdump converted.txt\n"
                             "key Enter\nkey Enter\nkey Enter\n"  // BAD.CGM
                             "key Enter\nkey Enter\nkey Enter\n"  // preset 1 as it is, C:\OUT\ again
                             + answer("Enter", "textdump bad.txt\n") + "key Esc\nexpect-exit 0\n";
  const hosttest::Result result = run(script);
  ASSERT_EQ(result.code, 0) << result.err << result.out;
  EXPECT_NE(dump("converted.txt").find("Convert a CGM drawing"), std::string::npos) << dump("converted.txt") << result.out;
  ASSERT_TRUE(fs::exists(work_.path / "OUT" / "LINE.TIF")) << result.out;
  hosttest::Run info;
  info.program = "/usr/bin/tiffinfo";
  info.arguments = {"OUT/LINE.TIF"};
  info.folder = work_.path;
  const hosttest::Result read = info();
  EXPECT_EQ(read.code, 0) << read.err;
  EXPECT_NE(read.out.find("Image Width: 2250 Image Length: 1500"), std::string::npos) << read.out;
  EXPECT_EQ(read.err, "");
  EXPECT_NE(dump("bad.txt").find("The file is not a CGM drawing."), std::string::npos) << dump("bad.txt") << result.out;
  EXPECT_TRUE(leftInTemp().empty());
}

TEST_F(Front, EscapeAtTheStartPromptEndsAtOnce) {
  const hosttest::Result result = run("key x\nidle 1\ntextdump start.txt\nidle 1\nkey Esc\nexpect-exit 0\n");
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(dump("start.txt").find("Press any key to begin, or Esc to leave."), std::string::npos) << dump("start.txt");
  EXPECT_EQ(dump("start.txt").find("Convert a CGM drawing"), std::string::npos);
}

}  // namespace
