// The TIFF reader on files made by Debian's tools in every form it accepts, judged by tifftopnm; the
// forms it refuses; picture objects from LoadTIF; text-art images built to their published layout.
#include <gtest/gtest.h>

#include <cstring>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "foundation/services/program_services.h"
#include "document/model/record_bytes.h"
#include "foundation/services/program_services.h"
#include "document/pictures/tiff_reader.h"
#include "tests/pictures/picture_fixture.h"
#include "tests/pictures/tiff_fixtures.h"

namespace {

using pictest::Picture;
using namespace pictest;

std::vector<int> messages;
std::vector<std::string> messageArguments;  // the file each message named
void recordMessage(int id, const char* argument) {
  messages.push_back(id);
  messageArguments.emplace_back(argument != nullptr ? argument : "");
}

// A picture with long runs (past the make-up codes of 64 and 1792) and scattered single pixels.
Picture testPicture(int width, int height) {
  Picture p = pictest::randomPicture(width, height, 21, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((y % 7 == 2 && x > width / 5) || (x % 29 == 3 && y > height / 3)) p.pixels[y][x] = true;
  return p;
}

class TiffTest : public pictest::PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    messages.clear();
    ProgramServices services;
    services.showErrorMessage = recordMessage;
    setProgramServices(services);
    setViewScale(20, 20);
  }
  void TearDown() override {
    tiffClose();
    setProgramServices(ProgramServices{});
    PictureTest::TearDown();
  }

  // The file read at its own size, as the reader shows it.
  Picture readBack(const std::string& name) {
    Handle bitmap = kNoHandle;
    TiffContext context;
    if (tiffOpen("C:\\" + name, &context) != 0) return {};
    tiffClose();
    if (tiffScreenRead("C:\\" + name, context.full.width, context.full.height, &bitmap, -1, -1, 0) != 0) return {};
    Picture p = pictest::fromHandle(bitmap);
    globalFree(bitmap);
    return p;
  }

  Picture netpbmReads(const std::string& name) {
    if (pictest::runTool({"tifftopnm", host(name)}, "", host("judge.pnm")) != 0) return {};
    return pictest::fromNetpbm(pictest::readFile(host("judge.pnm")));
  }
};

