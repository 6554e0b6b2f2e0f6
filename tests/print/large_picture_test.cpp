// A 1-bit TIFF picture larger than one bitmap block (as a text-art image of half a page at 300 dpi is),
// printed by IK.PRT through every kind of back end: the rows come from the file one by one, the record
// prints, and the picture's black half is on the PostScript page. (Found by the random editor sessions,
// seed 54: such a picture failed every print, and on PostScript without a word.)
#include <filesystem>

#include "tests/print/prt_fixture.h"

namespace {

// A document with one 1200 x 600 picture (90000 bytes as a bitmap), its left half black, 4 x 2 inches
// from 1 inch in and down.
class LargePicture : public PrintFolder {
 protected:
  void SetUp() override {
    PrintFolder::SetUp();
    std::string pbm = "P1\n1200 600\n";
    std::string row;
    for (int x = 0; x < 1200; ++x) row += x < 600 ? "1" : "0";
    for (int y = 0; y < 600; ++y) pbm += row + "\n";
    std::ofstream(path("BIG.PBM")) << pbm;
    ASSERT_EQ(runInFolder(dir_, {"pnmtotiff", "-packbits", path("BIG.PBM")}, {}, path("PIC.TIF")), 0);
    makeDocument("DOC.IKD", "document\npage\n  picture box=1440,1440,7199,4319 kind=6 path=\"C:\\PIC.TIF\" name=\"BIG\"\n");
  }
  int print(const char* driver, int port, const std::string& output) {
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {record("DOC.IKD", port, output)};
    spec.records[0].driver = driver;
    writeFile("JOB.T$$", job::buildJobImage(spec));
    return runPrintManager("JOB.T$$");
  }
  // The share of black pixels in a box of a plain PBM page.
  double blackShare(const std::string& page, int left, int top, int width, int height) {
    if (runInFolder(dir_, {"pnmcut", "-plain", "-left", std::to_string(left), "-top", std::to_string(top), "-width",
                           std::to_string(width), "-height", std::to_string(height), path(page)},
                    {}, path("CUT.PBM")) != 0)
      return -1;
    const std::string text = readText("CUT.PBM");
    std::size_t ones = 0, all = 0;
    for (std::size_t i = text.find('\n', text.find('\n') + 1) + 1; i < text.size(); ++i)
      if (text[i] == '0' || text[i] == '1') ++all, ones += text[i] == '1';
    return all == 0 ? -1.0 : static_cast<double>(ones) / static_cast<double>(all);
  }
};

TEST_F(LargePicture, PrintsOnEveryBackEnd) {
  struct Case {
    const char* driver;
    int port;
  } cases[] = {
      {"POSTSCRP.PRD", job::kPortFile},
      {"HPLASER.PRD", job::kPortFile},
      {"MATRIX9.PRD", job::kPortFile},
      {"FAX.PRD", job::kPortDcx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    std::filesystem::remove(path("OUT.PRN"));
    EXPECT_EQ(print(c.driver, c.port, "OUT.PRN"), 0) << standardError();
    EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Done));
    ASSERT_TRUE(exists("OUT.PRN"));
    EXPECT_GT(std::filesystem::file_size(path("OUT.PRN")), 1000u);
  }
}

TEST_F(LargePicture, ComesOutOnThePostScriptPage) {
  ASSERT_EQ(print("POSTSCRP.PRD", job::kPortFile, "OUT.PS"), 0) << standardError();
  ASSERT_EQ(runInFolder(dir_, {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pbm", "-r72",
                               "-sOutputFile=" + path("PAGE.PBM"), path("OUT.PS")}),
            0);
  // At 72 dpi the picture spans x 72-360 and y 72-216 from the top of the page.
  EXPECT_GT(blackShare("PAGE.PBM", 90, 90, 100, 100), 0.95);
  EXPECT_LT(blackShare("PAGE.PBM", 250, 90, 100, 100), 0.05);
}

}  // namespace
