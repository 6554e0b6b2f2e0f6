// The picture readers against netpbm and ImageMagick (files they write, pixels as they read them back),
// and against files built from the formats' layouts where no tool writes them.
#include <cstring>
#include <span>

#include "document/model/page_objects.h"
#include "document/pictures/tiff_reader.h"
#include "editor/commands/import/clip_art.h"
#include "editor/commands/import/object_readers.h"
#include "tests/import/import_fixture.h"

namespace importtest {
namespace {

using pictest::Picture;

class PictureReaders : public ImportTest {
 protected:
  // The picture a netpbm reader makes of the file, as black and white.
  Picture netpbm(const std::string& tool, const std::string& file) {
    EXPECT_EQ(pictest::runTool({tool, host(file)}, "", host("out.pnm")), 0) << tool;
    return pictest::fromNetpbm(pictest::readFile(host("out.pnm")));
  }
  // Converts a PBM of the picture with a tool reading standard input.
  void make(const Picture& p, const std::vector<std::string>& tool, const std::string& file) {
    pictest::writeFile(host("in.pbm"), pictest::toPbm(p));
    ASSERT_EQ(pictest::runTool(tool, host("in.pbm"), host(file)), 0) << tool[0];
  }
  static Picture take(Handle bitmap) {
    EXPECT_NE(bitmap, kNoHandle);
    if (bitmap == kNoHandle) return {};
    const Picture p = pictest::fromHandle(bitmap);
    globalFree(bitmap);
    return p;
  }
  static Handle objectBitmap(Handle object) {
    const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
    const Handle bitmap = doc::u16At(record, kObjData);
    globalUnlock(object);
    return bitmap;
  }

  using Reader = Handle (*)(std::string_view);
  struct Refusal {
    const char* file;
    Reader reader;
    std::string bytes;
    const char* message;
  };
  // Each file, written to C:\ and read by its reader, gives no picture, its one message and leaves no
  // memory behind.
  void expectRefused(std::span<const Refusal> cases) {
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.file);
      shown.clear();
      const std::uint32_t before = memoryInUse();
      const Handle picture = c.reader(put(c.file, c.bytes));
      EXPECT_EQ(picture, kNoHandle);
      if (picture != kNoHandle) globalFree(picture);
      EXPECT_EQ(shown, std::vector<std::string>{c.message});
      EXPECT_EQ(memoryInUse(), before);
    }
  }
};

TEST_F(PictureReaders, NetpbmFilesDecodeToTheirPixels) {
  IK_NEED_TOOL("ppmtopcx");
  const Picture p = pictest::randomPicture(101, 37, 3);
  make(p, {"ppmtopcx"}, "A.PCX");
  EXPECT_EQ(take(loadPCX("C:\\A.PCX")), netpbm("pcxtoppm", "A.PCX"));
  EXPECT_EQ(netpbm("pcxtoppm", "A.PCX"), p);

  make(p, {"pbmtogem"}, "A.IMG");
  EXPECT_EQ(take(loadIMG("C:\\A.IMG")), p);
  // Repeated rows and grey areas give the replication records and pattern runs.
  Picture rows = pictest::blankPicture(64, 40);
  for (int y = 10; y < 30; ++y)
    for (int x = 0; x < 64; ++x) rows.pixels[y][x] = (x + y) % 2 == 0;
  make(rows, {"pbmtogem"}, "B.IMG");
  EXPECT_EQ(take(loadIMG("C:\\B.IMG")), rows);

  const Picture page = pictest::randomPicture(576, 720, 4, 20);
  make(page, {"pbmtomacp"}, "A.MAC");
  EXPECT_EQ(take(loadMacPaint("C:\\A.MAC")), netpbm("macptopbm", "A.MAC"));
  // Behind a 128-byte MacBinary header (second byte non-zero) the data start at 640.
  std::string wrapped(128, '\0');
  wrapped[1] = 5;
  pictest::writeFile(host("B.MAC"), wrapped + pictest::readFile(host("A.MAC")));
  EXPECT_EQ(take(loadMacPaint("C:\\B.MAC")), page);
}

