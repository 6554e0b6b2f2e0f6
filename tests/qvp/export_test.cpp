// The export renderer on a machine in the test process: an image of one object of each shape type saved
// at 300 dpi equals, within one pixel, the same objects drawn in one pass into a page-sized 1-bit target;
// the preview holds the page's ink box at screen resolution with its margins; the file reads back through
// libtiff, netpbm, our TIFF reader and our object reader; the preview's size follows the 65000-byte cut.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "document/pictures/tiff_reader.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_file.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"
#include "foundation/input/cursors.h"
#include "textart/attributes/align_match.h"
#include "textart/iki/iki_file.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/text_layout.h"
#include "textart/math/fixed_point.h"
#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/render/effect_renderer.h"
#include "textart/render/export_renderer.h"
#include "textart/program/qvp_program.h"
#include "tests/qvp/qvp_machine.h"
#include "tests/support/host_files.h"

namespace {

std::string run(const std::string& command) { return shellOutput(command); }

// A 1-bit picture, 1 = ink (as netpbm stores it).
struct Ink {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;  // one byte per pixel
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[static_cast<std::size_t>(y) * width + x];
  }
  int count() const {
    int n = 0;
    for (auto b : bits) n += b;
    return n;
  }
};

Ink fromPbm(const std::string& pbm) {
  Ink ink;
  int offset = 0;
  if (std::sscanf(pbm.c_str(), "P4 %d %d%n", &ink.width, &ink.height, &offset) != 2) return ink;
  const int b = (ink.width + 7) / 8;
  const auto* data = reinterpret_cast<const std::uint8_t*>(pbm.data()) + offset + 1;
  ink.bits.resize(static_cast<std::size_t>(ink.width) * ink.height);
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      ink.bits[static_cast<std::size_t>(y) * ink.width + x] = (data[y * b + x / 8] >> (7 - x % 8)) & 1;
  return ink;
}

// Ink pixels of `a` with no ink of `b` within one pixel.
int unmatched(const Ink& a, const Ink& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!a.at(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = b.at(x + dx, y + dy);
      n += !near;
    }
  return n;
}

class QvpExport : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = qvptest::scratchFolder("/tmp/ik-qvp-export-XXXXXX");
    setenv("TMP", folder_.c_str(), 1);
    qvptest::startMachine(folder_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(dos::mapDrive(15, IK_PROGRAM_DIR));
    ASSERT_TRUE(dos::setCurrentDrive(2));
    videoInit();
    videoBegin();
    const char* argv[] = {"P:\\IK.QVP", nullptr};
    initDocEngine(argv);
    ASSERT_EQ(loadResourceIndex("QV.RES"), 0);
    ASSERT_EQ(loadShapeTables(), 0);
    installVideoDrawing();
    viewState() = ViewState{};
    fontSetResolution(80, 80);
    fontSelect(0, 0, 0, nullptr);
    lfInitImageState();
    setAutoSelectNew(0);
    setExportXRes(300);
    setExportYRes(300);
  }

  void TearDown() override {
    freeAllObjects();
    setTextArtHooks({});
    setLayoutHooks({});
    installShapeTables(kNoHandle, kNoHandle, kNoHandle);
    freeResourceIndex();
    host::detachMachine();
    std::filesystem::remove_all(folder_);
  }

  static Handle add(Handle h, const char* text, int size, std::uint16_t patternFlags = 0) {
    {
      LockedObject locked(h);
      EffectObjectRef r = locked.record();
      r.setCharacters(makeCharArray(text, size));
      r.setPatternFlags(patternFlags);
      Pattern8 grey{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
      r.setShapePattern(grey);
    }
    layoutEffectObject(h);
    EXPECT_EQ(addEffectObject(h), 0);
    return h;
  }

  // One object of each shape type, in view units of the 80-dpi screen, and a dotted guide polygon.
  void makeImage() {
    add(createLineObject({40, 40, 400, 40}), "LINE", 24);
    add(createPolygonObject({40, 80, 240, 240}), "POLY", 18, kFillShape);
    add(createUpperArcObject({260, 80, 520, 300}), "UPPER", 20, kFillShape);
    add(createLowerArcObject({40, 300, 300, 500}), "LOWER", 20);
    add(createPerspectiveObject({320, 340, 620, 460}), "PERSPECTIVE", 24);
    const Handle guide = add(createPolygonObject({420, 520, 600, 700}), "", 12);
    LockedObject locked(guide);
    locked->setOutlinePattern(kGuideOutline);
  }

  // One object of each shape type inside the part of the page that the screen shows at start-up.
  void makeVisibleImage() {
    add(createLineObject({20, 20, 300, 20}), "LINE", 18);
    add(createPolygonObject({20, 50, 160, 180}), "POLY", 14, kFillShape);
    add(createUpperArcObject({180, 40, 400, 200}), "UPPER", 16, kFillShape);
    add(createLowerArcObject({420, 40, 590, 200}), "LOWER", 16);
    add(createPerspectiveObject({20, 220, 400, 340}), "PERSPECTIVE", 18);
  }

  // The objects drawn in one pass at 300 dpi into a page-sized target (render mode 2, origin at the page).
  Ink engineRendering() {
    const int width = lfGetPageWidth() * 300 / 80, height = lfGetPageHeight() * 300 / 80;
    const int b = (width + 7) / 8;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(b) * height, 0xFF);
    DrawTarget target{1, bits.data(), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                      static_cast<std::uint16_t>(b)};
    videoSetTarget(&target);
    videoSetClip(0, 0, width - 1, height - 1);
    ViewState kept = viewState();
    viewState().renderMode = 2;
    viewState().viewLeft = viewState().viewTop = 0;
    viewState().originX = viewState().originY = 0;
    viewState().resolutionX = viewState().resolutionY = 300;
    fontSetResolution(300, 300);
    redrawObjectsInClip(kNoHandle);
    fontSetResolution(80, 80);
    viewState() = kept;
    DrawTarget screen{};
    videoSetTarget(&screen);
    Ink ink;
    ink.width = width, ink.height = height;
    ink.bits.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ink.bits[static_cast<std::size_t>(y) * width + x] = !((bits[static_cast<std::size_t>(y) * b + x / 8] >> (7 - x % 8)) & 1);
    return ink;
  }

  std::string host(const std::string& name) const { return folder_ + "/" + name; }
  std::string folder_;
};