TEST_F(TiffTest, AcceptedFormsDecodeAsNetpbmReadsThem) {
  IK_NEED_TOOL("pnmtotiff");
  IK_NEED_TOOL("tiffcp");
  IK_NEED_TOOL("tifftopnm");
  for (const auto& size : {std::pair{203, 61}, std::pair{2600, 9}, std::pair{1, 1}}) {
    const Picture picture = testPicture(size.first, size.second);
    pictest::writeFile(host("in.pbm"), pictest::toPbm(picture));
    struct Step {
      std::vector<std::string> argv;  // IN and OUT stand for the paths
      const char* output;
    };
    const std::vector<Step> steps = {
        {{"pnmtotiff", "-minisblack", "IN"}, "BLACK0.TIF"},
        {{"pnmtotiff", "-miniswhite", "IN"}, "WHITE0.TIF"},
        {{"pnmtotiff", "-packbits", "-miniswhite", "-rowsperstrip", "5", "IN"}, "PACK.TIF"},
        {{"tiffcp", "-B", "-c", "packbits", "-r", "3", "C/WHITE0.TIF", "OUT"}, "PACKMM.TIF"},
        {{"tiffcp", "-B", "-c", "none", "-r", "1", "C/BLACK0.TIF", "OUT"}, "ROWSMM.TIF"},
        {{"tiffcp", "-L", "-c", "none", "-r", "4", "C/PACKMM.TIF", "OUT"}, "STRIPS.TIF"},
        // FillOrder 2, as fax programs write it.
        {{"tiffcp", "-f", "lsb2msb", "-c", "none", "C/WHITE0.TIF", "OUT"}, "LSB.TIF"},
        {{"tiffcp", "-f", "lsb2msb", "-c", "packbits", "C/WHITE0.TIF", "OUT"}, "LSBPACK.TIF"},
        {{"convert", "IN", "-compress", "RLE", "OUT"}, "MAGICK.TIF"},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.output) + " " + std::to_string(size.first));
      if (!pictest::haveTool(step.argv[0])) continue;
      std::vector<std::string> argv;
      bool toStdout = true;
      for (const auto& a : step.argv) {
        if (a == "IN") argv.push_back(host("in.pbm"));
        else if (a == "OUT") argv.push_back(host(step.output)), toStdout = false;
        else if (a.rfind("C/", 0) == 0) argv.push_back(host(a.substr(2)));
        else argv.push_back(a);
      }
      if (step.argv[0] == "convert") argv[argv.size() - 1] = "tiff:" + host(step.output);
      ASSERT_EQ(pictest::runTool(argv, "", toStdout ? host(step.output) : ""), 0);
      EXPECT_EQ(netpbmReads(step.output), picture);
      EXPECT_EQ(readBack(step.output), picture);
    }
    // Compression 2 has no writer among the tools; its fixture is judged by tifftopnm first.
    pictest::writeFile(host("MH.TIF"), tiffAround(picture, kTiffModifiedHuffman, 0, huffmanRows(picture)));
    EXPECT_EQ(netpbmReads("MH.TIF"), picture);
    EXPECT_EQ(readBack("MH.TIF"), picture);
    // The same rows stored low bit first (FillOrder 2), as a fax program writes them.
    std::string lowBitFirst = huffmanRows(picture);
    for (char& c : lowBitFirst) {
      std::uint8_t r = 0;
      for (int bit = 0; bit < 8; ++bit) r = static_cast<std::uint8_t>(r | ((static_cast<std::uint8_t>(c) >> bit) & 1) << (7 - bit));
      c = static_cast<char>(r);
    }
    pictest::writeFile(host("MHLSB.TIF"), tiffAround(picture, kTiffModifiedHuffman, 0, lowBitFirst, false, 2));
    EXPECT_EQ(netpbmReads("MHLSB.TIF"), picture);
    EXPECT_EQ(readBack("MHLSB.TIF"), picture);
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(TiffTest, RefusedFormsReportTheirMessage) {
  IK_NEED_TOOL("pnmtotiff");
  IK_NEED_TOOL("tiffcp");
  ASSERT_EQ(pictest::runTool({"pgmramp", "-lr", "40", "20"}, "", host("grey.pgm")), 0);
  ASSERT_EQ(pictest::runTool({"pnmtotiff", host("grey.pgm")}, "", host("GREY.TIF")), 0);
  ASSERT_EQ(pictest::runTool({"ppmmake", "red", "10", "10"}, "", host("red.ppm")), 0);
  ASSERT_EQ(pictest::runTool({"pnmtotiff", host("red.ppm")}, "", host("RGB.TIF")), 0);
  pictest::writeFile(host("in.pbm"), pictest::toPbm(testPicture(30, 10)));
  ASSERT_EQ(pictest::runTool({"pnmtotiff", host("in.pbm")}, "", host("BI.TIF")), 0);
  ASSERT_EQ(pictest::runTool({"tiffcp", "-c", "lzw", host("BI.TIF"), host("LZW.TIF")}, "", ""), 0);
  ASSERT_EQ(pictest::runTool({"tiffcp", "-c", "g4", host("BI.TIF"), host("G4.TIF")}, "", ""), 0);
  ASSERT_EQ(pictest::runTool({"tiffcp", "-c", "g3:2d", host("BI.TIF"), host("G32D.TIF")}, "", ""), 0);
  // Each message names the file and says why: its colours, or a compression the reader does not decode.
  const struct {
    const char* name;
    int message;
  } refused[] = {{"GREY.TIF", kMessageTypeNotSupported.id},
                 {"RGB.TIF", kMessageTypeNotSupported.id},
                 {"LZW.TIF", kMessageCompressionNotSupported.id},
                 {"G4.TIF", kMessageCompressionNotSupported.id},
                 {"G32D.TIF", kMessageCompressionNotSupported.id}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    messages.clear();
    messageArguments.clear();
    Handle bitmap = 7;
    EXPECT_EQ(tiffScreenRead(std::string("C:\\") + r.name, 10, 10, &bitmap, -1, -1, 0), 1);
    EXPECT_EQ(bitmap, kNoHandle);
    EXPECT_EQ(messages, std::vector<int>{r.message});
    EXPECT_EQ(messageArguments, std::vector<std::string>{std::string("C:\\") + r.name});
  }
  // The row reader of the print path delivers no rows of a Group 4 picture (decoded as 1-D codes they
  // would be noise), and says why.
  {
    TiffContext g4;
    ASSERT_EQ(tiffOpen("C:\\G4.TIF", &g4), 0);
    std::vector<std::uint8_t> row(16, 0x55);
    EXPECT_EQ(tiffReadRows(kTiffFullImage, 0, 1, row), 0);
    EXPECT_EQ(tiffRowFailureMessage(g4), kMessageCompressionNotSupported.id);
    tiffClose();
  }
  // A version word above 50, and a file that is not a TIFF, do not open.
  std::string bytes = pictest::readFile(host("BI.TIF"));
  bytes[2] = 51;
  pictest::writeFile(host("V51.TIF"), bytes);
  TiffContext context;
  EXPECT_EQ(tiffOpen("C:\\V51.TIF", &context), -1);
  EXPECT_EQ(tiffOpen("C:\\IN.PBM", &context), -1);
  EXPECT_EQ(tiffOpen("C:\\NONE.TIF", &context), -1);

  // A strip cut short fails the read with message 1903 and leaves nothing allocated.
  const std::uint32_t before = memoryInUse();
  const Picture small = testPicture(30, 10);
  const auto rows = pictest::toBitmap(small);
  bytes = tiffAround(small, kTiffNoCompression, 1, std::string(rows.begin() + 4, rows.end()));
  pictest::writeFile(host("CUT.TIF"), bytes.substr(0, bytes.size() - 12));
  messages.clear();
  messageArguments.clear();
  Handle bitmap = kNoHandle;
  EXPECT_EQ(tiffScreenRead("C:\\CUT.TIF", 30, 10, &bitmap, -1, -1, 0), 1);
  EXPECT_EQ(messages, std::vector<int>{kMessageReadFailed.id});
  EXPECT_EQ(messageArguments, std::vector<std::string>{"C:\\CUT.TIF"});
  EXPECT_EQ(memoryInUse(), before);
}

