#include "print/backends/raster/rprint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/fonts/font_layer.h"
#include "document/fonts/scalable_fonts.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/pictures/pcx_writer.h"
#include "document/printer/printer_driver.h"
#include "document/stories/story_records.h"
#include "foundation/debug/debug.h"
#include "foundation/services/program_services.h"
#include "foundation/tables/id_table.h"
#include "platform/dos/files.h"
#include "platform/dos/user_files.h"
#include "print/backends/raster/driver_pointers.h"
#include "print/backends/raster/passes.h"
#include "print/backends/raster/raster_text.h"
#include "print/backends/raster/text_lines.h"
#include "print/fax/fax_board.h"
#include "print/helpers/helpers.h"
#include "print/job/job_file.h"
#include "print/loop/page_loop.h"
#include "print/ports/byte_sink.h"
#include "print/raster/raster.h"
#include "print/resources/prt_resources.h"
#include "print/status/status_box.h"

namespace {

constexpr int kLetterWidth = 12240;  // twips
constexpr int kLetterHeight = 15840;
constexpr int kCropMarkLength = 720;
constexpr std::uint8_t kFormFeed = 12;
constexpr int kPageEndFailed = 1;

RasterBandState state;
// The program's image output while a document prints here (the scaler's rows go into the band).
void (*savedImageOutput)(int, int, const void*, std::uint16_t, std::uint16_t) = nullptr;

bool isDcx() { return printerType() == kPrinterDcx; }

int outputPort() {
  const std::uint8_t* record = pageLoop().record;
  return record == nullptr ? -1 : doc::u16At(record, job::kOutputPort);
}

std::string recordText(std::size_t offset) {
  const std::uint8_t* record = pageLoop().record;
  if (record == nullptr) return {};
  return job::textAt({record, job::kRecordSize}, offset, job::kPathSize);
}

// The document header's page size in twips.
void pageSize(int& width, int& height) {
  width = height = 0;
  const Handle header = getDocHeader();
  const auto* h = header ? static_cast<const std::uint8_t*>(globalLock(header)) : nullptr;
  if (h == nullptr) return;
  width = doc::i16At(h, kHdrPageWidth);
  height = doc::i16At(h, kHdrPageHeight);
  globalUnlock(header);
}

int headerByte(std::size_t offset) {
  const Handle header = getDocHeader();
  const auto* h = header ? static_cast<const std::uint8_t*>(globalLock(header)) : nullptr;
  if (h == nullptr) return 0;
  const int value = h[offset];
  globalUnlock(header);
  return value;
}

// A driver page offset word: bit 15 set moves the image up or left by the low 15 bits (twips).
int pageOffsetDots(std::uint16_t word, int dpi) { return (word & 0x8000) != 0 ? -twipsToDots(word & 0x7FFF, dpi) : 0; }

// The folder of an output path: the text before its last separator; the drive's current folder for
// "C:NAME"; "." for a bare name.
std::string folderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos) return path.substr(0, cut);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return ".";
}

void blitForScaler(int x, int y, const void* image, std::uint16_t mode, std::uint16_t colour) {
  blitBitmapClipped(x, y, static_cast<const std::uint8_t*>(image), mode, colour);
}

void freeBand() {
  if (state.bandHandle != 0) {
    globalUnlock(state.bandHandle);
    globalFree(state.bandHandle);
  }
  state.bandHandle = 0;
  state.band = nullptr;
}

// A DCX file left open by a record that ended early is closed and removed at the program's end, so no
// half-written file stays in the output or fax folder.
void removeUnfinishedDcx() {
  if (!state.dcxOpen) return;
  state.dcxOpen = false;
  if (const char* name = dcxFinish()) dos::deleteFile(name);
}

void clearBand() { std::memset(state.band, 0xFF, static_cast<std::size_t>(state.rowBytes) * state.rowsPerBand); }

int notEnoughMemory() {
  prtShowMessage("You do not have enough memory to print.");
  if (consoleMode()) {
    pageLoop().keepJob = true;
    stuffShutdownKey();
  }
  return 1;
}

