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

namespace {

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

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
    char pattern[] = "/tmp/ik-qvp-export-XXXXXX";
    folder_ = mkdtemp(pattern);
    setenv("TMP", folder_.c_str(), 1);
    std::string error;
    ASSERT_GE(host::createMachine({}, error), 0) << error;
    static const bool started = [] {
      const char* argv[] = {"P:\\IK.QVP"};
      globalParseSwitches(1, argv);
      globalInit();
      return true;
    }();
    ASSERT_TRUE(started);
    dos::initDrives();
    ASSERT_TRUE(dos::mapDrive(2, folder_));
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
  std::ofstream(host("script.txt")) << script;
  const std::string command = "cd " + folder_ + " && IK_DRIVE_C=" + folder_ + " " + IK_PROGRAM_DIR +
                              "/inkstead --headless --script script.txt --program IK.QVP -- C:\\\\DOC.IKI 2>&1";
  const std::string output = run(command + "; echo exit=$?");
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
    std::ofstream(host("script.txt")) << script;
    const std::string output = run("cd " + folder_ + " && IK_DRIVE_C=" + folder_ + " " + IK_PROGRAM_DIR +
                                   "/inkstead --headless --script script.txt --program IK.QVP -- " + c.arguments +
                                   " 2>&1; echo exit=$?");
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
