// Documents printed by IK.PRT through both laser drivers (without and with vector graphics), read back
// by the decoder: pixel probes for every shape, resident and soft-font text and a picture turned by a
// quarter, and the same document's PostScript rendered by Ghostscript at 300 dots per inch as the judge
// of where everything lands.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <vector>
#include <string>

#include "tests/pcl/pcl_decoder.h"
#include "tests/pictures/tiff_fixtures.h"
#include "tests/print/prt_fixture.h"

namespace {

// A picture 120 x 60 pixels, black in its left third: turned, the black band moves to one end.
pictest::Picture turnedPictureSource() {
  pictest::Picture p = pictest::blankPicture(120, 60);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 40; ++x) p.pixels[y][x] = true;
  }
  return p;
}

std::string uncompressedRows(const pictest::Picture& p) {
  std::string out;
  for (int y = 0; y < p.height; ++y) {
    std::string row(static_cast<std::size_t>((p.width + 7) / 8), '\0');
    for (int x = 0; x < p.width; ++x) {
      if (p.pixels[y][x]) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    out += row;
  }
  return out;
}

// Boxes in twips and the dots at 300 per inch where they land on the sheet (the page is the sheet).
constexpr const char* kDocument = R"(document resolution=2
page
  frame 1 box=1440,1440,10799,2879
  rectangle box=1440,3600,4319,5759 fill=3 pattern=AA55AA55AA55AA55 name="FILLED"
  rectangle box=5040,3600,7919,5759 name="BOX"
  line box=1440,6480,10799,6480 width=2 name="LINE"
  line box=8640,3600,10799,5759 width=1 name="SLANT"
  ellipse box=1440,7200,4319,9359 name="ELLIPSE"
  rounded box=5040,7200,7919,9359 name="ROUNDED"
  arc box=8640,7200,10799,9359 name="ARC"
  picture box=1440,10080,2879,12959 kind=6 path="C:\TURN.TIF" flags=0x0400 name="TURNED"
  page-number box=5000,15000,7000,15500
story 1 name="TEXT.TXT" frames=1
  paragraph "Soft font text in the scalable face."
  paragraph "Printer font text."
  run at=37 font=24 size=12
)";

class PclPrint : public PrintFolder {
 protected:
  void SetUp() override {
    PrintFolder::SetUp();
    const auto picture = turnedPictureSource();
    pictest::writeFile(path("TURN.TIF"), pictest::tiffAround(picture, 1, 0, uncompressedRows(picture)));
    makeDocument("DOC.IKD", kDocument);
  }

  // Prints the pages of `document` with the driver to OUT.PRN: the print manager's exit code.
  int printDocument(const std::string& document, const std::string& driver, std::vector<int> pages = {1},
                    std::vector<std::string> env = {}, int copies = 1, int port = job::kPortFile) {
    job::JobSpec spec;
    auto r = record(document, port, "OUT.PRN");
    r.driver = driver;
    r.copies = copies;
    r.pages = std::move(pages);
    spec.records.push_back(r);
    spec.deleteWhenDone = false;
    writeFile("JOB.T$$", job::buildJobImage(spec));
    return runPrintManager("JOB.T$$", std::move(env));
  }

  // Prints DOC.IKD with the driver to OUT.PRN; the output's bytes.
  std::string print(const std::string& driver, int copies = 1) {
    EXPECT_EQ(printDocument("DOC.IKD", driver, {1}, {}, copies), 0) << driver;
    EXPECT_EQ(recordStatus("JOB.T$$", 1), 0) << driver;
    return readText("OUT.PRN");
  }

  // The PostScript of the same document rendered at 300 dots per inch.
  pcltest::PageImage ghostscriptPage() {
    print("POSTSCRP.PRD");
    const int rc = run({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pbmraw", "-r300",
                        "-sOutputFile=" + path("gs.pbm"), path("OUT.PRN")});
    EXPECT_EQ(rc, 0) << "Ghostscript";
    return readPbm(readText("gs.pbm"));
  }

