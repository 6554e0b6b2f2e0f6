// Start-up of the print manager, the job file's checks and status words, the record loop and the exits.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/composition/kerning.h"
#include "document/fonts/scalable_fonts.h"
#include "document/model/document.h"
#include "foundation/debug/debug.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/resources/resource_file.h"
#include "foundation/services/program_services.h"
#include "foundation/settings/user_settings.h"
#include "foundation/textmode/console.h"
#include "platform/bios/bios.h"
#include "platform/dos/paths.h"
#include "platform/mouse/mouse.h"
#include "print/dispatch/dispatch.h"
#include "print/dispatch/recording_backend.h"
#include "print/backends/pcl/pcl_backend.h"
#include "print/backends/postscript/ps_backend.h"
#include "print/backends/raster/rprint.h"
#include "platform/dos/files.h"
#include "print/job/job_file.h"
#include "print/loop/page_loop.h"
#include "print/manager/print_manager.h"
#include "print/ports/byte_sink.h"
#include "print/resources/prt_resources.h"
#include "print/status/screen_metrics.h"
#include "print/status/status_box.h"

namespace {

// Runs a whole print job from the command line to the exit code. prtMain sets up memory, the
// scaler buffers, the service handlers, the back ends and the resources, checks the job image, and
// then hands its records to processFTR one at a time until one fails. The job's status word goes
// through writeStatus, which also keeps the path of a job being printed for the fatal handlers.
// Once the buffers are allocated, prtMain leaves through prtExitProgram and does not return.
constexpr std::uint32_t kDefaultRaster = 14096;
constexpr std::uint32_t kDefaultWork = 20720;
constexpr std::uint32_t kDefaultCache = 45960;
constexpr std::uint32_t kScalerBufferLimit = 102400;
constexpr std::uint32_t kHmaRoom = 65264;

// Gives 0, which getScalerBufferSizes takes as not set, for a missing variable, text with no
// leading number, or a value beyond 32 bits. Text after the digits is ignored, so 20000x counts as
// 20000.
std::uint32_t sizeFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  char* end = nullptr;
  const unsigned long n = std::strtoul(value, &end, 10);
  return end != value && n <= 0xFFFFFFFFul ? static_cast<std::uint32_t>(n) : 0;
}

void dumpUsageOnFailure(std::uint32_t) { globalDumpUsage(); }

// The job file while its status word says "printing". A fatal end (a missing resource, no memory) marks
// that job failed, so that nobody waits for a job that no program prints any more.
std::string printingJob;

void writeStatus(const std::string& path, job::JobStatus status) {
  // exitFatal passes printingJob itself as the path, so the file is written before the string is
  // cleared.
  job::writeJobStatus(path.c_str(), status);
  printingJob = status == job::JobStatus::Printing ? path : std::string();
}

[[noreturn]] void exitFatal() {
  if (!printingJob.empty()) writeStatus(printingJob, job::JobStatus::Failed);
  prtExitProgram(kPrtExitFatal);
}

void prtFatalOutOfMemory() {
  prtOutOfMemory();
  exitFatal();
}

void prtServicesShowError(int id, const char* argument) { prtShowErrorMessage(id, argument); }

void resourceFailure(const char* message) {
  prtShowMessage(message);
  exitFatal();
}

// For failures before the job is marked as printing: the status word in the job file is left
// untouched.
[[noreturn]] void failStartUp(const char* text) {
  prtShowMessage(text);
  prtExitProgram(kPrtExitFailed);
}

[[noreturn]] void failWithMessage(int id, const char* argument = nullptr) {
  prtShowErrorMessage(id, argument);
  prtExitProgram(kPrtExitFailed);
}

// The three scaler buffers, each in conventional memory, locked for the whole run.
bool allocateScalerBuffers() {
  const ScalerBufferSizes sizes = getScalerBufferSizes();
  void* buffers[3] = {};
  const std::uint32_t each[3] = {sizes.raster, sizes.work, sizes.cache};
  for (int i = 0; i < 3; ++i) {
    const Handle h = globalAlloc(kMemCon, each[i]);
    buffers[i] = h != 0 ? globalLock(h) : nullptr;
    if (buffers[i] == nullptr) return false;
  }
  ifSetMemSizes(sizes.raster, sizes.work, sizes.cache);
  ifSetMemBuffers(buffers[0], buffers[1], buffers[2]);
  debugPrintf("main: raster = %ld, buffer = %ld, cache = %ld", static_cast<long>(sizes.raster),
              static_cast<long>(sizes.work), static_cast<long>(sizes.cache));
  debugPrintf("main: %p %p %p", buffers[0], buffers[1], buffers[2]);
  return true;
}

void deleteJobIfAsked(const char* path, bool asked) {
  if (asked) dos::deleteFile(path);
}

}  // namespace

ScalerBufferSizes getScalerBufferSizes() {
  ScalerBufferSizes sizes{sizeFromEnvironment("CG_RASTER"), sizeFromEnvironment("CG_BUFFER"),
                          sizeFromEnvironment("CG_CACHE")};
  if (sizes.raster == 0) sizes.raster = kDefaultRaster;
  if (sizes.work == 0) sizes.work = kDefaultWork;
  if (sizes.cache == 0) sizes.cache = kDefaultCache;
  // The sum is made in 64 bits so that large values cannot wrap below the limit. One excess resets
  // all three: a cache of 80000 with the other two at their defaults makes 114816, over 102400,
  // and the cache goes back to 45960.
  if (std::uint64_t{sizes.raster} + sizes.work + sizes.cache > kScalerBufferLimit)
    sizes = {kDefaultRaster, kDefaultWork, kDefaultCache};
  return sizes;
}

