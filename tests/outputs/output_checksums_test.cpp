// The bytes of every back end's output, pinned: fixture documents printed through IK.PRT to each
// shipped driver (PostScript, PCL, HP-GL/2, dot-matrix, row-mode raster, DCX) and drawings converted
// by mfconv to TIFF, each compared with a checksum in output_checksums.txt. Work that must not change
// what is printed (speed, memory) is held to these; a change of output on purpose re-pins the table:
//
//   IK_PIN_CHECKSUMS=1 build/tests/output_checksums_test
//
// rewrites tests/outputs/output_checksums.txt from this build, whose diff then shows which outputs
// moved. The checksums depend on the installed fonts and FreeType as CI's Debian ships them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/mfconv/mfconv_support.h"
#include "tests/support/host_files.h"
#include "tests/support/run_in_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = IK_PROGRAM_DIR;
const std::string kTable = std::string(IK_SOURCE_DIR) + "/tests/outputs/output_checksums.txt";

// FNV-1a, 64 bits, with the length: enough to tell any change of output from none.
std::string checksum(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  std::ostringstream out;
  out << std::hex << h << " " << std::dec << bytes.size();
  return out.str();
}

// Pages of text frames in several fonts and sizes, with shapes: the body of most print jobs.
std::string textDocument(int pages) {
  std::string text = "document page-width=12240 page-height=15840\n";
  std::string stories;
  const char* fonts[] = {"", " font=2", " font=5", " font=24", " font=256", " font=2500"};
  for (int page = 1; page <= pages; ++page) {
    text += "page\n";
    text += "  frame " + std::to_string(page) + " box=1440,1440,10799,7199\n";
    text += "  rectangle box=1440,7920,5760,10080 fill=1 pattern=AA55AA55AA55AA55\n";
    text += "  ellipse box=6480,7920,10800,10080\n";
    text += "  line box=1440,10800,10800,10800 width=2\n";
    stories += "story " + std::to_string(page) + " frames=" + std::to_string(page) + "\n";
    std::string body;
    for (int p = 0; p < 6; ++p) {
      const std::string paragraph = "A paragraph of body text on page " + std::to_string(page) +
                                    ", with some words to fill a few lines of the frame: AVAWAY To Ta.";
      stories += "  paragraph \"" + paragraph + "\"\n";
      const int at = static_cast<int>(body.size());
      body += paragraph + " ";
      const int size = 9 + (p * 3 + page) % 10;
      stories += "  run at=" + std::to_string(at) + fonts[(p + page) % 6] + " size=" + std::to_string(size) + "\n";
    }
  }
  return text + stories;
}

struct PrintCase {
  const char* name;
  const char* document;  // a fixture under tests/fixtures/documents, or "" for textDocument(3)
  const char* driver;
  int port;
  const char* output;
};

constexpr PrintCase kPrintCases[] = {
    {"newsletter.ps", "newsletter.txt", "POSTSCRP.PRD", 4, "OUT.PS"},
    {"newsletter.hplaser", "newsletter.txt", "HPLASER.PRD", 4, "OUT.PRN"},
    {"newsletter.hplaspcl", "newsletter.txt", "HPLASPCL.PRD", 4, "OUT.PRN"},
    {"newsletter.matrix9", "newsletter.txt", "MATRIX9.PRD", 4, "OUT.PRN"},
    {"newsletter.matrix24", "newsletter.txt", "MATRIX24.PRD", 4, "OUT.PRN"},
    {"newsletter.rowprint", "newsletter.txt", "ROWPRINT.PRD", 4, "OUT.PRN"},
    {"newsletter.dcx", "newsletter.txt", "FAX.PRD", 5, "OUT.DCX"},
    {"letter.ps", "letter-template.txt", "POSTSCRP.PRD", 4, "OUT.PS"},
    {"letter.hplaspcl", "letter-template.txt", "HPLASPCL.PRD", 4, "OUT.PRN"},
    {"letter.matrix24", "letter-template.txt", "MATRIX24.PRD", 4, "OUT.PRN"},
    {"text.ps", "", "POSTSCRP.PRD", 4, "OUT.PS"},
    {"text.hplaser", "", "HPLASER.PRD", 4, "OUT.PRN"},
    {"text.hplaspcl", "", "HPLASPCL.PRD", 4, "OUT.PRN"},
    {"text.matrix9", "", "MATRIX9.PRD", 4, "OUT.PRN"},
    {"text.matrix24", "", "MATRIX24.PRD", 4, "OUT.PRN"},
    {"text.rowprint", "", "ROWPRINT.PRD", 4, "OUT.PRN"},
    {"text.dcx", "", "FAX.PRD", 5, "OUT.DCX"},
};

using mfconv_test::Bytes;
using mfconv_test::CgmWriter;

// A seeded stream of coordinates in 0 .. range - 1, the same on every machine.
struct Coordinates {
  std::mt19937 random{20261227};
  int next(int range) { return static_cast<int>(random() % static_cast<unsigned>(range)); }
};

