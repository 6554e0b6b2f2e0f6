// The binding against a recording driver: the block words and function number of every call, and what the
// binding writes into the state table around the calls.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/video/video_binding.h"

namespace {

struct RecordedCall {
  std::uint16_t function;
  std::array<std::int16_t, 7> words;
  void* block;  // the block address the driver was given
  void* pointer;
  std::uint16_t colorDuringCall;
  const std::uint8_t* patternDuringCall;
};

VideoState fakeState;
std::vector<RecordedCall> calls;

std::uintptr_t recordingDriver(std::uint16_t function, void* block) {
  RecordedCall call{function, {}, block, nullptr, fakeState.color, fakeState.pattern};
  if (function != 3) {
    const auto* params = static_cast<const VideoParamBlock*>(block);
    for (int i = 0; i < 7; ++i) call.words[i] = params->word[i];
    call.pointer = params->pointer;
  }
  calls.push_back(call);
  if (function == 2) return reinterpret_cast<std::uintptr_t>(&fakeState);
  if (function == 0x19) return 0x12345;  // more than 16 bits: the whole result must come back
  return 0;
}

class VideoBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeState = {};
    fakeState.screenWidth = 640;
    fakeState.screenHeight = 480;
    fakeState.cellWidth = 8;
    fakeState.cellHeight = 16;
    fakeState.nominalResolutionX = 80;
    fakeState.nominalResolutionY = 60;
    fakeState.nominalDotSizeX = 18;
    fakeState.nominalDotSizeY = 24;
    setVideoDriverEntry(recordingDriver);
    videoInit();
    videoSetColor(0);
    videoSetWriteMode(kWriteModeNormal);
    videoSetTextMode(3);
    calls.clear();
  }
  void TearDown() override { setVideoDriverEntry(nullptr); }
};

TEST_F(VideoBindingTest, InitCallsFunctionZeroThenTakesTheStateTable) {
  calls.clear();
  videoInit();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, 0);
  EXPECT_EQ(calls[1].function, 2);
  EXPECT_EQ(videoGetState(), &fakeState);
}

struct CallCase {
  std::string name;
  std::function<void()> run;
  std::uint16_t function;
  std::vector<int> words;
};

TEST_F(VideoBindingTest, EachCallSendsItsFunctionAndBlockWordsInOrder) {
  const char* text = "Hi";
  const std::uint8_t image[8] = {8, 0, 1, 0, 0xFF};
  const std::vector<CallCase> cases = {
      {"terminate", [] { videoTerminate(); }, 0x01, {}},
      {"begin", [] { videoBegin(); }, 0x08, {}},
      {"end", [] { videoEnd(); }, 0x09, {}},
      {"line, normal mode", [] { videoLine(1, 2, 3, 4); }, 0x12, {1, 2, 3, 4, 3}},
      {"line, xor mode", [] { videoSetWriteMode(4); videoLine(1, 2, 3, 4); }, 0x12, {1, 2, 3, 4, 4}},
      {"xor line in normal mode", [] { videoXorLine(5, 6, 7, 8); }, 0x12, {5, 6, 7, 8, 4}},
      {"move to", [] { videoMoveTo(9, 10); }, 0x13, {9, 10}},
      {"line to", [] { videoSetWriteMode(4); videoLineTo(11, 12); }, 0x14, {11, 12, 4}},
      {"ellipse ignores the write mode", [] { videoSetWriteMode(4); videoDrawEllipse(3, 1, 2, 3, 4); },
       0x15, {1, 2, 3, 4, 3}},
      {"box ignores the write mode", [] { videoSetWriteMode(4); videoDrawBox(2, -1, -2, 700, 500); },
       0x16, {-1, -2, 700, 500, 3}},
      {"arc with quadrant bits", [] { videoDrawArc(2, 10, 20, 30, 40, 9); }, 0x21, {10, 20, 30, 40, 3, 9}},
      {"put image", [&] { videoPutImage(3, 4, image, 0x8003); }, 0x17, {3, 4, -32765}},
      {"get image", [&] { videoGetImage(1, 2, 3, 4, nullptr); }, 0x18, {1, 2, 3, 4}},
      {"image size", [] { videoImageSize(0, 0, 15, 15); }, 0x19, {0, 0, 15, 15}},
      {"scroll", [] { videoScrollRect(1, 2, 3, 4, 5, kScrollRight, 7); }, 0x1A, {1, 2, 3, 4, 5, 5, 7}},
      {"text", [&] { videoDrawText(8, 16, text, 0); }, 0x1B, {8, 16, 0}},
      {"text at cell 1, 1 is at pixel 0, 0", [&] { videoSetTextCell(1, 1); videoDrawTextAtCell(text); },
       0x1B, {0, 0, 3}},
      {"text at row 3, column 5", [&] { videoSetTextCell(3, 5); videoSetTextMode(0x8003); videoDrawTextAtCell(text); },
       0x1B, {32, 32, -32765}},
      {"bar", [] { videoFillBar(1, 2, 3, 4, 14, 0xFFFF); }, 0x1C, {1, 2, 3, 4, 14, -1}},
      {"bit image", [&] { videoPutBitImage(5, 6, image, 0x8001); }, 0x1D, {5, 6, -32767}},
      {"pixel carries mode and colour", [] { videoSetColor(9); videoPutPixel(7, 8); }, 0x1F, {7, 8, 3, 9}},
      {"span", [] { videoSetWriteMode(4); videoFillSpan(1, 5, 9, 5); }, 0x20, {1, 5, 9, 5, 4}},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.run();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, c.function);
    std::array<std::int16_t, 7> expected{};
    for (std::size_t i = 0; i < c.words.size(); ++i) expected[i] = static_cast<std::int16_t>(c.words[i]);
    EXPECT_EQ(calls[0].words, expected);
  }
}

