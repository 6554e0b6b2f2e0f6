// Documents built with ikdoc print through IK.PRT to a PostScript file, which Ghostscript renders: the
// printer of these tests. Shapes are judged by their drawn extent and by pixels, text by the characters
// Ghostscript finds and their fonts, copies by the page count.
#include <gtest/gtest.h>

#include <array>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBin = IK_PROGRAM_DIR;
constexpr const char* kGs = "gs -q -dSAFER -dBATCH -dNOPAUSE";

struct CommandResult {
  int status = -1;
  std::string out;
};

CommandResult run(const std::string& command) {
  CommandResult r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
  r.status = pclose(pipe);
  return r;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PostScriptPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ikps-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Builds the document from its description and prints it to OUT.PS; returns the file's bytes.
  std::string print(const std::string& description, const std::string& jobOptions = "") {
    std::ofstream(dir / "doc.txt") << description;
    const std::string in = "cd '" + dir.string() + "' && ";
    CommandResult r = run(in + kBin + "/ikdoc build doc.txt DOC.IKD");
    EXPECT_EQ(r.status, 0) << r.out;
    r = run(in + kBin + "/ikjob build --out JOB.T\\$\\$ --driver POSTSCRP.PRD --port 4 --file OUT.PS " +
            jobOptions + " DOC.IKD");
    EXPECT_EQ(r.status, 0) << r.out;
    r = run(in + "timeout 60 " + kBin + "/IK.PRT JOB.T\\$\\$ < /dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    return readFile(dir / "OUT.PS");
  }

  // Ghostscript on the print file: its output; it must end well and say nothing else.
  std::string gs(const std::string& options) {
    const CommandResult r = run(std::string(kGs) + " " + options + " '" + (dir / "OUT.PS").string() + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Substituting"), std::string::npos) << r.out;
    return r.out;
  }

  // The gray value at (x, y) of page `page` rendered at `dpi` (0 black, 255 white).
  int pixel(int page, int dpi, int x, int y) {
    const fs::path out = dir / ("p" + std::to_string(page) + "-" + std::to_string(dpi) + ".pgm");
    if (!fs::exists(out)) {
      gs("-sDEVICE=pgmraw -r" + std::to_string(dpi) + " -dFirstPage=" + std::to_string(page) +
         " -dLastPage=" + std::to_string(page) + " -sOutputFile='" + out.string() + "'");
    }
    // "P5", width, height and maximum, with comment lines between them, then one blank and the pixels.
    const std::string image = readFile(out);
    std::size_t at = 2;
    int fields[3] = {};
    for (int& field : fields) {
      while (at < image.size() && (std::isspace(static_cast<unsigned char>(image[at])) || image[at] == '#'))
        at = image[at] == '#' ? image.find('\n', at) : at + 1;
      std::size_t used = 0;
      field = std::stoi(image.substr(at, 12), &used);
      at += used;
    }
    const std::size_t offset = at + 1 + static_cast<std::size_t>(y) * fields[0] + x;
    return offset < image.size() ? static_cast<std::uint8_t>(image[offset]) : -1;
  }

  fs::path dir;
};

// Drawn extents of the pages: "%%HiResBoundingBox: llx lly urx ury" in points, y up from the bottom.
std::vector<std::vector<double>> boxes(const std::string& bboxOutput) {
  std::vector<std::vector<double>> out;
  const std::string key = "%%HiResBoundingBox:";
  for (std::size_t at = bboxOutput.find(key); at != std::string::npos; at = bboxOutput.find(key, at + 1)) {
    double b[4] = {};
    if (std::sscanf(bboxOutput.c_str() + at + key.size(), "%lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]) == 4)
      out.push_back({b[0], b[1], b[2], b[3]});
  }
  return out;
}

TEST_F(PostScriptPrint, ShapesLandInTheirBoxes) {
  // Twips / 20 = points; y in points from the bottom of a Letter page is 792 - y / 20.
  const std::string file = print(
      "document page-width=12240 page-height=15840\n"
      "page\n  rectangle box=1440,1440,2880,2880 fill=1 pattern=0000000000000000\n"
      "page\n  ellipse box=2880,2880,5760,4320 fill=1 pattern=0000000000000000\n"
      "page\n  line box=1440,5760,4320,5760 width=4\n"
      "page\n  rounded box=7200,7200,10080,8640 fill=1 pattern=AA55AA55AA55AA55\n",
      "--pages 1-4");
  const auto pages = boxes(gs("-sDEVICE=bbox"));
  ASSERT_EQ(pages.size(), 4u);
  struct Expected {
    double left, bottom, right, top, slack;
  } expected[] = {
      {72, 648, 144, 720, 1},       // the rectangle and its one-unit outline
      {144, 576, 288, 648, 1},      // the ellipse
      {72, 502.2, 216, 505.8, 0.5},  // a line of 4 units (3.6 points) centred on y = 504
      {360, 360, 504, 432, 1},      // the rounded rectangle
  };
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_NEAR(pages[i][0], expected[i].left, expected[i].slack) << "page " << i + 1;
    EXPECT_NEAR(pages[i][1], expected[i].bottom, expected[i].slack) << "page " << i + 1;
    EXPECT_NEAR(pages[i][2], expected[i].right, expected[i].slack) << "page " << i + 1;
    EXPECT_NEAR(pages[i][3], expected[i].top, expected[i].slack) << "page " << i + 1;
  }
  // Inside and outside, at 72 and at 300 dots per inch (y from the top).
  EXPECT_EQ(pixel(1, 72, 108, 108), 0);
  EXPECT_EQ(pixel(1, 72, 60, 108), 255);
  EXPECT_EQ(pixel(1, 300, 450, 450), 0);
  EXPECT_EQ(pixel(1, 300, 450, 650), 255);
  EXPECT_EQ(pixel(2, 300, 900, 750), 0);   // the ellipse's centre
  EXPECT_EQ(pixel(2, 300, 610, 610), 255);  // its box's corner lies outside it
  // The arc-first rule leaves nothing else before the page's objects.
  EXPECT_NE(file.find("12240 15840 12240 15840 0 initKardo\r\n1 <FFFFFFFFFFFFFFFF> 1 1 0 1440 1440 2880 2880 rect"),
            std::string::npos);
}

TEST_F(PostScriptPrint, TextPrintsAsItsCharactersInTheDriverFonts) {
  print(
      "document page-width=12240 page-height=15840\n"
      "page\n  frame 1 box=1440,1440,10799,4320\n"
      "story 1 frames=1\n"
      "  paragraph \"A(B) \\\\ \\x82\\x81\\x9C end\"\n");  // PC characters e-acute, u-umlaut, pound
  const std::string text = gs("-sDEVICE=txtwrite -sOutputFile=-");
  EXPECT_NE(text.find("A(B) \\ \xC3\xA9\xC3\xBC\xC2\xA3 end"), std::string::npos) << text;
  const std::string chars = gs("-sDEVICE=txtwrite -dTextFormat=0 -sOutputFile=-");
  // Each character's box: left, baseline, right (points).
  std::vector<std::array<int, 3>> found;
  const std::string key = "<char bbox=\"";
  for (std::size_t at = chars.find(key); at != std::string::npos; at = chars.find(key, at + 1)) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (std::sscanf(chars.c_str() + at + key.size(), "%d %d %d %d", &left, &top, &right, &bottom) == 4)
      found.push_back({left, top, right});
  }
  ASSERT_GE(found.size(), 12u);
  // One baseline, the first character at the frame's left edge, each character where the one before ends.
  EXPECT_GE(found[0][0], 72);
  EXPECT_LE(found[0][0], 80);
  for (std::size_t i = 1; i < found.size(); ++i) {
    EXPECT_EQ(found[i][1], found[0][1]) << i;
    EXPECT_NEAR(found[i][0], found[i - 1][2], 1) << i;
  }
  EXPECT_NE(chars.find("font=\"NimbusSans-Regular\""), std::string::npos);
}

TEST_F(PostScriptPrint, CopiesAreAskedOfThePrinter) {
  const std::string file = print("document\npage\n  line box=1440,1440,2880,1440\n", "--copies 3");
  EXPECT_NE(file.find("/#copies 3 def\r\nshowpage\r\n"), std::string::npos);
  gs("-sDEVICE=pgmraw -r20 -sOutputFile='" + (dir / "c%d.pgm").string() + "'");
  EXPECT_TRUE(fs::exists(dir / "c3.pgm"));
  EXPECT_FALSE(fs::exists(dir / "c4.pgm"));
}

TEST_F(PostScriptPrint, PrintFileHasTheFramingACutterRelies) {
  const std::string file = print("document\npage\n");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file[0], '\x04');
  const std::size_t second = file.find('\x04', 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(file.find('\x04', second + 1), std::string::npos);
  // After the prolog: the job start, an empty page, the job end.
  EXPECT_EQ(file.substr(second + 1),
            "PSp\r\n12240 15840 12240 15840 0 initKardo\r\n/#copies 1 def\r\nshowpage\r\nPSe\r\n");
  gs("-sDEVICE=bbox");
}

TEST_F(PostScriptPrint, SmallPageWithCropMarksIsCentredOnLetter) {
  const std::string file = print(
      "document page-width=7200 page-height=11520 crop-marks=1\n"
      "page\n  rectangle box=0,0,7199,11519 fill=1 pattern=0000000000000000 line-style=0xAAAA\n");
  EXPECT_NE(file.find("7200 11520 12240 15840 0 initKardo\r\n7200 11520 drawCrops\r\n"), std::string::npos);
  EXPECT_NE(file.find(" 7200 11520 drawCR\r\n"), std::string::npos);
  EXPECT_NE(file.find(" 7200 drawTitle\r\n"), std::string::npos);
  // The page lies at (2520, 2160) twips on the sheet: 126 x 108 points from the top-left.
  EXPECT_EQ(pixel(1, 72, 130, 112), 0);
  EXPECT_EQ(pixel(1, 72, 122, 112), 255);
  EXPECT_EQ(pixel(1, 72, 484, 680), 0);
  EXPECT_EQ(pixel(1, 72, 490, 680), 255);
}

TEST_F(PostScriptPrint, MissingPictureIsLeftOutAndTheRestPrints) {
  const std::string file = print(
      "document\npage\n"
      "  picture box=1440,1440,2880,2880 kind=6 path=\"C:\\\\NOSUCH.TIF\"\n"
      "  line box=1440,5760,4320,5760 width=4\n");
  EXPECT_EQ(file.find("putimage\r\n", file.find("PSp\r\n")), std::string::npos);
  EXPECT_NE(file.find("4 0 1440 5760 4320 5760 line"), std::string::npos);
  const auto pages = boxes(gs("-sDEVICE=bbox"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0][3], 505.8, 0.5);
}

}  // namespace