TEST_F(QvpExport, SavedImageEqualsTheEngineRenderingAt300Dpi) {
  makeImage();
  const Ink engine = engineRendering();
  ASSERT_GT(engine.count(), 1000);
  const ViewState before = viewState();
  ASSERT_EQ(exportImage("C:\\ART.IKI"), 0);
  EXPECT_FALSE(exportFoundNothing());
  // Every view setting came back.
  EXPECT_EQ(viewState().renderMode, 0);
  EXPECT_EQ(viewState().originX, before.originX);
  EXPECT_EQ(viewState().viewLeft, before.viewLeft);
  EXPECT_EQ(videoGetState()->resolutionX, 80);

  const ExportBoxes& boxes = exportBoxes();
  const int width = boxes.dots.right - boxes.dots.left + 1, height = boxes.dots.bottom - boxes.dots.top + 1;
  EXPECT_NE(run("tiffinfo " + host("ART.IKI") + " 2>&1").find("Image Width: " + std::to_string(width)), std::string::npos);
  const Ink saved = fromPbm(run("tifftopnm " + host("ART.IKI") + " 2>/dev/null"));
  ASSERT_EQ(saved.width, width);
  ASSERT_EQ(saved.height, height);
  // The engine's picture cut to the export box.
  Ink cut;
  cut.width = width, cut.height = height;
  cut.bits.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      cut.bits[static_cast<std::size_t>(y) * width + x] = engine.at(x + boxes.dots.left, y + boxes.dots.top);
  EXPECT_EQ(unmatched(saved, cut), 0);
  EXPECT_EQ(unmatched(cut, saved), 0);
  // No ink of the page lies outside the saved box.
  EXPECT_EQ(cut.count(), engine.count());

  // The preview: the ink box of the screen rendering in whole bytes, 5 rows of margin, 8-pixel widths.
  EXPECT_EQ(boxes.preview.left % 8, 0);
  EXPECT_EQ((boxes.preview.right + 1) % 8, 0);
  const Handle preview = getIKISubimage("C:\\ART.IKI");
  ASSERT_NE(preview, kNoHandle);
  const auto* p = static_cast<const std::uint8_t*>(globalLock(preview));
  EXPECT_EQ(p[0] | p[1] << 8, boxes.preview.right - boxes.preview.left + 1);
  EXPECT_EQ(p[2] | p[3] << 8, boxes.preview.bottom - boxes.preview.top + 1);
  const int b = ((p[0] | p[1] << 8) + 7) / 8, rows = p[2] | p[3] << 8;
  auto rowBlank = [&](int r) {
    for (int i = 0; i < b; ++i)
      if (p[4 + r * b + i] != 0xFF) return false;
    return true;
  };
  for (int r = 0; r < 5; ++r) EXPECT_TRUE(rowBlank(r)) << r;
  EXPECT_FALSE(rowBlank(5));
  EXPECT_FALSE(rowBlank(rows - 6));
  for (int r = rows - 5; r < rows; ++r) EXPECT_TRUE(rowBlank(r)) << r;
  globalUnlockFree(preview);

  // Our TIFF reader reads the main image, and the objects come back.
  TiffContext context;
  ASSERT_EQ(tiffOpen("C:\\ART.IKI", &context), 0);
  std::vector<std::uint8_t> rowsRead(static_cast<std::size_t>((width + 7) / 8) * height);
  EXPECT_EQ(tiffReadRows(kTiffFullImage, 0, height, rowsRead), height);
  tiffClose();
  const int count = countEffectObjects();
  freeAllObjects();
  ASSERT_EQ(ikiRead("C:\\ART.IKI", readObjs), 0);
  EXPECT_EQ(countEffectObjects(), count);
}