TEST_F(VideoBindingTest, PointersAndResultsPassThrough) {
  const char* text = "text";
  std::uint8_t buffer[64];
  videoDrawText(0, 0, text, 3);
  videoGetImage(0, 0, 7, 7, buffer);
  EXPECT_EQ(calls[0].pointer, text);
  EXPECT_EQ(calls[1].pointer, buffer);
  EXPECT_EQ(videoImageSize(0, 0, 7, 7), 0x12345u);

  DrawTarget target{1, buffer, 16, 16, 2};
  calls.clear();
  videoSetTarget(&target);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, 3);
  EXPECT_EQ(calls[0].block, &target);  // the record itself, not a copy in the parameter block
}

TEST_F(VideoBindingTest, MonochromeScreenColourIsStoredAsSeven) {
  videoSetColor(kMonoScreenColor);
  EXPECT_EQ(videoGetColor(), 7);
  EXPECT_EQ(fakeState.color, 7);
  videoSetColor(14);
  EXPECT_EQ(fakeState.color, 14);
}

TEST_F(VideoBindingTest, XorLineDrawsInColourOneAndLeavesTheColour) {
  videoSetColor(5);
  videoXorLine(0, 0, 10, 10);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].colorDuringCall, 1);
  EXPECT_EQ(fakeState.color, 5);
  EXPECT_EQ(videoGetColor(), 5);
  EXPECT_EQ(videoGetWriteMode(), kWriteModeNormal);
}

TEST_F(VideoBindingTest, FillPatternIsCopiedAndNullMeansNone) {
  std::uint8_t pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  videoSetFillPattern(pattern);
  pattern[0] = 0;  // the caller's buffer may change afterwards
  EXPECT_EQ(fakeState.pattern, videoGetPatternBuffer());
  EXPECT_EQ(fakeState.patternWidth, 8);
  EXPECT_EQ(fakeState.patternHeight, 8);
  EXPECT_EQ(videoGetPatternBuffer()[0], 0xAA);

  videoDrawBox(kShapeOutline, 0, 0, 9, 9);
  EXPECT_EQ(calls.back().patternDuringCall, nullptr);  // an outline is drawn without the pattern
  EXPECT_EQ(fakeState.pattern, videoGetPatternBuffer());
  videoDrawEllipse(kShapeFilled, 0, 0, 9, 9);
  EXPECT_EQ(calls.back().patternDuringCall, videoGetPatternBuffer());

  videoSetFillPattern(nullptr);
  EXPECT_EQ(fakeState.pattern, nullptr);
  videoDrawBox(kShapeFilled, 0, 0, 9, 9);
  EXPECT_EQ(calls.back().patternDuringCall, nullptr);
}

TEST_F(VideoBindingTest, LineStylePointsAtTheBindingsOwnWord) {
  videoSetLineStyle(0xAAAA);
  EXPECT_EQ(fakeState.lineStyleLength, 16);
  ASSERT_NE(fakeState.lineStyle, nullptr);
  EXPECT_EQ(*fakeState.lineStyle, 0xAAAA);
  EXPECT_EQ(videoGetLineStyle(), 0xAAAA);
}

TEST_F(VideoBindingTest, ClipAndTextCellAreWrittenIntoTheStateTable) {
  videoSetClip(10, 20, 30, 40);
  std::int16_t clip[4];
  videoGetClip(clip);
  EXPECT_EQ(clip[0], 10);
  EXPECT_EQ(clip[3], 40);
  videoAttach();  // resets the clip to the whole screen
  EXPECT_EQ(fakeState.clipX1, 0);
  EXPECT_EQ(fakeState.clipY1, 0);
  EXPECT_EQ(fakeState.clipX2, 640);
  EXPECT_EQ(fakeState.clipY2, 480);
  videoSetTextCell(5, 7);
  EXPECT_EQ(fakeState.textRow, 5);
  EXPECT_EQ(fakeState.textColumn, 7);
}

TEST_F(VideoBindingTest, ViewScaleRoundTripGivesTheDisplaysOwnValues) {
  // An earlier program left the table zoomed; the binding still knows the display's own scale.
  fakeState.resolutionX = 160;
  fakeState.dotSizeX = 9;
  videoAttach();
  videoSetViewScale(1);
  EXPECT_EQ(fakeState.resolutionX, 160);
  EXPECT_EQ(fakeState.resolutionY, 120);
  EXPECT_EQ(fakeState.dotSizeX, 9);
  EXPECT_EQ(fakeState.dotSizeY, 12);
  videoSetViewScale(2);
  EXPECT_EQ(fakeState.resolutionX, 40);
  EXPECT_EQ(fakeState.resolutionY, 30);
  EXPECT_EQ(fakeState.dotSizeX, 36);
  EXPECT_EQ(fakeState.dotSizeY, 48);
  videoSetViewScale(0);
  EXPECT_EQ(fakeState.resolutionX, 80);
  EXPECT_EQ(fakeState.resolutionY, 60);
  EXPECT_EQ(fakeState.dotSizeX, 18);
  EXPECT_EQ(fakeState.dotSizeY, 24);
}

}  // namespace
