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
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/printer/printer_driver.h"
#include "tests/pictures/tiff_fixtures.h"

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

// A character as Ghostscript sets it: page (from 1), left edge, baseline and right edge in twips.
struct Char {
  int page = 0, left = 0, baseline = 0, right = 0;
  std::string c, font;
};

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

  // Every character Ghostscript sets, with its box in twips from the sheet's top-left corner.
  std::vector<Char> characters() {
    const std::string xml = gs("-sDEVICE=txtwrite -r1440 -dTextFormat=0 -sOutputFile=-");
    std::vector<Char> out;
    int page = 0;
    std::string font;
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
      const std::size_t end = xml.find('>', at);
      const std::string tag = xml.substr(at, end - at);
      const auto attribute = [&](const std::string& name) {
        const std::size_t from = tag.find(" " + name + "=\"");
        if (from == std::string::npos) return std::string();
        const std::size_t value = from + name.size() + 3;
        return tag.substr(value, tag.find('"', value) - value);
      };
      if (tag.starts_with("<page")) ++page;
      if (tag.starts_with("<span")) font = attribute("font");
      if (!tag.starts_with("<char")) continue;
      Char c{page, 0, 0, 0, attribute("c"), font};
      std::sscanf(attribute("bbox").c_str(), "%d %d %d", &c.left, &c.baseline, &c.right);
      out.push_back(c);
    }
    return out;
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