// Guides are screen-only: a dotted outline alone draws nothing off screen, and an image of nothing but
// guides and empty objects is not saved.
TEST_F(QvpExport, BlankAndEmptyImagesAreNotSaved) {
  EXPECT_EQ(exportImage("C:\\EMPTY.IKI"), 1);
  const Handle guide = add(createPolygonObject({100, 100, 300, 300}), "", 12);
  {
    LockedObject locked(guide);
    locked->setOutlinePattern(kGuideOutline);
  }
  EXPECT_EQ(exportImage("C:\\GUIDE.IKI"), 1);
  EXPECT_TRUE(exportFoundNothing());
  EXPECT_FALSE(std::filesystem::exists(host("EMPTY.IKI")));
  EXPECT_FALSE(std::filesystem::exists(host("GUIDE.IKI")));
}

TEST_F(QvpExport, PreviewRowsFollowThe65000ByteCut) {
  add(createLineObject({10, 10, 200, 10}), "A", 12);
  struct Case {
    int width, bytesPerRow, rows;
  };
  // Rows of page-wide bytes that fit 65000; the 4-byte header comes on top.
  for (const Case& c : {Case{620, 78, 833}, Case{800, 100, 650}, Case{680, 85, 764}}) {
    lfSetPageWidth(c.width);
    const Handle preview = renderPreview(kPreviewBytes);
    ASSERT_NE(preview, kNoHandle);
    EXPECT_EQ(globalSize(preview), static_cast<std::uint32_t>(c.bytesPerRow * c.rows + 4)) << c.width;
    const auto* p = static_cast<const std::uint8_t*>(globalLock(preview));
    EXPECT_EQ(p[0] | p[1] << 8, c.width);
    EXPECT_EQ(p[2] | p[3] << 8, c.rows);
    globalUnlockFree(preview);
  }
}

}  // namespace

namespace {

// The screen of IK.QVP on the default 640 x 480 display: the view's top-left pixel.
constexpr int kViewLeft = 24, kViewTop = 70, kViewRight = 623, kViewBottom = 447;

// A PNG screenshot as ink (black) pixels, through netpbm.
Ink screenInk(const std::string& png) {
  const std::string pgm = run("pngtopnm " + png + " 2>/dev/null | ppmtopgm | pgmtopbm -threshold -value 0.3 2>/dev/null");
  return fromPbm(pgm);
}

int inkAround(const Ink& ink, int x, int y, int half) {
  int n = 0;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) n += ink.at(x + dx, y + dy);
  return n;
}

// IK.QVP opens an image of one object of each shape type, draws every placed character where the engine
// placed it, saves it under a new name and exits 0; the new file holds the same objects.
TEST_F(QvpExport, ProgramDrawsEachShapeTypeWhereTheEnginePlacedItAndSavesIt) {
  makeVisibleImage();
  ASSERT_EQ(exportImage("C:\\DOC.IKI"), 0);
  struct Probe {
    int x, y, half;
  };
  std::vector<Probe> probes;
  std::vector<std::vector<std::uint8_t>> records;
  for (int i = 0; i < countEffectObjects(); ++i) {
    LockedObject locked(getEffectObject(i));
    const EffectObjectRef r = locked.record();
    const int size = effectObjectSize(r.shapeType());
    records.emplace_back(r.bytes(), r.bytes() + size);
    if (r.characters() == kNoHandle) continue;
    LockedPlacements entries(r.characters());
    for (int k = 0; k < entries.count(); ++k) {
      const CharPlacement p = entries.get(k);
      if (p.x == kNotPlaced || p.character == ' ') continue;
      const Probe probe{kViewLeft + p.x / 18, kViewTop + p.y / 18, std::max(2, p.size * 20 / 18 / 2)};
      if (probe.x + probe.half <= kViewRight && probe.y + probe.half <= kViewBottom) probes.push_back(probe);
    }
  }
  ASSERT_GT(probes.size(), 25u);

  const std::string script =
      "idle 5\nshot screen.png\n"
      "alt\nidle 1\nkey f\nkey v\nidle 2\n"
      "type \"OUT         \"\nkey Enter\nidle 2\n"
      "alt\nidle 1\nkey f\nkey x\nexpect-exit 0\n";
  const std::string output = qvptest::runProgram(folder_, script, "C:\\\\DOC.IKI");
  ASSERT_NE(output.find("exit=0"), std::string::npos) << output;

  const Ink screen = screenInk(host("screen.png"));
  ASSERT_EQ(screen.width, 640) << output;
  for (const Probe& p : probes) EXPECT_GT(inkAround(screen, p.x, p.y, p.half), 0) << p.x << "," << p.y;
  // The page far from every object is blank.
  EXPECT_EQ(inkAround(screen, kViewLeft + 500, kViewTop + 300, 10), 0);

  EXPECT_NE(run("tiffinfo " + host("OUT.IKI") + " 2>&1").find("PackBits"), std::string::npos);
  EXPECT_EQ(fromPbm(run("tifftopnm " + host("OUT.IKI") + " 2>/dev/null")).width,
            exportBoxes().dots.right - exportBoxes().dots.left + 1);
  TiffContext context;
  ASSERT_EQ(tiffOpen("C:\\OUT.IKI", &context), 0);
  tiffClose();
  freeAllObjects();
  ASSERT_EQ(ikiRead("C:\\OUT.IKI", readObjs), 0);
  ASSERT_EQ(countEffectObjects(), static_cast<int>(records.size()));
  for (int i = 0; i < countEffectObjects(); ++i) {
    LockedObject locked(getEffectObject(i));
    const EffectObjectRef r = locked.record();
    std::vector<std::uint8_t> bytes(r.bytes(), r.bytes() + effectObjectSize(r.shapeType()));
    // The characters field holds a handle in memory; compare the rest.
    bytes[kObjCharacters] = bytes[kObjCharacters + 1] = 0;
    records[static_cast<std::size_t>(i)][kObjCharacters] = records[static_cast<std::size_t>(i)][kObjCharacters + 1] = 0;
    EXPECT_EQ(bytes, records[static_cast<std::size_t>(i)]) << i;
  }
}

}  // namespace