TEST_F(PictureReaders, GifsOfNetpbmAndImageMagick) {
  IK_NEED_TOOL("pamtogif");
  const Picture p = pictest::randomPicture(203, 61, 5);
  for (const std::vector<std::string>& tool :
       {std::vector<std::string>{"pamtogif"}, {"pamtogif", "-interlace"}}) {
    make(p, tool, "A.GIF");
    const Handle object = loadGIF("C:\\A.GIF");
    ASSERT_NE(object, kNoHandle);
    const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
    EXPECT_EQ(record[kObjType], 11);
    EXPECT_EQ(doc::u16At(record, kObjPictureKind), kPictureKindGif);
    EXPECT_EQ(doc::i16At(record, kObjBox + 4), 202);
    EXPECT_EQ(doc::i16At(record, kObjPictureWords + 14), 60);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + kObjName), "A.GIF");
    globalUnlock(object);
    EXPECT_EQ(take(objectBitmap(object)), netpbm("giftopnm", "A.GIF")) << tool.size();
    globalFree(object);
  }
  IK_NEED_TOOL("convert");
  pictest::writeFile(host("in.pbm"), pictest::toPbm(p));
  ASSERT_EQ(pictest::runTool({"convert", host("in.pbm"), "GIF87:" + host("B.GIF")}, "", ""), 0);
  const Handle object = loadGIF("C:\\B.GIF");
  ASSERT_NE(object, kNoHandle);
  EXPECT_EQ(take(objectBitmap(object)), p);
  globalFree(object);
  // GIF89a files, with the extension blocks both tools write before the image (a comment, a graphic
  // control block for a transparent colour), read as their pixels; the transparent colour is paper,
  // whatever colour the palette gives it.
  const std::vector<std::string> gif89Tools[] = {
      {"convert", host("in.pbm"), "-comment", "a comment", "GIF:" + host("C.GIF")},
      {"convert", host("in.pbm"), "-transparent", "white", "GIF:" + host("C.GIF")},
      {"pamtogif", "-comment", "a comment", "-transparent", "=white", host("in.pbm")},
  };
  for (const auto& tool : gif89Tools) {
    SCOPED_TRACE(tool[0] + " " + tool[2]);
    if (tool[0] == "pamtogif") ASSERT_EQ(pictest::runTool(tool, "", host("C.GIF")), 0);
    else ASSERT_EQ(pictest::runTool(tool, "", ""), 0);
    ASSERT_EQ(pictest::readFile(host("C.GIF")).substr(0, 6), "GIF89a");
    const Handle gif89 = loadGIF("C:\\C.GIF");
    ASSERT_NE(gif89, kNoHandle);
    EXPECT_EQ(take(objectBitmap(gif89)), p);
    globalFree(gif89);
  }
  EXPECT_TRUE(shown.empty());
  // A GIF87a file whose code size is out of range, a file cut inside its extension blocks and one that is
  // not a GIF are not read: no object rather than an empty picture, and a message that names the file.
  std::string badCodeSize = pictest::readFile(host("B.GIF"));
  badCodeSize[6 + 7 + 3 * (2 << (badCodeSize[10] & 7)) + 1 + 9] = 1;
  pictest::writeFile(host("D.GIF"), badCodeSize);
  const std::string gif89 = pictest::readFile(host("C.GIF"));
  pictest::writeFile(host("E.GIF"), gif89.substr(0, gif89.find("a comment") + 4));
  pictest::writeFile(host("F.GIF"), "GIF88a" + gif89.substr(6));
  const std::uint32_t before = memoryInUse();
  for (const char* name : {"D.GIF", "E.GIF", "F.GIF"}) {
    SCOPED_TRACE(name);
    shown.clear();
    EXPECT_EQ(loadGIF(std::string("C:\\") + name), kNoHandle);
    EXPECT_EQ(shown, std::vector<std::string>{std::to_string(kMessageGifUnreadable.id)});
  }
  EXPECT_EQ(memoryInUse(), before);
}

TEST_F(PictureReaders, GreyLevelsOfGifColours) {
  EXPECT_EQ(gifDarkness(255, 255, 255), 0);
  EXPECT_EQ(gifDarkness(128, 128, 128), 51);
  EXPECT_EQ(gifDarkness(130, 130, 130), 50);
}

