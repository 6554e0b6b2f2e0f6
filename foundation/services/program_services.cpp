#include "foundation/services/program_services.h"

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

[[noreturn]] void defaultExit(int code) { std::exit(code); }

void defaultOutOfMemory() {
  operationStatus = kStatusOutOfMemory;
  debugWrite("fatalOutOfMemory: EXCEPTION - out of memory");
  bios::beep();
  std::fputs("Out of Memory!\n", stderr);
  installed.exitProgram(4);
}

void defaultInsufficientMemory() { std::fputs("Insufficient memory.\n", stderr); }

void defaultErrorMessage(int id, const char* argument) {
  std::fprintf(stderr, "message %d%s%s\n", id, argument ? ": " : "", argument ? argument : "");
}

int defaultAskSaveChanges() { return 78; }

void doNothing() {}

const char* defaultProgramFolder() { return "P:\\"; }

void defaultSelectStartDrive() {
  const char letter = installed.programFolder()[0];
  if (letter >= 'A' && letter <= 'Z') dos::setCurrentDrive(letter - 'A');
  if (letter >= 'a' && letter <= 'z') dos::setCurrentDrive(letter - 'a');
}

void defaultRestoreStartFolder() { dos::setCurrentFolder("\\"); }

Handle defaultScratchBuffer() {
  static Handle buffer = kNoHandle;
  if (buffer == kNoHandle || globalSize(buffer) < screenSaveBufferSize()) {
    if (buffer != kNoHandle) globalFree(buffer);
    buffer = globalAlloc(0, screenSaveBufferSize());
  }
  return buffer;
}

std::uint16_t defaultScreenColor(ScreenColor which) {
  if (!colourDisplay()) return kMonoScreenColor;
  constexpr std::uint16_t kColours[] = {9, 14, 14, 1, 14};
  return kColours[static_cast<int>(which)];
}

bool defaultWorkArea(int*, int*, int*, int*) { return false; }

int defaultPageWidth() { return 12240; }
int defaultPageHeight() { return 15840; }
int sameCoordinate(int v) { return v; }

void defaultClipToView() { videoResetClip(); }

void defaultPutMonoImage(int x, int y, const void* image, std::uint16_t mode, std::uint16_t colour) {
  videoSetColor(colour);
  videoPutBitImage(x, y, image, mode);
}

template <class Slot>
void fill(Slot& slot, Slot fallback) {
  if (slot == nullptr) slot = fallback;
}

ProgramServices withDefaults(ProgramServices s) {
  fill(s.exitProgram, &defaultExit);
  fill(s.fatalOutOfMemory, &defaultOutOfMemory);
  fill(s.reportInsufficientMemory, &defaultInsufficientMemory);
  fill(s.showErrorMessage, &defaultErrorMessage);
  fill(s.askSaveChanges, &defaultAskSaveChanges);
  fill(s.unhookCtrlBreak, &doNothing);
  fill(s.selectStartDrive, &defaultSelectStartDrive);
  fill(s.restoreStartFolder, &defaultRestoreStartFolder);
  fill(s.programFolder, &defaultProgramFolder);
  fill(s.scratchImageBuffer, &defaultScratchBuffer);
  fill(s.screenColor, &defaultScreenColor);
  fill(s.workArea, &defaultWorkArea);
  fill(s.redrawWorkspace, &doNothing);
  fill(s.getPageWidth, &defaultPageWidth);
  fill(s.getPageHeight, &defaultPageHeight);
  fill(s.redrawView, &doNothing);
  fill(s.updateVisibleArea, &doNothing);
  fill(s.drawRulers, &doNothing);
  fill(s.pageToScreenX, &sameCoordinate);
  fill(s.pageToScreenY, &sameCoordinate);
  fill(s.clipToView, &defaultClipToView);
  fill(s.putMonoImage, &defaultPutMonoImage);
  if (s.pageObjectLimit <= 0 || s.pageObjectLimit > 400) s.pageObjectLimit = 400;
  return s;
}

}  // namespace

std::uint32_t screenSaveBufferSize() {
  const VideoState* state = videoGetState();
  const bool colour = colourDisplay();
  std::uint32_t size = colour ? 5120 : 2048;
  if (!state) return size;
  const std::uint32_t depth = colour ? state->colorDepth : 1;
  const std::uint32_t rowImage = 4 + depth * ((state->screenWidth + 7u) / 8u) * state->cellHeight;
  return size < rowImage ? rowImage : size;
}

const ProgramServices& setProgramServices(const ProgramServices& services) {
  installed = withDefaults(services);
  return installed;
}

const ProgramServices& programServices() {
  if (installed.exitProgram == nullptr) installed = withDefaults({});
  return installed;
}