namespace {

// The Objects menu's stacking commands move the selected object in the list, the selection following it;
// Shuffle at the end of the list changes nothing.
TEST_F(QvpExport, StackingCommandsReorderTheListAndTheSelectionFollows) {
  std::vector<Handle> objects;
  for (std::int16_t x : {10, 30, 50, 70}) objects.push_back(add(createPolygonObject({x, 10, static_cast<std::int16_t>(x + 50), 60}), "A", 12));
  auto order = [] {
    std::vector<Handle> list;
    for (int i = 0; i < countEffectObjects(); ++i) list.push_back(getEffectObject(i));
    return list;
  };
  auto select = [](int index) { selection() = {getEffectObject(index), static_cast<std::int16_t>(index)}; };
  const Handle a = objects[0], b = objects[1], c = objects[2], d = objects[3];
  select(1);
  bringToFront();
  EXPECT_EQ(order(), (std::vector<Handle>{a, c, d, b}));
  EXPECT_EQ(selection().index, 3);
  shuffleUp();  // already at the front
  EXPECT_EQ(order(), (std::vector<Handle>{a, c, d, b}));
  shuffleDown();
  EXPECT_EQ(order(), (std::vector<Handle>{a, c, b, d}));
  EXPECT_EQ(selection().index, 2);
  sendToBack();
  EXPECT_EQ(order(), (std::vector<Handle>{b, a, c, d}));
  EXPECT_EQ(selection().index, 0);
  EXPECT_EQ(selection().handle, b);
  shuffleDown();  // already at the back
  EXPECT_EQ(order(), (std::vector<Handle>{b, a, c, d}));
  EXPECT_TRUE(lfIsModified());
  selection() = ObjectSelection{};
}

}  // namespace