// Each typeface prints in the printer's nearest font: the fixed-pitch one in every style in the fixed-pitch
// font, sans in sans, and the rest in serif.
TEST_F(PostScriptPrint, TypefacesPrintInTheNearestPrinterFont) {
  print(
      "document\npage\n  frame 1 box=1440,1440,10799,4320\n"
      "story 1 frames=1\n"
      "  paragraph \"ABCDEF\"\n"
      "  run at=0 font=4021 size=12\n  run at=1 font=4021 size=12 flags=0x40\n"
      "  run at=2 font=4021 size=12 flags=0x80\n  run at=3 font=4021 size=12 flags=0xC0\n"
      "  run at=4 font=2244 size=12\n  run at=5 font=2500 size=12\n");
  std::map<std::string, std::string> fontOf;
  for (const Char& c : characters()) fontOf[c.c] = c.font;
  const std::map<std::string, std::string> expected{
      {"A", "NimbusMonoPS-Regular"}, {"B", "NimbusMonoPS-Italic"}, {"C", "NimbusMonoPS-Bold"},
      {"D", "NimbusMonoPS-BoldItalic"}, {"E", "NimbusSans-Regular"}, {"F", "NimbusRoman-Regular"}};
  EXPECT_EQ(fontOf, expected);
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

// The lines of one page: text, left edge and right edge by baseline.
struct SetLine {
  std::string text;
  int left = 0, right = 0;
};
std::map<int, SetLine> linesOf(const std::vector<Char>& chars, int page) {
  std::map<int, SetLine> lines;
  for (const auto& c : chars) {
    if (c.page != page) continue;
    auto [it, fresh] = lines.try_emplace(c.baseline, SetLine{"", c.left, c.right});
    it->second.text += c.c;
    it->second.right = c.right;
  }
  return lines;
}

std::string withoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

TEST_F(PostScriptPrint, StoryFlowsThroughLinkedFramesOverPages) {
  struct Box {
    int x1, y1, x2, y2;
  } const frames[] = {{1440, 1440, 5759, 2879}, {2880, 4320, 7199, 5039}, {1440, 1440, 10799, 14399}};
  std::string story;
  for (int i = 1; i <= 120; ++i) story += (i > 1 ? " word" : "word") + std::to_string(i);
  std::string description = "document page-width=12240 page-height=15840\n";
  for (int k = 0; k < 3; ++k) {
    const Box& b = frames[k];
    description += "page\n  frame " + std::to_string(k + 1) + " box=" + std::to_string(b.x1) + "," +
                   std::to_string(b.y1) + "," + std::to_string(b.x2) + "," + std::to_string(b.y2) + "\n";
  }
  description += "story 1 frames=1,2,3\n  paragraph \"" + story + "\"\n";
  print(description, "--pages 1-3");

  const auto chars = characters();
  std::string printed;
  int firstLeft = -1, firstBaseline = -1;
  for (int page = 1; page <= 3; ++page) {
    const Box& b = frames[page - 1];
    const auto lines = linesOf(chars, page);
    ASSERT_FALSE(lines.empty()) << "page " << page;
    // Every line inside the frame, one line height (12 points) below the one before, all starting at
    // the same place in their frame.
    int previous = -1;
    for (const auto& [baseline, line] : lines) {
      EXPECT_GE(line.left, b.x1) << "page " << page;
      EXPECT_LE(line.right, b.x2 + 1) << "page " << page;
      EXPECT_GT(baseline, b.y1) << "page " << page;
      EXPECT_LE(baseline, b.y2) << "page " << page;
      if (previous >= 0) {
        EXPECT_EQ(baseline - previous, 240) << "page " << page;
      }
      previous = baseline;
      EXPECT_EQ(line.left - b.x1, lines.begin()->second.left - b.x1) << "page " << page;
      printed += line.text;
    }
    const int left = lines.begin()->second.left - b.x1, baseline = lines.begin()->first - b.y1;
    if (page == 1) firstLeft = left, firstBaseline = baseline;
    EXPECT_EQ(left, firstLeft) << "page " << page;
    EXPECT_EQ(baseline, firstBaseline) << "page " << page;
  }
  // All of the story, once and in order.
  EXPECT_EQ(withoutBlanks(printed), withoutBlanks(story));
}

TEST_F(PostScriptPrint, PageNumbersHeadersAndFootersInEveryStyle) {
  struct Style {
    int style;
    const char* numbers[2];  // pages 4 and 5
  } const styles[] = {{1, {"4", "5"}},    {2, {"IV", "V"}},  {3, {"iv", "v"}},
                      {4, {"D", "E"}},    {5, {"d", "e"}},   {6, {"Four", "Five"}}};
  const std::string objects =
      "  header box=1440,360,10799,719 position=0\n"
      "  page-number box=5040,14400,7199,14759\n"
      "  footer box=1440,15120,10799,15479 position=2\n";
  for (const Style& s : styles) {
    SCOPED_TRACE("style " + std::to_string(s.style));
    print("document number-style=" + std::to_string(s.style) +
              " number-prefix=\"Page\" number-size=12 first-page-number=4\n"
              "header-field left text=\"Report &N\" size=10\n"
              "footer-field right text=\"Folio # of &N\" size=12 font=24\n"
              "page\n" + objects + "page\n" + objects,
          "--pages 1-2");
    const auto chars = characters();
    for (int page = 1; page <= 2; ++page) {
      const auto lines = linesOf(chars, page);
      const std::string number = s.numbers[page - 1];
      // A header or footer starts at its box's left edge, its baseline the font's ascent (15 twips a
      // point) below the box's top.
      ASSERT_TRUE(lines.contains(360 + 150)) << "page " << page;
      EXPECT_EQ(lines.at(510).text, "Report 2");
      EXPECT_EQ(lines.at(510).left, 1440);
      ASSERT_TRUE(lines.contains(15120 + 180)) << "page " << page;
      EXPECT_EQ(lines.at(15300).text, "Folio " + number + " of 2");
      EXPECT_EQ(lines.at(15300).left, 1440);
      // The page number is centred in its box, by width and by the font's line height (20 twips a point).
      const int baseline = 14400 + (360 - 241) / 2 + 180;
      ASSERT_TRUE(lines.contains(baseline)) << "page " << page;
      const SetLine& line = lines.at(baseline);
      EXPECT_EQ(line.text, "Page " + number + " ");
      // The printer sets the string with its exact widths, the driver's are whole twips: up to one
      // twip a character apart.
      EXPECT_NEAR(line.left + line.right, 2 * 5040 + 2159, static_cast<double>(line.text.size())) << "page " << page;
    }
    for (const auto& c : chars) {
      if (c.baseline == 15300) {
        EXPECT_EQ(c.font, "NimbusRoman-Regular");
      } else if (c.baseline == 510) {
        EXPECT_EQ(c.font, "NimbusSans-Regular");
      }
    }
  }
}

TEST_F(PostScriptPrint, DecimalTabsPutThePointsOnTheStop) {
  print(
      "document page-width=12240 page-height=15840\n"
      "page\n  frame 1 box=1440,1440,10799,4319\n"
      "story 1 frames=1\n"
      "  paragraph \"Total\\t12.5\"\n  paragraph \"Tax\\t1234.75\"\n  paragraph \"Net\\t3.125\"\n"
      "  paragraph \"Count\\t42\"\n"
      "  frame 1 tabs=4320D\n");
  // The stop lies 4320 twips from the frame's left edge; characters are set one twip in.
  const int stop = 1440 + 4320 + 1;
  // The printer sets the digits with its exact widths, the driver's are whole twips.
  constexpr int kDrift = 4;
  const auto chars = characters();
  int points = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].c == ".") {
      EXPECT_NEAR(chars[i].left, stop, kDrift) << "the point after " << chars[i - 1].c;
      ++points;
    }
  }
  EXPECT_EQ(points, 3);
  // A number without a point ends on the stop.
  const auto lines = linesOf(chars, 1);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(std::prev(lines.end())->second.text, "Count42");
  EXPECT_NEAR(std::prev(lines.end())->second.right, stop, kDrift);
}