  // A binary portable bitmap; comment lines are skipped.
  static pcltest::PageImage readPbm(const std::string& pbm) {
    pcltest::PageImage page;
    std::size_t at = 0;
    std::vector<int> numbers;
    std::string token;
    while (at < pbm.size() && numbers.size() < 2) {
      const char c = pbm[at++];
      if (c == '#') {
        while (at < pbm.size() && pbm[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!token.empty() && token != "P4") numbers.push_back(std::stoi(token));
        token.clear();
      } else {
        token += c;
      }
    }
    if (numbers.size() < 2) return page;
    page.width = numbers[0];
    page.height = numbers[1];
    page.ink.assign(static_cast<std::size_t>(page.width) * page.height, 0);
    const int rowBytes = (page.width + 7) / 8;
    if (pbm.size() < at + static_cast<std::size_t>(rowBytes) * page.height) return page;
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) {
        const auto byte = static_cast<std::uint8_t>(pbm[at + static_cast<std::size_t>(y) * rowBytes + x / 8]);
        page.ink[static_cast<std::size_t>(y) * page.width + x] = (byte & (0x80 >> (x % 8))) ? 1 : 0;
      }
    }
    return page;
  }
};

struct Region {
  const char* name;
  int x1, y1, x2, y2;  // dots, with a margin around the object
  int tolerance;       // dots the ink boxes may differ by
};

// Regions of the page holding one object each.
constexpr Region kRegions[] = {
    {"soft-font line", 280, 280, 2300, 348, 8},  // glyph shapes and widths differ
    {"filled rectangle", 280, 730, 920, 1220, 2},
    {"box", 1030, 730, 1670, 1220, 2},
    {"line", 280, 1330, 2300, 1380, 4},  // raster lines hang from their y, others are centred on it
    {"slanted line", 1780, 730, 2300, 1220, 3},
    {"ellipse", 280, 1480, 920, 1970, 3},
    {"rounded rectangle", 1030, 1480, 1670, 1970, 3},
    {"turned picture", 280, 2080, 620, 2720, 2},
};

// The ink of each region of the page against the reference's.
void compareRegions(const pcltest::PageImage& page, const pcltest::PageImage& reference, const Region* regions,
                    std::size_t count, const std::string& driver) {
  for (std::size_t i = 0; i < count; ++i) {
    const Region& r = regions[i];
    const auto clipped = [&](const pcltest::PageImage& source) {
      pcltest::PageImage out = source;
      for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
          if (x < r.x1 || x > r.x2 || y < r.y1 || y > r.y2) out.ink[static_cast<std::size_t>(y) * out.width + x] = 0;
        }
      }
      return out;
    };
    int ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
    ASSERT_TRUE(clipped(page).inkBox(ax1, ay1, ax2, ay2)) << driver << " " << r.name << ": nothing printed";
    ASSERT_TRUE(clipped(reference).inkBox(bx1, by1, bx2, by2)) << r.name << ": nothing in the reference";
    EXPECT_NEAR(ax1, bx1, r.tolerance) << driver << " " << r.name;
    EXPECT_NEAR(ay1, by1, r.tolerance) << driver << " " << r.name;
    EXPECT_NEAR(ax2, bx2, r.tolerance) << driver << " " << r.name;
    EXPECT_NEAR(ay2, by2, r.tolerance) << driver << " " << r.name;
  }
}

TEST_F(PclPrint, EveryObjectLandsWhereGhostscriptPutsIt) {
  const auto reference = ghostscriptPage();
  for (const char* driver : {"HPLASPCL.PRD", "HPLASER.PRD"}) {
    const auto decoded = pcltest::decodePcl(print(driver));
    ASSERT_TRUE(decoded.errors.empty()) << driver << ": " << decoded.errors.front();
    ASSERT_EQ(decoded.pages.size(), 1u) << driver;
    compareRegions(decoded.pages[0], reference, kRegions, std::size(kRegions), driver);
    // The arc prints nothing on these printers.
    EXPECT_EQ(decoded.pages[0].countBlack(1780, 1480, 2300, 1970), 0) << driver;
  }
}

