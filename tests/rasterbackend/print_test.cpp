// Documents printed by IK.PRT through the raster back end: DCX pages read by netpbm and ImageMagick
// against reviewed golden pages, the page table's limit, the fax board's spool folder, dot-matrix and
// row-mode output of one page decoded by our pin interpreter and by thinkjettopbm, printer-font text
// between passes, and pages whose objects lie where a band loop could lose them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "print/job/job_file.h"
#include "tests/pictures/tiff_fixtures.h"
#include "tests/print/prt_fixture.h"
#include "tests/rasterbackend/pin_interpreter.h"
#include "tests/rasterbackend/raster_fixture.h"

namespace {

using rastertest::Bytes;
using rastertest::Dots;

// Shapes, scalable text and a picture turned by a quarter, with a page number; a second page.
constexpr const char* kDocument = R"(document resolution=%RES%
page
  frame 1 box=1440,1440,10799,2879
  rectangle box=1440,3600,4319,5759 fill=3 pattern=AA55AA55AA55AA55 name="FILLED"
  rectangle box=5040,3600,7919,5759 width=2 name="BOX"
  line box=1440,6480,10799,6480 width=2 name="LINE"
  line box=8640,3600,10799,5759 width=1 name="SLANT"
  ellipse box=1440,7200,4319,9359 fill=1 pattern=FF00FF00FF00FF00 name="ELLIPSE"
  rounded box=5040,7200,7919,9359 name="ROUNDED"
  picture box=1440,10080,2879,12959 kind=6 path="C:\PIC.TIF" flags=0x0400 name="TURNED"
  picture box=5040,10080,7919,11519 kind=6 path="C:\PIC.TIF" name="PLAIN"
%NUMBER%page
  line box=1440,1440,10799,1440 width=0 name="TOP"
  ellipse box=5040,2160,7919,4319 name="RING"
story 1 name="TEXT.TXT" frames=1
  paragraph "Scalable text set in the band as glyphs."
)";

std::string documentText(int resolution, bool pageNumber) {
  std::string text = kDocument;
  text.replace(text.find("%RES%"), 5, std::to_string(resolution));
  text.replace(text.find("%NUMBER%"), 8, pageNumber ? "  page-number box=5000,15000,7000,15500\n" : "");
  return text;
}

// Objects where a band loop could lose them: above the page, a line whose rows end on the last row of
// the first DCX band (151 rows), and printer-font text raised above the top edge.
constexpr const char* kEdgeDocument = R"(document resolution=1
page
  line box=1440,-2000,5000,-2000 width=2 name="ABOVE"
  rectangle box=1440,-3000,3000,-1500 name="ABOVEBOX"
  ellipse box=1440,-3000,3000,-1500 name="ABOVERING"
  line box=1440,1073,5000,1073 width=1 name="BANDEND"
  frame 1 box=1440,0,10799,1440
story 1 name="TOP.TXT" frames=1
  paragraph "Raised"
  run at=0 font=2 size=10 flags=0x20
)";

// Printer-font text in a frame on the dot-matrix printer.
constexpr const char* kPrinterTextDocument = R"(document resolution=1
page
  rectangle box=1440,1440,10799,2160 fill=3 pattern=0000000000000000 name="BAR"
  frame 1 box=1440,2880,10799,4320
  line box=1440,5040,10799,5040 width=1 name="BELOW"
story 1 name="PT.TXT" frames=1
  paragraph "Printer text"
  run at=0 font=2 size=12
)";

// A landscape Letter page: header, footer and page number, printed turned a quarter onto the sheet.
constexpr const char* kLandscapeDocument = R"(document resolution=1 orientation=1 page-width=15840 page-height=12240
header-field centre text="Landscape header" font=2500 size=14
footer-field left text="Landscape footer" font=2500 size=14
page
  header box=1440,360,14399,719 position=1
  footer box=1440,11160,14399,11519 position=0
  page-number box=12000,10440,14399,10799
)";

// A header in a printer-resident font of both dot-matrix drivers.
constexpr const char* kDriverHeaderDocument = R"(document resolution=0
header-field centre text="Driver header" font=2 size=10
page
  header box=1440,360,10799,719 position=1
  line box=1440,2880,10799,2880 width=1 name="LINE"
)";

