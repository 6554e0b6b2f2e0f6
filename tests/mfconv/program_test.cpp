// mfconv as a user runs it: start-up checks and exit codes, file names, damaged input, plotutils
// drawings, and pixel probes of what it draws, read back by libtiff's tifftopnm.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/mfconv/mfconv_support.h"

namespace {

using mfconv_test::Bitmap;
using mfconv_test::Bytes;
using mfconv_test::CgmWriter;
using mfconv_test::ScratchFolder;
using mfconv_test::decodeTiff;
using mfconv_test::readFile;
using mfconv_test::runMfconv;

// A small image keeps the probes quick: 200 x 200 pixels over the VDC extent 0..1000.
constexpr const char* kSmall = "IMAGEWIDTH 200; IMAGELENGTH 200;";

int runShell(const std::string& command) { return std::system(command.c_str()); }

// A picture with one element list in its body.
Bytes picture(const std::vector<Bytes>& body, bool direct = true) {
  CgmWriter w;
  w.begin(0, 0, 1000, 1000, direct);
  for (const Bytes& element : body) w.raw(element);
  return w.end().bytes();
}

Bytes element(int elementClass, int id, const Bytes& params = {}) { return CgmWriter().element(elementClass, id, params).bytes(); }

using I = CgmWriter;

TEST(MfconvProgram, StartUpChecksAndExitCodes) {
  ScratchFolder folder;
  folder.write("good.cgm", picture({}));
  folder.write("text.cgm", std::string("this is no metafile at all"));
  folder.write("ok.cfg", std::string(kSmall));
  folder.write("bad.cfg", std::string("IMAGEWIDTH 15;"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* printed;
  };
  const Case cases[] = {
      {"usage after the configuration", {"/ok.cfg"}, 129, " Syntax is: mfconv [/config] source [output]\n\n"},
      {"configuration error before the source", {"/bad.cfg", "nothere.cgm"}, 64 + 10, "Config Syntax Error: Line 1, Error Code A07"},
      {"missing source", {"/ok.cfg", "nothere"}, 130, " Source File nothere.cgm Not Found\n"},
      {"not a metafile", {"/ok.cfg", "text.cgm"}, 132, "File text.cgm not a CGM file\n"},
      {"output folder missing", {"/ok.cfg", "good.cgm", "nofolder/out.tif"}, 133, "Cannot be Opened"},
      {"output over the source", {"/ok.cfg", "good.cgm", "good.cgm"}, 133, "Cannot be Opened"},
      {"configuration missing", {"/nothere.cfg", "good.cgm", "a.tif"}, 12, "Config File Not Found, Using Default Parameters"},
      {"converted", {"/ok.cfg", "good.cgm", "b.tif"}, 0, "1 Strips In TIFF File, Completed  0\b\b 1\n"},
      // Two arguments, the first an absolute configuration path: the switch, not the source.
      {"absolute configuration and a source", {(folder / "ok.cfg").string(), "good.cgm"}, 0, "1 Strips In TIFF File"},
      {"output name too long for DOS", {"/ok.cfg", "good.cgm", "F_HALFPAGE.TIF"}, 133, "\"F_HALFPAGE.TIF\": the name does not fit DOS"},
      {"source name too long for DOS", {"/ok.cfg", "drawing-final.cgm"}, 130, "\"drawing-final.cgm\": the name does not fit DOS"},
  };
  folder.write("F_HALFPA.TIF", std::string("an earlier picture"));
  folder.write("drawing-final.cgm", picture({}));
  for (const Case& c : cases) {
    const auto result = runMfconv(folder, c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.output;
    EXPECT_NE(result.output.find(c.printed), std::string::npos) << c.name << "\n" << result.output;
  }
  EXPECT_EQ(readFile(folder / "good.cgm"), picture({}));
  EXPECT_TRUE(std::filesystem::exists(folder / "GOOD.TIF"));
  const std::string earlier = "an earlier picture";
  EXPECT_EQ(readFile(folder / "F_HALFPA.TIF"), Bytes(earlier.begin(), earlier.end()));  // never cut into its name
  // Without a configuration argument, mfconv.cfg is read, here from the program folder.
  EXPECT_EQ(runMfconv(folder, {"good.cgm", "c.tif"}).exitCode, 0);
  // With no argument at all the configuration is still read first: a bad one wins over the usage text.
  folder.write("mfconv.cfg", std::string("BGCOLOR 65;"));
  EXPECT_EQ(runMfconv(folder, {}).exitCode, 64 + 6);
}

TEST(MfconvProgram, FileNames) {
  ScratchFolder folder;
  folder.write("ok.cfg", std::string(kSmall));
  std::filesystem::create_directory(folder / "SUB");
  folder.write("SUB/DRAW.CGM", picture({}));
  // Source without extension, output beside it with ".tif".
  ASSERT_EQ(runMfconv(folder, {"/ok.cfg", "SUB/draw"}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "SUB/DRAW.TIF"));
  // An output without extension gets ".tif".
  ASSERT_EQ(runMfconv(folder, {"/ok.cfg", "SUB/draw.cgm", "out"}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "OUT.TIF"));
  // Absolute paths: the configuration switch is recognised beside a source path that begins with "/".
  const std::string absolute = (folder / "SUB/DRAW.CGM").string();
  EXPECT_EQ(runMfconv(folder, {"/" + (folder / "ok.cfg").string(), absolute, (folder / "abs.tif").string()}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "ABS.TIF"));
  EXPECT_EQ(runMfconv(folder, {absolute, (folder / "abs2.tif").string()}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "ABS2.TIF"));
}

TEST(MfconvProgram, DamagedMetafilesLeaveNoBrokenPicture) {
  ScratchFolder folder;
  folder.write("ok.cfg", std::string(kSmall));
  const Bytes good = picture({element(5, 22, I::i16s({1})), element(4, 11, I::i16s({100, 100, 900, 900}))});
  folder.write("good.cgm", good);
  ASSERT_EQ(runMfconv(folder, {"/ok.cfg", "good.cgm", "keep.tif"}).exitCode, 0);
  const Bytes kept = readFile(folder / "KEEP.TIF");
  // Cut before END PICTURE, and a metafile that ends its metafile inside the picture body.
  Bytes truncated(good.begin(), good.end() - 4);
  folder.write("cut.cgm", truncated);
  Bytes early = CgmWriter().begin().element(0, 2).bytes();
  folder.write("early.cgm", early);
  // Real-number coordinates (VDC TYPE 1), as drawing programs write them: not converted at all.
  CgmWriter real;
  real.element(0, 1, I::str("real")).element(1, 1, I::i16s({1})).element(1, 3, I::i16s({1}));
  real.element(0, 3, I::str("p1")).element(0, 4).element(4, 1, I::i16s({0, 0, 1, 0, 0, 1, 1, 0})).end();
  folder.write("real.cgm", real.bytes());
  // Each is fatal (128): a metafile that ends before its picture does has no warning of its own, one
  // whose elements come out of order adds that warning (9), real coordinates are not converted (10).
  const struct { const char* name; int exitCode; } cases[] = {
      {"cut.cgm", 128}, {"early.cgm", 128 + 9}, {"real.cgm", 128 + 10}};
  for (const auto& c : cases) {
    const auto result = runMfconv(folder, {"/ok.cfg", c.name, "keep.tif"});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << result.output;
    EXPECT_NE(result.output.find("Fatal Parser Error"), std::string::npos) << c.name;
    EXPECT_EQ(readFile(folder / "KEEP.TIF"), kept) << c.name;  // the good picture is still there
  }
  // Nothing else is left behind, no temporary file either.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 6);
  // A short parameter list is a warning, and the picture is still written.
  folder.write("short.cgm", picture({element(4, 7, I::i16s({1, 2, 3, 4}))}));
  EXPECT_EQ(runMfconv(folder, {"/ok.cfg", "short.cgm", "short.tif"}).exitCode, 11);
  EXPECT_TRUE(std::filesystem::exists(folder / "SHORT.TIF"));
}

TEST(MfconvProgram, PlotutilsDrawings) {
  if (runShell("command -v graph >/dev/null && command -v tiffinfo >/dev/null") != 0) GTEST_SKIP() << "plotutils or libtiff-tools missing";
  ScratchFolder folder;
  folder.write("ok.cfg", std::string("IMAGEWIDTH 600; IMAGELENGTH 600;"));
  const std::string in = folder.path().string();
  ASSERT_EQ(runShell("cd '" + in + "' && printf '0 0\\n1 1\\n2 4\\n3 9\\n' | CGM_MAX_VERSION=1 graph -T cgm -L 'Squares' > V1.CGM"), 0);
  ASSERT_EQ(runShell("cd '" + in + "' && printf '0 0\\n1 1\\n2 4\\n3 9\\n' | graph -T cgm > V3.CGM"), 0);
  ASSERT_EQ(runShell("cd '" + in + "' && printf 'box \"Text\"; arrow; circle \"Two\"\\n' > p.pic && "
                     "printf '.PS\\nbox \"Text\"; arrow; circle \"Two\"\\n.PE\\n' | CGM_MAX_VERSION=1 pic2plot -T cgm > PIC.CGM"), 0);
  // A version 1 metafile converts cleanly; version 3 has a version and elements this reader does not take.
  const auto v1 = runMfconv(folder, {"/ok.cfg", "V1.CGM"});
  EXPECT_EQ(v1.exitCode, 0) << v1.output;
  // The elements left out are named by class and id with their reason and count, once however many
  // bands re-read them, on the console and in the front end's report file; every line ends.
  const std::string report = (folder.path() / "REPORT.TXT").string();
  const auto v3 = mfconv_test::runIn(folder.path(), mfconv_test::mfconvPath(), {"/ok.cfg", "V3.CGM"}, {"IK_MFCONV_REPORT=" + report});
  EXPECT_EQ(v3.exitCode, 10);
  EXPECT_NE(v3.output.find("8 Warning(s), Status Word 140\n"
                           "   Not converted: element class 1 id 1: values out of range (1 time)\n"
                           "   Not converted: element class 1 id 21: unknown element (1 time)\n"),
            std::string::npos)
      << v3.output;
  EXPECT_EQ(v3.output.back(), '\n');
  std::ifstream reportFile(report);
  const std::string reported{std::istreambuf_iterator<char>(reportFile), std::istreambuf_iterator<char>()};
  EXPECT_EQ(reported.rfind("class 1 id 1: values out of range (1)\nclass 1 id 21: unknown element (1)\n", 0), 0u)
      << reported;
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 8);
  EXPECT_EQ(runMfconv(folder, {"/ok.cfg", "PIC.CGM"}).exitCode, 0);
  for (const char* name : {"V1.TIF", "V3.TIF", "PIC.TIF"}) {
    EXPECT_EQ(runShell("tiffinfo -D '" + (folder / name).string() + "' >/dev/null 2>&1"), 0) << name;
    const Bitmap b = decodeTiff(folder / name);
    ASSERT_EQ(b.width, 600) << name;
    const int inked = b.inkIn(0, 0, 599, 599);
    EXPECT_GT(inked, 500) << name;      // axes, curve, labels or shapes
    EXPECT_LT(inked, 60000) << name;    // on a white page
  }
  // The title text of the graph is drawn above the plot: ink in the top band.
  const Bitmap v1Bitmap = decodeTiff(folder / "V1.TIF");
  EXPECT_GT(v1Bitmap.inkIn(200, 60, 400, 140), 30);
}

TEST(MfconvProgram, PixelsOfPrimitives) {
  ScratchFolder folder;
  folder.write("ok.cfg", std::string(kSmall));
  struct Case {
    const char* name;
    std::vector<Bytes> body;
    int x0, y0, x1, y1;  // probe box in pixels (y downwards)
    int minInk, maxInk;  // of the box's pixels, in percent
  };
  const Bytes solid = element(5, 22, I::i16s({1}));
  const Bytes black = element(5, 23, I::rgb(0, 0, 0));
  const Bytes grey = element(5, 23, I::rgb(128, 128, 128));
  const Bytes rectangle = element(4, 11, I::i16s({250, 250, 750, 750}));  // pixels 50..150
  const Case cases[] = {
      {"solid black rectangle", {solid, black, rectangle}, 60, 60, 140, 140, 100, 100},
      {"around it stays white", {solid, black, rectangle}, 0, 0, 199, 40, 0, 0},
      {"half grey is dithered", {solid, grey, rectangle}, 60, 60, 123, 123, 45, 55},
      {"horizontal hatch", {element(5, 22, I::i16s({3})), element(5, 24, I::i16s({1})), black, rectangle}, 60, 60, 123, 123, 20, 30},
      {"background colour", {}, 0, 0, 199, 199, 100, 100},
      {"hollow rectangle is outlined", {rectangle}, 80, 80, 120, 120, 0, 0},
      {"polyline", {element(5, 3, I::i16s({10, 0})), element(4, 1, I::i16s({100, 500, 900, 500}))}, 30, 98, 170, 102, 30, 80},
      {"circle filled", {solid, black, element(4, 12, I::i16s({500, 500, 200}))}, 85, 85, 115, 115, 100, 100},
      {"text", {element(5, 15, I::i16s({100})), element(4, 4, I::cat({I::i16s({300, 500, 1}), I::str("HH")}))}, 55, 75, 110, 100, 10, 80},
  };
  for (const Case& c : cases) {
    std::vector<Bytes> body = c.body;
    Bytes cgm;
    if (std::string(c.name) == "background colour") {
      CgmWriter w;
      w.element(0, 1, I::str("t")).element(1, 1, I::i16s({1})).element(0, 3, I::str("p"));
      w.element(2, 2, I::i16s({1})).element(2, 6, I::i16s({0, 0, 1000, 1000})).element(2, 7, I::rgb(0, 0, 0)).element(0, 4);
      cgm = w.end().bytes();
    } else {
      cgm = picture(body);
    }
    folder.write("p.cgm", cgm);
    const auto result = runMfconv(folder, {"/ok.cfg", "p.cgm", "p.tif"});
    ASSERT_EQ(result.exitCode, 0) << c.name << result.output;
    const Bitmap b = decodeTiff(folder / "P.TIF");
    ASSERT_EQ(b.width, 200) << c.name;
    const int area = (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1);
    const int percent = b.inkIn(c.x0, c.y0, c.x1, c.y1) * 100 / area;
    EXPECT_GE(percent, c.minInk) << c.name;
    EXPECT_LE(percent, c.maxInk) << c.name;
  }
}

// A picture with something in every corner, so that bands and rotation show.
Bytes cornerPicture() {
  return picture({element(5, 22, I::i16s({1})), element(5, 23, I::rgb(0, 0, 0)),
                  element(4, 11, I::i16s({0, 0, 300, 100})), element(4, 11, I::i16s({900, 800, 1000, 1000})),
                  element(5, 23, I::rgb(100, 100, 100)), element(4, 12, I::i16s({500, 500, 300})),
                  element(5, 3, I::i16s({8, 0})), element(5, 2, I::i16s({3})),
                  element(4, 1, I::i16s({0, 1000, 1000, 0, 1000, 700})),
                  element(4, 4, I::cat({I::i16s({100, 850, 1}), I::str("Band")}))});
}

TEST(MfconvProgram, BandsAndRotation) {
  ScratchFolder folder;
  folder.write("c.cgm", cornerPicture());
  // 960 x 400 fits the default image buffer; 16384 bytes give 4 bands of 128 rows, or 3 slices of 320
  // columns when turned.
  folder.write("one.cfg", std::string("IMAGEWIDTH 960; IMAGELENGTH 400;"));
  folder.write("many.cfg", std::string("IMAGEWIDTH 960; IMAGELENGTH 400; IMAGEBUFFERSIZE 1024;"));
  folder.write("turn.cfg", std::string("IMAGEWIDTH 960; IMAGELENGTH 400; ROTATE90;"));
  folder.write("turnmany.cfg", std::string("IMAGEWIDTH 960; IMAGELENGTH 400; ROTATE90; IMAGEBUFFERSIZE 1024;"));
  for (const char* name : {"one", "many", "turn", "turnmany"}) {
    const auto result = runMfconv(folder, {std::string("/") + name + ".cfg", "c.cgm", std::string(name) + ".tif"});
    ASSERT_EQ(result.exitCode, 0) << name << result.output;
  }
  EXPECT_EQ(runShell("tiffinfo -D '" + (folder / "MANY.TIF").string() + "' 2>&1 | grep -q 'Rows/Strip: 128'"), 0);
  const Bitmap one = decodeTiff(folder / "ONE.TIF");
  const Bitmap many = decodeTiff(folder / "MANY.TIF");
  ASSERT_EQ(one.width, 960);
  ASSERT_EQ(one.height, 400);
  EXPECT_GT(one.inkIn(0, 0, 959, 399), 5000);
  EXPECT_EQ(one.ink, many.ink);  // drawing band by band gives the same pixels

  const Bitmap turned = decodeTiff(folder / "TURN.TIF");
  const Bitmap turnedMany = decodeTiff(folder / "TURNMANY.TIF");
  ASSERT_EQ(turned.width, 400);
  ASSERT_EQ(turned.height, 960);
  EXPECT_EQ(turned.ink, turnedMany.ink);
  // Turned 90 degrees counter-clockwise: output row j is picture column 959 - j.
  int differences = 0;
  for (int j = 0; j < 960; ++j)
    for (int i = 0; i < 400; ++i) differences += turned.at(i, j) != one.at(959 - j, i);
  EXPECT_EQ(differences, 0);
}

TEST(MfconvProgram, SecondPictureWithSkipPicture) {
  ScratchFolder folder;
  CgmWriter w;
  w.begin();
  w.element(5, 22, I::i16s({1})).element(5, 23, I::rgb(0, 0, 0)).element(4, 11, I::i16s({0, 0, 1000, 1000})).element(0, 5);
  w.element(0, 3, I::str("p2")).element(2, 2, I::i16s({1})).element(0, 4).element(0, 5).element(0, 2);
  folder.write("two.cgm", w.bytes());
  folder.write("first.cfg", std::string(kSmall));
  folder.write("second.cfg", std::string(kSmall) + " SKIPPICTURE;");
  ASSERT_EQ(runMfconv(folder, {"/first.cfg", "two.cgm", "first.tif"}).exitCode, 0);
  ASSERT_EQ(runMfconv(folder, {"/second.cfg", "two.cgm", "second.tif"}).exitCode, 0);
  // The picture fills the image but for its one-pixel margin.
  EXPECT_EQ(decodeTiff(folder / "FIRST.TIF").inkIn(2, 2, 197, 197), 196 * 196);
  EXPECT_EQ(decodeTiff(folder / "SECOND.TIF").inkIn(0, 0, 199, 199), 0);
  // One picture only: SKIPPICTURE converts it.
  folder.write("one.cgm", picture({element(5, 22, I::i16s({1})), element(5, 23, I::rgb(0, 0, 0)), element(4, 11, I::i16s({0, 0, 1000, 1000}))}));
  ASSERT_EQ(runMfconv(folder, {"/second.cfg", "one.cgm", "one.tif"}).exitCode, 0);
  EXPECT_EQ(decodeTiff(folder / "ONE.TIF").inkIn(2, 2, 197, 197), 196 * 196);
}

}  // namespace
