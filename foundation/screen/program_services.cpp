#include "foundation/screen/program_services.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/debug/debug.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "platform/dos/paths.h"

std::uint16_t operationStatus = kStatusNone;

namespace {

ProgramServices installed;

bool colourDisplay() {
  const VideoState* state = videoGetState();
  return state && state->colorClass >= 3;
}

void defaultExit(int code) { std::exit(code); }

void defaultOutOfMemory() {
  operationStatus = kStatusOutOfMemory;
  debugWrite("fatalOutOfMemory: EXCEPTION - out of memory");
  bios::beep();
  std::fputs("Out of Memory!\n", stderr);
  installed.exitProgram(4);
}

void defaultErrorMessage(const char* text) { std::fprintf(stderr, "%s\n", text); }

int defaultAskSaveChanges() { return 13; }

void defaultUnhookCtrlBreak() {}

const char* defaultProgramFolder() { return "P:\\"; }

void defaultSelectStartDrive() {
  const char letter = installed.programFolder()[0];
  if (letter >= 'A' && letter <= 'Z') dos::setCurrentDrive(letter - 'A');
  if (letter >= 'a' && letter <= 'z') dos::setCurrentDrive(letter - 'a');
}

Handle defaultScratchBuffer() {
  static Handle buffer = kNoHandle;
  if (buffer == kNoHandle || globalSize(buffer) < screenSaveBufferSize()) {
    if (buffer != kNoHandle) globalFree(buffer);
    buffer = allocScreenSaveBuffer();
  }
  return buffer;
}

std::uint16_t defaultScreenColor(ScreenColor which) {
  if (!colourDisplay()) return kMonoScreenColor;
  constexpr std::uint16_t kColours[] = {9, 14, 14, 1, 14};
  return kColours[static_cast<int>(which)];
}

bool defaultWorkArea(int*, int*, int*, int*) { return false; }

template <class Slot>
void fill(Slot& slot, Slot fallback) {
  if (slot == nullptr) slot = fallback;
}

ProgramServices withDefaults(ProgramServices s) {
  fill(s.exitProgram, &defaultExit);
  fill(s.fatalOutOfMemory, &defaultOutOfMemory);
  fill(s.showErrorMessage, &defaultErrorMessage);
  fill(s.askSaveChanges, &defaultAskSaveChanges);
  fill(s.unhookCtrlBreak, &defaultUnhookCtrlBreak);
  fill(s.selectStartDrive, &defaultSelectStartDrive);
  fill(s.programFolder, &defaultProgramFolder);
  fill(s.scratchImageBuffer, &defaultScratchBuffer);
  fill(s.screenColor, &defaultScreenColor);
  fill(s.workArea, &defaultWorkArea);
  return s;
}

}  // namespace

void setProgramServices(const ProgramServices& services) { installed = withDefaults(services); }

const ProgramServices& programServices() {
  if (installed.exitProgram == nullptr) installed = withDefaults({});
  return installed;
}

std::uint32_t screenSaveBufferSize() {
  const VideoState* state = videoGetState();
  const bool colour = colourDisplay();
  std::uint32_t size = colour ? 5120 : 2048;
  if (!state) return size;
  const std::uint32_t depth = colour ? state->colorDepth : 1;
  const std::uint32_t rowImage = 4 + depth * ((state->screenWidth + 7u) / 8u) * state->cellHeight;
  return size < rowImage ? rowImage : size;
}

Handle allocScreenSaveBuffer() { return globalAlloc(0, screenSaveBufferSize()); }
