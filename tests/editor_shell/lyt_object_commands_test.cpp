// The Objects menu's commands on the selected object, as a user runs them in IK.LYT under the machine
// host: Scale Object, Object Specs, Flip and Rotate Object, Restore (Ctrl held in a drag), Align, Match Size, and the toolbox's Line Style and Fill Pattern. Turned and
// mirrored bitmaps are checked against netpbm's pamflip. Each case ends with F10 and Alt F x; `ikdoc dump` of the saved file shows the boxes.
//
// The document is a Letter page at the normal view: 18 twips a pixel, page point (0, 0) at screen
// (-16, 69), so twips t on x lie at screen t / 18 - 16 and on y at t / 18 + 69.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::kExit;
using lyt::Session;

using lyt::kSaveAndExit;

void build(Session& s, const std::string& objects) { ASSERT_EQ(s.build("page\n" + objects), 0); }

// F9 on the object under (x, y) with `percent` typed; the screen after it is kept in msg.txt and an
// error box, when one is expected, closed.
std::string scaleScript(int x, int y, const std::string& percent, bool refused) {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\nidle 2\nkey F9\nidle 5\ntype \"" + percent +
         "\"\nkey Enter\nidle 5\ntextdump msg.txt\n" + (refused ? "key Enter\nidle 2\n" : "") + kSaveAndExit;
}

