#include "document/model/program_services.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/video/video_binding.h"

namespace {

[[noreturn]] void defaultExit(int code) { std::exit(code); }
void defaultOutOfMemory() {
  std::fputs("Out of Memory!\n", stderr);
  defaultExit(4);
}
void defaultInsufficientMemory() { std::fputs("Insufficient memory.\n", stderr); }
void defaultErrorMessage(int id, const char* argument) {
  std::fprintf(stderr, "message %d%s%s\n", id, argument ? ": " : "", argument ? argument : "");
}
int defaultAskSaveChanges() { return 78; }
int defaultPageWidth() { return 12240; }
int defaultPageHeight() { return 15840; }
void doNothing() {}
int sameCoordinate(int v) { return v; }
void defaultPutMonoImage(int x, int y, const void* image, std::uint16_t mode, std::uint16_t colour) {
  videoSetColor(colour);
  videoPutBitImage(x, y, image, mode);
}

ProgramServices defaults() {
  ProgramServices s;
  s.exitProgram = defaultExit;
  s.fatalOutOfMemory = defaultOutOfMemory;
  s.reportInsufficientMemory = defaultInsufficientMemory;
  s.showErrorMessage = defaultErrorMessage;
  s.askSaveChanges = defaultAskSaveChanges;
  s.getPageWidth = defaultPageWidth;
  s.getPageHeight = defaultPageHeight;
  s.redrawView = doNothing;
  s.updateVisibleArea = doNothing;
  s.drawRulers = doNothing;
  s.pageToScreenX = sameCoordinate;
  s.pageToScreenY = sameCoordinate;
  s.clipToView = doNothing;
  s.putMonoImage = defaultPutMonoImage;
  return s;
}

ProgramServices current = defaults();

template <typename T>
void fill(T& slot, T fallback) {
  if (!slot) slot = fallback;
}

}  // namespace

const ProgramServices& setProgramServices(const ProgramServices& services) {
  const ProgramServices base = defaults();
  current = services;
  fill(current.exitProgram, base.exitProgram);
  fill(current.fatalOutOfMemory, base.fatalOutOfMemory);
  fill(current.reportInsufficientMemory, base.reportInsufficientMemory);
  fill(current.showErrorMessage, base.showErrorMessage);
  fill(current.askSaveChanges, base.askSaveChanges);
  fill(current.getPageWidth, base.getPageWidth);
  fill(current.getPageHeight, base.getPageHeight);
  fill(current.redrawView, base.redrawView);
  fill(current.updateVisibleArea, base.updateVisibleArea);
  fill(current.drawRulers, base.drawRulers);
  fill(current.pageToScreenX, base.pageToScreenX);
  fill(current.pageToScreenY, base.pageToScreenY);
  fill(current.clipToView, base.clipToView);
  fill(current.putMonoImage, base.putMonoImage);
  if (current.pageObjectLimit <= 0 || current.pageObjectLimit > 400) current.pageObjectLimit = 400;
  return current;
}

const ProgramServices& programServices() { return current; }
