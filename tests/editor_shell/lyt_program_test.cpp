// The layout editor run as a user runs it: under the machine host, headless, driven by scripts. Each
// case pins what the screen shows (text dumps and pixel probes), the exit code, and the documents it
// leaves, read back with `ikdoc dump`.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::Session;
using lyt::kExit;
using lyt::menu;
using lyt::saveAs;

constexpr unsigned kPaper = 0xFFFFFF, kInk = 0x000000, kYellow = 0xFFFF55, kLightBlue = 0x5555FF;

// A document of `pages` pages, each with one frame, built by ikdoc in the session's folder.
void buildDocument(Session& s, const std::string& name, int pages) {
  std::string description;
  for (int p = 1; p <= pages; ++p) description += "page\n  frame " + std::to_string(p) + " box=1440,1440,10799,14399\n";
  description += "story 1 frames=1";
  for (int p = 2; p <= pages; ++p) description += "," + std::to_string(p);
  description += "\n  paragraph \"Text.\"\n";
  hosttest::writeFile(s.work.path / "doc.txt", description);
  ASSERT_EQ(s.ikdoc({"build", "doc.txt", name}), 0);
}

using lyt::count;

TEST(LytProgram, StartScreenShowsTheFrameAndAltFxEndsWithNoWorkingFile) {
  Session s;
  std::filesystem::create_directory(s.work.path / "tmp");
  s.hostOptions = {"--drive", "T=" + (s.work.path / "tmp").string()};
  const auto r = s.run("idle 3\ntextdump start.txt\nshot start.png\n" + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string screen = s.text("start.txt");
  EXPECT_NE(screen.find("Press ALT to choose commands."), std::string::npos) << screen;
  EXPECT_NE(screen.find("File  Edit  Text  Page  Objects  Options  Help"), std::string::npos);
  EXPECT_NE(screen.find("UNTITLED.IKD"), std::string::npos);
  EXPECT_NE(screen.find("Page  1"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(s.work.path / "tmp")) << "the working file is left in T:";

  const lyt::Screen shot = lyt::readScreen(s.work.path / "start.png");
  ASSERT_EQ(shot.width, 640);
  struct Probe {
    const char* what;
    int x, y;
    unsigned colour;
  } probes[] = {
      {"menu bar", 300, 8, kYellow},
      {"toolbox: the outline left of cell 1", 31, 30, kInk},
      {"toolbox: the paper of cell 1", 33, 21, kPaper},
      {"work area", 300, 300, kPaper},
      {"vertical scroll bar track", 632, 300, kLightBlue},
      {"horizontal scroll bar track", 300, 457, kLightBlue},
      {"separator line", 625, 300, kInk},
      {"corner box outline", 625, 460, kInk},
  };
  for (const Probe& p : probes) EXPECT_EQ(shot.pixel(p.x, p.y), p.colour) << p.what;
  // Ticks on both rulers, and the start frame's dotted left edge inside the 1080-twip margin.
  const auto inkIn = [&](int x1, int y1, int x2, int y2) { return shot.countIn(kInk, x1, y1, x2, y2); };
  EXPECT_GT(inkIn(20, 54, 600, 68), 100) << "horizontal ruler";
  EXPECT_GT(inkIn(0, 70, 14, 440), 50) << "vertical ruler";
  EXPECT_GT(inkIn(74, 140, 80, 440), 100) << "the start frame's edge";
  EXPECT_EQ(inkIn(100, 140, 600, 440), 0) << "the page holds nothing else";
}

TEST(LytProgram, EachMissingStartUpFileIsReportedAndEndsWithFour) {
  struct Case {
    std::vector<const char*> removed;
    const char* display;
    const char* message;
  } cases[] = {
      {{"IK.INI"}, "vga16", "File 'IK.INI' not located!"},
      {{"IK.RES"}, "vga16", "File 'IK.RES' not located!"},
      {{"IK.ICO", "IK.ICC"}, "vga16", "File 'IK.ICO' not located!"},
      {{"IK.ICO"}, "mono", "File 'IK.ICO' not located!"},
      {{"IK.PAT"}, "vga16", "File 'IK.PAT' not located!"},
      {{"IK.CUR"}, "vga16", "File 'IK.CUR' not located!"},
      {{"POSTSCRP.PRD"}, "vga16", "POSTSCRP.PRD cannot be loaded"},
      {{"IF.LST"}, "vga16", "IF.LST cannot be read"},
  };
  for (const Case& c : cases) {
    Session s;
    for (const char* name : c.removed) std::filesystem::remove(s.program / name);
    s.hostOptions = {"--display", c.display};
    const auto r = s.run("idle 2\ntextdump box.txt\nkey Enter\nexpect-exit 4\n");
    EXPECT_EQ(r.code, 4) << c.removed[0] << ": " << r.err;
    EXPECT_NE(s.text("box.txt").find(c.message), std::string::npos) << c.removed[0] << ":\n" << s.text("box.txt");
  }
}

// A start-up file that is there but cannot be used is named as damaged: the colour icons on a colour
// display, the one-colour icons on a monochrome one.
TEST(LytProgram, EachDamagedStartUpFileIsNamedAndEndsWithFour) {
  struct Case {
    const char* damaged;
    const char* display;
  } cases[] = {{"IK.ICC", "vga16"}, {"IK.ICO", "mono"}, {"IK.PAT", "vga16"}};
  for (const Case& c : cases) {
    Session s;
    std::filesystem::remove(s.program / c.damaged);
    std::ofstream(s.program / c.damaged) << "damaged";
    s.hostOptions = {"--display", c.display};
    const auto r = s.run("idle 2\ntextdump box.txt\nkey Enter\nexpect-exit 4\n");
    EXPECT_EQ(r.code, 4) << c.damaged << ": " << r.err;
    const std::string message = std::string("File '") + c.damaged + "' of the program folder is damaged!";
    EXPECT_NE(s.text("box.txt").find(message), std::string::npos) << c.damaged << ":\n" << s.text("box.txt");
  }
}

TEST(LytProgram, NoVideoDriverIsReportedOnTheConsole) {
  Session s;
  s.hostOptions = {"--no-video-driver"};
  const auto r = s.run("key Enter\nexpect-exit 4\n");
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_NE(r.out.find("Video Device Driver not Present!"), std::string::npos) << r.out;
}

// Every menu by Alt and its letter and by a click on its title: its items and the first help line.
TEST(LytProgram, EveryMenuOpensByKeyboardAndByMouseAndEscClosesIt) {
  struct Case {
    char letter;
    int titleX;
    const char* first;
    const char* last;
    const char* help;
  } menus[] = {
      {'F', 40, "New...", "Exit", "Creates new Inkstead document."},
      {'E', 88, "Undo Move", "Show Clipboard", "Reverse the last drawing action."},
      {'T', 136, "Choose Font...", "Paragraph Spacing...", "Select font style, size, and attributes."},
      {'P', 184, "Zoom In", "Insert Header or Footer", "Work in enlarged mode."},
      {'O', 240, "Bring to Front     CTRL+F", "Object Specs...", "Bring selection to the front."},
      {'n', 312, "Rulers", "Colors...", "Hide or display rulers."},
      {'H', 376, "Using Help...", "Guided Tour...", "An introduction to the Help capabilities."},
  };
  std::string script;
  for (const Case& m : menus) {
    script += std::string("alt\nkey ") + m.letter + "\nidle 5\ntextdump key-" + m.letter + ".txt\nkey Esc\nidle 2\n";
    script += "click " + std::to_string(m.titleX) + " 8\nidle 5\ntextdump mouse-" + m.letter + ".txt\nkey Esc\nidle 2\n";
  }
  script += "textdump closed.txt\n" + kExit + "expect-exit 0\n";
  Session s;
  const auto r = s.run(script);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const Case& m : menus) {
    for (const char* how : {"key-", "mouse-"}) {
      const std::string screen = s.text(std::string(how) + m.letter + ".txt");
      EXPECT_NE(screen.find(m.first), std::string::npos) << how << m.letter << ":\n" << screen;
      EXPECT_NE(screen.find(m.last), std::string::npos) << how << m.letter;
      EXPECT_NE(screen.find(m.help), std::string::npos) << how << m.letter;
    }
  }
  const std::string closed = s.text("closed.txt");
  EXPECT_EQ(closed.find("New..."), std::string::npos) << closed;
  EXPECT_NE(closed.find("Press ALT to choose commands."), std::string::npos);
}

// The File New dialog: layout 2 (Right), 3 pages typed into the page count, OK; then Save As.
std::string fileNewThreePagesLayoutTwo() {
  return menu('F', 'n') + "key Right\nkey Shift+Tab\nkey Shift+Tab\nidle 1\nkey Backspace\ntype \"3\"\nkey Enter\nidle 3\n" +
         "textdump sample.txt\nkey Esc\nidle 3\ntextdump new.txt\n";
}

TEST(LytProgram, FileNewThreePagesLayoutTwoSavesTheChainedColumns) {
  Session s;
  const auto r = s.run(fileNewThreePagesLayoutTwo() + saveAs("NEWS") + "textdump saved.txt\n" + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("sample.txt").find("The layout sample: press a key or click to go on."), std::string::npos);
  EXPECT_NE(s.text("saved.txt").find("NEWS.IKD"), std::string::npos);
  const std::string doc = s.dump("NEWS.IKD");
  EXPECT_EQ(count(doc, "page\n"), 3) << doc;
  // Page 1: the head band across the top above two columns; pages 2 and 3: two columns.
  EXPECT_NE(doc.find("frame 1 box=1080,1080,11160,2880"), std::string::npos) << doc;
  EXPECT_NE(doc.find("frame 2 box=1080,3060,"), std::string::npos) << doc;
  EXPECT_EQ(count(doc, "name=\"TEMPLATE RECTANGLE\""), 7);
  EXPECT_NE(doc.find("story 1 frames=1\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("story 2 frames=2,3,4,5,6,7\n"), std::string::npos) << doc;
}

// The layout sample is taken off the page with its list entry: typing into a column and stepping to the
// next page writes the page, and the saved document holds the text and no sample picture. The freed
// sample used to stay in the page's list, so that every page write failed with 674.
TEST(LytProgram, TypingIntoANewTwoColumnDocumentThenSteppingPageAndSaving) {
  Session s;
  const auto r = s.run(fileNewThreePagesLayoutTwo() + "click 83 35\nidle 2\nclick 200 300\nidle 2\n" +
                       "type \"Hello club\"\nidle 40\nclick 47 35\nidle 3\nkey F4\nidle 3\ntextdump stepped.txt\n" +
                       saveAs("CLUB") + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string stepped = s.text("stepped.txt");
  EXPECT_EQ(stepped.find("cannot be written"), std::string::npos) << stepped;
  EXPECT_NE(stepped.find("Page  2"), std::string::npos) << stepped;
  const std::string doc = s.dump("CLUB.IKD");
  EXPECT_NE(doc.find("paragraph \"Hello club\""), std::string::npos) << doc;
  EXPECT_EQ(count(doc, "bitmap"), 0) << doc;
  EXPECT_EQ(count(doc, "name=\"TEMPLATE RECTANGLE\""), 7) << doc;
}

TEST(LytProgram, CloseOfAChangedDocumentAsksAndEscKeepsIt) {
  Session s;
  buildDocument(s, "DOC.IKD", 3);
  // Snap to Grids changes the document; Close asks; Esc keeps it; Close again, No (Tab from Yes): untitled.
  const auto r = s.run(menu('n', 'g') + menu('F', 'c') + "textdump ask.txt\nkey Esc\nidle 3\ntextdump kept.txt\n" +
                           menu('F', 'c') + "key Tab\nkey Enter\nidle 5\ntextdump closed.txt\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("ask.txt").find("Save the changes?"), std::string::npos) << s.text("ask.txt");
  EXPECT_NE(s.text("kept.txt").find("DOC.IKD"), std::string::npos);
  EXPECT_NE(s.text("closed.txt").find("UNTITLED.IKD"), std::string::npos) << s.text("closed.txt");
  EXPECT_EQ(count(s.dump("DOC.IKD"), "page\n"), 3);
}

TEST(LytProgram, SaveAndOpenRoundTripThroughNewPage) {
  Session s;
  buildDocument(s, "DOC.IKD", 3);
  // New Page after the last page (the dialog offers page 4), F10 saves; the next run opens the file
  // with File Open (the selector highlights the only document) and steps to page 4.
  auto r = s.run(menu('P', 'n') + "key Enter\nidle 3\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n", {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(count(s.dump("DOC.IKD"), "page\n"), 4) << s.dump("DOC.IKD");
  r = s.run(menu('F', 'o') + "key Enter\nidle 5\nkey F4\nkey F4\nkey F4\nidle 3\ntextdump last.txt\n" + kExit +
            "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("last.txt").find("DOC.IKD"), std::string::npos) << s.text("last.txt");
  EXPECT_NE(s.text("last.txt").find("Page  4"), std::string::npos) << s.text("last.txt");
}

TEST(LytProgram, AFailedSaveKeepsTheEditsAndExitAsksAgain) {
  Session s;
  buildDocument(s, "DOC.IKD", 3);
  const std::string before = hosttest::readFile(s.work.path / "DOC.IKD");
  s.environment = {"IK_FAIL_WRITES=C:\\"};
  // F10 fails; Exit asks, Yes fails again and the editor stays; Exit, No ends it.
  const auto r = s.run(menu('P', 'n') + "key Enter\nidle 3\nkey F10\nidle 5\ntextdump failed.txt\nkey Enter\nidle 3\n" + kExit +
                           "key Enter\nidle 5\nkey Enter\nidle 5\ntextdump stayed.txt\n" + kExit + "key Tab\nkey Enter\nexpect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("failed.txt").find("could not be written"), std::string::npos) << s.text("failed.txt");
  EXPECT_NE(s.text("stayed.txt").find("DOC.IKD"), std::string::npos) << s.text("stayed.txt");
  EXPECT_EQ(hosttest::readFile(s.work.path / "DOC.IKD"), before);
}

TEST(LytProgram, PageSteppingStopsAtBothEndsAndAThirtyThirdPageIsRefused) {
  Session s;
  buildDocument(s, "DOC.IKD", 3);
  auto r = s.run("key F3\nidle 2\ntextdump first.txt\nkey F4\nkey F4\nkey F4\nidle 2\ntextdump last.txt\n" + menu('P', 'x') +
                     "textdump back.txt\n" + kExit + "key Tab\nkey Enter\nexpect-exit 0\n",
                 {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("first.txt").find("Page  1"), std::string::npos);
  EXPECT_NE(s.text("last.txt").find("Page  3"), std::string::npos) << s.text("last.txt");
  EXPECT_NE(s.text("back.txt").find("Page  2"), std::string::npos) << s.text("back.txt");

  buildDocument(s, "FULL.IKD", 32);
  r = s.run(menu('P', 'n') + "textdump refused.txt\nkey Enter\nidle 3\n" + kExit + "expect-exit 0\n", {"FULL.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("refused.txt").find("Only 32 pages allowed per document!"), std::string::npos)
      << s.text("refused.txt");
}

TEST(LytProgram, PageAndOptionsItemsTakeEffect) {
  Session s;
  buildDocument(s, "DOC.IKD", 3);
  const auto r = s.run(menu('P', 'i') + "alt\nkey P\nidle 5\ntextdump zoomed.txt\nkey Esc\nidle 2\n" + menu('P', 'a') +
                           menu('n', 'r') + "shot norulers.png\n" + menu('n', 't') + "shot notoolbox.png\n" + menu('n', 'g') +
                           "alt\nkey n\nidle 5\ntextdump options.txt\nkey Esc\nidle 2\n" +
                           // New Page at place 1 of 3: four pages, and the document still asks to be saved.
                           menu('P', 'n') + "key Shift+Tab\nidle 1\nkey Backspace\ntype \"1\"\nkey Enter\nidle 3\n" +
                           "textdump inserted.txt\n" + kExit + "textdump ask.txt\nkey Enter\nexpect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string zoomed = s.text("zoomed.txt");
  EXPECT_NE(zoomed.find("•Zoom In"), std::string::npos) << zoomed;
  EXPECT_EQ(zoomed.find("•Actual Size"), std::string::npos);
  const std::string options = s.text("options.txt");
  EXPECT_NE(options.find(" Rulers"), std::string::npos);
  EXPECT_EQ(options.find("•Rulers"), std::string::npos) << options;
  EXPECT_EQ(options.find("•Toolbox"), std::string::npos);
  EXPECT_NE(options.find("•Snap to Grids"), std::string::npos);
  EXPECT_EQ(lyt::readScreen(s.work.path / "norulers.png").pixel(300, 60), kPaper) << "the ruler is still shown";
  EXPECT_EQ(lyt::readScreen(s.work.path / "notoolbox.png").pixel(31, 30), kPaper) << "the toolbox is still shown";
  EXPECT_NE(s.text("ask.txt").find("Save the changes?"), std::string::npos) << s.text("ask.txt");
  const std::string doc = s.dump("DOC.IKD");
  EXPECT_EQ(count(doc, "page\n"), 4) << doc;
  EXPECT_NE(doc.find("page\n  frame 4 box=1080,1080"), std::string::npos) << "the new page is not first:\n" << doc;
}

}  // namespace

namespace {

constexpr std::size_t kIniDocumentFolderAt = 236;  // IK.INI's document folder, 64 bytes

// The start document of the command line: a name completed from the document folder (C:\ in the shipped
// IK.INI), ".IKD" tried after a name without one, "+" the newest document, a host path taken to its
// drive (a folder outside every drive, its name with a space, mapped to a drive of its own); a name that
// cannot be opened (or a host name with no DOS name) gives message 200 and an untitled start.
TEST(LytProgram, TheCommandLineNamesTheStartDocument) {
  struct Case {
    const char* argument;
    const char* title;
    bool refused;
  } cases[] = {
      {"DOC", "C:\\DOC.IKD", false},
      {"+", "NEWER.IKD", false},
      {"HOST", "C:\\DOC.IKD", false},  // the session folder's own path to DOC.IKD
      {"OUTSIDE", "D:\\DOC.IKD", false},  // a folder no drive holds, with a space in its name
      {"F:DOC", "F:\\DOC.IKD", false},  // a drive with no folder: its current folder, the root
      {"REPORT.TXT", "UNTITLED.IKD", true},
      {"LONG", "UNTITLED.IKD", true},  // a host name that is no DOS name is not cut into another
  };
  for (const Case& c : cases) {
    Session s;
    buildDocument(s, "DOC.IKD", 1);
    buildDocument(s, "NEWER.IKD", 1);
    std::filesystem::last_write_time(s.work.path / "DOC.IKD",
                                     std::filesystem::last_write_time(s.work.path / "NEWER.IKD") - std::chrono::hours(1));
    std::filesystem::copy_file(s.work.path / "DOC.IKD", s.work.path / "Long Document Name.IKD");
    const std::filesystem::path outside = s.work.path.parent_path() / (s.work.path.filename().string() + " outside");
    std::filesystem::create_directory(outside);
    std::filesystem::copy_file(s.work.path / "DOC.IKD", outside / "DOC.IKD", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directory(s.work.path / "f");
    std::filesystem::copy_file(s.work.path / "DOC.IKD", s.work.path / "f" / "DOC.IKD");
    s.hostOptions = {"--drive", "F=" + (s.work.path / "f").string()};
    const std::string name = c.argument;
    const std::string argument = name == "HOST"      ? (s.work.path / "DOC.IKD").string()
                                 : name == "LONG"    ? (s.work.path / "Long Document Name.IKD").string()
                                 : name == "OUTSIDE" ? (outside / "DOC.IKD").string()
                                                     : name;
    const auto r = s.run(std::string("idle 3\ntextdump start.txt\n") + (c.refused ? "key Enter\nidle 3\n" : "") +
                             "textdump title.txt\n" + kExit + "expect-exit 0\n",
                         {argument});
    EXPECT_EQ(r.code, 0) << c.argument << ": " << r.err;
    const std::string title = s.text("title.txt");
    EXPECT_NE(title.substr(0, title.find('\n')).find(c.title), std::string::npos) << c.argument << ":\n" << title;
    EXPECT_EQ(s.text("start.txt").find("The document cannot be opened") != std::string::npos, c.refused) << c.argument;
    std::filesystem::remove_all(outside);
  }
  // With no document folder in IK.INI a bare name is looked for in the current folder (C:), not in the
  // program folder.
  {
    Session s;
    buildDocument(s, "DOC.IKD", 1);
    std::string ini = hosttest::readFile(s.program / "IK.INI");
    ini.replace(kIniDocumentFolderAt, 64, 64, '\0');
    std::filesystem::remove(s.program / "IK.INI");
    hosttest::writeFile(s.program / "IK.INI", ini);
    const auto r = s.run("idle 3\ntextdump title.txt\n" + kExit + "expect-exit 0\n", {"DOC"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(s.text("title.txt").find("C:\\DOC.IKD"), std::string::npos) << s.text("title.txt");
  }
  // Beside "@" (a resume record's path) a document name is not taken: the two paths stay apart.
  Session s;
  buildDocument(s, "DOC.IKD", 1);
  const auto r = s.run("idle 3\ntextdump title.txt\n" + kExit + "expect-exit 0\n", {"@RESUME.R$$", "DOC.IKD"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("title.txt").find("UNTITLED.IKD"), std::string::npos) << s.text("title.txt");
}

}  // namespace

namespace {

std::string clearedName(const std::string& name) {
  std::string keys;
  for (int i = 0; i < 12; ++i) keys += "key Del\n";
  return keys + "type \"" + name + "\"\nkey Enter\nidle 5\n";
}

// File New: Landscape (a click on its check box) turns Letter to 15840 x 12240; the custom page refuses
// nine columns at the columns field with message 1251 and shows the dialog again.
TEST(LytProgram, FileNewLandscapeAndTheCustomPageChecks) {
  Session s;
  const auto r = s.run(menu('F', 'n') + "click 220 295\nidle 2\nkey Enter\nidle 5\n" + menu('F', 'a') + clearedName("WIDE") +
                           menu('F', 'n') + "key Tab\nkey Tab\nkey Enter\nidle 5\ntextdump custom.txt\n" +
                           "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nidle 1\nkey Backspace\ntype \"9\"\nkey Enter\nidle 5\n" +
                           "textdump refused.txt\nkey Enter\nidle 5\ntextdump again.txt\nkey Esc\nidle 5\n" + kExit +
                           "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.dump("WIDE.IKD").find("page-width=15840 page-height=12240"), std::string::npos) << s.dump("WIDE.IKD");
  EXPECT_NE(s.text("custom.txt").find("Custom Page"), std::string::npos) << s.text("custom.txt");
  EXPECT_NE(s.text("refused.txt").find("A number is out of range"), std::string::npos) << s.text("refused.txt");
  EXPECT_NE(s.text("again.txt").find("Custom Page"), std::string::npos) << s.text("again.txt");
}

// A document whose header names a driver that is not a bare file name (or is missing) opens after warning
// 661 with the printer of IK.INI, and is then changed: F10 stores the IK.INI driver.
TEST(LytProgram, ADocumentsDriverMustBeABareNameThatLoads) {
  for (const char* driver : {"..\\\\EVIL.PRD", "MISSING.PRD"}) {
    Session s;
    ASSERT_EQ(s.build(std::string("document driver=\"") + driver +
                                                    "\"\npage\n  frame 1 box=1440,1440,10799,14399\nstory 1 frames=1\n"
                                                    "  paragraph \"Text.\"\n"), 0);
    const auto r = s.run("idle 3\ntextdump warn.txt\nkey Shift+Tab\nkey Enter\nidle 5\nkey F10\nidle 5\n" + kExit +
                             "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << driver << ": " << r.err;
    EXPECT_NE(s.text("warn.txt").find("is missing. Use the IK.INI printer?"), std::string::npos) << s.text("warn.txt");
    EXPECT_NE(s.dump("DOC.IKD").find("driver=\"POSTSCRP.PRD\""), std::string::npos) << driver << ": " << s.dump("DOC.IKD");
  }
}

// New Page with the copy layout (Left from layout 1 wraps to it): the page is copied after the current
// one, its text frames turned into plain boxes.
TEST(LytProgram, NewPageCopiesThePageWithPlainBoxes) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,14399\n  rectangle box=2016,2016,3006,3006\n"
                      "story 1 frames=1\n  paragraph \"Text.\"\n"), 0);
  const auto r = s.run(menu('P', 'n') + "key Left\nkey Enter\nidle 5\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n", {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string doc = s.dump("DOC.IKD");
  EXPECT_EQ(count(doc, "page\n"), 2) << doc;
  const std::string second = doc.substr(doc.find("page\n", doc.find("page\n") + 1));
  EXPECT_EQ(second.find("frame "), second.find("frame 1 flags")) << "a frame was copied:\n" << doc;
  EXPECT_EQ(count(second.substr(0, second.find("story")), "rectangle box="), 2) << doc;
}

}  // namespace

namespace {

// Open Template opens a template as an untitled document with the printer of IK.INI: F10 then runs Save
// As, and the template file stays as it was.
TEST(LytProgram, OpenTemplateGivesAnUntitledDocumentWithTheUsersPrinter) {
  Session s;
  ASSERT_EQ(s.build("document driver=\"HPLASER.PRD\"\npage\n  frame 1 box=1440,1440,10799,14399\n"
                                               "story 1 frames=1\n  paragraph \"Dear reader,\"\n", "LETTER.IKT", "tpl.txt"), 0);
  const std::string before = hosttest::readFile(s.work.path / "LETTER.IKT");
  const auto r = s.run(menu('F', 'e') + "key Enter\nidle 5\ntextdump opened.txt\nkey F10\nidle 5\n" +
                       "textdump saveas.txt\n" + clearedName("MINE") + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("opened.txt").find("UNTITLED.IKD"), std::string::npos) << s.text("opened.txt");
  EXPECT_NE(s.text("saveas.txt").find("Save a Document"), std::string::npos) << s.text("saveas.txt");
  const std::string mine = s.dump("MINE.IKD");
  EXPECT_NE(mine.find("driver=\"POSTSCRP.PRD\""), std::string::npos) << mine;
  EXPECT_NE(mine.find("Dear reader,"), std::string::npos) << mine;
  EXPECT_EQ(hosttest::readFile(s.work.path / "LETTER.IKT"), before);
}

}  // namespace

namespace {

// A press on a toolbox cell does nothing until the release; the cell under the release runs: pressed on
// the Pointer (cell 1), released over Link Frames (cell 10), the Link Frames prompt shows. A release off
// the toolbox runs nothing. The Pointer tool puts the menu prompt back.
TEST(LytProgram, TheToolUnderTheReleaseRuns) {
  Session s;
  const auto r = s.run("drag 48 35 354 35\nidle 2\ntextdump link.txt\nclick 48 35\nidle 2\ntextdump pointer.txt\n"
                       "drag 82 35 300 300\nidle 2\ntextdump off.txt\nclick 82 35\nidle 2\ntextdump text.txt\n" +
                       kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto status = [&](const char* name) {
    const std::string t = s.text(name);
    return t.substr(t.rfind('\n', t.size() - 2) + 1);
  };
  EXPECT_NE(status("link.txt").find("Link Frames: click the frame the text starts in."), std::string::npos)
      << s.text("link.txt");
  EXPECT_NE(status("pointer.txt").find("Press ALT to choose commands."), std::string::npos) << status("pointer.txt");
  EXPECT_NE(status("off.txt").find("Press ALT to choose commands."), std::string::npos) << status("off.txt");
  EXPECT_NE(status("text.txt").find("Text: click in a text frame"), std::string::npos) << status("text.txt");
}

}  // namespace

namespace {

// The memory checks of the start-up: below 90 KB of conventional memory the console report and exit 4;
// below 142 KB dialog 252 and the run goes on; no expanded, extended or swap memory at all: dialog 251 and
// exit 4.
TEST(LytProgram, TheMemoryChecksOfTheStartUp) {
  struct Case {
    std::vector<std::string> environment;
    const char* text;
    bool onConsole;
    int exit;
  } cases[] = {
      {{"IK_CON_KB=80"}, "Insufficient Memory to run Inkstead!", true, 4},
      {{"IK_CON_KB=130"}, "Little conventional memory is free.", false, 0},
      {{"IK_EMS_KB=0", "IK_EXT_KB=0", "IK_DISK_FREE=0"}, "No expanded, extended or swap memory is free.", false, 4},
  };
  for (const Case& c : cases) {
    Session s;
    s.environment = c.environment;
    const std::string end = c.exit == 0 ? kExit + "expect-exit 0\n" : "expect-exit 4\n";
    const auto r = s.run("idle 2\ntextdump box.txt\nkey Enter\n" + end);
    EXPECT_EQ(r.code, c.exit) << c.text << ": " << r.err;
    const std::string shown = c.onConsole ? r.out : s.text("box.txt");
    EXPECT_NE(shown.find(c.text), std::string::npos) << c.text << ":\n" << shown;
  }
}

}  // namespace

namespace {

// File New's five page sizes, each chosen by a click on its button (rows 3-7 of the dialog).
TEST(LytProgram, FileNewPageSizes) {
  struct Case {
    int button;
    const char* header;  // ikdoc's words for the sizes that differ from Letter
  } cases[] = {
      {0, nullptr},
      {1, "page-width=10440 page-height=15120"},
      {2, "page-height=20160"},
      {3, "page-width=15840 page-height=20160"},
      {4, "page-width=11906 page-height=16838"},
  };
  for (const Case& c : cases) {
    Session s;
    const int y = (6 + 3 + c.button - 1) * 16 + 8;
    const auto r = s.run(menu('F', 'n') + "click 150 " + std::to_string(y) + "\nidle 2\nkey Enter\nidle 5\n" + menu('F', 'a') +
                         clearedName("SIZED") + kExit + "expect-exit 0\n");
    ASSERT_EQ(r.code, 0) << c.button << ": " << r.err;
    const std::string doc = s.dump("SIZED.IKD");
    const std::string head = doc.substr(0, doc.find('\n'));
    if (c.header == nullptr) {
      EXPECT_EQ(head.find("page-"), std::string::npos) << head;
    } else {
      EXPECT_NE(head.find(c.header), std::string::npos) << c.button << ": " << head;
    }
  }
}

}  // namespace

namespace {

// When no working file can be written for the untitled document, the start-up ends with 1.
TEST(LytProgram, NoUntitledDocumentEndsWithOne) {
  Session s;
  s.environment = {"IK_FAIL_WRITES=T:\\"};
  const auto r = s.run("idle 2\ntextdump box.txt\nkey Enter\nexpect-exit 1\n");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(s.text("box.txt").find("No working file can be made for a new document."), std::string::npos)
      << s.text("box.txt");
}

}  // namespace

namespace {

// File Open refuses a file that is no document (a text named .IKD, a truncated document) with its
// message, and the editor goes on with an untitled document of its own that types and saves.
TEST(LytProgram, OpenRefusesWhatIsNoDocument) {
  Session s;
  buildDocument(s, "DOC.IKD", 2);
  hosttest::writeFile(s.work.path / "TEXT.IKD", "Hello, this is text.\r\n");
  hosttest::writeFile(s.work.path / "CUT.IKD", hosttest::readFile(s.work.path / "DOC.IKD").substr(0, 1500));
  // The selector lists CUT.IKD, DOC.IKD, TEXT.IKD with the first one highlighted.
  const auto r = s.run(menu('F', 'o') + "key Down\nkey Down\nkey Enter\nidle 5\ntextdump text.txt\nkey Enter\nidle 3\n" +
                       menu('F', 'o') + "key Enter\nidle 5\ntextdump cut.txt\nkey Enter\nidle 5\n" +
                       "textdump after.txt\ntype \"After the damage\"\nidle 2\n" + saveAs("KEPT") + kExit +
                       "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("text.txt").find("This file is not an Inkstead document or template."), std::string::npos)
      << s.text("text.txt");
  EXPECT_NE(s.text("cut.txt").find("The document is damaged: it cannot be opened."), std::string::npos)
      << s.text("cut.txt");
  EXPECT_NE(s.text("after.txt").find("UNTITLED.IKD"), std::string::npos) << s.text("after.txt");
  EXPECT_NE(s.dump("KEPT.IKD").find("paragraph \"After the damage\""), std::string::npos) << s.dump("KEPT.IKD");
}

}  // namespace