TEST(LytObjectCommands, ScaleObjectByPercent) {
  struct Case {
    const char* object;
    int x, y;
    const char* percent;
    const char* saved;    // the object line after the command
    const char* message;  // in the error box, or "" for none
  } cases[] = {
      // 161 view units wide and 81 high: 50 % gives 80 and 40, truncated; 99.9 is taken as 99.
      {"rectangle box=1440,1440,4320,2880", 100, 170, "50", "rectangle box=1440,1440,2862,2142", ""},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "150", "rectangle box=1440,1440,5760,3600", ""},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "99.9", "rectangle box=1440,1440,4284,2862", ""},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "0", "rectangle box=1440,1440,4320,2880",
       "cannot be scaled by that amount"},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "-50", "rectangle box=1440,1440,4320,2880",
       "cannot be scaled by that amount"},
      // At the right edge 150 % would pass the page.
      {"rectangle box=8640,1440,11520,2880", 600, 170, "150", "rectangle box=8640,1440,11520,2880",
       "cannot be scaled by that amount"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, std::string("  ") + c.object + "\n");
    const auto r = s.run(scaleScript(c.x, c.y, c.percent, *c.message != 0), {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.percent << ": " << r.err;
    EXPECT_EQ(s.pageObjects(), std::string(c.saved) + "\n") << c.object << " " << c.percent;
    const std::string shown = s.text("msg.txt");
    if (*c.message != 0) EXPECT_NE(shown.find(c.message), std::string::npos) << c.percent << ": " << shown;
    else EXPECT_EQ(shown.find("scaled"), std::string::npos) << c.percent << ": " << shown;
  }
  // A line is refused before the dialog.
  Session s;
  build(s, "  line box=1440,5760,4320,5760\n");
  const auto r = s.run("click 100 389\nidle 2\nkey F9\nidle 5\ntextdump msg.txt\nkey Enter\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("msg.txt").find("Lines cannot be scaled."), std::string::npos) << s.text("msg.txt");
  EXPECT_EQ(s.pageObjects(), "line box=1440,5760,4320,5760\n");
}

// The toolbox cells: 4 rectangle, 8 Line Style, 9 Fill Pattern.
std::string tool(int cell) { return "click " + std::to_string(32 + 34 * (cell - 1) + 16) + " 35\n"; }

// Line Style at row 5, column 15: the width samples 1-4 at (165, 194 + 32 (n - 1)), the choices A, B, C
// at (250, 200), (250, 232), (250, 264).
std::string widthSample(int n) { return "click 165 " + std::to_string(194 + 32 * (n - 1)) + "\nidle 2\n"; }
std::string lineChoice(char c) { return "click 250 " + std::to_string(200 + 32 * (c - 'A')) + "\nidle 2\n"; }

TEST(LytObjectCommands, LineStyleSetsTheSelectedObjectOrThePen) {
  struct Case {
    const char* what;
    const char* select;
    std::string choose;
    const char* saved;
  } cases[] = {
      {"a box takes colour, style and width", "click 100 170\nidle 2\n", lineChoice('C') + widthSample(4) + "key Enter\nidle 3\n",
       "rectangle box=1440,1440,4320,2880 line-style=43690 width=4\nrounded box=1440,3600,4320,5040\n"},
      // A rounded rectangle keeps its width.
      {"a rounded box keeps its width", "click 100 300\nidle 2\n", lineChoice('B') + widthSample(3) + "key Enter\nidle 3\n",
       "rectangle box=1440,1440,4320,2880\nrounded box=1440,3600,4320,5040 colour=42\n"},
      {"Esc changes nothing", "click 100 170\nidle 2\n", lineChoice('C') + widthSample(4) + "key Esc\nidle 3\n",
       "rectangle box=1440,1440,4320,2880\nrounded box=1440,3600,4320,5040\n"},
      // With nothing selected the choice is the pen of the next object.
      {"the pen", "", lineChoice('C') + widthSample(2) + "key Enter\nidle 3\n" + tool(4) + "drag 300 300 380 360\nidle 2\n",
       "rectangle box=1440,1440,4320,2880\nrounded box=1440,3600,4320,5040\n"
       "rectangle box=5688,4158,7128,5238 line-style=43690 width=2\n"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, "  rectangle box=1440,1440,4320,2880\n  rounded box=1440,3600,4320,5040\n");
    const auto r = s.run(std::string(c.select) + tool(8) + "idle 5\n" + c.choose + kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_EQ(s.pageObjects(), c.saved) << c.what;
  }
}

std::string hexOfFile(const std::string& path, std::size_t at, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(256, '\0');
  in.read(bytes.data(), 256);
  std::string out;
  for (std::size_t i = at; i < at + n; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(bytes[i]));
    out += two;
  }
  return out;
}

TEST(LytObjectCommands, FillPatternTakesIkPatsBytesAndRefusesLines) {
  const std::string pat = hosttest::programDir() + "/IK.PAT";
  struct Case {
    const char* what;
    const char* keys;
    std::string saved;
  } cases[] = {
      {"the fifth pattern", "key Right\nkey Right\nkey Right\nkey Right\nkey Enter\nidle 3\n",
       "rectangle box=1440,1440,4320,2880 fill=1 pattern=" + hexOfFile(pat, 32, 8) + "\n"},
      // Left on the first swatch wraps to the thirty-second.
      {"wrapping", "key Left\nkey Enter\nidle 3\n",
       "rectangle box=1440,1440,4320,2880 fill=1 pattern=" + hexOfFile(pat, 248, 8) + "\n"},
      {"Esc", "key Right\nkey Esc\nidle 3\n", "rectangle box=1440,1440,4320,2880\n"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, "  rectangle box=1440,1440,4320,2880\n");
    const auto r = s.run("click 100 170\nidle 2\n" + tool(9) + "idle 5\n" + c.keys + kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_EQ(s.pageObjects(), c.saved) << c.what;
  }
  Session s;
  build(s, "  line box=1440,5760,4320,5760\n");
  const auto r = s.run("click 100 389\nidle 2\n" + tool(9) + "idle 5\ntextdump msg.txt\nkey Enter\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("msg.txt").find("Lines cannot be filled."), std::string::npos) << s.text("msg.txt");
}

// "Open a Pattern" with a file of two patterns replaces only those two: the first box, on pattern 3,
// steps back to the file's second; the second box, also on pattern 3, still finds it in the table.
TEST(LytObjectCommands, AShortPatternFileReplacesOnlyThePatternsItHolds) {
  Session s;
  hosttest::writeFile(s.program / "TWO.PAT", std::string("\x11\x22\x33\x44\x55\x66\x77\x88\x01\x02\x03\x04\x05\x06\x07\x08", 16));
  build(s, "  rectangle box=1440,1440,4320,2880 pattern=55AA55AA55AA55AA\n"
           "  rectangle box=1440,3600,4320,5040 pattern=55AA55AA55AA55AA\n");
  const auto r = s.run("click 100 170\nidle 2\n" + tool(9) + "idle 5\nclick 290 328\nidle 5\ntype \"TWO.PAT\"\nkey Enter\nidle 5\n"
                       "key Left\nkey Enter\nidle 3\nclick 100 300\nidle 2\n" + tool(9) + "idle 5\nkey Enter\nidle 3\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880 fill=1 pattern=0102030405060708\n"
                             "rectangle box=1440,3600,4320,5040 fill=1 pattern=55AA55AA55AA55AA\n");
}

// A 1-bit picture as rows of 0 (paper) and 1 (ink), and its forms: a plain PBM and the hex of the
// editor's bitmap block (width, height, then rows of whole bytes, a 1 bit paper).
using Picture = std::vector<std::vector<int>>;

std::string plainPbm(const Picture& p) {
  std::string out = "P1\n" + std::to_string(p[0].size()) + " " + std::to_string(p.size()) + "\n";
  for (const auto& row : p) {
    for (int v : row) out += v ? "1 " : "0 ";
    out += "\n";
  }
  return out;
}

Picture readPlainPbm(const std::string& text) {
  std::istringstream in(text);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  Picture p(static_cast<std::size_t>(h), std::vector<int>(static_cast<std::size_t>(w)));
  for (auto& row : p)
    for (int& v : row) {
      char c = ' ';
      while (in >> c && c != '0' && c != '1') {}
      v = c == '1';
    }
  return p;
}

std::string bitmapHex(const Picture& p) {
  const int w = static_cast<int>(p[0].size()), h = static_cast<int>(p.size());
  std::string out;
  char two[3];
  auto put = [&](int byte) {
    std::snprintf(two, sizeof two, "%02X", byte);
    out += two;
  };
  put(w & 0xFF), put(w >> 8), put(h & 0xFF), put(h >> 8);
  for (const auto& row : p)
    for (int x = 0; x < w; x += 8) {
      int byte = 0xFF;
      for (int b = 0; b < 8 && x + b < w; ++b)
        if (row[static_cast<std::size_t>(x + b)]) byte &= ~(0x80 >> b);
      put(byte);
    }
  return out;
}

Picture pamflip(Session& s, const Picture& p, const char* how) {
  hosttest::writeFile(s.work.path / "source.pbm", plainPbm(p));
  hosttest::Run run;
  run.program = "/usr/bin/pamflip";
  run.arguments = {how, "-plain", "source.pbm"};
  run.folder = s.work.path;
  return readPlainPbm(run().out);
}

// 13 x 5 with no symmetry, so that every turn and mirror gives another picture.
Picture testPicture() {
  Picture p(5, std::vector<int>(13));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) p[y][x] = (x * 3 + y * 5) % 7 < 2 || (x < 4 && y == 0);
  return p;
}

std::string field(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + name.size() + 2;
  return line.substr(from, line.find_first_of(" \n", from) - from);
}

// Objects menu letters: r Rotate Object, l Flip Object. The picture's box is 160 x 80 view units at
// screen (64, 149).
TEST(LytObjectCommands, TurnsAndMirrorsOfABitmapEqualPamflipsAndSetTheFlags) {
  struct Case {
    char item;
    const char* keys;
    const char* pamflip;
    const char* box;
    const char* flags;  // after the bitmap's own 0x8001
  } cases[] = {
      {'r', "key Right\n", "-cw", "1440,1440,2880,4320", "33793"},
      {'r', "key Right\nkey Right\n", "-r180", "1440,1440,4320,2880", "34817"},
      {'r', "key Left\n", "-ccw", "1440,1440,2880,4320", "35841"},
      {'l', "key Right\n", "-lr", "1440,1440,4320,2880", "33025"},
      {'l', "key Right\nkey Right\n", "-tb", "1440,1440,4320,2880", "33281"},
  };
  const Picture source = testPicture();
  for (const Case& c : cases) {
    Session s;
    build(s, "  bitmap box=1440,1440,4320,2880 data=" + bitmapHex(source) + "\n");
    const auto r = s.run("click 100 170\nidle 2\n" + lyt::menu('O', c.item) + c.keys + "key Enter\nidle 5\n" + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.pamflip << ": " << r.err;
    const std::string saved = s.pageObjects();
    // The block may end in a byte of padding of the memory manager's.
    const std::string expected = bitmapHex(pamflip(s, source, c.pamflip));
    EXPECT_EQ(field(saved, "data").substr(0, expected.size()), expected) << c.pamflip;
    EXPECT_EQ(field(saved, "box"), c.box) << c.pamflip;
    EXPECT_EQ(field(saved, "flags"), c.flags) << c.pamflip;
  }
}

// Choice 1 undoes a mirror and a flip together; a turned picture cannot be flipped nor a flipped one
// turned; Rotate from 90 back to 0 turns by 270.
TEST(LytObjectCommands, FlipAsImportedUndoesBothAndTurnsAndFlipsExcludeEachOther) {
  const Picture source = testPicture();
  {
    Session s;
    build(s, "  bitmap box=1440,1440,4320,2880 data=" + bitmapHex(source) + "\n");
    const std::string flip = lyt::menu('O', 'l');
    const auto r = s.run("click 100 170\nidle 2\n" + flip + "key Right\nkey Enter\nidle 5\n" + flip +
                             "key Right\nkey Enter\nidle 5\n" + lyt::menu('O', 'r') + "idle 2\ntextdump msg.txt\nkey Enter\nidle 2\n" +
                             // Mirrored and flipped, Flip opens on Mirrored: one step left is As Imported.
                             flip + "key Left\nkey Enter\nidle 5\n" + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(s.text("msg.txt").find("cannot be both turned and flipped"), std::string::npos) << s.text("msg.txt");
    EXPECT_EQ(s.pageObjects(), "bitmap box=1440,1440,4320,2880 data=" + bitmapHex(source) + "\n");
  }
  {
    Session s;
    build(s, "  bitmap box=1440,1440,4320,2880 data=" + bitmapHex(source) + "\n");
    const std::string rotate = lyt::menu('O', 'r');
    const auto r = s.run("click 100 170\nidle 2\n" + rotate + "key Right\nkey Enter\nidle 5\n" + lyt::menu('O', 'l') +
                             "idle 2\ntextdump msg.txt\nkey Enter\nidle 2\n" + rotate + "key Left\nkey Enter\nidle 5\n" + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(s.text("msg.txt").find("cannot be both turned and flipped"), std::string::npos) << s.text("msg.txt");
    EXPECT_EQ(s.pageObjects(), "bitmap box=1440,1440,4320,2880 data=" + bitmapHex(source) + "\n");
  }
}

// Lines turn about their start with their length; a box exchanges width and height; a box that would be
// wider than the page is refused.
TEST(LytObjectCommands, RotateLinesAndBoxes) {
  struct Case {
    const char* object;
    int x, y;
    const char* saved;
    const char* message;
  } cases[] = {
      {"line box=1800,1440,3582,1440", 100, 149, "line box=1800,1440,1800,3222 flags=1024", ""},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "rectangle box=1440,1440,2880,4320 flags=1024", ""},
      {"rectangle box=1440,1440,4320,14400", 100, 170, "rectangle box=1440,1440,4320,14400", "wider than the page"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, std::string("  ") + c.object + "\n");
    const bool refused = *c.message != 0;
    const auto r = s.run("click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nidle 2\n" + lyt::menu('O', 'r') +
                             "key Right\nkey Enter\nidle 5\ntextdump msg.txt\n" + (refused ? "key Enter\nidle 2\n" : "") + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.object << ": " << r.err;
    EXPECT_EQ(s.pageObjects(), std::string(c.saved) + "\n") << c.object;
    if (refused) {
      EXPECT_NE(s.text("msg.txt").find(c.message), std::string::npos) << s.text("msg.txt");
    }
  }
}

// A 4096 x 121 picture mirrors, but turned it would need 65540 bytes: refused, and the picture, its box
// and its flags stay as they were.
TEST(LytObjectCommands, APictureTooLargeToTurnOrDamagedIsRefusedAndLeftWhole) {
  Picture big(121, std::vector<int>(4096));
  for (int y = 0; y < 121; ++y) big[y][(y * 31) % 4096] = 1;
  Session s;
  const std::string data = bitmapHex(big);
  build(s, "  bitmap box=1440,1440,4320,2880 data=" + data + "\n");
  const auto r = s.run("click 100 170\nidle 2\n" + lyt::menu('O', 'r') + "key Right\nkey Enter\nidle 5\ntextdump msg.txt\n"
                       "key Enter\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("msg.txt").find("Insufficient memory available."), std::string::npos) << s.text("msg.txt");
  EXPECT_EQ(s.pageObjects(), "bitmap box=1440,1440,4320,2880 data=" + data + "\n");

  // A damaged bitmap (40 x 30 dots claimed, two bytes of rows) is not turned: a beep, the object as it was.
  Session d;
  build(d, "  bitmap box=1440,1440,4320,2880 data=28001E00FFFF\n");
  const auto damaged = d.run("click 100 170\nidle 2\n" + lyt::menu('O', 'r') + "key Right\nkey Enter\nidle 5\nbeeps 1\n" +
                             kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(damaged.code, 0) << damaged.err;
  EXPECT_EQ(field(d.pageObjects(), "data"), "28001E00FFFF") << d.pageObjects();
  EXPECT_EQ(field(d.pageObjects(), "box"), "1440,1440,4320,2880") << d.pageObjects();
}

// Edit Bit Image (Objects menu letter e). On the 640 x 480 screen the editor's window is 64 columns by 52
// rows of 8 x 8 cells from (80, 21); the 1:1 preview starts at (8, 21), OK covers (8, 233)-(71, 248) and
// Cancel (8, 265)-(71, 280); the vertical scroll track is x 626..639, y 33..432, the horizontal one x
// 17..606, y 450..464.
const std::string kEditBitImage = lyt::menu('O', 'e');

std::string dotCell(int column, int row) { return std::to_string(83 + 8 * column) + " " + std::to_string(24 + 8 * row); }

Picture whitePicture(int w, int h) { return Picture(static_cast<std::size_t>(h), std::vector<int>(static_cast<std::size_t>(w))); }

// A bitmap placed at its own size (not marked as resized), at screen (64, 149).
std::string placedBitmap(const Picture& p) {
  const int w = static_cast<int>(p[0].size()), h = static_cast<int>(p.size());
  return "  bitmap box=1440,1440," + std::to_string(1440 + 18 * w - 1) + "," + std::to_string(1440 + 18 * h - 1) +
         " line-style=0 data=" + bitmapHex(p) + "\n";
}

// The picture of a saved bitmap block (the data field of a dump).
Picture pictureOfHex(const std::string& hex) {
  auto byte = [&](std::size_t i) { return i * 2 + 2 <= hex.size() ? std::stoi(hex.substr(i * 2, 2), nullptr, 16) : 0xFF; };
  const int w = byte(0) | byte(1) << 8, h = byte(2) | byte(3) << 8;
  if (w <= 0 || h <= 0) return {};
  Picture p = whitePicture(w, h);
  const int rowBytes = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[y][x] = (byte(4 + static_cast<std::size_t>(y * rowBytes + x / 8)) & (0x80 >> (x % 8))) == 0;
  return p;
}

// A picture as rows of '#' (ink) and '.', for readable failures.
std::string rowsOf(const Picture& p) {
  std::string out;
  for (const auto& row : p) {
    for (int v : row) out += v ? '#' : '.';
    out += '\n';
  }
  return out;
}

// The black pixels of a screen area, `step` pixels apart (8 reads the grid's cells by their top-left pixel).
Picture pictureOnScreen(const lyt::Screen& screen, int x, int y, int w, int h, int step = 1) {
  Picture p = whitePicture(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) p[r][c] = screen.pixel(x + c * step, y + r * step) == 0;
  return p;
}

// A press on a white dot and a drag across black and white dots paints every dot it passes black, also
// those between two reports of the pointer (the drag moves 21 pixels, over two cells, at a time), and a
// second click turns one back. OK (Enter, the OK button, a click on the preview) keeps the dots and marks
// the document changed; Esc, Cancel, and Enter with the focus moved to Cancel read the page back.
TEST(LytObjectCommands, PixelEditorPaintsDotsAndOkKeepsThemWhileCancelReadsThePageBack) {
  Picture source = whitePicture(40, 30);
  source[8][6] = source[8][9] = source[8][21] = source[20][30] = 1;
  Picture edited = source;
  for (int x = 4; x <= 30; ++x) edited[8][x] = x != 7;
  struct Case {
    const char* what;
    const char* end;
    bool kept;
  } cases[] = {
      {"Enter", "key Enter\n", true},
      {"the OK button", "click 40 240\n", true},
      {"the preview", "click 40 40\n", true},
      {"Esc", "key Esc\n", false},
      {"the Cancel button", "click 40 272\n", false},
      {"Tab to Cancel and Enter", "key Tab\nkey Enter\n", false},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, placedBitmap(source));
    // After the editor a click on the empty page clears the selection, so that no handle covers the picture.
    const auto r = s.run("click 70 155\nidle 2\n" + kEditBitImage + "drag " + dotCell(4, 8) + " " + dotCell(30, 8) +
                             "\nidle 2\nclick " + dotCell(7, 8) + "\nidle 2\nshot editing.png\n" + c.end +
                             "idle 5\nclick 400 400\nidle 2\nshot after.png\n" + kExit +
                             (c.kept ? "idle 5\ntextdump ask.txt\nkey Enter\n" : "") + "expect-exit 0\n",
                         {"DOC.IKD"});
    // A change kept asks the save question at Exit; a cancelled one leaves the document unchanged, so
    // that Exit ends at once.
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    const lyt::Screen editing = lyt::readScreen(s.work.path / "editing.png");
    EXPECT_EQ(rowsOf(pictureOnScreen(editing, 8, 21, 40, 30)), rowsOf(edited)) << c.what << ": the preview";
    EXPECT_EQ(rowsOf(pictureOnScreen(editing, 80, 21, 40, 30, 8)), rowsOf(edited)) << c.what << ": the grid";
    const Picture& expected = c.kept ? edited : source;
    EXPECT_EQ(rowsOf(pictureOnScreen(lyt::readScreen(s.work.path / "after.png"), 64, 149, 40, 30)), rowsOf(expected)) << c.what;
    EXPECT_EQ(rowsOf(pictureOfHex(field(s.pageObjects(), "data"))), rowsOf(expected)) << c.what;
    if (c.kept) {
      EXPECT_NE(s.text("ask.txt").find("Save the changes?"), std::string::npos) << c.what;
    }
  }
}

// The window moves by PgDn and Ctrl+Right (a whole window), Home, the arrows, PgUp and Ctrl+Left, and the
// thumbs dragged to the end of their tracks (the last 52 rows, the last 64 columns), each followed by a
// click on a cell. A picture of the window's own size moves in none of them, nor by presses on the tracks
// beside the thumbs (nothing divides by the difference of the sizes, 0 here), so each click lands on the
// dot of its own cell.
TEST(LytObjectCommands, PixelEditorScrollsOnlyOverAPictureLargerThanTheWindow) {
  struct Step {
    const char* keys;
    int column, row;  // the cell clicked after the keys
    int x, y;         // the dot it lands on in a 150 x 120 picture
  } steps[] = {
      {"key PgDn\n", 0, 0, 0, 52},
      {"key Ctrl+Right\n", 1, 1, 65, 53},
      {"key Home\n", 2, 0, 2, 0},
      {"key Down\nkey Right\n", 0, 0, 1, 1},
      {"key PgUp\nkey Ctrl+Left\n", 4, 4, 4, 4},
      {"key Home\ndrag 632 41 632 432\n", 0, 0, 0, 68},
      {"drag 25 457 606 457\n", 1, 0, 87, 68},
      {"key Up\nkey Left\n", 0, 0, 85, 67},
  };
  for (const bool large : {true, false}) {
    const int w = large ? 150 : 64, h = large ? 120 : 52;
    Picture expected = whitePicture(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) expected[y][x] = (x * 7 + y * 3) % 11 == 0;
    Session s;
    build(s, placedBitmap(expected));
    // Held beside its thumb a press pages on, so only the picture that fits takes these.
    std::string script = "click 70 155\nidle 2\n" + kEditBitImage + (large ? "" : "click 632 400\nidle 2\nclick 300 457\nidle 2\n");
    for (const Step& step : steps) {
      script += std::string(step.keys) + "idle 2\nclick " + dotCell(step.column, step.row) + "\nidle 2\n";
      const int x = large ? step.x : step.column, y = large ? step.y : step.row;
      expected[y][x] = !expected[y][x];
    }
    const auto r = s.run(script + "shot window.png\nkey Enter\nidle 5\n" + kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << w << ": " << r.err;
    EXPECT_EQ(rowsOf(pictureOfHex(field(s.pageObjects(), "data"))), rowsOf(expected)) << w << " x " << h;
    // The last steps scrolled the grid by a dot up and left: it shows the window from (85, 67) as a
    // whole redraw would.
    const int left = large ? 85 : 0, top = large ? 67 : 0;
    Picture window = whitePicture(64, 52);
    for (int y = 0; y < 52; ++y)
      for (int x = 0; x < 64; ++x) window[y][x] = expected[top + y][left + x];
    const lyt::Screen shown = lyt::readScreen(s.work.path / "window.png");
    EXPECT_EQ(rowsOf(pictureOnScreen(shown, 80, 21, 64, 52, 8)), rowsOf(window)) << w << " x " << h << ": the grid";
    EXPECT_EQ(rowsOf(pictureOnScreen(shown, 8, 21, 64, 52)), rowsOf(window)) << w << " x " << h << ": the preview";
  }
}

// A picture shown at another size than its bitmap's is edited as shown: a 13 x 5 bitmap in a box of 161 x
// 81 view units is edited, and stored, as the 161 x 81 picture the page showed. Edit Bit Image on anything
// but one bitmap, or on a damaged one, is refused.
TEST(LytObjectCommands, PixelEditorEditsAResizedPictureAsShownAndRefusesWhatItCannotEdit) {
  {
    Session s;
    build(s, "  bitmap box=1440,1440,4320,2880 data=" + bitmapHex(testPicture()) + "\n");
    const auto r = s.run("idle 2\nshot before.png\nclick 100 170\nidle 2\n" + kEditBitImage + "click " + dotCell(0, 0) +
                             "\nidle 2\nkey Enter\nidle 5\n" + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << r.err;
    Picture shown = pictureOnScreen(lyt::readScreen(s.work.path / "before.png"), 64, 149, 161, 81);
    shown[0][0] = !shown[0][0];
    EXPECT_EQ(rowsOf(pictureOfHex(field(s.pageObjects(), "data"))), rowsOf(shown));
  }
  struct Refusal {
    std::string objects;
    const char* select;
    const char* message;
  } refusals[] = {
      {"  rectangle box=1440,1440,4320,2880\n", "click 100 170\n", "Select a bit image first."},
      {"  picture box=1440,1440,2015,2015 kind=6 path=\"C:\\LOGO.TIF\" data=" + bitmapHex(testPicture()) + "\n",
       "click 70 155\n", "Only bit images can be edited, not picture files."},
      {"  rectangle box=1440,1440,4320,2880\n  rectangle box=5760,1440,6480,1800\n",
       "click 100 170\nidle 2\nhold Shift\nclick 320 159\nrelease Shift\n", "Select only one object for this command."},
      // Shown over the whole page, the picture would need a bitmap of 74,800 bytes to be edited as shown.
      {"  bitmap box=0,0,12239,15839 data=" + bitmapHex(testPicture()) + "\n", "click 100 170\n",
       "Insufficient memory available."},
  };
  for (const Refusal& c : refusals) {
    Session s;
    build(s, c.objects);
    const auto r = s.run(std::string(c.select) + "idle 2\n" + kEditBitImage + "textdump msg.txt\nkey Enter\nidle 2\n" + kExit +
                         "expect-exit 0\n", {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.message << ": " << r.err;
    EXPECT_NE(s.text("msg.txt").find(c.message), std::string::npos) << s.text("msg.txt");
  }
  // A damaged bitmap (40 x 30 dots claimed, two bytes of rows) in a box of another size is neither scaled
  // nor edited: a beep, and the page as it was.
  Session s;
  build(s, "  bitmap box=1440,1440,4320,2880 data=28001E00FFFF\n");
  const auto r = s.run("click 100 170\nidle 2\n" + kEditBitImage + "textdump msg.txt\nbeeps 1\n" + kExit +
                       "expect-exit 0\n", {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.text("msg.txt").find("Change dots"), std::string::npos) << s.text("msg.txt");
}

// Restore: Ctrl held while the selected object is dragged a little.
std::string restoreAt(int x, int y) {
  return "hold Ctrl\ndrag " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 4) + " " +
         std::to_string(y + 4) + "\nrelease Ctrl\nidle 3\n";
}

TEST(LytObjectCommands, RestoreStraightensLinesAndSquaresBoxes) {
  struct Case {
    const char* object;
    int x, y;
    const char* saved;
  } cases[] = {
      {"line box=1440,1440,4320,1800", 100, 149, "line box=1440,1440,4320,1440"},    // wider than high: horizontal
      {"line box=1440,1440,1800,4320", 64, 200, "line box=1440,1440,1440,4320"},     // higher than wide: vertical
      {"line box=1440,1440,2880,2880", 100, 169, "line box=1440,1440,2880,2880"},    // 45 degrees: left alone
      {"rectangle box=1440,1440,4320,2880", 100, 170, "rectangle box=1440,1440,2880,2880"},  // 2 x 1 in: 1 x 1 in
  };
  for (const Case& c : cases) {
    Session s;
    build(s, std::string("  ") + c.object + "\n");
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    const auto r = s.run("click " + at + "\nidle 2\n" + restoreAt(c.x, c.y) + kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.object << ": " << r.err;
    EXPECT_EQ(s.pageObjects(), std::string(c.saved) + "\n") << c.object;
  }
}

// A bitmap turned 90 degrees and scaled to 150 % comes back, after the question, with its own bitmap,
// a box of its own size and no flags of its own.
TEST(LytObjectCommands, RestoreBringsBackATurnedScaledPicture) {
  const Picture source = testPicture();
  Session s;
  build(s, "  bitmap box=1440,1440,4320,2880 data=" + bitmapHex(source) + "\n");
  const auto r = s.run("click 100 170\nidle 2\n" + lyt::menu('O', 'r') + "key Right\nkey Enter\nidle 5\n" +
                           "key F9\nidle 5\ntype \"150\"\nkey Enter\nidle 5\n" + restoreAt(100, 170) +
                           "textdump ask.txt\nkey Tab\nkey Enter\nidle 5\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("ask.txt").find("OK to restore image to Original?"), std::string::npos) << s.text("ask.txt");
  // 13 x 5 pixels at one view unit each: 234 x 90 twips from the top-left corner.
  const std::string saved = s.pageObjects();
  EXPECT_EQ(field(saved, "box"), "1440,1440,1656,1512") << saved;
  EXPECT_EQ(field(saved, "flags"), "") << saved;
  EXPECT_EQ(field(saved, "data").substr(0, bitmapHex(source).size()), bitmapHex(source)) << saved;
}

// A text frame of one long paragraph with a 160 x 80 black picture over its left side (screen 64..223 by
// 189..268), its colours marked reversed so that Restore has something to change.
std::string wrapDocument() {
  std::string words;
  for (int n = 0; n < 120; ++n) words += (n > 0 ? " word" : "word") + std::to_string(100 + n);
  return "  frame 1 box=1440,1440,10799,5759\n  bitmap box=1440,2160,4319,3599 flags=4 data=A0005000" +
         std::string(2 * 20 * 80, '0') + "\nstory 1 frames=1\n  paragraph \"" + words + "\"\n";
}

// The composed lines of the frames in a dump.
std::string frameLines(const std::string& dump) {
  std::string out;
  for (std::size_t at = dump.find("\n    line "); at != std::string::npos; at = dump.find("\n    line ", at + 1))
    out += dump.substr(at + 1, dump.find('\n', at + 1) - at);
  return out;
}

// Object Specs' run-around switch, newly checked, wraps the frame's lines around the picture; Restore
// of the picture (after its question) clears the indents under it, and the lines are as before.
TEST(LytObjectCommands, RunAroundSetByObjectSpecsIsClearedByRestore) {
  Session s;
  build(s, wrapDocument());
  ASSERT_EQ(s.run("idle 5\n" + kSaveAndExit, {"DOC.IKD"}).code, 0);
  const std::string plain = frameLines(s.dump());
  ASSERT_NE(plain, "");
  EXPECT_EQ(lyt::count(plain, " left="), 0) << plain;

  // The switch "Text runs around" at screen row 17, column 46.
  auto r = s.run("click 150 230\nidle 3\n" + lyt::menu('O', 'o') + "click 364 264\nidle 3\ntextdump specs.txt\nkey Enter\nidle 5\n" +
                     kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("specs.txt").find("[X] Text runs around"), std::string::npos) << s.text("specs.txt");
  const std::string wrapped = frameLines(s.dump());
  // The lines beside the picture (its 1440 twips from the frame's top, less the frame margin) start
  // past its right edge.
  EXPECT_EQ(lyt::count(wrapped, " left=2880 "), 7) << wrapped;
  EXPECT_NE(wrapped, plain);

  r = s.run("click 150 230\nidle 3\n" + restoreAt(150, 230) + "textdump ask.txt\nkey Tab\nkey Enter\nidle 5\n" + kSaveAndExit,
            {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("ask.txt").find("OK to restore image to Original?"), std::string::npos) << s.text("ask.txt");
  const std::string restored = s.dump();
  EXPECT_EQ(frameLines(restored), plain);
  const std::string picture = lyt::pageLines(restored);
  EXPECT_NE(picture.find("data=A0005000FFFFFFFF"), std::string::npos) << "the colours reversed back: " << picture.substr(0, 120);
}

// A picture shown at twice its size (80 x 40 pixels in the 160 x 80 box) in a document that keeps no
// scaled copies: the run-around scans the picture as it is shown, and indents the same seven lines as a
// picture of the box's own size.
TEST(LytObjectCommands, RunAroundScansAScaledPictureAsShown) {
  std::string document = "document keep-copies=0\npage\n" + wrapDocument();
  const std::string full = "A0005000" + std::string(2 * 20 * 80, '0');
  document.replace(document.find(full), full.size(), "50002800" + std::string(2 * 10 * 40, '0'));
  Session s;
  ASSERT_EQ(s.build(document), 0);
  const auto r = s.run("click 150 230\nidle 3\n" + lyt::menu('O', 'o') + "click 364 264\nidle 3\nkey Enter\nidle 5\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string lines = frameLines(s.dump());
  EXPECT_EQ(lyt::count(lines, " left=2880 "), 7) << lines;
}

// A frame that runs around the picture loses its indents when its box changes: scaled by F9, or dragged
// with the picture as a multiple selection (Shift-clicks, then a Shift-drag).
TEST(LytObjectCommands, ScalingOrDraggingAFrameClearsItsRunAround) {
  const std::string wrap = "click 150 230\nidle 3\n" + lyt::menu('O', 'o') + "click 364 264\nidle 3\nkey Enter\nidle 5\n";
  struct Case {
    const char* what;
    std::string keys;
  } cases[] = {
      {"scaled", "click 400 160\nidle 2\nkey F9\nidle 5\ntype \"50\"\nkey Enter\nidle 5\n"},
      {"dragged with the picture", "click 400 160\nidle 2\nhold Shift\nclick 150 230\nidle 2\ndrag 400 160 400 200\nidle 3\n"
                                   "release Shift\nidle 2\n"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, wrapDocument());
    ASSERT_EQ(s.run(wrap + kSaveAndExit, {"DOC.IKD"}).code, 0);
    ASSERT_EQ(lyt::count(frameLines(s.dump()), " left=2880 "), 7) << c.what;
    const auto r = s.run(c.keys + kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    const std::string lines = frameLines(s.dump());
    EXPECT_EQ(lyt::count(lines, " left="), 0) << c.what << "\n" << lines;
  }
}

// Split Text Frame and Object Specs name the reason they refuse: nothing selected, or several objects.
TEST(LytObjectCommands, SplitAndSpecsRefuseASeveralObjectSelection) {
  struct Case {
    const char* what;
    const char* select;
    char item;
    const char* message;
  } cases[] = {
      {"Split, nothing", "", 't', "Select an object first."},
      {"Split, two", "click 100 170\nidle 2\nhold Shift\nclick 320 289\nidle 2\nrelease Shift\n", 't',
       "Select only one object for this command."},
      {"Specs, nothing", "", 'o', "Select an object first."},
      {"Specs, two", "click 100 170\nidle 2\nhold Shift\nclick 320 289\nidle 2\nrelease Shift\n", 'o',
       "Select only one object for this command."},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, "  rectangle box=1440,1440,4320,2880\n  rectangle box=5760,3600,6480,4320\n");
    const auto r = s.run(std::string(c.select) + lyt::menu('O', c.item) + "textdump msg.txt\nkey Enter\nidle 2\n" + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_NE(s.text("msg.txt").find(c.message), std::string::npos) << c.what << "\n" << s.text("msg.txt");
  }
}

// Line Style and Fill Pattern close the frame open for typing: a key afterwards types nothing. Line Style
// says on the status line what it chooses.
TEST(LytObjectCommands, LineStyleAndFillPatternEndTheTyping) {
  struct Case {
    int cell;
    const char* prompt;  // on the status line while the dialog is open
  } cases[] = {{8, "Choose the line style for new lines and boxes."}, {9, ""}};
  for (const Case& c : cases) {
    Session s;
    ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\nstory 1 frames=1\n  paragraph \"Kept.\"\n"), 0);
    const auto r = s.run("click 82 35\nidle 2\nclick 300 200\nidle 3\n" + tool(c.cell) + "idle 5\ntextdump dialog.txt\n" +
                             "key Esc\nidle 5\ntype \"x\"\nidle 3\ntextdump typed.txt\nkey Enter\nidle 3\n" + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.cell << ": " << r.err;
    if (*c.prompt) {
      EXPECT_NE(s.text("dialog.txt").find(c.prompt), std::string::npos) << s.text("dialog.txt");
    }
    EXPECT_NE(s.text("typed.txt").find("A text frame must first be created"), std::string::npos) << s.text("typed.txt");
    EXPECT_NE(s.dump().find("paragraph \"Kept.\""), std::string::npos) << s.dump();
  }
}

// Match Size (toolbox cell 13): the reference first, then the objects to match; Shift at a click keeps
// the tool for the next one. A line only matches a line.
TEST(LytObjectCommands, MatchSizeGivesTheReferencesSizeAndRefusesALineAgainstABox) {
  Session s;
  build(s, "  rectangle box=1440,1440,4320,2880\n"      // the reference, screen (64, 149)
           "  rectangle box=5760,1440,6480,1800\n"      // screen (304, 149)
           "  ellipse box=5760,3600,6840,4320\n"        // screen (304, 269)
           "  line box=1440,5760,2880,5760\n"           // screen (64, 389)
           "  line box=5760,5760,5760,6480\n");         // screen (304, 389)
  const auto r = s.run(tool(13) + "click 100 170\nidle 2\nhold Shift\nclick 320 159\nidle 2\nrelease Shift\n"
                       "click 320 289\nidle 2\n" +                              // kept by the Shift
                       tool(13) + "click 100 389\nidle 2\nclick 304 400\nidle 2\n" +  // line to line
                       tool(13) + "click 100 170\nidle 2\nclick 304 400\nidle 2\ntextdump msg.txt\nkey Enter\nidle 2\n" +
                       kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("msg.txt").find("The size cannot be matched"), std::string::npos) << s.text("msg.txt");
  EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880\n"
                             "rectangle box=5760,1440,8640,2880\n"
                             "ellipse box=5760,3600,8640,5040\n"
                             "line box=1440,5760,2880,5760\n"
                             "line box=5760,5760,5760,7200\n");
}

// Align (toolbox cell 12): the reference first, then the object to place; the dialog opens on choice 1
// (tops aligned), Right steps on, Left from 1 wraps to 15 (centres). The reference is 160 x 80 view units
// at (80, 80), the object 40 x 40 at (320, 200).
TEST(LytObjectCommands, AlignPlacesTheClickedObjectAgainstTheReference) {
  struct Case {
    const char* what;
    const char* keys;
    const char* moved;
  } cases[] = {
      {"tops", "", "rectangle box=5760,1440,6480,2160"},
      {"left edges", "key Right\n", "rectangle box=1440,3600,2160,4320"},
      {"below", "key Right\nkey Right\nkey Right\nkey Right\n", "rectangle box=5760,2880,6480,3600"},
      {"centres", "key Left\n", "rectangle box=2520,1800,3240,2520"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, "  rectangle box=1440,1440,4320,2880\n  rectangle box=5760,3600,6480,4320\n");
    const auto r = s.run(tool(12) + "click 100 170\nidle 2\nclick 320 289\nidle 5\n" + c.keys + "key Enter\nidle 5\n" +
                         kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880\n" + std::string(c.moved) + "\n") << c.what;
  }
  Session s;
  build(s, "  rectangle box=1440,1440,4320,2880\n");
  const auto r = s.run(tool(12) + "click 100 170\nidle 2\nclick 100 170\nidle 5\ntextdump msg.txt\nkey Enter\nidle 2\n" +
                       kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("msg.txt").find("Click another object"), std::string::npos) << s.text("msg.txt");
}

}  // namespace

// While the Align dialog is open the clicked object (right of the dialog, screen 464..504 by 269..309)
// shows its handles; Esc takes them away and leaves the page as it was.
TEST(LytObjectCommands, AlignShowsTheClickedObjectsHandlesWhileItAsks) {
  Session s;
  build(s, "  rectangle box=1440,1440,4320,2880\n  rectangle box=8640,3600,9360,4320\n");
  // The pointer is moved off the object before each shot.
  const auto r = s.run(tool(12) + "click 100 170\nidle 2\nshot before.png\nclick 480 289\nidle 5\nmove 600 440\nidle 2\n"
                       "shot dialog.png\nkey Esc\nidle 5\nshot after.png\n" + kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto white = [&](const char* shot) {
    return lyt::readScreen(s.work.path / shot).countIn(0xFFFFFF, 455, 260, 513, 318);
  };
  EXPECT_LT(white("dialog.png"), white("before.png")) << "handles drawn";
  EXPECT_EQ(white("after.png"), white("before.png")) << "handles removed";
  EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880\nrectangle box=8640,3600,9360,4320\n");
}

// Object Specs on the rectangle at (100, 170), with `typed` keys in the dialog; its screen is kept in
// specs.txt and the error box, when one is expected, closed.
std::string specsScript(const std::string& before, const std::string& typed, bool refused) {
  return before + "click 100 170\nidle 2\n" + lyt::menu('O', 'o') + "textdump specs.txt\n" + typed +
         "key Enter\nidle 5\ntextdump msg.txt\n" + (refused ? "key Enter\nidle 2\n" : "") + kSaveAndExit;
}

// A cleared number field of six places, then `value` and Tab to the next field.
std::string specsNumber(const std::string& value) {
  return "key Del\nkey Del\nkey Del\nkey Del\nkey Del\nkey Del\ntype \"" + value + "\"\nkey Tab\n";
}

TEST(LytObjectCommands, ObjectSpecsShowsAndTakesTheBoxInTheMeasurementUnit) {
  const std::string units = lyt::menu('n', 'u');
  struct Case {
    const char* before;  // keys before the object is selected: the unit chosen
    const char* typed;
    const char* shown;   // in the dialog
    const char* saved;   // the object line after the command
    const char* message;
  } cases[] = {
      // 80 view units an inch: the box 80..240 by 80..160 is 1 inch in, 2.0125 wide and 1.0125 high.
      {"", "", "Left:   [1.0000]", "rectangle box=1440,1440,4320,2880", ""},
      {"", "", "Width:  [2.0125]", "rectangle box=1440,1440,4320,2880", ""},
      // Moved to 2 inches by 1 and sized 1 by 0.5.
      {"", "2|1|1|0.5", "Height: [1.0125]", "rectangle box=2880,1440,4302,2142", ""},
      // The same box in centimetres; 5.08 cm by 2.54 moves it as 2 inches by 1 did.
      {"cm", "", "Left:   [2.5400]", "rectangle box=1440,1440,4320,2880", ""},
      {"cm", "5.08|2.54|2.54|1.27", "cm", "rectangle box=2880,1440,4302,2142", ""},
      // A twentieth of an inch is too narrow, and a box past the page's right edge is refused.
      {"", "1|1|0.05|1", "inches", "rectangle box=1440,1440,4320,2880", "too small or off the page"},
      {"", "8|1|1|1", "inches", "rectangle box=1440,1440,4320,2880", "too small or off the page"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, "  rectangle box=1440,1440,4320,2880\n");
    std::string typed;
    for (std::string rest = c.typed; !rest.empty();) {
      const std::size_t bar = rest.find('|');
      typed += specsNumber(rest.substr(0, bar));
      rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
    }
    const std::string before = *c.before != 0 ? units + "key Down\nkey Down\nkey Enter\nidle 3\n" : "";
    const auto r = s.run(specsScript(before, typed, *c.message != 0), {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.typed << ": " << r.err;
    EXPECT_NE(s.text("specs.txt").find(c.shown), std::string::npos) << c.shown << ": " << s.text("specs.txt");
    EXPECT_EQ(s.pageObjects(), std::string(c.saved) + "\n") << c.before << " " << c.typed;
    const std::string shown = s.text("msg.txt");
    if (*c.message != 0) EXPECT_NE(shown.find(c.message), std::string::npos) << c.typed << ": " << shown;
    else EXPECT_EQ(shown.find("too small or off the page"), std::string::npos) << c.typed << ": " << shown;
  }
  // Tab past the four numbers and the name to switch A; Down unchecks it, which sets bit 15 of the flags.
  {
    Session s;
    build(s, "  rectangle box=1440,1440,4320,2880\n");
    const auto r = s.run(specsScript("", "key Tab\nidle 1\nkey Tab\nidle 1\nkey Tab\nidle 1\nkey Tab\nidle 1\nkey Tab\nidle 2\nkey Down\nidle 2\n", false), {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880 flags=32768\n");
  }
  // A sloped line has no specifications.
  Session s;
  build(s, "  line box=1440,1440,4320,2880\n");
  const auto r = s.run("click 144 189\nidle 2\n" + lyt::menu('O', 'o') + "textdump msg.txt\nkey Enter\nidle 2\n" +
                       kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("msg.txt").find("Only a level or upright line"), std::string::npos) << s.text("msg.txt");
  EXPECT_EQ(s.pageObjects(), "line box=1440,1440,4320,2880\n");
}