TEST_F(PictureReaders, PcxReductionAndRefusals) {
  // 8 bits per pixel, one pixel per byte: 0x1F (five 1 bits) white, 0x0F (four) black.
  const std::string header = pcxHeader(8, 8, 1, 8);
  const std::string data = bytes({0x1F, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  const Picture grey = take(loadPCX(put("G.PCX", header + data)));
  EXPECT_FALSE(grey.pixels[0][0]);
  EXPECT_TRUE(grey.pixels[0][1]);
  // The same bytes inverted in a .pch file.
  const Picture inverted = take(loadPCX(put("G.pch", header + data)));
  EXPECT_TRUE(inverted.pixels[0][0]);
  EXPECT_TRUE(inverted.pixels[0][1]) << "four of eight is a tie: black";
  EXPECT_TRUE(inverted.pixels[0][2]);

  std::string large = header;
  large[3] = 1;
  large.replace(8, 2, le16(799));
  large.replace(10, 2, le16(699));
  large.replace(66, 2, le16(100));
  EXPECT_EQ(loadPCX(put("L.PCX", large)), kNoHandle);
  std::string planes = header;
  planes[65] = 3;
  EXPECT_EQ(loadPCX(put("P.PCX", planes)), kNoHandle);
  std::string notPcx = header;
  notPcx[0] = 0x0B;
  EXPECT_EQ(loadPCX(put("N.PCX", notPcx)), kNoHandle);
  // 1 bit per pixel, 16 pixels in lines of one byte, two lines: the picture takes the file's line length,
  // 7 pixels (8 - 1) wide, each row from its own line rather than sheared across two.
  std::string shortLines = header;
  shortLines[3] = 1;
  shortLines.replace(8, 2, le16(15));
  shortLines.replace(10, 2, le16(1));
  shortLines.replace(66, 2, le16(1));
  const Picture narrow = take(loadPCX(put("S.PCX", shortLines + bytes({0x55, 0x0F}))));
  EXPECT_EQ(narrow, (Picture{7, 2, {{true, false, true, false, true, false, true}, {true, true, true, true, false, false, false}}}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Large PCX images not supported. [800 by 700]", kPcxMultiPlaneText}));
}

// Pictures whose width is not a multiple of 8, as real programs write them (371 pixels of 8 bits in lines
// of 372 bytes): every pixel is reduced from its own bits, not from a group spread over the line.
TEST_F(PictureReaders, PcxOfAnyWidthReducesEachPixelFromItsOwnBits) {
  struct Case { const char* name; int width, bitsPerPixel; } cases[] = {
      {"8 bits, 371 pixels", 371, 8}, {"4 bits, 13 pixels", 13, 4}, {"2 bits, 5 pixels", 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int lineBytes = ((c.width * c.bitsPerPixel + 7) / 8 + 1) / 2 * 2;
    const std::string header = pcxHeader(c.bitsPerPixel, c.width, 2, lineBytes);
    // Every third pixel black (all its bits 0), the others white; row 1 the other way round. Bytes of
    // 0xC0 and above are written as runs of one.
    Picture expected = pictest::blankPicture(c.width, 2);
    std::string data;
    for (int y = 0; y < 2; ++y) {
      std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes), 0);
      for (int x = 0; x < c.width; ++x) {
        const bool black = (x % 3 == 0) != (y == 1);
        expected.pixels[y][x] = black;
        for (int b = 0; b < c.bitsPerPixel && !black; ++b) {
          const int bit = x * c.bitsPerPixel + b;
          line[bit / 8] |= static_cast<std::uint8_t>(0x80 >> bit % 8);
        }
      }
      for (const std::uint8_t byte : line) data += byte >= 0xC0 ? bytes({0xC1, byte}) : bytes({byte});
    }
    EXPECT_EQ(take(loadPCX(put("W.PCX", header + data))), expected);
  }
}

TEST_F(PictureReaders, ImgRecordsAndDamage) {
  auto img = [](int headerWords, int width, int rows, const std::string& data) {
    std::string h = be16(1) + be16(headerWords) + be16(1) + be16(2) + be16(85) + be16(85) + be16(width) + be16(rows);
    h.resize(static_cast<std::size_t>(headerWords) * 2, '\0');
    return h + data;
  };
  // Header of 9 words; a replication of three, then one row: a literal byte and a pattern run.
  const std::string rowCodes = bytes({0x00, 0x00, 0xFF, 0x03, 0x80, 0x01, 0xF0, 0x00, 0x01, 0x0F, 0xAA});
  const Picture p = take(loadIMG(put("R.IMG", img(9, 24, 4, rowCodes))));
  ASSERT_EQ(p.height, 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 24; ++x) EXPECT_EQ(p.pixels[y][x], x < 4 || (x >= 12 && x < 16) || (x >= 16 && x % 2 == 0)) << x;
  for (int x = 0; x < 24; ++x) EXPECT_FALSE(p.pixels[3][x]) << "rows past the file's end stay white";
  // Runs and replications that pass the row or the picture are cut there.
  const Picture cut = take(loadIMG(put("C.IMG", img(8, 8, 2, bytes({0x00, 0x00, 0xFF, 0x09, 0xFF, 0x7F})))));
  EXPECT_TRUE(cut.pixels[1][7]);
  EXPECT_EQ(loadIMG(put("B.IMG", img(8, 8, 2, bytes({0x00, 0x00, 0x01})))), kNoHandle);
  EXPECT_EQ(loadIMG(put("W.IMG", img(8, 8000, 100, ""))), kNoHandle);
  EXPECT_EQ(shown, (std::vector<std::string>{"2703", "2701"}));
}

TEST_F(PictureReaders, ArtAndIndexedRaster) {
  // ART: height = w3 - w2, the rest of the file raw rows, 1 = white.
  const Picture art = take(loadART(put("A.ART", le16(0) + le16(0) + le16(2) + le16(5) + bytes({0xFF, 0x0F, 0x00, 0xFF, 0x00, 0x00}))));
  EXPECT_EQ(art.width, 16);
  EXPECT_EQ(art.height, 3);
  EXPECT_TRUE(art.pixels[0][8]);
  EXPECT_FALSE(art.pixels[0][12]);
  EXPECT_EQ(loadART(put("Z.ART", le16(0) + le16(0) + le16(5) + le16(5) + "xx")), kNoHandle);

  // Type 9: a literal row, a white row (length 0), a repeated row; cut after three of five rows.
  std::string header = "RuvQ" + std::string(12, '\0') + le16(16) + le16(5) + std::string(12, '\0');
  const std::string row0 = bytes({2, 0x0F, 0xF0}), row2 = bytes({0, 2, 0x00});
  std::string file = header + le16(3) + le16(0) + le16(3) + le16(5) + le16(5) + row0 + row2;
  const Picture indexed = take(loadIndexedRaster(put("I.RAS", file)));
  ASSERT_EQ(indexed.height, 3);
  EXPECT_TRUE(indexed.pixels[0][0]);
  EXPECT_FALSE(indexed.pixels[0][4]);
  EXPECT_FALSE(indexed.pixels[1][0]);
  EXPECT_TRUE(indexed.pixels[2][15]);
  std::string wide = header;
  wide.replace(16, 2, le16(8000));
  wide.replace(18, 2, le16(100));
  EXPECT_EQ(loadIndexedRaster(put("W.RAS", wide)), kNoHandle);
  EXPECT_EQ(shown, (std::vector<std::string>{"2703", "2801"}));
}

// A file that ends before the header its reader needs, or that holds none of the rows its header
// promises, is refused as damaged with no picture; one cut after some of its rows keeps them.
TEST_F(PictureReaders, TruncatedFilesAreRefusedAsDamaged) {
  const std::string pcx = pcxHeader(1, 16, 8, 2);
  const std::string img = be16(1) + be16(8) + be16(1) + be16(2) + be16(85) + be16(85) + be16(16) + be16(8);
  const std::string art = le16(0) + le16(0) + le16(0) + le16(8);
  const std::string indexed = "RuvQ" + std::string(12, '\0') + le16(16) + le16(8) + std::string(12, '\0');
  const std::string tiff = "II" + le16(42) + le32(8);
  const Reader clipArt = [](std::string_view path) { return readClipArtPicture(path, 2); };
  const Refusal cases[] = {
      {"A.PCX", loadPCX, pcx.substr(0, 100), "2703"},
      {"B.PCX", loadPCX, pcx.substr(0, 40), "2703"},
      {"C.PCX", loadPCX, pcx, "2703"},
      {"A.IMG", loadIMG, img.substr(0, 10), "2703"},
      {"B.IMG", loadIMG, img, "2703"},
      {"A.ART", loadART, art.substr(0, 5), "2703"},
      {"B.ART", loadART, art + "xyz", "2703"},
      {"A.MAC", loadMacPaint, std::string(300, '\0'), "2703"},
      {"B.MAC", loadMacPaint, std::string(512, '\0'), "2703"},
      {"A.RAS", loadIndexedRaster, indexed.substr(0, 20), "2703"},
      {"B.RAS", loadIndexedRaster, indexed + le16(3), "2703"},
      {"A.DAT", clipArt, std::string(kSmallClipBytes, '\0'), "2703"},
      {"B.PNG", clipArt, std::string(8, '\0') + le16(0) + le32(0), "2703"},
      {"A.TIF", LoadTIF, tiff.substr(0, 5), "1903"},
      {"B.TIF", LoadTIF, tiff, "1903"},
  };
  expectRefused(cases);
  shown.clear();
  const Picture cut = take(loadPCX(put("D.PCX", pcx + bytes({0x00, 0x00}))));
  ASSERT_EQ(cut.height, 8);
  EXPECT_TRUE(cut.pixels[0][15]);
  EXPECT_FALSE(cut.pixels[1][0]);
  EXPECT_TRUE(shown.empty());
}

// A file long enough for its pictures whose header describes one that cannot be is refused as damaged,
// as a file cut short is.
TEST_F(PictureReaders, DamagedHeadersAreRefusedAsDamaged) {
  const std::string rows(64, '\x55');
  auto pcx = [&](int at, const std::string& field) {
    std::string header = pcxHeader(1, 16, 8, 2);
    return header.replace(static_cast<std::size_t>(at), field.size(), field) + rows;
  };
  auto img = [](int planes, int patternLength) {
    return be16(1) + be16(8) + be16(planes) + be16(patternLength) + be16(85) + be16(85) + be16(16) + be16(8);
  };
  auto art = [](int top, int bottom, std::size_t data) {
    return le16(0) + le16(0) + le16(top) + le16(bottom) + std::string(data, '\xF0');
  };
  auto indexed = [](int width, int height, const std::string& table) {
    return "RuvQ" + std::string(12, '\0') + le16(width) + le16(height) + std::string(12, '\0') + table;
  };
  const std::string gif = "GIF87a" + le16(8) + le16(8) + bytes({0, 0, 0, 0x2C}) + le16(0) + le16(0) + le16(0) +
                          le16(8) + bytes({0, 2, 2, 0x4C, 0x01, 0, 0x3B});
  const Refusal cases[] = {
      {"W.PCX", loadPCX, pcx(8, le16(0xFFFF)), "2703"},                  // xmax before xmin: width 0
      {"H.PCX", loadPCX, pcx(6, le16(20)), "2703"},                      // ymin below ymax: height -12
      {"B.PCX", loadPCX, pcx(3, bytes({0})), "2703"},                    // 0 bits per pixel
      {"C.PCX", loadPCX, pcx(3, bytes({16})), "2703"},                   // 16 bits per pixel
      {"L.PCX", loadPCX, pcx(66, le16(0)), "2703"},                      // lines of no bytes
      {"S.PCX", loadPCX, pcxHeader(8, 16, 2, 8) + rows, "2703"},         // 8-bit lines of 8 pixels for 16
      {"P.IMG", loadIMG, img(0, 2) + rows, "2703"},                      // no planes
      {"R.IMG", loadIMG, img(1, 0) + bytes({0x00, 0x04}) + rows, "2703"},  // a pattern run of no bytes
      {"H.ART", loadART, art(5, 2, 64), "2703"},                         // bottom above top: height -3
      {"W.ART", loadART, art(0, 1, 4100), "2703"},                       // one row of 32800 pixels
      {"W.RAS", loadIndexedRaster, indexed(0, 2, le16(0) + le16(0) + rows), "2703"},
      {"H.RAS", loadIndexedRaster, indexed(16, -2, rows), "2703"},
      // A row table that the file does not hold, or rows that all lie past its end, even after white rows.
      {"T.RAS", loadIndexedRaster, indexed(16, 8, le16(0) + le16(0)), "2703"},
      {"O.RAS", loadIndexedRaster, indexed(16, 4, le16(0) + le16(3) + le16(3) + le16(3)), "2703"},
      {"Z.GIF", loadGIF, gif, "2704"},                                   // an image 0 pixels wide
  };
  expectRefused(cases);
}

TEST_F(PictureReaders, EpsTitleAndBox) {
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: (atend)\r\n%%Title:    A title of twenty-five ch\n"
                          "%%Title: Later title\n0 0 moveto\n%%Trailer\n%%BoundingBox: 0 0 611 791\n";
  const Handle object = loadEPS(put("A.EPS", eps));
  ASSERT_NE(object, kNoHandle);
  auto* record = static_cast<std::uint8_t*>(globalLock(object));
  EXPECT_STREQ(reinterpret_cast<const char*>(record + kObjName), "Later title");
  EXPECT_EQ(doc::u16At(record, kObjPictureKind), kPictureKindEps);
  EXPECT_EQ(doc::i16At(record, kObjBox + 4), 680);
  EXPECT_EQ(doc::i16At(record, kObjBox + 6), 880);
  EXPECT_EQ(doc::i16At(record, kObjPictureWords + 14), 791);
  globalUnlock(object);
  globalFree(object);

  // A binary header whose PostScript starts at 30; a long title is cut to 19 characters.
  const std::string ps = "%!PS-Adobe-3.0\n%%Title:    Twenty-five characters ok\n%%BoundingBox: 72 72 540 720\n";
  const std::string binary = bytes({0xC5, 0xD0, 0xD3, 0xC6}) + le32(30) + le32(ps.size()) + std::string(18, '\0') + ps;
  const Handle second = loadEPS(put("B.EPS", binary));
  ASSERT_NE(second, kNoHandle);
  record = static_cast<std::uint8_t*>(globalLock(second));
  EXPECT_STREQ(reinterpret_cast<const char*>(record + kObjName), "Twenty-five charact");
  EXPECT_EQ(doc::i16At(record, kObjBox + 4), (540 - 72 + 1) * 20 / 18);
  globalUnlock(second);
  globalFree(second);

  for (const std::string& bad : {std::string("%%BoundingBox: (atend)\n"), std::string("%%BoundingBox: 10 10 5 5\n"),
                                 std::string("%%BoundingBox: 0 0 99999999999 10\n"),
                                 bytes({0xC5, 0xD0, 0xD3, 0xC6}) + le32(5000)})
    EXPECT_EQ(loadEPS(put("C.EPS", bad)), kNoHandle) << bad;
}

TEST_F(PictureReaders, EpsOfNetpbm) {
  IK_NEED_TOOL("pbmtoepsi");
  make(pictest::randomPicture(90, 45, 2), {"pbmtoepsi"}, "N.EPS");
  const Handle object = loadEPS("C:\\N.EPS");
  ASSERT_NE(object, kNoHandle);
  const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
  EXPECT_STREQ(reinterpret_cast<const char*>(record + kObjName), "N.EPS");
  EXPECT_GT(doc::i16At(record, kObjBox + 4), 0);
  globalUnlock(object);
  globalFree(object);
}

TEST_F(PictureReaders, ClipArtDataFiles) {
  put("CLIP.NAM", std::string(170, 'n'));
  // No data file at all.
  EXPECT_EQ(readClipArtPicture("C:\\CLIP.NAM", 1), kNoHandle);
  EXPECT_EQ(shown, std::vector<std::string>{"2901"});

  // Picture 3 of a .POG file at 10 + 2 x 572; its bytes store 1 = black.
  std::string pog(10 + 3 * kSmallClipBytes, '\0');
  pog[10 + 2 * kSmallClipBytes] = static_cast<char>(0x80);
  put("CLIP.POG", pog);
  Picture p = take(readClipArtPicture("C:\\clip.nam", 3));
  EXPECT_EQ(p.width, kSmallClipWidth);
  EXPECT_TRUE(p.pixels[0][0]);
  EXPECT_FALSE(p.pixels[0][1]);

  // The large pictures: a run of 0x55, literals, then the code count runs out; the rest stays white.
  std::string large = std::string(8, '\0') + le16(1) + std::string(kSmallClipBytes, '\0');
  large += le32(0) + le32(static_cast<std::uint32_t>(large.size() + 8));
  large += le16(3) + bytes({0x20 | (1 ^ kClipPatternRunKey), 0x60 | (0 ^ kClipLiteralKey), 0xFF, 0x80 | (9 ^ kClipZeroRunKey)});
  put("BIG.PNG", large);
  put("BIG.PNM", std::string(16, 'x'));
  p = take(readClipArtPicture("C:\\BIG.PNM", 1));
  ASSERT_EQ(p.width, kLargeClipWidth);
  for (int x = 0; x < 24; ++x) EXPECT_EQ(p.pixels[0][x], x < 16 ? x % 2 == 1 : true) << x;
  EXPECT_FALSE(p.pixels[0][24]) << "the code count ended before the zero run";
  // An index entry beyond the file gives no picture.
  EXPECT_EQ(readClipArtPicture("C:\\BIG.PNM", 40), kNoHandle);

  // A .DAT file is used before the .POG.
  std::string dat(kSmallClipBytes, '\0');
  dat[0] = static_cast<char>(0x40);
  put("CLIP.DAT", dat);
  p = take(readClipArtPicture("C:\\CLIP.NAM", 1));
  EXPECT_TRUE(p.pixels[0][1]);
}

}  // namespace
}  // namespace importtest
