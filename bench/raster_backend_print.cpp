// links: ik_print_job
// A 32-page document of text, shapes and a picture printed by IK.PRT to a DCX file at 200 dots per inch
// and to the 24-pin dot-matrix driver at 180 x 180, side by side with Ghostscript rendering the
// PostScript of the same document to its pcxmono device at 200 dots per inch and its epson device at
// 180 x 180. All are whole program runs (started without a shell), of the whole document and of its
// first page alone; the ratios of their times per page are printed at the end, over the whole run and
// over the pages after the first (the time of a run less the time of the one-page run, which is mostly
// the program's start-up).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "print/job/job_file.h"
#include "tests/support/run_in_folder.h"

namespace {

constexpr int kPages = 32;

std::string gFolder;
std::string gProgramDir;
std::map<std::string, double> gSecondsPerRun;

int runProgram(std::vector<std::string> args, const std::string& output = "/dev/null") {
  return runInFolder(gFolder, std::move(args), {}, output);
}

// Every page: a text frame of the one story, a patterned rectangle, a box, a line, a filled ellipse, a
// rounded rectangle and a picture.
std::string documentDescription(int resolution) {
  std::string text = "document resolution=" + std::to_string(resolution) + "\n";
  for (int page = 1; page <= kPages; ++page) {
    text += "page\n";
    text += "  frame " + std::to_string(page) + " box=1440,1440,10799,6479\n";
    text += "  rectangle box=1440,7200,5399,10079 fill=3 pattern=AA55AA55AA55AA55\n";
    text += "  rectangle box=6120,7200,10799,10079 width=1\n";
    text += "  line box=1440,10800,10799,10800 width=2\n";
    text += "  ellipse box=1440,11520,5399,12959 fill=3 pattern=FF00FF00FF00FF00\n";
    text += "  rounded box=6120,11520,10799,12959\n";
    text += "  picture box=1440,13680,4319,15119 kind=6 path=\"C:\\PIC.TIF\"\n";
  }
  text += "story 1 name=\"BENCH.TXT\" frames=";
  for (int page = 1; page <= kPages; ++page) text += std::to_string(page) + (page < kPages ? "," : "\n");
  const std::string paragraph =
      "The print manager draws every page into bands of dots, with the text set as glyphs of the scalable "
      "typefaces, and sends each band as rows of a fax page or as passes of the print head.";
  for (int i = 0; i < kPages * 5; ++i) text += "  paragraph \"" + paragraph + "\"\n";
  return text;
}

void writeJob(const std::string& name, const std::string& document, const std::string& driver, int port,
              const std::string& output, int pages = kPages) {
  job::JobSpec spec;
  spec.deleteWhenDone = false;
  job::RecordSpec r;
  r.document = document;
  r.port = port;
  r.flags = job::kUseRecordDriver;
  r.driver = driver;
  for (int page = 1; page <= pages; ++page) r.pages.push_back(page);
  r.output = output;
  spec.records.push_back(r);
  const auto image = job::buildJobImage(spec);
  std::ofstream(gFolder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

// A 480 x 240 picture of stripes and a diagonal, as a PackBits TIFF made by netpbm.
bool writePicture() {
  std::ofstream pbm(gFolder + "/PIC.PBM", std::ios::binary);
  pbm << "P4\n480 240\n";
  for (int y = 0; y < 240; ++y)
    for (int b = 0; b < 60; ++b) {
      std::uint8_t byte = (y / 8) % 2 == 0 ? 0xF0 : 0x00;
      if (b == y / 4) byte = 0xFF;
      pbm.put(static_cast<char>(byte));
    }
  pbm.close();
  return runProgram({"pnmtotiff", "-packbits", gFolder + "/PIC.PBM"}, gFolder + "/PIC.TIF") == 0;
}

bool prepare() {
  if (!gFolder.empty()) return true;
  char folder[] = "/tmp/ik-bench-raster-XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  gFolder = folder;
  gProgramDir = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string() + "/bin";
  if (!writePicture()) return false;
  // Resolution 1 of the 24-pin driver is 180 x 180; the DCX pages are 200 dpi whatever the index.
  std::ofstream(gFolder + "/raster.txt") << documentDescription(1);
  std::ofstream(gFolder + "/ps.txt") << documentDescription(0);
  if (runProgram({gProgramDir + "/ikdoc", "build", gFolder + "/raster.txt", gFolder + "/RASTER.IKD"}) != 0) return false;
  if (runProgram({gProgramDir + "/ikdoc", "build", gFolder + "/ps.txt", gFolder + "/PS.IKD"}) != 0) return false;
  writeJob("PS.T$$", "PS.IKD", "POSTSCRP.PRD", job::kPortFile, "OUT.PS");
  if (runProgram({gProgramDir + "/IK.PRT", "PS.T$$"}) != 0) return false;
  writeJob("PS1.T$$", "PS.IKD", "POSTSCRP.PRD", job::kPortFile, "OUT1.PS", 1);
  return runProgram({gProgramDir + "/IK.PRT", "PS1.T$$"}) == 0;
}

// Runs the command once per iteration; a job file is written anew first, since a printed job is done.
void measure(benchmark::State& state, const std::string& key, const std::function<std::vector<std::string>()>& command) {
  if (!prepare() || !std::filesystem::exists("/usr/bin/gs")) {
    state.SkipWithError("the document, the programs or Ghostscript are missing");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const std::vector<std::string> args = command();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = runProgram(args) == 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      state.SkipWithError((key + " failed").c_str());
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const int pages = static_cast<int>(state.range(0));
  gSecondsPerRun[key + std::to_string(pages)] = total / static_cast<double>(state.iterations());
  state.counters["ms/page"] = total / static_cast<double>(state.iterations()) * 1000 / pages;
}

std::vector<std::string> printJob(const std::string& job, const std::string& driver, int port, const std::string& output,
                                  int pages) {
  writeJob(job, "RASTER.IKD", driver, port, output, pages);
  return {gProgramDir + "/IK.PRT", job};
}

std::vector<std::string> ghostscript(const std::string& device, const std::string& resolution, const std::string& output,
                                     int pages) {
  return {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device, "-r" + resolution,
          "-sOutputFile=" + gFolder + "/" + output, gFolder + (pages == 1 ? "/OUT1.PS" : "/OUT.PS")};
}

void BM_PrintManagerDcx(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  measure(state, "dcx", [pages] { return printJob("DCX.T$$", "FAX.PRD", job::kPortDcx, "OUT.DCX", pages); });
}
BENCHMARK(BM_PrintManagerDcx)->Arg(1)->Arg(kPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GhostscriptPcxmono(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  measure(state, "pcxmono", [pages] { return ghostscript("pcxmono", "200", "GS%02d.PCX", pages); });
}
BENCHMARK(BM_GhostscriptPcxmono)->Arg(1)->Arg(kPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintManagerMatrix24(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  measure(state, "matrix24", [pages] { return printJob("PINS.T$$", "MATRIX24.PRD", job::kPortFile, "OUT.PRN", pages); });
}
BENCHMARK(BM_PrintManagerMatrix24)->Arg(1)->Arg(kPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GhostscriptEpson(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  measure(state, "epson", [pages] { return ghostscript("epson", "180x180", "GS.PRN", pages); });
}
BENCHMARK(BM_GhostscriptEpson)->Arg(1)->Arg(kPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

bool timeOf(const std::string& key, double& seconds) {
  const auto found = gSecondsPerRun.find(key);
  if (found == gSecondsPerRun.end() || found->second <= 0) return false;
  seconds = found->second;
  return true;
}

void printRatio(const char* what, const std::string& ours, const std::string& theirs) {
  double a1 = 0, a32 = 0, b1 = 0, b32 = 0;
  const std::string all = std::to_string(kPages);
  if (!timeOf(ours + "1", a1) || !timeOf(ours + all, a32) || !timeOf(theirs + "1", b1) || !timeOf(theirs + all, b32)) return;
  std::printf("%s, whole runs: IK.PRT %.2f ms per page, Ghostscript %s %.2f ms per page: IK.PRT is %.2f times as fast\n",
              what, a32 * 1000 / kPages, theirs.c_str(), b32 * 1000 / kPages, b32 / a32);
  const double ourPages = (a32 - a1) / (kPages - 1), theirPages = (b32 - b1) / (kPages - 1);
  if (ourPages > 0 && theirPages > 0)
    std::printf("%s, pages after the first: IK.PRT %.2f ms per page, Ghostscript %s %.2f ms per page: IK.PRT is %.2f times "
                "as fast\n",
                what, ourPages * 1000, theirs.c_str(), theirPages * 1000, theirPages / ourPages);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio("DCX at 200 dpi", "dcx", "pcxmono");
  printRatio("24-pin at 180 x 180 dpi", "matrix24", "epson");
  if (!gFolder.empty()) std::filesystem::remove_all(gFolder);
  return 0;
}