namespace {

// The first object of a new image, as IK.QVP makes it from its command line (saved after a copy is pasted
// beside it, and read back): a four-sided polygon over the handed object one inch from the page's top
// and left edges, or the 5.5-inch line two inches down, cut at the right edge of a narrow page.
TEST_F(QvpExport, FirstObjectFollowsTheCommandLine) {
  struct Case {
    const char* name;
    std::string arguments;
    int shape;
    BoxRect box;
  };
  const Case cases[] = {
      {"handed object", "-owidth=2880 -oheight=1440", kShapePolygon, {1440, 1440, 4320, 2880}},
      {"no arguments", "", kShapeLine, {1440, 2880, 9360, 2880}},
      {"narrow page", "/WIDTH=400", kShapeLine, {1440, 2880, 7200, 2880}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(host("FIRST.IKI"));
    const std::string script =
        "idle 5\n"
        "alt\nidle 1\nkey e\nkey o\nidle 2\n"
        "alt\nidle 1\nkey e\nkey p\nidle 2\n"
        "alt\nidle 1\nkey f\nkey x\nidle 2\n"
        "key Enter\nidle 2\n"
        "type \"FIRST       \"\nkey Enter\n";
    const std::string output = qvptest::runProgram(folder_, script, c.arguments);
    ASSERT_NE(output.find("exit=0"), std::string::npos) << c.name << output;
    freeAllObjects();
    ASSERT_EQ(ikiRead("C:\\FIRST.IKI", readObjs), 0) << c.name;
    ASSERT_EQ(countEffectObjects(), 2) << c.name;
    LockedObject first(getEffectObject(0));
    EXPECT_EQ(first.record().shapeType(), c.shape) << c.name;
    EXPECT_EQ(first.record().box(), c.box) << c.name;
    if (c.shape == kShapePolygon) {
      EXPECT_EQ(first.record().polygonSides(), 4);
    }
  }
}

}  // namespace

namespace {

// One session through the attribute dialogs: an upper arc of sweep 270 drawn with its tool, its text
// typed with a shadow and a slant, a bold 24-point font, full justification, then aligned by its left
// edge with the first object of the image, and saved. The file read back holds those fields, the
// screen and the exported picture show the characters where the layout put them along the arc.
TEST_F(QvpExport, AttributeDialogsSessionSetsTheArcAndSavesIt) {
  const std::string tab = "key Tab\n";
  std::string tabs10;
  for (int i = 0; i < 10; ++i) tabs10 += tab;
  const std::string script =
      "idle 5\n"
      "click 48 35\nidle 2\n"                                  // the pointer tool: nothing selected
      "click 150 35\nidle 3\ntype \"270\"\nkey Enter\nidle 2\n"  // the upper arc tool and its sweep
      "drag 120 260 420 430\nidle 3\n"
      "click 82 35\nidle 3\n"  // the object text tool on the new arc
      "type \"HELLO ARC\"\nkey Tab\nkey Up\n" + tab + tabs10.substr(0, 9 * tab.size()) +
      "key Up\nkey Tab\ntype \"20\"\nkey Enter\nidle 3\n"
      "alt\nidle 1\nkey t\nkey f\nidle 3\n"  // Choose Font: bold, then 24 points in the size list
      "key Tab\nkey Up\n" + tabs10.substr(0, 9 * tab.size()) +
      "idle 2\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Enter\nidle 3\n"
      "alt\nidle 1\nkey t\nkey j\nidle 2\nkey Right\nkey Enter\nidle 3\n"  // centred to full
      "alt\nidle 1\nkey t\nkey c\nidle 2\nkey Tab\nkey Tab\nkey Tab\nkey Enter\nidle 2\nkey Enter\nidle 2\n"
      "key Tab\nkey Enter\nidle 3\n"  // spacing: plus twice, then Enter in the field
      "click 388 35\nidle 2\nclick 300 230\nidle 3\nclick 270 345\nidle 3\n"  // align: lefts
      "key Right\nkey Enter\nidle 3\n"
      "shot screen.png\ntextdump screen.txt\n"
      "alt\nidle 1\nkey f\nkey v\nidle 2\ntype \"ARC         \"\nkey Enter\nidle 3\n"
      "alt\nidle 1\nkey f\nkey x\nidle 2\nkey Enter\nexpect-exit 0\n";
  const std::string output = qvptest::runProgram(folder_, script);
  ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
  const std::string screenText = testfiles::readFile(host("screen.txt"));
  EXPECT_NE(screenText.find("Press ALT to choose commands."), std::string::npos)
      << "the align tool ended without Shift";

  ASSERT_EQ(ikiRead("C:\\ARC.IKI", readObjs), 0);
  ASSERT_EQ(countEffectObjects(), 2);
  LockedObject line(getEffectObject(0)), arc(getEffectObject(1));
  const EffectObjectRef a = arc.record();
  ASSERT_EQ(a.shapeType(), kShapeUpperArc);
  EXPECT_EQ(a.arcSweep(), 270);
  char text[80];
  EXPECT_EQ(getObjectText(text, a.characters()), 24);
  EXPECT_STREQ(text, "HELLO ARC");
  EXPECT_EQ(a.flags() & (kObjectShadow | kObjectUpright), kObjectShadow);
  EXPECT_EQ(a.slant(), 20);
  EXPECT_EQ(a.charWidth(), 100);
  EXPECT_EQ(a.typeStyle(), 0x0080);
  EXPECT_EQ(a.justification(), 'F');
  EXPECT_EQ(a.bounds().left, line.record().bounds().left) << "aligned by the left edges";
  EXPECT_EQ(a.charSpacing(), 40);

  // The saved placements are the engine's own layout of the saved fields (full justification spreads the
  // characters over the sweep whatever the spacing).
  std::vector<CharPlacement> saved;
  {
    LockedPlacements entries(a.characters());
    for (int k = 0; k < entries.count(); ++k) saved.push_back(entries.get(k));
  }
  layoutEffectObject(getEffectObject(1));
  {
    LockedPlacements entries(a.characters());
    for (int k = 0; k < entries.count(); ++k) EXPECT_EQ(entries.get(k), saved[static_cast<std::size_t>(k)]) << k;
  }

  // The characters on the screen where the layout put them.
  const Ink screen = screenInk(host("screen.png"));
  ASSERT_EQ(screen.width, 640);
  LockedPlacements placements(a.characters());
  int placed = 0;
  for (int k = 0; k < placements.count(); ++k) {
    const CharPlacement p = placements.get(k);
    if (p.x == kNotPlaced || p.character == ' ') continue;
    ++placed;
    EXPECT_GT(inkAround(screen, kViewLeft + p.x / 18, kViewTop + p.y / 18, 6), 0) << "character " << k;
  }
  EXPECT_EQ(placed, 8);

  // The saved picture: a sound TIFF with ink, and a re-export of the objects read back shows each
  // character of the arc at its placement.
  EXPECT_NE(run("tiffinfo " + host("ARC.IKI") + " 2>&1").find("PackBits"), std::string::npos);
  EXPECT_GT(fromPbm(run("tifftopnm " + host("ARC.IKI") + " 2>/dev/null")).count(), 2000);
  // The export locks and unlocks the objects itself, which ends this test's locks: the placements are
  // kept as they are before it.
  std::vector<CharPlacement> kept;
  for (int k = 0; k < placements.count(); ++k) kept.push_back(placements.get(k));
  ASSERT_EQ(exportImage("C:\\AGAIN.IKI"), 0);
  const Ink again = fromPbm(run("tifftopnm " + host("AGAIN.IKI") + " 2>/dev/null"));
  const ExportBoxes& boxes = exportBoxes();
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const CharPlacement p = kept[k];
    if (p.x == kNotPlaced || p.character == ' ') continue;
    const int x = (p.x - boxes.twips.left) * getExportXRes() / 1440, y = (p.y - boxes.twips.top) * getExportYRes() / 1440;
    EXPECT_GT(inkAround(again, x, y, 30), 0) << "character " << k << " at " << x << "," << y;
  }
}

}  // namespace