int scalerBuffersInHma(const ScalerBufferSizes& sizes, bool hmaObtained) {
  if (!hmaObtained) return 0;
  // The defaults give 14096 + 45960 = 60056, so both fit and the answer is 3. A cache of 60000
  // makes 74096 with the default raster, so only the cache goes in: 2. The work buffer plays no
  // part.
  if (sizes.raster + sizes.cache < kHmaRoom) return 3;
  if (sizes.cache < kHmaRoom) return 2;
  if (sizes.raster < kHmaRoom) return 1;
  return 0;
}

void prtExitProgram(int code) {
  // The status box is closed while the memory manager is still running.
  closeStatusBox();
  globalShutdown();
  std::fflush(nullptr);
  std::exit(code);
}

int prtMain(int argc, const char* const* argv) {
  debugInit();
  debugClearScreen();
  installCriticalErrorHandler();
  // A write to a pipe whose reader has gone then returns an error instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  dos::initDrives();
  globalParseSwitches(argc, argv);
  globalInit();
  globalSetFailureHandler(dumpUsageOnFailure);
  // The program services are not installed yet, so this failure reports with a beep and printf and
  // returns its code directly.
  if (!allocateScalerBuffers()) {
    globalShutdown();
    bios::beep();
    std::printf("Insufficient Memory to print!\n");
    debugPrintf("main: EXCEPTION - out of memory on allocation of font buffers");
    return kPrtExitFatal;
  }
  ProgramServices services;
  services.exitProgram = prtExitProgram;
  services.fatalOutOfMemory = prtFatalOutOfMemory;
  services.reportInsufficientMemory = prtOutOfMemory;
  services.showErrorMessage = prtServicesShowError;
  setProgramServices(services);
  setResourceFailureHandler(resourceFailure);
  initDocEngine(argv);
  initScreenMetrics();
  detectDisplayMode();
  if (consoleMode()) setTextModeBoxHandlers(prtAskOkCancel, prtAskYesNo);
  setSinkPrompts({prtAskPrinterRetry, prtShowMessage});
  registerRecordingBackend();
  registerPostScriptBackend();
  registerPclBackend();
  registerRasterBackend();
  loadUserIni();

  if (loadResourceIndex("IK.RES") != 0) failStartUp("Unable to load IK.RES.");
  // Both tables are taken while the IK.RES index is loaded; that index is freed before the one of
  // IKM.RES is loaded.
  loadKerningTable();
  keepDefaultStyleTable();
  freeResourceIndex();
  if (loadResourceIndex("IKM.RES") != 0) failStartUp("Unable to load IKM.RES.");

  if (argc < 2 || argv[1] == nullptr || argv[1][0] == 0) failWithMessage(prtres::kNoJobPath.id);
  // A host path on the command line is taken to its drive.
  std::string path = dos::dosPathOf(argv[1]);
  if (path.empty()) path = argv[1];
  const Handle jobFile = job::loadJobFile(path.c_str());
  if (jobFile == 0) failWithMessage(prtres::kJobUnreadable.id, path.c_str());
  const auto* image = static_cast<const std::uint8_t*>(globalLock(jobFile));
  if (image == nullptr) failWithMessage(prtres::kJobNotLocked.id);
  // The span and the records cut from it point into the locked image, so jobFile stays locked
  // until the last record has been processed.
  const std::span<const std::uint8_t> bytes(image, globalSize(jobFile));
  switch (job::checkJobImage(bytes)) {
    case job::JobCheck::Ok: break;
    case job::JobCheck::NotPrintable: failWithMessage(prtres::kJobNotPrintable.id);
    default: failWithMessage(prtres::kNotAJobFile.id, path.c_str());
  }
  const bool deleteWhenDone = bytes[job::kDeleteWhenDone] != 0;
  const int count = job::wordAt(bytes, job::kRecordCount);
  setJobPath(path.c_str());

  writeStatus(path, job::JobStatus::Printing);
  setPrinterType(kPrinterRaster);
  if (openStatusBox() != 0) {
    writeStatus(path, job::JobStatus::Failed);
    prtExitProgram(kPrtExitFailed);
  }
  for (int k = 1; k <= count; ++k) {
    stepBusyIndicator();
    if (processFTR(job::jobRecord(bytes, k).data(), k) == 0) continue;
    // processFTR clears keepJob at its start, so the flag speaks of the record that just failed. A
    // kept job goes back to Queued and its file is not deleted.
    const bool kept = consoleMode() && pageLoop().keepJob;
    writeStatus(path, kept ? job::JobStatus::Queued : job::JobStatus::Failed);
    globalUnlock(jobFile);
    if (!kept) deleteJobIfAsked(path.c_str(), deleteWhenDone);
    prtExitProgram(kPrtExitFailed);
  }
  closeStatusBox();
  // The status goes into the job file, so it is written before that file may be deleted.
  writeStatus(path, job::JobStatus::Done);
  globalUnlock(jobFile);
  deleteJobIfAsked(path.c_str(), deleteWhenDone);
  if (!consoleMode()) mouse::hidePointer();
  prtExitProgram(kPrtExitDone);
}