// Two Letter pages whose ink reaches the page's last row.
constexpr const char* kFullPageDocument = R"(document resolution=1
page
  line box=1440,0,10799,0 width=1 name="TOP"
  line box=1440,15839,10799,15839 width=1 name="BOTTOM"
page
  line box=1440,15839,10799,15839 width=1 name="BOTTOM"
)";

// A picture whose file ends in the middle of its rows.
constexpr const char* kCutPictureDocument = R"(document resolution=1
page
  line box=1440,720,10799,720 width=1 name="ABOVE"
  picture box=1440,1440,4319,4319 kind=6 path="C:\CUT.TIF" name="CUT"
)";

class RasterPrint : public PrintFolder {
 protected:
  void SetUp() override {
    PrintFolder::SetUp();
    // A 240 x 120 picture: its left third black, a diagonal through the rest.
    Dots picture = rastertest::blankDots(240, 120);
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 80; ++x) picture.set(x, y);
      picture.set(80 + y, y);
    }
    writeFile("PIC.PBM", rastertest::pbmOf(picture));
    ASSERT_EQ(rastertest::runTool({"pnmtotiff", "-packbits", path("PIC.PBM")}, path("PIC.TIF")), 0);
  }

  // Prints `document` with `driver` to `port`: the record's status, or -1 when IK.PRT did not end.
  int print(const std::string& document, const std::string& driver, int port, const std::string& output, int copies = 1,
            std::vector<std::string> env = {}, std::vector<int> pages = {1, 2}) {
    job::JobSpec spec;
    job::RecordSpec r = record(document, port, output);
    r.driver = driver;
    r.copies = copies;
    r.pages = pages;
    r.flags |= job::kDeleteDocument;
    spec.records.push_back(r);
    spec.deleteWhenDone = false;
    writeFile("JOB.T$$", job::buildJobImage(spec));
    const int rc = run({"/usr/bin/timeout", "120", std::string(IK_PROGRAM_DIR) + "/IK.PRT", "JOB.T$$"}, std::move(env));
    if (rc == 124) return -1;
    return recordStatus("JOB.T$$", 1);
  }

  // The pages of a DCX file, each cut out at its offset and decoded by pcxtoppm.
  std::vector<Dots> dcxPages(const std::string& name) {
    const Bytes file = readFile(name);
    std::vector<Dots> pages;
    for (int slot = 0; slot < 63; ++slot) {
      const std::size_t at = 4 + 4 * static_cast<std::size_t>(slot);
      const std::uint32_t offset = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
      if (offset == 0) break;
      rastertest::writeBytes(path("page.pcx"), Bytes(file.begin() + offset, file.end()));
      EXPECT_EQ(rastertest::runTool({"pcxtoppm", path("page.pcx")}, path("page.ppm")), 0);
      EXPECT_EQ(rastertest::runTool({"ppmtopgm", path("page.ppm")}, path("page.pgm")), 0);
      EXPECT_EQ(rastertest::runTool({"pgmtopbm", "-threshold", path("page.pgm")}, path("page.pbm")), 0);
      pages.push_back(rastertest::parsePbm(readFile("page.pbm")));
    }
    return pages;
  }

  bool temporaryDcxLeft() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_))
      if (entry.path().extension() == ".CTP") return true;
    return false;
  }

  std::string identify(const std::string& name) {
    rastertest::runTool({"identify", "-format", "%w %h\n", path(name)}, path("identify.txt"));
    return readText("identify.txt");
  }
};

// Golden pages are PNG files reviewed by eye; IK_UPDATE_GOLDEN=1 writes them anew.
void expectGolden(const Dots& page, const std::string& name, const std::string& scratch) {
  const std::string golden = std::string(IK_SOURCE_DIR) + "/tests/rasterbackend/golden/" + name;
  if (std::getenv("IK_UPDATE_GOLDEN") != nullptr) {
    rastertest::writeBytes(scratch + "/golden.pbm", rastertest::pbmOf(page));
    ASSERT_EQ(rastertest::runTool({"pnmtopng", "-compression=9", scratch + "/golden.pbm"}, golden), 0);
  }
  ASSERT_EQ(rastertest::runTool({"pngtopnm", golden}, scratch + "/golden.pnm"), 0) << name;
  const Dots expected = rastertest::parsePbm(rastertest::readBytes(scratch + "/golden.pnm"));
  ASSERT_EQ(page.width, expected.width) << name;
  ASSERT_EQ(page.height, expected.height) << name;
  int differences = 0;
  for (std::size_t i = 0; i < page.ink.size(); ++i) differences += page.ink[i] != expected.ink[i];
  EXPECT_EQ(differences, 0) << name;
}

