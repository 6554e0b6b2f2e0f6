// The .IKI file: written by our writer, read back by our reader, by the layout editor's TIFF reader and
// by libtiff and netpbm; damaged files refused; the resume-record patch.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "document/pictures/tiff_reader.h"
#include "tests/support/shell_output.h"
#include "tests/textart/textart_fixture.h"
#include "textart/iki/iki_file.h"
#include "textart/iki/resume_record.h"
#include "textart/model/effect_object.h"

namespace {

// The test image: `width` x `height` dots, 1 = white, with a diagonal band and a frame of black.
struct TestImage {
  static inline int width = 0, height = 0, rowsPerStrip = 0, nextRow = 0, failStrip = -1, sent = 0;
  static inline std::vector<std::uint8_t> rows;
  static inline std::vector<std::uint8_t> preview;

  static void make(int w, int h) {
    width = w;
    height = h;
    nextRow = 0;
    sent = 0;
    failStrip = -1;
    const int b = (w + 7) / 8;
    rows.assign(static_cast<std::size_t>(b) * h, 0xFF);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bool black = x == 0 || y == 0 || x == w - 1 || y == h - 1 || std::abs(x - y * w / h) < 3 || (x * 7 + y * 3) % 11 == 0;
        if (black) rows[static_cast<std::size_t>(y) * b + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
      }
    }
    preview.assign(16 / 8 * 5, 0);
    preview[0] = 0xF0;
    preview[9] = 0x0F;
  }
  static int notify(int r) {
    rowsPerStrip = r;
    return 0;
  }
  // A strip of r rows; rows past the image's height are white.
  static int send(std::FILE* file) {
    if (sent++ == failStrip) return 7;
    const int b = (width + 7) / 8;
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(b) * rowsPerStrip, 0xFF);
    int count = std::max(0, std::min(rowsPerStrip, height - nextRow));
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(nextRow) * b, static_cast<std::size_t>(count) * b, strip.begin());
    nextRow += rowsPerStrip;
    if (count == 0) return 0;  // the empty second strip of a short image
    return ikiWriteStripRows(file, strip.data(), b, rowsPerStrip);
  }
  static int subSend(std::FILE* file) { return ikiWritePreviewBlock(file, 16, 5, preview.data()); }
};