TEST_F(TiffTest, LoadTIFMakesPictureObjects) {
  IK_NEED_TOOL("pnmtotiff");
  IK_NEED_TOOL("tiffset");
  // 2550 x 3300 without resolution tags: 8.5 x 11 inches at 300 dpi, 612 x 792 view units at 20 twips
  // a unit; the name from the description the tool wrote.
  const Picture page = pictest::blankPicture(2550, 3300);
  pictest::writeFile(host("page.pbm"), pictest::toPbm(page));
  ASSERT_EQ(pictest::runTool({"pnmtotiff", "-packbits", host("page.pbm")}, "", host("PAGE.TIF")), 0);
  Handle object = LoadTIF("C:\\PAGE.TIF");
  ASSERT_NE(object, kNoHandle) << (messages.empty() ? 0 : messages[0]) << " status " << operationStatus;
  const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
  EXPECT_EQ(record[kObjType], static_cast<std::uint8_t>(ObjectType::PictureFile));
  EXPECT_EQ(doc::i16At(record, kObjBox + 4), 612);
  EXPECT_EQ(doc::i16At(record, kObjBox + 6), 792);
  EXPECT_EQ(doc::i16At(record, kObjPictureWords + 4), 612);
  EXPECT_EQ(doc::i16At(record, kObjPictureWords + 12), 2550);
  EXPECT_EQ(doc::i16At(record, kObjPictureWords + 14), 3300);
  EXPECT_EQ(doc::u16At(record, kObjPictureKind), kPictureKindTiff);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + kObjName), "converted PNM file");
  EXPECT_STREQ(reinterpret_cast<const char*>(record + kObjPicturePath), "C:\\PAGE.TIF");
  const Handle bitmap = doc::u16At(record, kObjData);
  EXPECT_EQ(doc::u32At(record, kObjDataLength), globalSize(bitmap));
  const Picture scaled = pictest::fromHandle(bitmap);
  EXPECT_EQ(scaled.width, 613);
  EXPECT_EQ(scaled.height, 793);
  globalUnlock(object);
  globalFree(bitmap);
  globalFree(object);

  // At 100 dpi with a description of 25 characters: a box from the resolution, a name of 19.
  pictest::writeFile(host("in.pbm"), pictest::toPbm(testPicture(200, 100)));
  ASSERT_EQ(pictest::runTool({"pnmtotiff", "-xresolution", "100", "-yresolution", "50", host("in.pbm")}, "",
                             host("RES.TIF")),
            0);
  ASSERT_EQ(pictest::runTool({"tiffset", "-s", "270", "Twenty-five characters..", host("RES.TIF")}, "", ""), 0);
  object = LoadTIF("C:\\RES.TIF");
  ASSERT_NE(object, kNoHandle);
  record = static_cast<const std::uint8_t*>(globalLock(object));
  EXPECT_EQ(doc::i16At(record, kObjBox + 4), 144);  // 200 / 100 inch = 2880 twips
  EXPECT_EQ(doc::i16At(record, kObjBox + 6), 144);  // 100 / 50 inch
  EXPECT_STREQ(reinterpret_cast<const char*>(record + kObjName), "Twenty-five charact");
  EXPECT_EQ(doc::u16At(record, kObjPictureKind), kPictureKindTiff);
  globalFree(doc::u16At(record, kObjData));
  globalUnlock(object);
  globalFree(object);
}