TEST_F(PostScriptPrint, EpsPicturesArePlacedByTheirBoundingBox) {
  // A filled box exactly its bounding box, as a text file and behind a DOS binary header whose
  // section holds a byte 4 and is followed by a preview the printer must not see.
  const std::string eps =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 300 300\n%%EndComments\n"
      "100 200 moveto 300 200 lineto 300 300 lineto 100 300 lineto closepath fill\nshowpage\n%%EOF\n";
  std::ofstream(dir / "PLAIN.EPS", std::ios::binary) << eps;
  const std::string section = "\x04" + eps;
  std::string binary = "\xC5\xD0\xD3\xC6";
  for (std::uint32_t word : {30u, static_cast<std::uint32_t>(section.size()), 0u, 0u, 0u, 0u})
    for (int k = 0; k < 4; ++k) binary += static_cast<char>(word >> (8 * k));
  binary += "\xFF\xFF" + section + "0 0 moveto 612 792 lineto stroke showpage";
  std::ofstream(dir / "BINARY.EPS", std::ios::binary) << binary;

  const std::string file = print(
      "document\n"
      "page\n  picture box=1440,1440,4319,2879 kind=7 path=\"C:\\\\PLAIN.EPS\"\n"
      "page\n  picture box=5040,5040,7919,6479 kind=7 path=\"C:\\\\BINARY.EPS\"\n",
      "--pages 1-2");
  EXPECT_EQ(file.find("612 792 lineto"), std::string::npos);
  const auto pages = boxes(gs("-sDEVICE=bbox"));
  ASSERT_EQ(pages.size(), 2u);
  const double expected[2][4] = {{72, 648, 216, 720}, {252, 468, 396, 540}};
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(pages[p][k], expected[p][k], 0.5) << "page " << p + 1 << " " << k;
}

// A picture 120 x 60 pixels, black in its left third, as rows with a set bit for black.
std::string leftThirdRows(bool setBitIsBlack) {
  std::string rows;
  for (int y = 0; y < 60; ++y) {
    for (int byte = 0; byte < 15; ++byte) {
      const std::uint8_t black = byte < 5 ? 0xFF : 0x00;
      rows += static_cast<char>(setBitIsBlack ? black : ~black);
    }
  }
  return rows;
}

TEST_F(PostScriptPrint, TiffPicturesPrintUprightTurnedAndByTheirPhotometry) {
  const pictest::Picture shape = pictest::blankPicture(120, 60);
  // White is zero in one file, black is zero in the other.
  pictest::writeFile((dir / "WHITE0.TIF").string(), pictest::tiffAround(shape, 1, 0, leftThirdRows(true)));
  pictest::writeFile((dir / "BLACK0.TIF").string(), pictest::tiffAround(shape, 1, 1, leftThirdRows(false)));
  print(
      "document\n"
      "page\n  picture box=1440,1440,4319,2879 kind=6 path=\"C:\\\\WHITE0.TIF\"\n"
      "page\n  picture box=1440,1440,2879,4319 kind=6 path=\"C:\\\\BLACK0.TIF\" flags=0x0400\n",
      "--pages 1-2");
  // The black third: the left of the upright picture, the top of the one turned a quarter clockwise
  // (probes at 300 dots per inch; the boxes are 300 to 900 and 300 to 600 dots).
  EXPECT_EQ(pixel(1, 300, 310, 310), 0);
  EXPECT_EQ(pixel(1, 300, 480, 590), 0);
  EXPECT_EQ(pixel(1, 300, 530, 450), 255);
  EXPECT_EQ(pixel(1, 300, 880, 590), 255);
  EXPECT_EQ(pixel(2, 300, 310, 310), 0);
  EXPECT_EQ(pixel(2, 300, 590, 480), 0);
  EXPECT_EQ(pixel(2, 300, 450, 530), 255);
  EXPECT_EQ(pixel(2, 300, 590, 880), 255);
}