TEST_F(RasterPrint, DcxPagesMatchTheReviewedGoldenPages) {
  makeDocument("DOC.IKD", documentText(0, true));
  ASSERT_EQ(print("DOC.IKD", "FAX.PRD", job::kPortDcx, "OUT.DCX"), 0);
  EXPECT_FALSE(temporaryDcxLeft());
  const std::vector<Dots> pages = dcxPages("OUT.DCX");
  ASSERT_EQ(pages.size(), 2u);
  // ImageMagick lists the same pages; each is as tall as the bands down to its lowest object, and never
  // taller than the page: the first, whose page number lies in the band that ends below the page, ends
  // at the page length (11 inches at 200 dots).
  EXPECT_EQ(identify("OUT.DCX"), std::to_string(pages[0].width) + " " + std::to_string(pages[0].height) + "\n" +
                                     std::to_string(pages[1].width) + " " + std::to_string(pages[1].height) + "\n");
  EXPECT_EQ(pages[0].width, 1728);
  EXPECT_EQ(pages[0].height, 2200);
  EXPECT_EQ(pages[1].height % 151, 0);
  expectGolden(pages[0], "dcx_page1.png", dir_);
  expectGolden(pages[1], "dcx_page2.png", dir_);
}

// A page without objects between two drawn ones: every page of the file is readable, by netpbm page by
// page and by ImageMagick as a whole, and the blank one is a white sheet of the page's length.
TEST_F(RasterPrint, ABlankDcxPageIsAWhiteSheet) {
  makeDocument("BLANK.IKD", "document\npage\n  line box=1440,1440,5000,1440 name=\"L\"\npage\npage\n"
                            "  line box=1440,1440,5000,1440 name=\"L\"\n");
  ASSERT_EQ(print("BLANK.IKD", "FAX.PRD", job::kPortDcx, "OUT.DCX", 1, {}, {1, 2, 3}), 0);
  const std::vector<Dots> pages = dcxPages("OUT.DCX");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].width, 1728);
  EXPECT_EQ(pages[1].height, 2200);
  EXPECT_EQ(std::count(pages[1].ink.begin(), pages[1].ink.end(), std::uint8_t{1}), 0);
  const std::string drawn = std::to_string(pages[0].width) + " " + std::to_string(pages[0].height) + "\n";
  EXPECT_EQ(identify("OUT.DCX"), drawn + "1728 2200\n" + drawn);
}

TEST_F(RasterPrint, MorePagesThanTheDcxTableHoldsAreRefused) {
  std::string description = "document\n";
  for (int page = 0; page < 32; ++page) description += "page\n  line box=1440,1440,5000,1440 name=\"L\"\n";
  makeDocument("LONG.IKD", description);
  writeFile("OUT.DCX", {'o', 'l', 'd'});
  std::vector<int> all;
  for (int page = 1; page <= 32; ++page) all.push_back(page);
  // 32 pages twice: the 63rd page does not fit the table.
  EXPECT_EQ(print("LONG.IKD", "FAX.PRD", job::kPortDcx, "OUT.DCX", 2, {}, all), 3);
  EXPECT_EQ(readText("OUT.DCX"), "old");
  EXPECT_TRUE(exists("LONG.IKD"));
  EXPECT_FALSE(temporaryDcxLeft());
  // 31 pages twice fit.
  all.pop_back();
  EXPECT_EQ(print("LONG.IKD", "FAX.PRD", job::kPortDcx, "OUT.DCX", 2, {}, all), 0);
  EXPECT_EQ(dcxPages("OUT.DCX").size(), 62u);
}

TEST_F(RasterPrint, AnOutputNameThatCannotBeTakenFailsTheRecord) {
  makeDocument("DOC.IKD", documentText(0, false));
  std::filesystem::create_directory(path("OUT.DCX"));  // a folder of that name cannot be replaced
  EXPECT_EQ(print("DOC.IKD", "FAX.PRD", job::kPortDcx, "OUT.DCX", 1, {}, {2}), 3);
  EXPECT_TRUE(exists("DOC.IKD"));
  EXPECT_TRUE(std::filesystem::is_directory(path("OUT.DCX")));
}