TEST_F(TiffTest, TextArtImagesKeepTheirPreview) {
  const Picture image = testPicture(120, 45);
  const auto preview = pictest::toBitmap(pictest::randomPicture(32, 11, 4));
  pictest::writeFile(host("ART.IKI"), textArtImage(image, preview, true));
  pictest::writeFile(host("HALF.IKI"), textArtImage(image, preview, false));
  if (pictest::haveTool("tifftopnm")) {
    EXPECT_EQ(netpbmReads("ART.IKI"), image);  // the layout is a sound TIFF
  }

  Handle object = LoadTIF("C:\\ART.IKI");
  ASSERT_NE(object, kNoHandle);
  auto* record = static_cast<std::uint8_t*>(globalLock(object));
  EXPECT_EQ(doc::u16At(record, kObjPictureKind), kPictureKindTextArt);
  Handle data = doc::u16At(record, kObjData);
  ASSERT_EQ(globalSize(data), preview.size());
  auto* bytes = static_cast<const std::uint8_t*>(globalLock(data));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + preview.size()), preview);
  globalUnlock(data);
  globalFree(data);
  globalUnlock(object);
  globalFree(object);

  data = getIKISubimage("C:\\ART.IKI");
  ASSERT_NE(data, kNoHandle);
  EXPECT_EQ(pictest::fromHandle(data), pictest::fromBitmap(preview.data()));
  globalFree(data);

  // Without 33715 the file is a plain TIFF: its main image, scaled to its box.
  object = LoadTIF("C:\\HALF.IKI");
  ASSERT_NE(object, kNoHandle);
  record = static_cast<std::uint8_t*>(globalLock(object));
  EXPECT_EQ(doc::u16At(record, kObjPictureKind), kPictureKindTiff);
  globalFree(doc::u16At(record, kObjData));
  globalUnlock(object);
  globalFree(object);

  // A preview of an odd number of bytes is kept with a padding byte of 0.
  auto odd = pictest::toBitmap(pictest::randomPicture(8, 11, 5));
  pictest::writeFile(host("ODD.IKI"), textArtImage(image, odd, true));
  object = LoadTIF("C:\\ODD.IKI");
  ASSERT_NE(object, kNoHandle);
  record = static_cast<std::uint8_t*>(globalLock(object));
  data = doc::u16At(record, kObjData);
  odd.push_back(0);
  ASSERT_EQ(globalSize(data), odd.size());
  bytes = static_cast<const std::uint8_t*>(globalLock(data));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + odd.size()), odd);
  globalUnlock(data);
  globalFree(data);
  globalUnlock(object);
  globalFree(object);

  // A preview whose header claims more rows than its block holds is refused.
  auto lying = preview;
  lying[2] = 12;
  pictest::writeFile(host("LIE.IKI"), textArtImage(image, lying, true));
  EXPECT_EQ(getIKISubimage("C:\\LIE.IKI"), kNoHandle);
  EXPECT_EQ(LoadTIF("C:\\LIE.IKI"), kNoHandle);
  EXPECT_EQ(getIKISubimage("C:\\NONE.IKI"), kNoHandle);
}

}  // namespace