TEST_F(PostScriptPrint, LandscapePageLiesTurnedOnAnUprightSheet) {
  print(
      "document orientation=1 page-width=15840 page-height=12240\n"
      "page\n  rectangle box=1440,1440,4319,2879 fill=1 pattern=0000000000000000\n"
      "  frame 1 box=7200,1440,14399,2879\n"
      "story 1 frames=1\n  paragraph \"Landscape\"\n");
  // The page's top runs along the sheet's left edge: sheet x from the page's y, the sheet's y from
  // the page's right edge.
  const auto pages = boxes(gs("-sDEVICE=bbox"));
  ASSERT_EQ(pages.size(), 1u);
  const double text = (15840 - 7200) / 20.0;
  EXPECT_NEAR(pages[0][0], 72, 1);
  EXPECT_NEAR(pages[0][1], 792 - 720, 1);
  EXPECT_LE(pages[0][3], text + 1);
  EXPECT_GT(pages[0][3], 792 - 576 + 20) << "the text lies above the rectangle on the sheet";
  EXPECT_EQ(pixel(1, 72, 108, 650), 0);
  EXPECT_EQ(pixel(1, 72, 108, 560), 255);
  EXPECT_EQ(pixel(1, 72, 160, 650), 255);
  const std::string plain = gs("-sDEVICE=txtwrite -sOutputFile=-");
  EXPECT_NE(plain.find("Landscape"), std::string::npos) << plain;
}

TEST_F(PostScriptPrint, GlyphWidthsAreTheDriversWidthTables) {
  // The prolog as a job sends it, then every font of the driver at the size of its width tables
  // (1000 points, 20000 twips), selected by the driver's own codes, and the width of every character
  // it has a width for as the printer sets it.
  const std::string file = print("document\npage\n");
  const std::size_t start = file.find("PSp\r\n");
  ASSERT_NE(start, std::string::npos);
  std::string program = file.substr(0, start + 5) + "12240 15840 12240 15840 0 initKardo\r\n";

  const std::string image = readFile(fs::path(kBin) / "POSTSCRP.PRD");
  const PrinterDriver driver{{reinterpret_cast<const std::uint8_t*>(image.data()), image.size()}};
  const DriverControlCodes codes = driver.controlCodes();
  const auto text = [&](DriverCodeRef ref) {
    const auto bytes = driver.codeBytes(ref);
    return std::string(bytes.begin(), bytes.end());
  };
  struct Expected {
    std::string face;
    std::vector<int> widths;  // index c - first
    int first = 0;
  };
  std::vector<Expected> fonts;
  for (int i = 0; i < driver.fontCount(); ++i) {
    const DriverFontSize size = driver.fontRecord(i).size(0);
    for (DriverVariant v : {DriverVariant::Plain, DriverVariant::Italic, DriverVariant::Bold, DriverVariant::BoldItalic}) {
      const DriverWidthTable table = driver.widthTable(size.widthWord(v));
      ASSERT_EQ(table.baseHalfPoints(), 2000);
      Expected e{text(size.beginCode(v)), {}, table.first()};
      for (int c = table.first(); c <= table.last(); ++c) e.widths.push_back(table.width(c));
      program += e.face + text(codes.code(kCodeScalablePrefix)) + "20000 " + text(codes.code(kCodeScalableSuffix));
      program += "(" + e.face + ") print " + std::to_string(table.first()) + " 1 " + std::to_string(table.last()) +
                 " { ( ) dup 0 4 -1 roll put ( ) print stringwidth pop round cvi =string cvs print } for (\\n) print\r\n";
      fonts.push_back(std::move(e));
    }
  }
  ASSERT_FALSE(fonts.empty());
  program += "showpage\r\nPSe\r\n";
  std::ofstream(dir / "OUT.PS", std::ios::binary) << program;
  const std::string out = gs("-sDEVICE=nullpage");

  std::istringstream lines(out);
  std::string line;
  std::size_t k = 0;
  for (; std::getline(lines, line) && k < fonts.size(); ++k) {
    const Expected& e = fonts[k];
    std::istringstream words(line);
    std::string face, findfont;
    words >> face >> findfont;
    ASSERT_EQ(face + " " + findfont + " ", e.face);
    for (std::size_t i = 0; i < e.widths.size(); ++i) {
      int width = -1;
      words >> width;
      EXPECT_NEAR(width, e.widths[i], 1) << face << " character " << e.first + static_cast<int>(i);
    }
  }
  EXPECT_EQ(k, fonts.size()) << out;
}

}  // namespace