std::vector<std::uint8_t> fileBytes(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

class IkiTest : public TextArtTest {
 protected:
  void SetUp() override {
    TextArtTest::SetUp();
    setAutoSelectNew(0);
  }
  void TearDown() override {
    freeAllObjects();
    setAutoSelectNew(1);
    TextArtTest::TearDown();
  }

  // One object of each shape, with texts, in the list.
  void fillList() {
    Handle (*creators[])(const BoxRect&) = {createLineObject, createPolygonObject, createUpperArcObject,
                                            createLowerArcObject, createPerspectiveObject};
    const char* texts[] = {"LINE", "", "ARC UP", "A", "PERSPECTIVE"};
    for (int i = 0; i < 5; ++i) {
      Handle object = creators[i]({static_cast<std::int16_t>(10 * i), 20, 200, 90});
      LockedObject o(object);
      o->setAngle(30 * i);
      o->setCharacters(makeCharArray(texts[i], 10 + i));
      if (o.record().characters() != kNoHandle) {
        LockedPlacements p(o.record().characters());
        for (int k = 0; k < p.count(); ++k) {
          CharPlacement c = p.get(k);
          c.x = static_cast<std::int16_t>(100 * k);
          c.y = static_cast<std::int16_t>(-50 * k);
          c.angle = static_cast<std::int16_t>(7 * k);
          p.set(k, c);
        }
      }
      ASSERT_EQ(addEffectObject(object), 0);
    }
  }

  // Every object as bytes: the record with its characters field read as a count, then the placements.
  static std::vector<std::vector<std::uint8_t>> snapshot() {
    std::vector<std::vector<std::uint8_t>> all;
    for (int i = 0; i < countEffectObjects(); ++i) {
      LockedObject o(getEffectObject(i));
      EffectObjectRef r = o.record();
      std::vector<std::uint8_t> bytes(r.bytes(), r.bytes() + effectObjectSize(r.shapeType()));
      LockedPlacements p(r.characters());
      bytes[38] = static_cast<std::uint8_t>(p.count());
      bytes[39] = 0;
      if (p) bytes.insert(bytes.end(), p.bytes(), p.bytes() + 10 * p.count());
      all.push_back(bytes);
    }
    return all;
  }

  int write(const char* path, int w, int h) {
    TestImage::make(w, h);
    return ikiWrite(path, w, h, 300, 300, TestImage::notify, TestImage::send, objSend, TestImage::subSend);
  }
};

TEST(IkiStrips, StripArithmeticAlwaysGivesTwoOrMoreStrips) {
  struct Case { int width, height, rows, strips; } cases[] = {
      {2550, 1000, 96, 11}, {2550, 50, 32, 2}, {40, 14, 16, 2}, {33, 16, 16, 2}, {8, 1, 8, 2}, {32000, 100, 8, 13}};
  for (const Case& c : cases) {
    IkiStripLayout layout;
    ASSERT_TRUE(ikiStripLayout(c.width, c.height, layout)) << c.width;
    EXPECT_EQ(layout.rowsPerStrip, c.rows) << c.width << "x" << c.height;
    EXPECT_EQ(layout.stripCount, c.strips) << c.width << "x" << c.height;
  }
  IkiStripLayout layout;
  EXPECT_FALSE(ikiStripLayout(32001, 100, layout));  // rows of more than 4000 bytes
  EXPECT_FALSE(ikiStripLayout(100, 0, layout));
}

TEST_F(IkiTest, WrittenFileReadsBackEverywhereToTheSamePixels) {
  fillList();
  const auto before = snapshot();
  struct Size { int w, h; } sizes[] = {{2550, 1000}, {45, 50}, {40, 14}, {33, 16}};
  for (const Size& size : sizes) {
    ASSERT_EQ(write("C:\\ART.IKI", size.w, size.h), 0) << size.w;
    const std::string host = this->host("ART.IKI");
    const auto bytes = fileBytes(host);
    IkiStripLayout layout;
    ikiStripLayout(size.w, size.h, layout);
    const auto n = static_cast<std::size_t>(layout.stripCount);
    // The fixed layout.
    EXPECT_EQ(u16(bytes, 8), 15);
    EXPECT_EQ(u16(bytes, 166), kIkiPreviewTag);
    EXPECT_EQ(u16(bytes, 178), kIkiObjectsTag);
    EXPECT_EQ(u32(bytes, 190), 0u);
    EXPECT_EQ(u32(bytes, 194), 300u);
    EXPECT_EQ(u32(bytes, 210), 210 + 8 * n);
    const std::uint32_t previewAt = u32(bytes, 166 + 8);
    EXPECT_EQ(u32(bytes, 166 + 4), 4u + 10u);
    EXPECT_EQ(previewAt + 14, bytes.size());
    EXPECT_EQ(u32(bytes, 178 + 8) + u32(bytes, 178 + 4), previewAt);

    // Our reader gives back the objects byte for byte.
    freeAllObjects();
    ASSERT_EQ(ikiRead("C:\\ART.IKI", readObjs), 0);
    EXPECT_EQ(snapshot(), before);

    // The layout editor's TIFF reader: the main image's rows and the preview block.
    TiffContext context;
    ASSERT_EQ(tiffOpen("C:\\ART.IKI", &context), 0);
    const int b = (size.w + 7) / 8;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(b) * size.h);
    EXPECT_EQ(tiffReadRows(kTiffFullImage, 0, size.h, rows), size.h);
    tiffClose();
    EXPECT_EQ(rows, TestImage::rows);
    Handle preview = getIKISubimage("C:\\ART.IKI");
    ASSERT_NE(preview, kNoHandle);
    auto* p = static_cast<std::uint8_t*>(globalLock(preview));
    EXPECT_EQ(u16({p, p + 4}, 0), 16);
    EXPECT_EQ(std::vector<std::uint8_t>(p + 4, p + 14), TestImage::preview);
    globalUnlockFree(preview);

    // libtiff and netpbm: the tags are known or expected-unknown, and the pixels match (PBM 1 = black).
    std::string info = shellOutput("tiffinfo " + host + " 2>&1");
    EXPECT_NE(info.find("Image Width: " + std::to_string(size.w) + " Image Length: " + std::to_string(size.h)), std::string::npos) << info;
    EXPECT_NE(info.find("PackBits"), std::string::npos);
    std::string pbm = shellOutput("tifftopnm " + host + " 2>/dev/null");
    std::string header = "P4\n" + std::to_string(size.w) + " " + std::to_string(size.h) + "\n";
    ASSERT_EQ(pbm.substr(0, header.size()), header);
    std::vector<std::uint8_t> inverted(TestImage::rows);
    for (std::size_t i = 0; i < inverted.size(); ++i) inverted[i] = static_cast<std::uint8_t>(~inverted[i]);
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        std::size_t at = static_cast<std::size_t>(y) * b + x / 8;
        std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
        ASSERT_EQ(static_cast<std::uint8_t>(pbm[header.size() + at]) & mask, inverted[at] & mask) << x << "," << y;
      }
    }
  }
}