// A landscape page prints turned a quarter on the sheet: its top along the sheet's left edge.
TEST_F(PclPrint, LandscapeShapesLandWhereGhostscriptPutsThem) {
  struct Box {
    const char* name;
    int x1, y1, x2, y2;
  } const boxes[] = {
      {"filled rectangle", 1440, 1440, 4319, 3599}, {"box", 5040, 1440, 7919, 3599},
      {"line", 1440, 4320, 10799, 4320},            {"ellipse", 1440, 5040, 4319, 7199},
      {"rounded rectangle", 5040, 5040, 7919, 7199}, {"turned picture", 8640, 1440, 10079, 4319},
  };
  std::string description = "document resolution=2 orientation=1 page-width=15840 page-height=12240\npage\n";
  const char* kinds[] = {"rectangle", "rectangle", "line", "ellipse", "rounded", "picture"};
  const char* extras[] = {" fill=3 pattern=AA55AA55AA55AA55", "", " width=2", "", "",
                          " kind=6 path=\"C:\\TURN.TIF\" flags=0x0400"};
  std::vector<Region> regions;
  for (std::size_t i = 0; i < std::size(boxes); ++i) {
    const Box& b = boxes[i];
    description += std::string("  ") + kinds[i] + " box=" + std::to_string(b.x1) + "," + std::to_string(b.y1) + "," +
                   std::to_string(b.x2) + "," + std::to_string(b.y2) + extras[i] + "\n";
    // On the sheet: x from the page's y, y from the page's right edge.
    const auto dots = [](int twips) { return twips * 300 / 1440; };
    // The tolerance takes in the back end's landscape offset of 270 twips (56 dots) against the 60 dots
    // by which the printer's landscape logical page lies in from the sheet's edge.
    regions.push_back({b.name, dots(b.y1) - 20, dots(15840 - b.x2) - 20, dots(b.y2) + 20, dots(15840 - b.x1) + 20, 7});
  }
  makeDocument("DOC.IKD", description);
  const auto reference = ghostscriptPage();
  for (const char* driver : {"HPLASPCL.PRD", "HPLASER.PRD"}) {
    const auto decoded = pcltest::decodePcl(print(driver));
    ASSERT_TRUE(decoded.errors.empty()) << driver << ": " << decoded.errors.front();
    ASSERT_EQ(decoded.pages.size(), 1u) << driver;
    EXPECT_TRUE(decoded.pages[0].landscape);
    compareRegions(decoded.pages[0], reference, regions.data(), regions.size(), driver);
  }
}

// Shapes that end near the foot of the sheet print whole, on Letter and on Legal paper.
TEST_F(PclPrint, ShapesAtTheFootOfThePagePrintWhole) {
  for (const int height : {15840, 20160}) {
    const int foot = height - 240;  // a sixth of an inch above the sheet's edge
    makeDocument("DOC.IKD", "document resolution=2 page-height=" + std::to_string(height) + "\npage\n" +
                                "  rectangle box=1440," + std::to_string(foot - 2160) + ",4319," + std::to_string(foot) +
                                " fill=3 pattern=AA55AA55AA55AA55 name=\"FILLED\"\n" +
                                "  rectangle box=5040," + std::to_string(foot - 2160) + ",7919," + std::to_string(foot) +
                                " name=\"BOX\"\n");
    const auto reference = ghostscriptPage();
    const int bottom = height * 300 / 1440;
    const Region regions[] = {{"filled rectangle at the foot", 280, bottom - 560, 920, bottom - 1, 2},
                              {"box at the foot", 1030, bottom - 560, 1670, bottom - 1, 2}};
    const auto decoded = pcltest::decodePcl(print("HPLASER.PRD"));
    ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front();
    ASSERT_EQ(decoded.pages.size(), 1u);
    compareRegions(decoded.pages[0], reference, regions, std::size(regions), "HPLASER.PRD " + std::to_string(height));
  }
}