namespace {

// Each dialog from its menu on the first object of a new image (a straight line, selected): the keys
// typed, the beeps heard, and the value the saved image holds.
#define kTextTool "click 82 35\nidle 3\n"
#define kTab8 "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"
#define kText14Tabs kTextTool kTab8 "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"

TEST_F(QvpExport, DialogKeysOverATableGiveTheStoredValueAndTheBeeps) {
  enum Field { Spacing, Kerning, Angle, Right, Justification, Slant, ShadowSize, Flags, OutlineWidth, PatternFlags,
               ShapePattern, Style, Font, Text };
  struct Case {
    const char* name;
    const char* menu;  // the two menu letters, or empty when the keys open the dialog
    const char* keys;
    int beeps;
    bool changes;
    Field field;
    int value;
  };
  const Case cases[] = {
      {"spacing 40 is 36", "tc", "key Tab\nkey Tab\nkey Tab\nkey Tab\ntype \"40\"\nkey Enter\nidle 2\nkey Enter\n", 1,
       true, Spacing, 720},
      {"spacing -30 is -18", "tc", "key Tab\nkey Tab\nkey Tab\nkey Tab\ntype \"-30\"\nkey Enter\nidle 2\nkey Enter\n", 1,
       true, Spacing, -360},
      {"spacing minus twice", "tc", "key Tab\nkey Tab\nkey Enter\nidle 2\nkey Enter\nidle 2\nkey Tab\nkey Tab\nkey Enter\n",
       0, true, Spacing, -40},
      {"spacing Esc after a press", "tc", "key Tab\nkey Tab\nkey Enter\nidle 2\nkey Esc\n", 0, false, Spacing, 0},
      {"kerning on from 12", "tk", "key Up\nkey Tab\ntype \"12\"\nkey Enter\n", 0, true, Kerning, 12},
      {"kerning off", "tk", "key Down\nkey Enter\n", 0, true, Kerning, 255},
      {"rotate -30", "or", "type \"-30\"\nkey Enter\n", 0, true, Angle, 330},
      {"rotate 720", "or", "type \"720\"\nkey Enter\n", 0, true, Angle, 0},
      {"rotate Esc", "or", "type \"45\"\nkey Esc\n", 0, false, Angle, 0},
      {"scale 50", "os", "type \"50  \"\nkey Enter\n", 0, true, Right, 5400},
      {"scale 0 asks again", "os", "type \"0   \"\nkey Enter\nidle 2\nkey Esc\n", 0, false, Right, 9360},
      {"justify right of centre", "tj", "key Right\nkey Enter\n", 0, true, Justification, 'F'},
      {"justify wraps", "tj", "key Right\nkey Right\nkey Enter\n", 0, true, Justification, 'L'},
      {"justify left of centre", "tj", "key Left\nkey Enter\n", 0, true, Justification, 'R'},
      {"a double press on an icon is Enter", "tj", "dblclick 192 224\n", 0, true, Justification, 'R'},
      {"bold and italic", "tf", "key Tab\nkey Up\nkey Tab\nkey Up\nkey Enter\n", 0, true, Style, 0x00C0},
      {"superscript clears subscript", "tf", "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Up\nkey Tab\nkey Up\nkey Enter\n",
       0, true, Style, 0x0020},
      {"a key that is no command beeps", "tf", "type \"q\"\nkey Enter\n", 1, true, Style, 0},
      {"the second typeface", "tf", "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"
       "idle 2\nkey Down\nkey Enter\n", 0, true, Font, 2244},
      // A printable key on a selected object opens its text dialog with that key typed.
      {"a letter opens the text dialog", "", "type \"H\"\nidle 3\ntype \"ello\"\nkey Enter\n", 0, true, Text,
       'H' + 256 * 5},
      // The toolbox: object text (cell 2), outline and fill (8), fill patterns (9).
      {"slant plus checks the slant box", "", kText14Tabs "key Enter\nidle 2\nkey Enter\nidle 2\nkey Tab\nkey Enter\n", 0,
       true, Slant, 2},
      {"shadow size minus at 20 beeps", "",
       kTextTool kTab8 "type \"20  \"\nkey Tab\nkey Enter\nidle 2\nkey Tab\nkey Tab\nkey Tab\nkey Enter\n", 1, true,
       ShadowSize, 20},
      {"the size button checks the shadow box", "",
       kTextTool kTab8 "type \"20  \"\nkey Tab\nkey Enter\nidle 2\nkey Tab\nkey Tab\nkey Tab\nkey Enter\n", 1, true,
       Flags, kObjectShadow},
      {"slant 200 typed is 75", "", kTextTool kTab8 "key Tab\nkey Tab\nkey Tab\nkey Up\nkey Tab\ntype \"200 \"\nkey Enter\n",
       0, true, Slant, 75},
      {"slant -200 typed is -75", "", kTextTool kTab8 "key Tab\nkey Tab\nkey Tab\nkey Up\nkey Tab\ntype \"-200\"\nkey Enter\n",
       0, true, Slant, -75},
      {"object text Esc after presses", "", kText14Tabs "key Enter\nidle 2\nkey Enter\nidle 2\nkey Esc\n", 0, false, Slant, 0},
      {"outline width 2", "", "click 286 35\nidle 3\nkey Right\nkey Enter\n", 0, true, OutlineWidth, 2},
      {"outline width 4 after a wrap", "", "click 286 35\nidle 3\nkey Left\nkey Enter\n", 0, true, OutlineWidth, 4},
      {"the next pattern", "", "click 320 35\nidle 3\nkey Right\nkey Enter\n", 0, true, ShapePattern, 0xFF},
      {"the next pattern fills the shape", "", "click 320 35\nidle 3\nkey Right\nkey Enter\n", 0, true, PatternFlags,
       kFillShape | kCharPatternChosen | kShadowPatternChosen},
      {"a pressed swatch", "", "click 320 35\nidle 3\nclick 186 160\nidle 2\nkey Enter\n", 0, true, ShapePattern, 0x55},
      {"a pattern file", "", "click 320 35\nidle 3\nkey Shift+Tab\nkey Enter\nidle 3\nkey Down\nkey Enter\nidle 3\nkey Enter\n",
       0, true, ShapePattern, 0x81},
      {"a file of another length is refused", "",
       "click 320 35\nidle 3\nkey Shift+Tab\nkey Enter\nidle 3\nkey Enter\nidle 3\nexpect-text 12 \"Not a pattern file\"\n"
       "key Enter\nidle 3\nkey Enter\n",
       1, true, ShapePattern, 0},
      {"no pattern", "", "click 320 35\nidle 3\nkey Left\nkey Enter\n", 0, true, PatternFlags,
       kCharPatternChosen | kShadowPatternChosen},
  };
  std::ofstream(host("MY.PAT"), std::ios::binary) << std::string(256, '\x81');
  std::ofstream(host("BAD.PAT"), std::ios::binary) << std::string(100, '\0');
  for (const Case& c : cases) {
    std::filesystem::remove(host("T.IKI"));
    const std::string open =
        c.menu[0] ? std::string("alt\nidle 1\nkey ") + c.menu[0] + "\nkey " + c.menu[1] + "\nidle 2\n" : "";
    const std::string script = "idle 5\n" + open + c.keys + "idle 2\nbeeps " + std::to_string(c.beeps) +
                               "\nalt\nidle 1\nkey f\nkey v\nidle 2\ntype \"T           \"\nkey Enter\nidle 3\n"
                               "alt\nidle 1\nkey f\nkey x\n" + (c.changes ? "idle 2\nkey Enter\n" : "") +
                               "expect-exit 0\n";
    const std::string output = qvptest::runProgram(folder_, script);
    ASSERT_NE(output.find("exit=0"), std::string::npos) << c.name << "\n" << output;
    freeAllObjects();
    ASSERT_EQ(ikiRead("C:\\T.IKI", readObjs), 0) << c.name;
    LockedObject first(getEffectObject(0));
    const EffectObjectRef o = first.record();
    char text[80];
    const int length = (getObjectText(text, o.characters()), static_cast<int>(std::strlen(text)));
    const int values[] = {o.charSpacing(),         o.kerning(),      o.angle(),        o.bounds().right,
                          o.justification(),       o.slant(),        o.shadowSpec().size, o.flags() & 0xC000,
                          o.outlineWidth(),        o.patternFlags(), o.shapePattern()[0], o.typeStyle(),
                          static_cast<int>(o.font()), text[0] + 256 * length};
    EXPECT_EQ(values[c.field], c.value) << c.name;
  }
}

}  // namespace