// The band finds no room in conventional memory. When a story's text, the one large block there, is
// what fills it, the message names how long a story may be with the band beside it.
int bandWithoutRoom(std::uint32_t bandBytes) {
  std::uint32_t longest = 0;
  const Handle stories = documentState().storyTable;
  for (Handle story = stories != 0 ? firstIdEntry(stories) : 0; story != 0; story = nextIdEntry(stories)) {
    const auto* record = static_cast<const std::uint8_t*>(globalLock(story));
    if (record == nullptr) continue;
    const Handle text = doc::u16At(record, kStoryText);
    globalUnlock(story);
    if (text != 0) longest = std::max(longest, globalSize(text));
  }
  const std::uint32_t room = globalLargestFree(kMemCon);
  if (longest < kLargeBlock || longest + room <= bandBytes) return notEnoughMemory();
  // The story is too long for this printer, whatever memory is free later: the record fails.
  prtShowErrorMessage(prtres::kStoryTooLong.id, std::to_string((longest + room - bandBytes) / 1024).c_str());
  return 1;
}

// The driver cannot print through graphics passes: the user is told why nothing is printed.
void reportDriverWithoutPasses() {
  const char* name = getDocDriverName();
  const ResourceUse& message =
      driverPointers().resolution.pins() == 0 ? prtres::kDcxOnlyDriver : prtres::kDriverPassesIncomplete;
  prtShowErrorMessage(message.id, name != nullptr ? name : "");
}

int openDcx() {
  const int port = outputPort();
  if (port == job::kPortFax) {
    char folder[80];
    if (const int rc = getFaxFolder(folder); rc != 0) {
      showFaxError(rc);
      return rc;
    }
    dcxSetFolder(folderOf(folder));
  } else {
    dcxSetFolder(folderOf(recordText(job::kOutputName)));
  }
  if (const std::uint16_t rc = dcxCreate(); rc != 0) {
    prtShowMessage("The DCX file cannot be created.");
    return rc;
  }
  state.dcxOpen = true;
  state.dcxPages = 0;
  return 0;
}

// The finished DCX file to its place: the output name (port 5), or the fax software (port 6).
int deliverDcx() {
  state.dcxOpen = false;
  const char* finished = dcxFinish();
  if (finished == nullptr) {
    prtShowMessage("The DCX file cannot be written.");
    return 1;
  }
  const std::string name = finished;
  if (outputPort() == job::kPortFax) {
    dos::publishUniqueFile(name);
    clearStatusLines();
    const std::string line = "Sending file \"" + name + "\" as a fax...";
    showPrintStatus(3, line.c_str());
    const std::string number = recordText(job::kOutputName);
    if (const int rc = submitFaxFile(name.c_str(), number.c_str()); rc != 0) {
      showFaxError(rc);
      return rc;
    }
    return 0;
  }
  // One step: whoever looks at the output name finds the old file or the new one.
  const std::string output = recordText(job::kOutputName);
  if (dos::installUserFile(name, output) != dos::kNoError) {
    prtShowMessage("The DCX file cannot take the output name; it is kept under its temporary name.");
    return 1;
  }
  return 0;
}

}  // namespace

RasterBandState& rasterBandState() { return state; }

int columnOfTwips(int twips) { return twipsToDots(twips, state.xdpi) + state.xOffset; }
int rowOfTwips(int twips) { return twipsToDots(twips, state.ydpi) + state.yOffset; }
bool rowInBand(int row) { return row >= state.bandTop && row <= state.bandBottom; }

void reportObjectProgress(int top, int bottom, int total) {
  const bool topIn = rowInBand(top);
  const bool bottomIn = rowInBand(bottom);
  if (topIn && bottomIn) setObjectPercent(100, 100);
  else if (topIn) setObjectPercent(state.bandBottom - top + 1, total);
  else if (bottomIn) setObjectPercent(bottom - state.bandTop + 1, total);
  else setObjectPercent(state.rowsPerBand, total);
}

void setDeviceResolution() {
  if (isDcx()) {
    state.xdpi = state.ydpi = kDcxDotsPerInch;
    return;
  }
  const DriverResolution& resolution = driverPointers().resolution;
  state.xdpi = resolution.xDpi();
  state.ydpi = resolution.yDpi();
}

int rowsPerBand(int width) {
  const int rowBytes = (std::max(width, 1) + 7) / 8;
  int rows = kBandBytes / rowBytes;
  if (!isDcx()) {
    const int pins = std::max<int>(driverPointers().resolution.pins(), 1);
    rows = std::max(rows / pins * pins, pins);
  }
  return std::max(rows, 1);
}