TEST_F(PclPrint, ProbesOfShapesTextAndPicture) {
  for (const char* driver : {"HPLASPCL.PRD", "HPLASER.PRD"}) {
    const auto decoded = pcltest::decodePcl(print(driver, 2));
    ASSERT_TRUE(decoded.errors.empty()) << driver;
    ASSERT_EQ(decoded.pages.size(), 1u);
    const auto& page = decoded.pages[0];
    EXPECT_EQ(page.copies, 2) << "the printer makes the copies";
    // The filled rectangle is half ink; the box is empty inside; the line is black across.
    const long filled = page.countBlack(320, 770, 880, 1180);
    EXPECT_NEAR(static_cast<double>(filled) / (561 * 411), 0.5, 0.05) << driver;
    // The pattern runs on unbroken, across the band edges of the raster rectangle too: a pattern dot
    // is 3 x 3 dots in raster (1/80 inch) and 4 x 4 in the vector fill (32 values of a printer dot).
    const int dot = std::string(driver) == "HPLASPCL.PRD" ? 3 : 4;
    for (int y = 770; y < 1180; ++y) {
      for (int x = 320; x < 880; ++x) {
        ASSERT_EQ(page.black(x, y), page.black(x, y + 2 * dot)) << driver << " at " << x << "," << y;
        ASSERT_NE(page.black(x, y), page.black(x + dot, y)) << driver << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(page.countBlack(1080, 780, 1620, 1170), 0) << driver;
    EXPECT_TRUE(page.black(300, 1350) && page.black(2249, 1350)) << driver;
    // Text: a soft font for the scalable face and the printer's own font for the rest.
    ASSERT_EQ(decoded.text.size(), 1u);
    int soft = 0, resident = 0;
    for (const auto& c : decoded.text[0]) (c.font >= 0 ? soft : resident)++;
    EXPECT_GT(soft, 20) << driver;
    EXPECT_GT(resident, 10) << driver;
    // The picture: 120 x 60 turned to fill its 300 x 600 dot box; the black third lies at one end.
    const long top = page.countBlack(300, 2100, 599, 2299);
    const long bottom = page.countBlack(300, 2500, 599, 2699);
    EXPECT_NE(top == 0, bottom == 0) << driver << ": black at exactly one end";
  }
}

// Three pages of 12-point text with a 20-point bold heading each: the text font is sent once, on the
// first page, with every character of the document, and kept; the heading font is sent and deleted on
// every page.
TEST_F(PclPrint, KeptAndTemporarySoftFontsOverAJob) {
  std::string description = "document resolution=2\n";
  for (int page = 1; page <= 3; ++page) {
    description += "page\n  frame " + std::to_string(page) + " box=1440,1440,10799,7199\n";
  }
  for (int page = 1; page <= 3; ++page) {
    const std::string n = std::to_string(page);
    description += "story " + n + " name=\"PAGE" + n + ".TXT\" frames=" + n + "\n";
    description += "  paragraph \"Heading " + n + "\"\n";
    description += "  paragraph \"Body text of page " + n + " with " + std::string(page == 2 ? "zebras" : "words") + ".\"\n";
    description += "  run at=0 flags=0x80 font=2500 size=20\n  run at=10 flags=0 font=2500 size=12\n";
  }
  makeDocument("THREE.IKD", description);
  ASSERT_EQ(printDocument("THREE.IKD", "HPLASPCL.PRD", {1, 2, 3}), 0);
  const std::string stream = readText("OUT.PRN");
  const auto decoded = pcltest::decodePcl(stream);
  ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front();
  ASSERT_EQ(decoded.pages.size(), 3u);
  EXPECT_EQ(decoded.fontHeaders, 4) << "the text font once, the heading font on each page";
  EXPECT_EQ(decoded.fontDeletions, 3) << "the heading font at each page end";
  // When page 1 is ejected, the kept font already holds the "z" that only page 2 uses.
  ASSERT_EQ(decoded.pageFonts.size(), 3u);
  int withZ = 0;
  for (const auto& [id, codes] : decoded.pageFonts[0]) withZ += codes.find('z') != std::string::npos ? 1 : 0;
  EXPECT_EQ(withZ, 1);
  int firstTop = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    int x1, y1, x2, y2;
    ASSERT_TRUE(decoded.pages[i].inkBox(x1, y1, x2, y2)) << "page " << i + 1;
    if (i == 0) firstTop = y1;
    EXPECT_EQ(y1, firstTop) << "the heading stands alike on page " << i + 1;
    EXPECT_GT(decoded.text[i].size(), 25u);
  }
}

// Every character a page prints in a soft font is in that font when the page is ejected: the footer's
// letters and digits, which no story holds, also in the kept text font, and on a later page the page
// number's digit that the first pages did not need.
TEST_F(PclPrint, SoftFontsHoldEveryCharacterTheirPagesPrint) {
  std::string description =
      "document resolution=2\nfooter-field left text=\"Footer # of &N\" font=2500 size=12\n";
  for (int page = 1; page <= 3; ++page)
    description += "page\n  frame " + std::to_string(page) +
                   " box=1440,1440,10799,7199\n  footer box=1440,14400,10799,14759 position=0\n";
  for (int page = 1; page <= 3; ++page) {
    const std::string n = std::to_string(page);
    description += "story " + n + " name=\"S" + n + ".TXT\" frames=" + n + "\n  paragraph \"quiet words\"\n";
    description += "  run at=0 font=2500 size=12\n";
  }
  makeDocument("FOOT.IKD", description);
  ASSERT_EQ(printDocument("FOOT.IKD", "HPLASPCL.PRD", {1, 2, 3}), 0);
  const auto decoded = pcltest::decodePcl(readText("OUT.PRN"));
  ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front();
  ASSERT_EQ(decoded.pages.size(), 3u);
  EXPECT_EQ(decoded.fontHeaders, 1) << "one kept font";
  for (std::size_t page = 0; page < 3; ++page) {
    std::string printed;
    for (const pcltest::PrintedChar& c : decoded.text[page]) {
      ASSERT_GE(c.font, 0);
      printed += static_cast<char>(c.code);
      if (c.code == ' ') continue;
      const std::string& held = decoded.pageFonts[page].at(c.font);
      EXPECT_NE(held.find(static_cast<char>(c.code)), std::string::npos)
          << "page " << page + 1 << ": '" << static_cast<char>(c.code) << "' is not in font " << c.font;
    }
    // Spaces of a soft font are cursor moves, not characters.
    EXPECT_NE(printed.find("Footer" + std::to_string(page + 1) + "of3"), std::string::npos) << printed;
  }
}

// Large type, a page of twenty fonts printed with nobody to answer the fonts question, and a turned
// opaque picture over a black rectangle: the laser printers' pages hold what the PostScript holds.
TEST_F(PclPrint, LargeTypeManyFontsAndOpaquePicturesHoldWhatPostScriptHolds) {
  struct Case {
    const char* name;
    std::string description;
    std::vector<Region> regions;  // ink boxes that must agree
    std::vector<Region> counts;   // boxes whose black dots must agree (the tolerance is in % of the box)
    std::vector<const char*> drivers = {"HPLASPCL.PRD", "HPLASER.PRD"};
  };
  std::string manyFonts = "document resolution=2\npage\n  frame 1 box=1440,1440,10799,14399\nstory 1 name=\"F.TXT\" frames=1\n";
  for (int i = 0; i < 20; ++i) manyFonts += "  paragraph \"Size " + std::to_string(10 + i) + " line\"\n";
  for (int i = 0, at = 0; i < 20; ++i) {
    manyFonts += "  run at=" + std::to_string(at) + " font=2500 size=" + std::to_string(10 + i) + "\n";
    at += static_cast<int>(std::string("Size 10 line").size()) + 1;
  }
  const Case cases[] = {
      {"144-point line",
       "document resolution=2\npage\n  frame 1 box=1440,1440,10799,5039\nstory 1 name=\"W.TXT\" frames=1\n"
       "  paragraph \"WMW\"\n  run at=0 font=2500 size=144\n",
       {{"large type", 280, 280, 2300, 1060, 6}},
       {}},
      {"twenty fonts", manyFonts, {{"twenty lines", 280, 280, 2300, 3000, 8}}, {}},
      {"turned opaque picture",
       "document resolution=2 orientation=1 page-width=15840 page-height=12240\npage\n"
       "  rectangle box=1440,1440,8639,7199 fill=1 pattern=0000000000000000 name=\"UNDER\"\n"
       "  picture box=2880,2880,5759,5759 kind=6 path=\"C:\\WHITE.TIF\" flags=0x0001 name=\"OPAQUE\"\n",
       // On the sheet the picture covers dots 600 to 1200 across and 2100 to 2700 down: white inside,
       // the rectangle's black right up to it on every side.
       {},
       {{"inside the picture", 610, 2110, 1190, 2690, 1},
        {"above it", 620, 2070, 1180, 2090, 3},
        {"below it", 620, 2710, 1180, 2730, 3},
        {"left of it", 570, 2120, 590, 2680, 3},
        {"right of it", 1210, 2120, 1230, 2680, 3}},
       // Only vector graphics put a white window under an opaque picture.
       {"HPLASER.PRD"}},
  };
  const auto white = pictest::blankPicture(60, 60);
  pictest::writeFile(path("WHITE.TIF"), pictest::tiffAround(white, 1, 0, uncompressedRows(white)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeDocument("DOC.IKD", c.description);
    const auto reference = ghostscriptPage();
    for (const char* driver : c.drivers) {
      const auto decoded = pcltest::decodePcl(print(driver));
      ASSERT_TRUE(decoded.errors.empty()) << driver << ": " << decoded.errors.front();
      ASSERT_EQ(decoded.pages.size(), 1u) << driver;
      compareRegions(decoded.pages[0], reference, c.regions.data(), c.regions.size(), driver);
      for (const Region& r : c.counts) {
        const long area = static_cast<long>(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
        EXPECT_NEAR(decoded.pages[0].countBlack(r.x1, r.y1, r.x2, r.y2), reference.countBlack(r.x1, r.y1, r.x2, r.y2),
                    area * r.tolerance / 100)
            << driver << " " << r.name;
      }
      if (std::string(c.name) == "twenty fonts") {
        EXPECT_EQ(standardError(), "You have used too many fonts. -- nobody to answer: OK\n") << driver;
      }
    }
  }
}

// A record that fails part-way leaves the printer as a job found it: the stream ends with the reset,
// and no font the printer never received is deleted.
TEST_F(PclPrint, AFailedRecordEndsItsStreamWithTheReset) {
  const auto picture = turnedPictureSource();
  const std::string rows = uncompressedRows(picture);
  const std::string whole = pictest::tiffAround(picture, 1, 0, rows);
  pictest::writeFile(path("CUT.TIF"), whole.substr(0, whole.size() - rows.size() / 2));
  makeDocument("DOC.IKD",
               "document resolution=2\npage\n  frame 1 box=1440,1440,10799,2879\n"
               "  picture box=1440,4320,2879,5759 kind=6 path=\"C:\\CUT.TIF\" name=\"CUT\"\n"
               "story 1 name=\"T.TXT\" frames=1\n  paragraph \"Heading\"\n  run at=0 flags=0x80 font=2500 size=20\n");
  // A failed print file is discarded whole, so the stream is a printer's: LPT1 appending to a file.
  for (const char* driver : {"HPLASPCL.PRD", "HPLASER.PRD"}) {
    SCOPED_TRACE(driver);
    std::remove(path("OUT.PRN").c_str());
    EXPECT_EQ(printDocument("DOC.IKD", driver, {1}, {"TIFFLOAD=1", "IK_LPT1=" + path("OUT.PRN")}, 1, 0), 1);
    EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Failed));
    EXPECT_EQ(standardError(), "The TIFF file C:CUT.TIF is damaged or incomplete.\n");
    const std::string stream = readText("OUT.PRN");
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream.substr(stream.size() - 2), "\033E");
    const auto decoded = pcltest::decodePcl(stream);
    EXPECT_EQ(decoded.fontDeletions, decoded.fontHeaders);
  }
}

// A filled ellipse without a line pattern keeps its outline in raster as in vector graphics.
TEST_F(PclPrint, AFilledEllipseKeepsItsOutline) {
  makeDocument("DOC.IKD",
               "document resolution=2\npage\n"
               "  ellipse box=1440,1440,4319,4319 fill=1 pattern=7FFFFFFFFFFFFFFF line-style=0xAAAA name=\"E\"\n");
  for (const char* driver : {"HPLASPCL.PRD", "HPLASER.PRD"}) {
    const auto decoded = pcltest::decodePcl(print(driver));
    ASSERT_EQ(decoded.pages.size(), 1u) << driver;
    // The ellipse's leftmost column, halfway down (page x 1440, y 2880), where the sparse fill has no dot.
    EXPECT_GT(decoded.pages[0].countBlack(296, 580, 306, 620), 8) << driver;
  }
}

}  // namespace