TEST_F(RasterPrint, FaxBoardSpoolFolder) {
  makeDocument("DOC.IKD", documentText(0, false));
  // No spool folder: no fax software; the record fails and the document stays.
  EXPECT_EQ(print("DOC.IKD", "FAX.PRD", job::kPortFax, "555 0100"), 3);
  EXPECT_TRUE(exists("DOC.IKD"));

  std::filesystem::create_directory(path("FAX"));
  ASSERT_EQ(print("DOC.IKD", "FAX.PRD", job::kPortFax, "555 0100", 1, {"IK_FAXDIR=" + path("FAX")}), 0);
  std::string dcx, task;
  for (const auto& entry : std::filesystem::directory_iterator(path("FAX"))) {
    const std::string name = entry.path().filename().string();
    (entry.path().extension() == ".CTP" ? dcx : task) = name;
  }
  ASSERT_FALSE(dcx.empty());
  ASSERT_FALSE(task.empty());
  const Bytes image = readFile("FAX/" + dcx);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), (Bytes{0xB1, 0x68, 0xDE, 0x3A}));
  const Bytes record = readFile("FAX/" + task);
  ASSERT_EQ(record.size(), 514u);
  EXPECT_EQ(record[1], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 12), "555 0100");
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 386 + 15), ("C:\\FAX\\" + dcx).c_str());
}

// A document composed for a resolution the driver lacks (index 2; the row printer has two) prints at
// the driver's nearest one, the last, rather than failing without a word.
TEST_F(RasterPrint, AResolutionTheDriverLacksPrintsAtItsNearest) {
  makeDocument("DOC2.IKD", documentText(2, false));
  makeDocument("DOC1.IKD", documentText(1, false));
  ASSERT_EQ(print("DOC2.IKD", "ROWPRINT.PRD", job::kPortFile, "RES2.PRN", 1, {}, {1}), 0);
  ASSERT_EQ(print("DOC1.IKD", "ROWPRINT.PRD", job::kPortFile, "RES1.PRN", 1, {}, {1}), 0);
  EXPECT_EQ(standardError(), "");
  EXPECT_EQ(readFile("RES2.PRN"), readFile("RES1.PRN"));
  ASSERT_EQ(rastertest::runTool({"thinkjettopbm", path("RES2.PRN")}, path("res2.pbm")), 0);
  EXPECT_GT(rastertest::parsePbm(readFile("res2.pbm")).height, 1500);
}

TEST_F(RasterPrint, DotMatrixAndRowModeOutputShowTheSamePage) {
  makeDocument("DOC.IKD", documentText(1, false));
  makeDocument("DOC2.IKD", documentText(1, false));
  ASSERT_EQ(print("DOC.IKD", "MATRIX24.PRD", job::kPortFile, "PINS.PRN", 1, {}, {1}), 0);
  ASSERT_EQ(print("DOC2.IKD", "ROWPRINT.PRD", job::kPortFile, "ROWS.PRN", 1, {}, {1}), 0);
  const int width = 12240 * 180 / 1440;
  const auto pinPages = pintest::interpretPins(readFile("PINS.PRN"), {180, 180, 180, width + 8});
  ASSERT_GE(pinPages.size(), 1u);
  ASSERT_EQ(rastertest::runTool({"thinkjettopbm", path("ROWS.PRN")}, path("rows.pbm")), 0);
  const Dots rows = rastertest::parsePbm(readFile("rows.pbm"));
  const pintest::PinPage& pins = pinPages[0];
  ASSERT_GT(rows.height, 1500);
  int inked = 0;
  const int height = std::max(pins.height, rows.height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < pins.width; ++x) {
      const bool pin = y < pins.height && pins.inkAt(x, y);
      const bool row = y < rows.height && x < rows.width && rows.at(x, y) != 0;
      ASSERT_EQ(pin, row) << "dot " << x << "," << y;
      inked += pin;
    }
  EXPECT_GT(inked, 20000);
}