namespace {

// Align and match size between two objects, the second clicked against the selected first.
TEST_F(QvpExport, AlignAndMatchSizeMoveTheClickedObject) {
  const Handle reference = add(createPolygonObject({100, 100, 200, 160}), "REF", 12);
  const Handle clicked = add(createPolygonObject({300, 300, 360, 400}), "MOVE", 12);
  selection() = {reference, 0};
  BoxRect r, t;
  {
    LockedObject a(reference), b(clicked);
    r = a->bounds();
    t = b->bounds();
  }
  setAlignChoice(5);
  ASSERT_TRUE(alignToSelection({clicked, 1, kShapePolygon}));
  {
    LockedObject b(clicked);
    const BoxRect n = b->bounds();
    EXPECT_EQ(n.top, r.bottom) << "placed below the reference";
    EXPECT_EQ(n.left, t.left);
    EXPECT_EQ(n.right - n.left, t.right - t.left);
    EXPECT_EQ(n.bottom - n.top, t.bottom - t.top);
  }
  setAlignChoice(15);
  ASSERT_TRUE(alignToSelection({clicked, 1, kShapePolygon}));
  {
    LockedObject b(clicked);
    const BoxRect n = b->bounds();
    EXPECT_NEAR((n.left + n.right) / 2, (r.left + r.right) / 2, 1);
    EXPECT_NEAR((n.top + n.bottom) / 2, (r.top + r.bottom) / 2, 1);
    LockedPlacements moved(b->characters());
    EXPECT_GE(moved.get(0).x, n.left) << "the placements moved with the object";
    EXPECT_LE(moved.get(0).x, n.right);
  }

  // Match size: the reference's size and angle; a straight line ends on the new box's corners.
  {
    LockedObject a(reference);
    a->setAngle(30);
  }
  const Handle line = add(createLineObject({300, 500, 500, 500}), "LINE", 12);
  lfMatchSizeTool();
  ASSERT_EQ(getToolMode(), kToolModeMatchSize);
  selection() = {reference, 0};
  lfMatchSelectionSize({line, 2, kShapeLine}, true);
  EXPECT_EQ(getToolMode(), kToolModeMatchSize) << "Shift keeps the mode for another click";
  lfMatchSelectionSize({reference, 0, kShapePolygon}, false);
  EXPECT_EQ(getToolMode(), 0) << "a click on the reference itself changes nothing and ends the mode";
  LockedObject a(reference), l(line);
  const BoxRect from = a->box(), box = l->box();
  // Keeping the turned line on the page turns its box there and back, which may cost a twip a side.
  EXPECT_NEAR(box.right - box.left, from.right - from.left, 2);
  EXPECT_NEAR(box.bottom - box.top, from.bottom - from.top, 2);
  EXPECT_EQ(l->angle(), 30);
  const Fixed* sine = lockSineTable();
  const PackedPoint start = rotatePointInBox(box.left, box.top, 30, box, sine);
  const PackedPoint end = rotatePointInBox(box.right, box.bottom, 30, box, sine);
  unlockSineTable();
  EXPECT_EQ(l->lineStart(), (PointXY{pointX(start), pointY(start)}));
  EXPECT_EQ(l->lineEnd(), (PointXY{pointX(end), pointY(end)}));
  EXPECT_EQ(l->bounds(), rotatedBoundingBox(box, 30));
}

}  // namespace

