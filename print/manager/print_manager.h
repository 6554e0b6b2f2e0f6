// The print manager IK.PRT: start-up, the job file's status protocol, the record loop, and the
// processing of one job record (document, driver, printer type, port, pages, status).
//
// Job status protocol: header accepted 2; status box failed 3 and exit 1; record k starts 2, printed 0,
// failed 3 (or 1, with the job, when the user stopped and kept it in console mode); all printed: job 0.
// A failed record ends the job. The job file is deleted at the end only when its header asks for it and
// the job ended 0 or 3; a document is deleted only after its record succeeded and asked for it.
#pragma once

#include <cstdint>
#include <span>

// Exit codes.
inline constexpr int kPrtExitDone = 0;
inline constexpr int kPrtExitFailed = 1;
inline constexpr int kPrtExitFatal = 4;

// Scaler buffer sizes from CG_RASTER, CG_BUFFER and CG_CACHE, and where they would go in the high
// memory area: 3 raster and cache, 2 cache, 1 raster, 0 none.
struct ScalerBufferSizes {
  std::uint32_t raster = 0, work = 0, cache = 0;
};
ScalerBufferSizes getScalerBufferSizes();
int scalerBuffersInHma(const ScalerBufferSizes& sizes, bool hmaObtained);

// The whole program; returns its exit code.
int prtMain(int argc, const char* const* argv);
// Ends the program: memory manager shut down, exit with `code`.
[[noreturn]] void prtExitProgram(int code);

// One job record (k from 1) of the locked job image at `record`: 0 printed, else the failing step's code.
int processFTR(const std::uint8_t* record, int k);
// The job path of the run, as status words are written to it.
void setJobPath(const char* path);
// The documents of every record of the job image: no output of the job may be written over them.
void setJobDocuments(std::span<const std::uint8_t> image);

// Port 7: the document's story texts into a text file (CR LF lines): 0, or 1 on failure.
int dumpStories(const char* fileName);