// Polylines of `points` points in all, in a few colours, widths and line types, with a polygon, a
// circle, hatched and hollow boxes and text.
Bytes drawing(int points) {
  CgmWriter cgm;
  cgm.begin(0, 0, 10000, 10000);
  Coordinates at;
  int left = points;
  for (int line = 0; left > 0; ++line) {
    const int n = std::min(left, 2 + at.next(60));
    left -= n;
    cgm.element(5, 2, CgmWriter::i16s({1 + line % 5}));                 // line type
    cgm.element(5, 3, CgmWriter::i16s({line % 4 == 0 ? 8 + line % 24 : 1, 0}));  // line width, 16.16
    cgm.element(5, 4, CgmWriter::rgb(line * 37 % 256, line * 91 % 256, line * 13 % 256));
    Bytes params;
    for (int i = 0; i < n; ++i) {
      const Bytes p = CgmWriter::i16s({at.next(10000), at.next(10000)});
      params.insert(params.end(), p.begin(), p.end());
    }
    cgm.element(4, 1, params);
  }
  cgm.element(5, 22, CgmWriter::i16s({3}));
  cgm.element(5, 24, CgmWriter::i16s({2}));
  cgm.element(4, 11, CgmWriter::i16s({1000, 1000, 4000, 3000}));
  cgm.element(5, 22, CgmWriter::i16s({1}));
  cgm.element(5, 23, CgmWriter::rgb(200, 40, 40));
  cgm.element(4, 7, CgmWriter::i16s({5000, 5000, 9000, 5200, 7000, 9000, 6000, 6000}));
  cgm.element(4, 12, CgmWriter::i16s({3000, 7000, 1200}));
  cgm.element(5, 22, CgmWriter::i16s({4}));
  cgm.element(4, 11, CgmWriter::i16s({6000, 500, 9500, 2500}));
  cgm.element(5, 15, CgmWriter::i16s({300}));
  cgm.element(4, 4, CgmWriter::cat({CgmWriter::i16s({500, 9500, 1}), CgmWriter::str("Drawing of many points")}));
  cgm.end();
  return cgm.bytes();
}

// Plotted data: a noisy zigzag of short, mostly steep segments in polylines of 500 points that join end
// to start, in the thinnest pens (widths 0, 1 and 1.5), with stretches that run flat or straight up and
// points drawn twice, over the whole picture.
Bytes plottedCurve(int points) {
  CgmWriter cgm;
  cgm.begin(0, 0, 10000, 10000);
  Coordinates at;
  std::vector<int> line;
  for (int i = 0; i < points; ++i) {
    const int t = static_cast<int>(static_cast<long long>(i) * 48000 / points % 16000);
    int x = static_cast<int>(static_cast<long long>(i) * 10000 / points);
    int y = 1000 + (t < 8000 ? t : 16000 - t) + at.next(400);
    const int stretch = i / 700 % 7;
    if (!line.empty() && (stretch == 3 || i % 997 == 0)) y = line.back();             // flat, or twice
    if (!line.empty() && (stretch == 5 || i % 997 == 0)) x = line[line.size() - 2];   // up, or twice
    line.push_back(x);
    line.push_back(y);
    if (line.size() == 1000 || i + 1 == points) {
      cgm.element(5, 3, CgmWriter::i16s({i / 500 % 3 == 0 ? 0 : 1, i / 500 % 3 == 2 ? 0x8000 : 0}));
      Bytes params;
      for (int v : line) {
        const Bytes p = CgmWriter::i16s({v});
        params.insert(params.end(), p.begin(), p.end());
      }
      cgm.element(4, 1, params);
      line.assign(line.end() - 2, line.end());
    }
  }
  cgm.end();
  return cgm.bytes();
}

// Lines of every width from the thinnest to some 90 pixels, solid and dashed, many of them running far
// out of the picture on every side, crossing the edges of narrow bands; and outlined markers.
Bytes clippedLines(int lines) {
  CgmWriter cgm;
  cgm.begin(0, 0, 10000, 10000);
  Coordinates at;
  for (int line = 0; line < lines; ++line) {
    cgm.element(5, 2, CgmWriter::i16s({line % 7 == 0 ? 1 + line % 5 : 1}));
    const int width = line % 3 == 0 ? line % 4 : 2 + line % 37;
    cgm.element(5, 3, CgmWriter::i16s({width, line * 4099 % 65536 - 32768}));
    cgm.element(5, 4, CgmWriter::rgb(line * 53 % 256, line * 17 % 256, line * 29 % 256));
    Bytes params;
    const int n = 2 + at.next(6);
    for (int i = 0; i < n; ++i) {
      const bool far = at.next(3) == 0;
      const Bytes p = CgmWriter::i16s({far ? at.next(40000) - 15000 : at.next(10000), far ? at.next(40000) - 15000 : at.next(10000)});
      params.insert(params.end(), p.begin(), p.end());
    }
    cgm.element(4, 1, params);
  }
  for (int type = 2; type <= 5; ++type) {
    cgm.element(5, 6, CgmWriter::i16s({type}));
    cgm.element(5, 7, CgmWriter::i16s({4 + 3 * type, 0}));
    cgm.element(4, 3, CgmWriter::i16s({type * 1500, 3000, type * 1500 + 700, 9900, type * 1500 + 300, -200}));
  }
  cgm.end();
  return cgm.bytes();
}