TEST_F(IkiTest, EmptyListAndObjectsWithoutCharacters) {
  ASSERT_EQ(write("C:\\EMPTY.IKI", 64, 20), 0);
  ASSERT_EQ(ikiRead("C:\\EMPTY.IKI", readObjs), 0);
  EXPECT_EQ(countEffectObjects(), 0);
  auto bytes = fileBytes(host("EMPTY.IKI"));
  EXPECT_EQ(u32(bytes, 178 + 4), 2u);

  Handle bare = createPolygonObject({0, 0, 10, 10});
  addEffectObject(bare);
  ASSERT_EQ(write("C:\\BARE.IKI", 64, 20), 0);
  bytes = fileBytes(host("BARE.IKI"));
  const std::uint32_t at = u32(bytes, 178 + 8);
  EXPECT_EQ(u16(bytes, at), 1);
  EXPECT_EQ(u16(bytes, at + 2), 76);  // L is the record size
  EXPECT_EQ(u16(bytes, at + 4 + 38), 0);
}

TEST_F(IkiTest, FailedWriteLeavesThePreviousFileInPlace) {
  fillList();
  ASSERT_EQ(write("C:\\KEEP.IKI", 100, 300), 0);
  const auto good = fileBytes(host("KEEP.IKI"));
  TestImage::make(100, 300);
  TestImage::failStrip = 1;
  EXPECT_EQ(ikiWrite("C:\\KEEP.IKI", 100, 300, 300, 300, TestImage::notify, TestImage::send, objSend, TestImage::subSend), 7);
  EXPECT_EQ(fileBytes(host("KEEP.IKI")), good);
  TestImage::failStrip = -1;
  EXPECT_EQ(ikiWrite("C:\\NEW.IKI", 100, 300, 300, 300, [](int) { return -1; }, TestImage::send, objSend, TestImage::subSend), -1);
  EXPECT_EQ(ikiWrite("C:\\NEW.IKI", 100, 300, 300, 300, TestImage::notify, TestImage::send, [](std::FILE*) { return 5; }, TestImage::subSend), 5);
  EXPECT_EQ(ikiWrite("C:\\NEW.IKI", 40000, 10, 300, 300, TestImage::notify, TestImage::send, objSend, TestImage::subSend), 1);
  EXPECT_EQ(ikiWrite("Q:\\NEW.IKI", 100, 10, 300, 300, TestImage::notify, TestImage::send, objSend, TestImage::subSend), 1);
  // Nothing but the kept image is left in the folder.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(IkiTest, DamagedFilesAreRefusedCleanly) {
  fillList();
  ASSERT_EQ(write("C:\\GOOD.IKI", 64, 20), 0);
  const auto good = fileBytes(host("GOOD.IKI"));
  const std::uint32_t block = u32(good, 178 + 8);
  freeAllObjects();
  struct Case {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>& bytes, std::uint32_t block);
    int result;
    int objectsKept;
    int message;
  } cases[] = {
      {"other tag", [](auto& b, auto) { b[178] = 0x11; }, 2, 0, 0},
      {"truncated header", [](auto& b, auto) { b.resize(100); }, 2, 0, 0},
      {"block past the end", [](auto& b, auto) { b[178 + 11] = 0x7F; }, 1, 0, 0},
      {"negative count", [](auto& b, auto at) { b[at + 1] = 0x80; }, 1, 0, kMessageObjectReadError.id},
      {"L below the record", [](auto& b, auto at) { b[at + 2] = 30; b[at + 3] = 0; }, 1, 0, kMessageObjectReadError.id},
      {"k huge", [](auto& b, auto at) { b[at + 2 + 2 + 38] = 0xFF; b[at + 2 + 2 + 39] = 0x7F; }, 1, 0, kMessageObjectReadError.id},
      {"unknown shape", [](auto& b, auto at) { b[at + 4] = 9; }, 1, 0, kMessageObjectReadError.id},
      {"truncated block", [](auto& b, auto at) { b.resize(at + 2 + (2 + 90 + 40) + 2 + 20); }, 1, 1, kMessageObjectReadError.id},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    c.damage(bytes, block);
    std::ofstream(host("BAD.IKI"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    shownMessages.clear();
    EXPECT_EQ(ikiRead("C:\\BAD.IKI", readObjs), c.result) << c.name;
    EXPECT_EQ(countEffectObjects(), c.objectsKept) << c.name;
    if (c.message != 0) {
      EXPECT_EQ(shownMessages, std::vector<int>{c.message}) << c.name;
    }
    freeAllObjects();
  }
  EXPECT_EQ(ikiRead("C:\\MISSING.IKI", readObjs), 1);

  // Stored values out of range come back in range.
  auto bytes = good;
  const std::uint32_t second = block + 2 + 2 + 90 + 40;  // the polygon, after the line and its 4 placements
  bytes[second + 2 + 74] = 0;                            // sides 0
  std::ofstream(host("SIDES.IKI"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(ikiRead("C:\\SIDES.IKI", readObjs), 0);
  EXPECT_EQ(LockedObject(getEffectObject(1)).record().polygonSides(), 3);
}

TEST_F(IkiTest, TooManyObjectsAreRefusedBeforeAnyIsRead) {
  for (int i = 0; i < 150; ++i) addEffectObject(createPolygonObject({0, 0, 5, 5}));
  ASSERT_EQ(write("C:\\MANY.IKI", 16, 16), 0);
  freeAllObjects();
  for (int i = 0; i < 60; ++i) addEffectObject(createPolygonObject({0, 0, 5, 5}));
  EXPECT_EQ(ikiRead("C:\\MANY.IKI", readObjs), 1);
  EXPECT_EQ(shownMessages, std::vector<int>{kMessageTooManyObjects.id});
  EXPECT_EQ(countEffectObjects(), 60);
}

// A resume record as the layout editor writes it, its other bytes random.
std::vector<std::uint8_t> soundResumeRecord() {
  std::vector<std::uint8_t> record(262);
  std::mt19937 random(5);
  for (auto& b : record) b = static_cast<std::uint8_t>(random());
  std::memcpy(record.data(), "KARDO", 6);
  for (std::size_t end : {85u, 165u, 261u}) record[end] = 0;
  return record;
}

TEST_F(IkiTest, ResumeRecordPatchKeepsEveryOtherByte) {
  const std::vector<std::uint8_t> record = soundResumeRecord();
  std::ofstream(host("IK.R$$"), std::ios::binary).write(reinterpret_cast<const char*>(record.data()), 262);
  const std::string path = "C:\\ART\\LOGO.IKI";
  ASSERT_EQ(patchResumeRecord("C:\\IK.R$$", path.c_str(), kResumeImageSaved), 0);
  auto patched = fileBytes(host("IK.R$$"));
  ASSERT_EQ(patched.size(), 262u);
  for (std::size_t i = 0; i < 262; ++i) {
    if (i == 180) EXPECT_EQ(patched[i], 0x00);
    else if (i == 181) EXPECT_EQ(patched[i], 0x80);
    else if (i >= 182 && i < 182 + path.size()) EXPECT_EQ(patched[i], static_cast<std::uint8_t>(path[i - 182]));
    else if (i == 182 + path.size()) EXPECT_EQ(patched[i], 0);
    else EXPECT_EQ(patched[i], record[i]) << i;
  }
  EXPECT_EQ(patchResumeRecord("C:\\IK.R$$", std::string(80, 'A').c_str(), kResumeImageSaved), 1);
  EXPECT_EQ(fileBytes(host("IK.R$$")), patched);
  EXPECT_EQ(patchResumeRecord("C:\\NONE.R$$", path.c_str(), kResumeImageSaved), 1);
}

// A record that is not the layout editor's is refused whole: not a byte of it changes.
TEST_F(IkiTest, DamagedResumeRecordsAreLeftAlone) {
  struct Damage {
    const char* name;
    void (*apply)(std::vector<std::uint8_t>&);
  };
  const Damage cases[] = {
      {"short", [](std::vector<std::uint8_t>& r) { r.resize(200); }},
      {"long", [](std::vector<std::uint8_t>& r) { r.resize(300, 7); }},
      {"signature", [](std::vector<std::uint8_t>& r) { r[0] = 'X'; }},
      {"title path without its zero", [](std::vector<std::uint8_t>& r) { std::fill(r.begin() + 6, r.begin() + 86, 'A'); }},
      {"working path without its zero", [](std::vector<std::uint8_t>& r) { std::fill(r.begin() + 86, r.begin() + 166, 'A'); }},
      {"image path without its zero", [](std::vector<std::uint8_t>& r) { std::fill(r.begin() + 182, r.end(), 'A'); }},
  };
  for (const Damage& d : cases) {
    std::vector<std::uint8_t> record = soundResumeRecord();
    d.apply(record);
    std::ofstream(host("BAD.R$$"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    EXPECT_EQ(patchResumeRecord("C:\\BAD.R$$", "C:\\LOGO.IKI", kResumeImageSaved), 1) << d.name;
    EXPECT_EQ(fileBytes(host("BAD.R$$")), record) << d.name;
  }
}

}  // namespace