TEST_F(RasterPrint, PrinterFontTextPrintsBetweenPasses) {
  makeDocument("PT.IKD", kPrinterTextDocument);
  ASSERT_EQ(print("PT.IKD", "MATRIX24.PRD", job::kPortFile, "PINS.PRN", 1, {}, {1}), 0);
  const auto pages = pintest::interpretPins(readFile("PINS.PRN"), {180, 180, 180, 1540});
  ASSERT_GE(pages.size(), 1u);
  // Spaces also move the head to graphics; the text is what stands on the row of its first letter.
  int row = -1;
  for (const pintest::PrintedChar& c : pages[0].text)
    if (c.code != ' ' && row < 0) row = c.y;
  std::string printed;
  for (const pintest::PrintedChar& c : pages[0].text)
    if (c.y == row) printed += static_cast<char>(c.code);
  EXPECT_NE(printed.find("Printer text"), std::string::npos) << printed;
  // The line's row lies inside its frame (2880..4320 twips: rows 360..540), and the bar above it and
  // the line below it are printed as graphics.
  EXPECT_GE(row, 360);
  EXPECT_LE(row, 540);
  EXPECT_TRUE(pages[0].inkAt(300, 200));
  EXPECT_TRUE(pages[0].inkAt(300, 630));
}

// On a DCX page the printer's fonts are drawn with their scalable substitutes.
TEST_F(RasterPrint, PrinterFontTextOnADcxPageIsDrawn) {
  makeDocument("PT.IKD", kPrinterTextDocument);
  ASSERT_EQ(print("PT.IKD", "MATRIX24.PRD", job::kPortDcx, "PT.DCX", 1, {}, {1}), 0);
  const std::vector<Dots> pages = dcxPages("PT.DCX");
  ASSERT_EQ(pages.size(), 1u);
  int ink = 0;
  for (int y = 2880 * 200 / 1440; y <= 4320 * 200 / 1440; ++y)
    for (int x = 0; x < pages[0].width; ++x) ink += pages[0].at(x, y);
  EXPECT_GT(ink, 500);
}

TEST_F(RasterPrint, PagesWithObjectsOutsideTheBandsEnd) {
  makeDocument("EDGE.IKD", kEdgeDocument);
  EXPECT_EQ(print("EDGE.IKD", "FAX.PRD", job::kPortDcx, "EDGE.DCX", 1, {}, {1}), 0);
  makeDocument("EDGE.IKD", kEdgeDocument);
  EXPECT_EQ(print("EDGE.IKD", "MATRIX24.PRD", job::kPortFile, "EDGE.PRN", 1, {}, {1}), 0);
  const auto pages = pintest::interpretPins(readFile("EDGE.PRN"), {180, 180, 180, 1540});
  ASSERT_GE(pages.size(), 1u);
  std::string printed;
  for (const pintest::PrintedChar& c : pages[0].text)
    if (c.code != ' ') printed += static_cast<char>(c.code);
  EXPECT_EQ(printed, "Raised");
}

// Where a turned header, footer and page number land: a page point (x, y) in twips goes to the sheet's
// column dots(y) and row dots(15840 - x). Each text's ink lies in its own strip of columns, within the
// rows its box turns into, and nothing is inked anywhere else.
struct TurnedText {
  const char* name;
  int x1, y1, x2, y2;  // the object's box, twips
};
constexpr TurnedText kTurnedTexts[] = {
    {"header", 1440, 360, 14399, 719}, {"footer", 1440, 11160, 14399, 11519}, {"page number", 12000, 10440, 14399, 10799}};

template <typename InkAt>
void expectTurnedTexts(int dpi, int width, int height, InkAt inkAt, const std::string& driver) {
  const auto dots = [dpi](int twips) { return twips * dpi / 1440; };
  long outside = 0;
  std::vector<long> inside(std::size(kTurnedTexts), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!inkAt(x, y)) continue;
      bool placed = false;
      for (std::size_t i = 0; i < std::size(kTurnedTexts); ++i) {
        const TurnedText& t = kTurnedTexts[i];
        // The text's baseline lies 15 x its size below the box top; the ink reaches a little above.
        if (x >= dots(t.y1) && x <= dots(t.y2 + 200) && y >= dots(15840 - t.x2) && y <= dots(15840 - t.x1)) {
          ++inside[i];
          placed = true;
        }
      }
      outside += placed ? 0 : 1;
    }
  for (std::size_t i = 0; i < std::size(kTurnedTexts); ++i) EXPECT_GT(inside[i], 20) << driver << " " << kTurnedTexts[i].name;
  EXPECT_EQ(outside, 0) << driver;
}