int writeBandDCX(const std::uint8_t* address, int rows) {
  for (int row = 0; row < rows; ++row) pcxWriteRow(address + static_cast<std::size_t>(row) * state.rowBytes, state.rowBytes);
  return 0;
}

int initRASTER() {
  freeBand();
  removeUnfinishedDcx();
  state = RasterBandState{};
  const bool landscape = pageLoop().landscape;
  if (landscape) {
    state.landscapeRotation = getModeKind(0) == 0;
    ifSetRotation(0, 0x10000);
  }
  resetRasterFonts();
  if (setDriverPointers() != 0) return 1;
  releaseDeviceFont();

  setDeviceResolution();
  if (state.xdpi <= 0 || state.ydpi <= 0 || state.xdpi > 1440 || state.ydpi > 1440) {
    debugPrintf("initRASTER: EXCEPTION - the driver gives no resolution (%d x %d)", state.xdpi, state.ydpi);
    return 1;
  }
  const DriverResolution& resolution = driverPointers().resolution;
  if (isDcx())
    fontSetSpot(1440 / state.xdpi, 1440 / state.xdpi, 1440 / state.ydpi, 1440 / state.ydpi);
  else
    fontSetSpot(resolution.xSpotDivisor(), 1440 / state.xdpi, resolution.ySpotDivisor(), 1440 / state.ydpi);
  fontSelect(10, 20, 0, nullptr);
  fontSetResolution(state.xdpi, state.ydpi);

  if (!isDcx()) {
    const DriverMode& mode = driverPointers().mode;
    state.xOffset = pageOffsetDots(mode.horizontalOffset(), state.xdpi);
    state.yOffset = pageOffsetDots(mode.verticalOffset(), state.ydpi);
  }
  int w = 0, h = 0;
  pageSize(w, h);
  state.pageWidth = w;
  if (landscape) std::swap(w, h);
  const int crop = headerByte(kHdrCropMarks);
  state.pageRows = twipsToDots(h, state.ydpi) + state.yOffset;
  if (w < kLetterWidth && h < kLetterHeight && crop != 0) {
    state.pageRows = twipsToDots(kLetterHeight, state.ydpi) + state.yOffset;
    state.centring = crop;
    state.xOffset += twipsToDots(kLetterWidth / 2 - w / 2, state.xdpi);
    state.yOffset += twipsToDots(kLetterHeight / 2 - h / 2, state.ydpi);
    state.width = twipsToDots(kLetterWidth, state.xdpi);
  }
  if (isDcx()) state.width = kDcxPageDots;
  else if (state.centring == 0) state.width = std::max(twipsToDots(state.pageWidth, state.xdpi) + state.xOffset, 1);
  state.rowBytes = (state.width + 7) / 8;
  state.rowsPerBand = rowsPerBand(state.width);
  if (!isDcx()) {
    if (const int rc = setupPasses(state.width, state.rowsPerBand); rc != 0) {
      if (rc == kPassBadDriver) reportDriverWithoutPasses();
      return rc;
    }
    setPassCalls(rasterPassCalls());
    setRegisteredLinePrinter(printRegisteredLine);
  }

  const std::uint32_t bandSize = static_cast<std::uint32_t>(state.rowBytes) * static_cast<std::uint32_t>(state.rowsPerBand);
  if (globalMakeRoom(kMemCon, kBandBytes) == 0) return bandWithoutRoom(kBandBytes);
  state.bandHandle = globalAlloc(0, std::max<std::uint32_t>(bandSize, kBandBytes));
  if (state.bandHandle == 0) return 1;
  state.band = static_cast<std::uint8_t*>(globalLock(state.bandHandle));
  if (state.band == nullptr) {
    globalFree(state.bandHandle);
    state.bandHandle = 0;
    return 1;
  }
  clearBand();
  rasterInit(state.width, state.rowsPerBand, state.band);
  ProgramServices services = programServices();
  if (services.putMonoImage != blitForScaler) savedImageOutput = services.putMonoImage;
  services.putMonoImage = blitForScaler;
  setProgramServices(services);

  if (isDcx()) {
    static const bool cleanupRegistered = std::atexit(removeUnfinishedDcx) == 0;
    (void)cleanupRegistered;
    return openDcx();
  }
  return printerInitRASTER();
}

