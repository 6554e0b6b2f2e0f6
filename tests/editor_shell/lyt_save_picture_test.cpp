// File > Save As Picture in IK.LYT under the machine host: the dragged box of the screen written as a 1-bit
// PCX file, read back by netpbm's pcxtoppm and by the editor's own Import Picture, and compared with the
// screenshot taken before; Shift moving the box; the replace question; failed writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::kExit;
using lyt::Session;

// A 1-bit picture, true for white.
struct Picture {
  int width = 0, height = 0;
  std::vector<bool> white;
  bool operator==(const Picture&) const = default;
};

// pcxtoppm's reading of a file of the session's folder.
Picture pcxtoppm(Session& s, const std::string& file) {
  hosttest::Run run;
  run.program = "/usr/bin/pcxtoppm";
  run.arguments = {file};
  run.folder = s.work.path;
  const hosttest::Result r = run();
  Picture p;
  int maxval = 0, used = 0;
  if (r.code != 0 || std::sscanf(r.out.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) != 3) return {};
  const std::size_t at = static_cast<std::size_t>(used) + 1;
  if (r.out.size() < at + 3 * static_cast<std::size_t>(p.width) * p.height) return {};
  for (int i = 0; i < p.width * p.height; ++i) {
    const std::size_t px = at + 3 * static_cast<std::size_t>(i);
    p.white.push_back(r.out[px] != 0 || r.out[px + 1] != 0 || r.out[px + 2] != 0);
  }
  return p;
}

// The machine's palette (platform/host/machine.cpp): a screen pixel's first bit plane is bit 0 of its
// colour number.
constexpr unsigned kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xFFFFFF,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

bool firstPlane(unsigned rgb) {
  for (int i = 0; i < 16; ++i)
    if (kPalette[i] == rgb) return (i & 1) != 0;
  ADD_FAILURE() << "colour " << std::hex << rgb << " is not in the palette";
  return false;
}

Picture crop(const lyt::Screen& screen, int x, int y, int width, int height) {
  Picture p{width, height, {}};
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) p.white.push_back(firstPlane(screen.pixel(column, row)));
  return p;
}

// The editor's bitmap block as the dump shows it: width, height, then rows of whole bytes, 1 white.
std::string bitmapHex(const Picture& p) {
  std::string out;
  char two[3];
  auto put = [&](int byte) {
    std::snprintf(two, sizeof two, "%02X", byte);
    out += two;
  };
  put(p.width & 0xFF), put(p.width >> 8), put(p.height & 0xFF), put(p.height >> 8);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; x += 8) {
      int byte = 0;
      for (int b = 0; b < 8; ++b) byte = byte << 1 | (x + b >= p.width || p.white[static_cast<std::size_t>(y * p.width + x + b)]);
      put(byte);
    }
  return out;
}

// A patterned box and a sloped line: the area between (100, 120) and (300, 260) holds parts of both.
const std::string kDocument = "page\n  rectangle box=1440,1440,4320,2880 fill=1 pattern=55AA33CC0F0FF0F0\n"
                              "  line box=1440,3600,5760,4320\n";

// File > Save As Picture (Alt F u) and a drag over the page view.
std::string savePicture(const std::string& drag) { return "alt\nkey F\nidle 5\nkey u\nidle 5\n" + drag + "idle 5\n"; }
std::string drag(int x1, int y1, int x2, int y2) {
  return "drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " + std::to_string(y2) + "\n";
}
// The file selector's name field (it has the focus, the cursor before the default name) cleared and
// typed, then OK.
std::string named(const std::string& name) {
  std::string keys;
  for (int i = 0; i < 12; ++i) keys += "key Del\n";
  return keys + "type \"" + name + "\"\nkey Enter\nidle 10\n";
}

const std::string kPointerAway = "move 620 460\nidle 5\n";