namespace {

// The align tool's refusals: the reference itself (message 2751), a placement off the page (2752).
TEST_F(QvpExport, AlignRefusesTheObjectItselfAndAPlaceOffThePage) {
  std::string rights;
  for (int i = 0; i < 9; ++i) rights += "key Right\n";
  const std::string script =
      "idle 5\nclick 48 35\nidle 2\n"
      "click 116 35\nidle 3\nkey Enter\nidle 2\ndrag 150 300 400 420\nidle 3\n"  // a wide polygon below the line
      "click 388 35\nidle 2\nclick 300 230\nidle 3\nclick 300 230\nidle 3\ntextdump itself.txt\nkey Enter\nidle 2\n"
      "click 388 35\nidle 2\nclick 300 230\nidle 3\nclick 270 360\nidle 3\n" + rights +
      "key Enter\nidle 3\ntextdump page.txt\nkey Enter\nidle 2\n"
      "alt\nidle 1\nkey f\nkey v\nidle 2\ntype \"REFUSED     \"\nkey Enter\nidle 3\n"
      "alt\nidle 1\nkey f\nkey x\nidle 2\nkey Enter\nexpect-exit 0\n";
  const std::string output = qvptest::runProgram(folder_, script);
  ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
  const auto dump = [&](const char* name) { return testfiles::readFile(host(name)); };
  EXPECT_NE(dump("itself.txt").find("An object cannot be aligned with itself."), std::string::npos) << dump("itself.txt");
  EXPECT_NE(dump("page.txt").find("Aligning would move the object off the page."), std::string::npos) << dump("page.txt");
  ASSERT_EQ(ikiRead("C:\\REFUSED.IKI", readObjs), 0);
  ASSERT_EQ(countEffectObjects(), 2);
  LockedObject polygon(getEffectObject(1));
  EXPECT_EQ(polygon->box().left, (150 - kViewLeft) * 18) << "the refused alignment moved nothing";
}

}  // namespace