TEST_F(RasterPrint, LandscapePageInformationIsPrintedTurned) {
  makeDocument("LAND.IKD", kLandscapeDocument);
  ASSERT_EQ(print("LAND.IKD", "FAX.PRD", job::kPortDcx, "LAND.DCX", 1, {}, {1}), 0);
  const std::vector<Dots> dcx = dcxPages("LAND.DCX");
  ASSERT_EQ(dcx.size(), 1u);
  expectTurnedTexts(200, dcx[0].width, dcx[0].height, [&](int x, int y) { return dcx[0].at(x, y) != 0; }, "DCX");

  makeDocument("LAND.IKD", kLandscapeDocument);
  ASSERT_EQ(print("LAND.IKD", "MATRIX24.PRD", job::kPortFile, "LAND.PRN", 1, {}, {1}), 0);
  const auto pins = pintest::interpretPins(readFile("LAND.PRN"), {180, 180, 180, 15840 * 180 / 1440 + 8});
  ASSERT_EQ(pins.size(), 1u);
  // The printer cannot turn its own characters: everything on the page is graphics.
  EXPECT_TRUE(pins[0].text.empty() || pins[0].text.back().code == ' ');
  expectTurnedTexts(180, pins[0].width, pins[0].height, [&](int x, int y) { return pins[0].inkAt(x, y); }, "MATRIX24");
}

// The text on the row of the first letter that is not a space, and that row.
std::string printedLine(const pintest::PinPage& page, int& row) {
  row = -1;
  for (const pintest::PrintedChar& c : page.text)
    if (c.code != ' ' && row < 0) row = c.y;
  std::string printed;
  for (const pintest::PrintedChar& c : page.text)
    if (c.y == row) printed += static_cast<char>(c.code);
  return printed;
}

// The dot-matrix drivers, with the pin interpreter's set-up for a portrait Letter page at a document's
// resolution choice 0 or 1.
struct PinDriver {
  const char* name;
  pintest::PinSetup setup;
};
const PinDriver kPinDrivers[2][2] = {
    {{"MATRIX9.PRD", {60, 72, 216, 12240 * 60 / 1440 + 8}}, {"MATRIX24.PRD", {120, 180, 180, 12240 * 120 / 1440 + 8}}},
    {{"MATRIX9.PRD", {120, 72, 216, 12240 * 120 / 1440 + 8}}, {"MATRIX24.PRD", {180, 180, 180, 12240 * 180 / 1440 + 8}}}};

TEST_F(RasterPrint, HeadersInDriverFontsArePrinted) {
  // Both documents choose the drivers' first resolution.
  for (const PinDriver& d : kPinDrivers[0]) {
    SCOPED_TRACE(d.name);
    makeDocument("HEAD.IKD", kDriverHeaderDocument);
    ASSERT_EQ(print("HEAD.IKD", d.name, job::kPortFile, "HEAD.PRN", 1, {}, {1}), 0);
    const auto pages = pintest::interpretPins(readFile("HEAD.PRN"), d.setup);
    ASSERT_EQ(pages.size(), 1u);
    int row = 0;
    EXPECT_NE(printedLine(pages[0], row).find("Driver header"), std::string::npos);
    // On the header's rows (360 to 719 twips), above the line.
    EXPECT_GE(row, 360 * d.setup.ydpi / 1440);
    EXPECT_LE(row, 720 * d.setup.ydpi / 1440);

    // The newsletter's page-1 header, in the document's default font, is on its rows as ink.
    ASSERT_EQ(run({std::string(IK_PROGRAM_DIR) + "/ikdoc", "build", std::string(IK_SOURCE_DIR) + "/tests/fixtures/documents/newsletter.txt",
                   path("NEWS.IKD")}),
              0);
    ASSERT_EQ(print("NEWS.IKD", d.name, job::kPortFile, "NEWS.PRN", 1, {}, {1}), 0);
    const auto news = pintest::interpretPins(readFile("NEWS.PRN"), d.setup);
    ASSERT_EQ(news.size(), 1u);
    long ink = 0;
    for (int y = 200 * d.setup.ydpi / 1440; y < 900 * d.setup.ydpi / 1440 && y < news[0].height; ++y)
      for (int x = 0; x < news[0].width; ++x) ink += news[0].inkAt(x, y) ? 1 : 0;
    EXPECT_GT(ink, 50) << "the header's glyphs";
  }
}