int beginPageRASTER() {
  state.bandTop = 0;
  state.bandBottom = state.rowsPerBand - 1;
  state.bandCounter = 0;
  registerLine(-1, -1, -1, 0);
  if (isDcx()) {
    if (state.dcxPages >= kDcxMaxPages) {
      prtShowMessage("A DCX file holds at most 62 pages; the pages after the 62nd are not printed.");
      return 1;
    }
    dcxBeginPage();
  }
  if (state.centring == 0) return 0;
  int w = 0, h = 0;
  pageSize(w, h);
  const int pw = state.pageWidth;
  const int marks[8][4] = {
      {-kCropMarkLength, 0, 0, 0},          {w - 1, 0, w + kCropMarkLength - 1, 0},
      {-kCropMarkLength, h - 1, 0, h - 1},  {w - 1, h - 1, w + kCropMarkLength - 1, h - 1},
      {0, -kCropMarkLength, 0, 0},          {w - 1, -kCropMarkLength, w - 1, 0},
      {0, h - 1, 0, h + kCropMarkLength - 1}, {w - 1, h - 1, w - 1, h + kCropMarkLength - 1}};
  for (const auto& m : marks)
    if (addCropLine(m[0], m[1], m[2], m[3], pw) != 0) return 1;
  if (addLabelObject(w / 2, -60, "COPYRIGHT") != 0) return 1;
  if (addLabelObject(w / 2, h + 240, "TITLE") != 0) return 1;
  return 0;
}

int bandendRASTER() {
  if (state.bandCounter != 0) {
    const int rows = std::clamp(state.pageRows - state.bandTop, 0, state.rowsPerBand);
    if (isDcx()) {
      showPrintStatus(4, "Sending information to DCX file");
      writeBandDCX(state.band, rows);
    } else {
      showPrintStatus(4, "Sending information to printer");
      if (const int rc = sendBandPasses(state.band, state.width, rows, state.bandTop); rc != 0) return rc;
    }
    clearBand();
    state.bandTop += state.rowsPerBand;
    state.bandBottom += state.rowsPerBand;
  }
  ++state.bandCounter;
  return 0;
}

int bandstartRASTER() { return 0; }

int pageendRASTER() {
  fontClear();
  if (isDcx()) {
    // A page that sent no band is still a sheet of paper: it gets its rows in white, since a page of no
    // rows is one that fax software and picture readers refuse (and with it the whole file).
    if (state.bandCounter <= 1) {
      clearBand();
      for (int row = 0; row < std::max(state.pageRows, 1); ++row) pcxWriteRow(state.band, state.rowBytes);
    }
    const std::uint16_t rc = dcxEndPage();
    if (rc != 0) {
      prtShowMessage("The DCX file cannot be written.");
      return kPageEndFailed;
    }
    ++state.dcxPages;
    return 0;
  }
  return sendByte(kFormFeed) != 0 ? kPageEndFailed : 0;
}

int endRASTER() {
  int result = 0;
  if (isDcx()) {
    result = deliverDcx();
  } else {
    if ((getDriverFlags() & kDriverOwnDefaults) != 0) result = selectPrintFont(-1, 1, -1, nullptr);
    if (result == 0) result = printerEndRASTER();
    releasePasses();
  }
  freeBand();
  unlockDriver();
  ProgramServices services = programServices();
  services.putMonoImage = savedImageOutput;
  setProgramServices(services);
  return result;
}

int drawArcRASTER(Handle object) {
  markObjectDone(object);
  return 0;
}

const PrintBackend& rasterBackend() {
  static constexpr PrintBackend backend{drawPageInfoRASTER, drawLineRASTER,  drawRectRASTER,   drawRRectRASTER,
                                        drawEllipseRASTER,  drawArcRASTER,   drawBitmapRASTER, drawPictureRASTER,
                                        initRASTER,         endRASTER,       beginPageRASTER,  pageendRASTER,
                                        bandendRASTER,      bandstartRASTER};
  return backend;
}

void registerRasterBackend() {
  registerPrintBackend(BackendFamily::Raster, &rasterBackend());
  setAllLinesPrinted(allLinesPrinted);
}
