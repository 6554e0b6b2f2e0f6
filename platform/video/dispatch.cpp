// The driver's entry point: the table of functions by number, the per-process state (draw target, the
// segment whose pointers were made this process's own), and functions 0, 1, 2, 3, 8 and 9.
//
// What it keeps true:
//  1. With no machine segment attached every call returns 0 and touches nothing.
//  2. Before any function runs in a process, VideoState's line style, fill pattern and text buffer are this
//     process's (solid, none, its own buffer), whatever another program left there.
//  3. Drawing lands in the framebuffer, or in the DrawTarget bitmap while one is enabled, and only inside the
//     clip rectangle and that surface.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "platform/video/context.h"

namespace video {
namespace {

struct TargetState {
  bool on = false;
  std::uint8_t* bits = nullptr;
  int width = 0, height = 0, bytesPerRow = 0;
};

TargetState target;
host::MachineSegment* adopted = nullptr;  // the segment whose pointers this process has reset

// Makes the segment's pointers this process's own: another program that shared it may have left pointers
// into its memory, which mean nothing here.
void adopt(host::MachineSegment& m) {
  if (&m == adopted && m.video.textBuffer == processTextBuffer()) return;
  m.video.lineStyle = nullptr;
  m.video.pattern = nullptr;
  m.video.textBuffer = processTextBuffer();
  target = TargetState{};
  adopted = &m;
}

Surface screenSurface(host::MachineSegment& m) {
  Surface s;
  s.pixels = m.framebuffer;
  s.width = std::clamp<int>(m.profile.width, 0, host::kMaxScreenWidth);
  s.height = std::clamp<int>(m.profile.height, 0, host::kMaxScreenHeight);
  s.pitch = s.width;
  s.mono = m.profile.colorClass < 3;
  return s;
}

Surface targetSurface() {
  Surface s;
  s.pixels = target.bits;
  s.width = std::min(target.width, target.bytesPerRow * 8);
  s.height = target.height;
  s.pitch = target.bytesPerRow;
  s.oneBit = true;
  return s;
}

std::uintptr_t enterGraphics(Context& context, void*) {
  host::MachineSegment& m = context.machine;
  host::VideoState& v = context.state;
  const host::DisplayProfile& profile = m.profile;
  const Surface screen = screenSurface(m);
  v.displayMode = profile.displayMode;
  v.graphicsOn = 1;
  v.screenWidth = static_cast<std::uint16_t>(screen.width);
  v.screenHeight = static_cast<std::uint16_t>(screen.height);
  v.resolutionX = v.nominalResolutionX = profile.resolutionX;
  v.resolutionY = v.nominalResolutionY = profile.resolutionY;
  v.dotSizeX = v.nominalDotSizeX = profile.dotSizeX;
  v.dotSizeY = v.nominalDotSizeY = profile.dotSizeY;
  v.clipX1 = 0;
  v.clipY1 = 0;
  v.clipX2 = static_cast<std::int16_t>(screen.width);
  v.clipY2 = static_cast<std::int16_t>(screen.height);
  v.colorClass = profile.colorClass;
  v.colorDepth = profile.colorDepth;
  v.cellWidth = profile.cellWidth;
  v.cellHeight = profile.cellHeight;
  v.textColumns = static_cast<std::uint16_t>(profile.cellWidth ? screen.width / profile.cellWidth : 0);
  v.textRows = static_cast<std::uint16_t>(profile.cellHeight ? screen.height / profile.cellHeight : 0);
  v.textColumn = 1;
  v.textRow = 1;
  v.textBuffer = processTextBuffer();
  v.color = 0;
  v.lineStyleLength = 16;
  v.lineStyle = nullptr;
  v.patternWidth = 8;
  v.patternHeight = 8;
  v.pattern = nullptr;
  v.penX = 0;
  v.penY = 0;
  target = TargetState{};
  std::memset(m.framebuffer, 0, sizeof m.framebuffer);
  std::memset(m.shadowText, 0, sizeof m.shadowText);
  m.bios.videoModeByte = static_cast<std::uint8_t>(profile.displayMode);
  return 0;
}

std::uintptr_t leaveGraphics(Context& context, void*) {
  context.state.graphicsOn = 0;
  context.machine.bios.videoModeByte = 3;
  return 0;
}

std::uintptr_t getState(Context& context, void*) { return reinterpret_cast<std::uintptr_t>(&context.state); }

std::uintptr_t setTarget(Context&, void* block) {
  const auto& request = *static_cast<const DrawTarget*>(block);
  if (request.enable != 1 || !request.bits) {
    target = TargetState{};
    return 0;
  }
  target = TargetState{true, request.bits, request.width, request.height, request.bytesPerRow};
  return 0;
}

std::uintptr_t nothing(Context&, void*) { return 0; }

struct Entry {
  Handler handler = nullptr;
  bool takesBlock = false;
  bool draws = false;  // counts as a change of the screen when done on it
};

constexpr auto kFunctions = [] {
  std::array<Entry, std::size(host::MachineSegment{}.driverCalls)> table{};
  table[0x00] = {enterGraphics, false, true};
  table[0x01] = {leaveGraphics, false, true};
  table[0x02] = {getState, false, false};
  table[0x03] = {setTarget, true, false};
  table[0x08] = {nothing, false, false};
  table[0x09] = {nothing, false, false};
  table[0x12] = {drawLine, true, true};
  table[0x13] = {moveTo, true, false};
  table[0x14] = {lineTo, true, true};
  table[0x15] = {drawEllipse, true, true};
  table[0x16] = {drawBox, true, true};
  table[0x17] = {putImage, true, true};
  table[0x18] = {getImage, true, false};
  table[0x19] = {imageSize, true, false};
  table[0x1A] = {scrollRect, true, true};
  table[0x1B] = {drawText, true, true};
  table[0x1C] = {fillBar, true, true};
  table[0x1D] = {putBitImage, true, true};
  table[0x1F] = {putPixel, true, true};
  table[0x20] = {fillSpan, true, true};
  table[0x21] = {drawArc, true, true};
  return table;
}();

}  // namespace

std::uintptr_t driverCall(std::uint16_t function, void* block) {
  host::MachineSegment* m = host::machine();
  if (!m || function >= kFunctions.size()) return 0;
  ++m->driverCalls[function];
  adopt(*m);
  const Entry& entry = kFunctions[function];
  if (!entry.handler || (entry.takesBlock && !block)) return 0;
  Context context{*m, m->video, target.on ? targetSurface() : screenSurface(*m), !target.on};
  const std::uintptr_t result = entry.handler(context, block);
  if (entry.draws && !target.on) ++m->frameCount;
  return result;
}

}  // namespace video
