// The binding's calls into the video driver: one parameter block, filled afresh for every call.
#include <initializer_list>

#include "foundation/video/binding_state.h"

namespace {

VideoDriverEntry driverEntry = nullptr;

std::uintptr_t callDriver(video::DriverFunction function, void* block) {
  const auto number = static_cast<std::uint16_t>(function);
  return driverEntry ? driverEntry(number, block) : video::driverCall(number, block);
}

// Fills the block with the given words (the rest zero) and an optional pointer, then calls the driver.
std::uintptr_t callWithWords(video::DriverFunction function, std::initializer_list<int> words,
                             const void* pointer = nullptr) {
  VideoParamBlock& block = binding.block;
  block = {};
  int index = 0;
  for (int word : words) block.word[index++] = static_cast<std::int16_t>(word);
  block.pointer = const_cast<void*>(pointer);
  return callDriver(function, &block);
}

// Outline shapes are drawn with the fill pattern detached for the call.
void drawShape(video::DriverFunction function, int style, std::initializer_list<int> words) {
  binding.lastShapeStyle = style;
  VideoState* state = binding.state;
  if (style != kShapeOutline || !state) {
    callWithWords(function, words);
    return;
  }
  binding.savedPattern = state->pattern;
  state->pattern = nullptr;
  callWithWords(function, words);
  state->pattern = binding.savedPattern;
}

}  // namespace

void setVideoDriverEntry(VideoDriverEntry entry) { driverEntry = entry; }

void videoInit() {
  callWithWords(video::DriverFunction::Init, {});
  videoCacheTable();
}

void videoTerminate() { callWithWords(video::DriverFunction::Terminate, {}); }

VideoState* videoGetState() {
  return reinterpret_cast<VideoState*>(callWithWords(video::DriverFunction::GetState, {}));
}

// The cached values are the display's own, so that an earlier program that ended while zoomed cannot
// make its zoomed values this program's normal scale.
void videoCacheTable() {
  VideoState* state = videoGetState();
  binding.state = state;
  if (!state) return;
  binding.resolutionX = state->nominalResolutionX;
  binding.resolutionY = state->nominalResolutionY;
  binding.dotSizeX = state->nominalDotSizeX;
  binding.dotSizeY = state->nominalDotSizeY;
}

void videoSetTarget(DrawTarget* target) { callDriver(video::DriverFunction::SetTarget, target); }

void videoBegin() { callWithWords(video::DriverFunction::Begin, {}); }
void videoEnd() { callWithWords(video::DriverFunction::End, {}); }

void videoLine(int x1, int y1, int x2, int y2) {
  callWithWords(video::DriverFunction::Line, {x1, y1, x2, y2, binding.writeMode});
}

void videoXorLine(int x1, int y1, int x2, int y2) {
  VideoState* state = binding.state;
  const bool recolor = state && binding.color != 1;
  if (recolor) state->color = 1;
  callWithWords(video::DriverFunction::Line, {x1, y1, x2, y2, kWriteModeXor});
  if (recolor) state->color = binding.color;
}

void videoMoveTo(int x, int y) { callWithWords(video::DriverFunction::MoveTo, {x, y}); }

void videoLineTo(int x, int y) { callWithWords(video::DriverFunction::LineTo, {x, y, binding.writeMode}); }

void videoDrawEllipse(int style, int x1, int y1, int x2, int y2) {
  drawShape(video::DriverFunction::Ellipse, style, {x1, y1, x2, y2, kWriteModeNormal});
}

void videoDrawBox(int style, int x1, int y1, int x2, int y2) {
  drawShape(video::DriverFunction::Box, style, {x1, y1, x2, y2, kWriteModeNormal});
}

void videoDrawArc(int style, int x1, int y1, int x2, int y2, int quadrants) {
  drawShape(video::DriverFunction::Arc, style, {x1, y1, x2, y2, kWriteModeNormal, quadrants});
}

void videoPutImage(int x, int y, const void* image, std::uint16_t mode) {
  callWithWords(video::DriverFunction::PutImage, {x, y, mode}, image);
}

void videoGetImage(int x1, int y1, int x2, int y2, void* buffer) {
  callWithWords(video::DriverFunction::GetImage, {x1, y1, x2, y2}, buffer);
}

std::uint32_t videoImageSize(int x1, int y1, int x2, int y2) {
  return static_cast<std::uint32_t>(callWithWords(video::DriverFunction::ImageSize, {x1, y1, x2, y2}));
}

void videoScrollRect(int x1, int y1, int x2, int y2, int distance, int direction, int fill) {
  callWithWords(video::DriverFunction::ScrollRect, {x1, y1, x2, y2, distance, direction, fill});
}

void videoDrawText(int x, int y, const char* text, std::uint16_t mode) {
  callWithWords(video::DriverFunction::DrawText, {x, y, mode}, text);
}

void videoDrawTextAtCell(const char* text) {
  VideoState* state = binding.state;
  if (!state) return;
  const int x = (state->textColumn - 1) * state->cellWidth;
  const int y = (state->textRow - 1) * state->cellHeight;
  videoDrawText(x, y, text, binding.textMode);
}

void videoFillBar(int x1, int y1, int x2, int y2, int color, std::uint16_t pattern) {
  callWithWords(video::DriverFunction::FillBar, {x1, y1, x2, y2, color, pattern});
}

void videoPutBitImage(int x, int y, const void* image, std::uint16_t mode) {
  callWithWords(video::DriverFunction::PutBitImage, {x, y, mode}, image);
}

void videoPutPixel(int x, int y) {
  callWithWords(video::DriverFunction::PutPixel, {x, y, binding.writeMode, binding.color});
}

void videoFillSpan(int x1, int y1, int x2, int y2) {
  callWithWords(video::DriverFunction::FillSpan, {x1, y1, x2, y2, binding.writeMode});
}