struct DrawingCase {
  const char* name;
  Bytes (*drawing)(int);
  int size;
  const char* config;
};

constexpr DrawingCase kDrawingCases[] = {
    {"drawing300.tif", drawing, 300, "IMAGEWIDTH 2400; IMAGELENGTH 3000;"},
    {"drawing20k.tif", drawing, 20000, "IMAGEWIDTH 2400; IMAGELENGTH 3000;"},
    {"drawing20k-small.tif", drawing, 20000, "IMAGEWIDTH 600; IMAGELENGTH 800; XRESOLUTION 75; YRESOLUTION 75;"},
    {"drawing2k-turned.tif", drawing, 2000, "IMAGEWIDTH 1200; IMAGELENGTH 900; ROTATE90; LINEREPEAT 40;"},
    {"plotted40k.tif", plottedCurve, 40000, "IMAGEWIDTH 2400; IMAGELENGTH 2400;"},
    {"plotted40k-narrow.tif", plottedCurve, 40000, "IMAGEWIDTH 1000; IMAGELENGTH 2000; IMAGEBUFFERSIZE 1024;"},
    {"clipped.tif", clippedLines, 1500, "IMAGEWIDTH 1600; IMAGELENGTH 1200; IMAGEBUFFERSIZE 1024;"},
    {"clipped-turned.tif", clippedLines, 600, "IMAGEWIDTH 800; IMAGELENGTH 1100; ROTATE90; IMAGEBUFFERSIZE 1024;"},
};

std::map<std::string, std::string> readTable() {
  std::map<std::string, std::string> table;
  std::ifstream in(kTable);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find(' ');
    table[line.substr(0, space)] = line.substr(space + 1);
  }
  return table;
}

class OutputChecksums : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ik-outputs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Prints one case; the checksum of its output, or "" when it did not print.
  std::string print(const PrintCase& c) {
    const std::string source = *c.document ? std::string(IK_SOURCE_DIR) + "/tests/fixtures/documents/" + c.document
                                           : dir_ + "/TEXT.TXT";
    if (!*c.document && !fs::exists(source)) std::ofstream(source) << textDocument(3);
    if (runInFolder(dir_, {kBin + "/ikdoc", "build", source, "DOC.IKD"}) != 0) return "";
    if (runInFolder(dir_, {kBin + "/ikjob", "build", "--out", "JOB.T$$", "--driver", c.driver, "--port",
                           std::to_string(c.port), "--file", c.output, "DOC.IKD"}) != 0)
      return "";
    if (runInFolder(dir_, {kBin + "/IK.PRT", "JOB.T$$"}) != 0) return "";
    const std::string bytes = testfiles::readFile(dir_ + "/" + c.output);
    fs::remove(dir_ + "/" + c.output);
    return checksum(bytes);
  }

  std::string convert(const DrawingCase& c) {
    const Bytes cgm = c.drawing(c.size);
    std::ofstream(dir_ + "/IN.CGM", std::ios::binary).write(reinterpret_cast<const char*>(cgm.data()),
                                                             static_cast<std::streamsize>(cgm.size()));
    std::ofstream(dir_ + "/IN.CFG") << c.config;
    // Warnings end the run with a status of their own: part of what is pinned.
    const int rc = runInFolder(dir_, {kBin + "/mfconv", "/IN.CFG", "IN.CGM", "OUT.TIF"});
    if (!fs::exists(dir_ + "/OUT.TIF")) return "";
    const std::string bytes = testfiles::readFile(dir_ + "/OUT.TIF");
    fs::remove(dir_ + "/OUT.TIF");
    return checksum(bytes) + " exit " + std::to_string(rc);
  }

  std::string dir_;
};

TEST_F(OutputChecksums, EveryBackEndPrintsAndConvertsThePinnedBytes) {
  std::map<std::string, std::string> now;
  for (const PrintCase& c : kPrintCases) now[c.name] = print(c);
  for (const DrawingCase& c : kDrawingCases) now[c.name] = convert(c);
  for (const auto& [name, sum] : now) EXPECT_NE(sum, "") << name << " produced no output";

  if (std::getenv("IK_PIN_CHECKSUMS")) {
    std::ofstream out(kTable);
    out << "# output -> FNV-1a 64 of its bytes and its length; written by IK_PIN_CHECKSUMS=1 "
           "build/tests/output_checksums_test\n";
    for (const auto& [name, sum] : now) out << name << " " << sum << "\n";
    GTEST_SKIP() << "pinned " << now.size() << " outputs in " << kTable;
  }
  const auto pinned = readTable();
  for (const auto& [name, sum] : now) {
    const auto found = pinned.find(name);
    if (found == pinned.end()) {
      ADD_FAILURE() << name << " is not pinned: run IK_PIN_CHECKSUMS=1 build/tests/output_checksums_test";
      continue;
    }
    EXPECT_EQ(sum, found->second) << name << " changed";
  }
}

}  // namespace