TEST_F(RasterPrint, AnUnreadablePictureFailsTheRecordWithItsMessage) {
  pictest::Picture picture = pictest::blankPicture(240, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 80; ++x) picture.pixels[y][x] = true;
  std::string rows;
  for (int y = 0; y < 120; ++y) rows += std::string(30, y % 2 ? '\xF0' : '\x0F');
  const std::string whole = pictest::tiffAround(picture, 1, 0, rows);
  pictest::writeFile(path("CUT.TIF"), whole.substr(0, whole.size() - rows.size() / 2));
  struct Output {
    const char* driver;
    int port;
    const char* file;
  } const outputs[] = {{"FAX.PRD", job::kPortDcx, "CUT.DCX"}, {"MATRIX9.PRD", job::kPortFile, "CUT.PRN"}};
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.driver);
    makeDocument("CUT.IKD", kCutPictureDocument);
    // Read band by band from its file (TIFFLOAD: not preloaded), as a picture too large to preload is.
    EXPECT_EQ(print("CUT.IKD", o.driver, o.port, o.file, 1, {"TIFFLOAD=1"}, {1}), 3);
    EXPECT_EQ(jobStatus("JOB.T$$"), static_cast<int>(job::JobStatus::Failed));
    EXPECT_EQ(standardError(), "The TIFF file C:CUT.TIF is damaged or incomplete.\n");
    EXPECT_TRUE(exists("CUT.IKD"));
  }
  EXPECT_FALSE(exists("CUT.DCX"));
  EXPECT_FALSE(temporaryDcxLeft());
}

// Every raster driver ends each page at the page length: a dot-matrix page feeds one sheet (its form
// feed comes within the page, and the job adds no blank sheet), a row-mode page and a DCX page are
// exactly the page's rows.
TEST_F(RasterPrint, PagesEndAtThePageLength) {
  for (const PinDriver& d : kPinDrivers[1]) {
    SCOPED_TRACE(d.name);
    makeDocument("FULL.IKD", kFullPageDocument);
    ASSERT_EQ(print("FULL.IKD", d.name, job::kPortFile, "FULL.PRN"), 0);
    const auto pages = pintest::interpretPins(readFile("FULL.PRN"), d.setup);
    const int rows = 11 * d.setup.ydpi;
    ASSERT_EQ(pages.size(), 2u) << "two sheets, no blank one";
    for (const pintest::PinPage& page : pages) {
      EXPECT_EQ(page.fed, rows);
      EXPECT_TRUE(page.inkAt(300, rows - 1)) << "the page's last row";
      long below = 0;
      for (int y = rows; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) below += page.inkAt(x, y) ? 1 : 0;
      EXPECT_EQ(below, 0);
    }
  }
  makeDocument("FULL.IKD", kFullPageDocument);
  ASSERT_EQ(print("FULL.IKD", "ROWPRINT.PRD", job::kPortFile, "FULL.PRN", 1, {}, {1}), 0);
  ASSERT_EQ(rastertest::runTool({"thinkjettopbm", path("FULL.PRN")}, path("rows.pbm")), 0);
  EXPECT_EQ(rastertest::parsePbm(readFile("rows.pbm")).height, 11 * 180);

  makeDocument("FULL.IKD", kFullPageDocument);
  ASSERT_EQ(print("FULL.IKD", "FAX.PRD", job::kPortDcx, "FULL.DCX"), 0);
  const std::vector<Dots> dcx = dcxPages("FULL.DCX");
  ASSERT_EQ(dcx.size(), 2u);
  for (const Dots& page : dcx) EXPECT_EQ(page.height, 2200);
  // Each page's header palette is black and white, as netpbm writes it for a one-bit picture (it numbers
  // the colours as it meets them: a picture whose first dot is ink).
  Dots dot = rastertest::blankDots(8, 1);
  dot.set(0, 0);
  rastertest::writeBytes(path("dot.pbm"), rastertest::pbmOf(dot));
  ASSERT_EQ(rastertest::runTool({"ppmtopcx", path("dot.pbm")}, path("dot.pcx")), 0);
  const Bytes netpbm = readFile("dot.pcx");
  const Bytes file = readFile("FULL.DCX");
  ASSERT_GE(netpbm.size(), 64u);
  EXPECT_EQ(Bytes(file.begin() + 256 + 16, file.begin() + 256 + 64), Bytes(netpbm.begin() + 16, netpbm.begin() + 64));
}

}  // namespace