TEST(LytSavePicture, TheBoxOfTheScreenBecomesAOneBitPcxThatReadsBackAsShown) {
  Session s;
  ASSERT_EQ(s.build(kDocument), 0);
  // The box dragged from its bottom-right corner and then from its top-left one; a name typed with
  // another extension; the first file imported back through Import Picture (Alt F i, the file list's
  // only "P"), saved with F10.
  const auto r = s.run(kPointerAway + "shot before.png\n" + savePicture(drag(300, 260, 100, 120)) + "textdump selector.txt\n" +
                           named("PICTURE.BMP") + savePicture(drag(100, 120, 300, 260)) + named("SECOND.PCX") +
                           "alt\nkey F\nidle 5\nkey i\nidle 5\ntype \"P\"\nkey Enter\nidle 10\nkey F10\nidle 5\n" + kExit +
                           "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string selector = s.text("selector.txt");
  EXPECT_NE(selector.find("Save Picture"), std::string::npos) << selector;
  EXPECT_NE(selector.find("[UNTITLED.PCX"), std::string::npos) << selector;
  EXPECT_FALSE(lyt::fs::exists(s.work.path / "PICTURE.BMP"));

  const std::string file = s.text("PICTURE.PCX");
  ASSERT_GE(file.size(), 128u);
  EXPECT_EQ(file.substr(0, 4), std::string("\x0A\x02\x01\x01", 4)) << "version 2, run-length, 1 bit";
  EXPECT_EQ(file[65], 1) << "one plane";
  EXPECT_EQ(file.substr(66, 2), std::string("\x1A\x00", 2)) << "26 bytes a line for 201 pixels";

  const Picture saved = pcxtoppm(s, "PICTURE.PCX");
  const Picture shown = crop(lyt::readScreen(s.work.path / "before.png"), 100, 120, 201, 141);
  EXPECT_EQ(saved.width, 201);
  EXPECT_EQ(saved.height, 141);
  EXPECT_TRUE(saved == shown) << "pcxtoppm of the file differs from the screen";
  int black = 0;
  for (bool w : shown.white) black += !w;
  EXPECT_GT(black, 1000) << "the area holds the box's pattern and the line";
  EXPECT_EQ(s.text("SECOND.PCX"), file) << "the box dragged the other way is the same area";

  // Import Picture read the file back into a bitmap object of the same pixels.
  const std::string dump = s.dump();
  const std::size_t at = dump.find("name=\"PICTURE.PCX\"");
  ASSERT_NE(at, std::string::npos) << dump.substr(0, 400);
  const std::size_t data = dump.find("data=", at);
  ASSERT_NE(data, std::string::npos);
  const std::string expected = bitmapHex(saved);
  EXPECT_EQ(dump.substr(data + 5, expected.size()), expected);
}

// Shift held moves the box, its size kept, and the view's edge stops it: the vertical ruler ends at
// x = 15, so the view begins at 16.
TEST(LytSavePicture, ShiftMovesTheBoxWithinThePageView) {
  struct Case {
    const char* what;
    int toX, toY;  // where the pointer goes with Shift held, from (200, 180)
    int left, top; // the area saved, 51 x 31
  } cases[] = {
      {"moved by the pointer", 260, 230, 210, 200},
      {"held at the view's left edge", 0, 200, 16, 170},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_EQ(s.build(kDocument), 0);
    const std::string press = "move 150 150\ndown\nmove 170 160\nmove 200 180\nhold Shift\nmove " + std::to_string(c.toX) +
                              " " + std::to_string(c.toY) + "\nup\nrelease Shift\n";
    const auto r = s.run(kPointerAway + "shot before.png\n" + savePicture(press) + named("MOVED.PCX") + kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    const Picture saved = pcxtoppm(s, "MOVED.PCX");
    EXPECT_EQ(saved.width, 51) << c.what;
    EXPECT_EQ(saved.height, 31) << c.what;
    EXPECT_TRUE(saved == crop(lyt::readScreen(s.work.path / "before.png"), c.left, c.top, 51, 31)) << c.what;
  }
}

// Grid dots are switched off while the area is saved, and shown again after.
TEST(LytSavePicture, GridDotsAreNotSaved) {
  Session s;
  ASSERT_EQ(s.build("document grid-flags=1 grid-size=360\npage\n"), 0);
  const auto r = s.run(kPointerAway + "shot before.png\n" + savePicture(drag(300, 300, 400, 380)) + named("GRID.PCX") +
                           kPointerAway + "shot after.png\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const lyt::Screen before = lyt::readScreen(s.work.path / "before.png");
  const Picture shown = crop(before, 300, 300, 101, 81);
  int dots = 0;
  for (bool w : shown.white) dots += !w;
  EXPECT_GT(dots, 0) << "the area shows grid dots";
  const Picture saved = pcxtoppm(s, "GRID.PCX");
  ASSERT_EQ(saved.white.size(), 101u * 81u);
  EXPECT_EQ(saved.white, std::vector<bool>(101 * 81, true)) << "an empty page without its dots";
  EXPECT_EQ(lyt::readScreen(s.work.path / "after.png").rgb, before.rgb) << "the dots are back";
}

// OK in the replace question (Cancel has the focus).
const std::string kReplace = "key Tab\nidle 2\nkey Enter\nidle 10\n";

// An existing picture is replaced only after the question; Esc there goes back to the file selector.
// A write that fails says so and leaves the old file whole, or no file, and no temporary file behind.
// Esc before any box is drawn ends the command without the file selector.
TEST(LytSavePicture, ReplaceQuestionAndFailedWritesKeepTheOldFile) {
  const std::string old = "an older picture";
  struct Case {
    const char* what;
    bool existing;
    const char* failWrites;  // IK_FAIL_WRITES, or ""
    std::string keys;        // after the drag
    bool replaced;           // the file is the new picture
    const char* shown;       // in the text dump after the keys, or ""
  } cases[] = {
      {"replaced after the question", true, "", named("PICTURE.PCX") + "textdump asked.txt\n" + kReplace, true, ""},
      {"Esc at the question, then Cancel", true, "",
       named("PICTURE.PCX") + "key Esc\nidle 5\ntextdump shown.txt\nkey Esc\nidle 5\n", false, "Save Picture"},
      {"a failed write over a file", true, "C:\\", named("PICTURE.PCX") + kReplace + "textdump shown.txt\nkey Enter\nidle 5\n",
       false, "Unable to save picture!"},
      {"a failed write of a new file", false, "C:\\", named("PICTURE.PCX") + "textdump shown.txt\nkey Enter\nidle 5\n", false,
       "Unable to save picture!"},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_EQ(s.build(kDocument), 0);
    if (c.existing) hosttest::writeFile(s.work.path / "PICTURE.PCX", old);
    if (*c.failWrites != 0) s.environment.push_back(std::string("IK_FAIL_WRITES=") + c.failWrites);
    const auto r = s.run(savePicture(drag(100, 120, 300, 260)) + c.keys + kExit + "expect-exit 0\n", {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    if (c.existing && c.replaced) {
      EXPECT_NE(s.text("asked.txt").find("PICTURE.PCX"), std::string::npos) << s.text("asked.txt");
      EXPECT_EQ(pcxtoppm(s, "PICTURE.PCX").width, 201) << c.what;
    } else if (c.existing) {
      EXPECT_EQ(s.text("PICTURE.PCX"), old) << c.what;
    } else {
      EXPECT_FALSE(lyt::fs::exists(s.work.path / "PICTURE.PCX")) << c.what;
    }
    if (*c.shown != 0) {
      EXPECT_NE(s.text("shown.txt").find(c.shown), std::string::npos) << c.what << ":\n" << s.text("shown.txt");
    }
    for (const auto& entry : lyt::fs::directory_iterator(s.work.path))
      EXPECT_NE(entry.path().extension(), ".$$$") << c.what << ": " << entry.path();
  }

  Session s;
  ASSERT_EQ(s.build(kDocument), 0);
  const auto r = s.run(savePicture("key Esc\nidle 5\n") + "textdump shown.txt\n" + kExit + "expect-exit 0\n", {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.text("shown.txt").find("Save Picture"), std::string::npos) << s.text("shown.txt");
  EXPECT_NE(s.text("shown.txt").find("Press ALT"), std::string::npos) << s.text("shown.txt");
}

}  // namespace
