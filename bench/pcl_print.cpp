// links: ik_print_job
// A 32-page document printed to a PCL file at 300 dots per inch by IK.PRT, side by side with
// Ghostscript rendering the PostScript of the same document to its ljet4 device at 300 dots per inch.
// Both are whole program runs (started without a shell); the ratio of their times per page is printed
// at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "print/job/job_file.h"
#include "tests/support/run_in_folder.h"

namespace {

constexpr int kPages = 32;

std::string gFolder;
std::string gProgramDir;
double gPclSeconds = 0;
double gGhostscriptSeconds = 0;

int runProgram(std::vector<std::string> args) { return runInFolder(gFolder, std::move(args)); }

// A page of text in a frame of the one story, a patterned rectangle, a box, a line, an ellipse and a
// rounded rectangle.
std::string documentDescription() {
  std::string text = "document resolution=2\n";
  for (int page = 1; page <= kPages; ++page) {
    text += "page\n";
    text += "  frame " + std::to_string(page) + " box=1440,1440,10799,7919\n";
    text += "  rectangle box=1440,8640,5399,11519 fill=3 pattern=AA55AA55AA55AA55\n";
    text += "  rectangle box=6120,8640,10799,11519\n";
    text += "  line box=1440,12240,10799,12240 width=2\n";
    text += "  ellipse box=1440,12960,5399,14399 fill=3 pattern=FF00FF00FF00FF00\n";
    text += "  rounded box=6120,12960,10799,14399\n";
  }
  text += "story 1 name=\"BENCH.TXT\" frames=";
  for (int page = 1; page <= kPages; ++page) text += std::to_string(page) + (page < kPages ? "," : "\n");
  const std::string paragraph =
      "The print manager sends every page of the document to the printer in its own language, with the "
      "text set in fonts made from the scalable typefaces and the shapes drawn as raster graphics.";
  for (int i = 0; i < kPages * 6; ++i) text += "  paragraph \"" + paragraph + "\"\n";
  return text;
}

void writeJob(const std::string& name, const std::string& driver, const std::string& output) {
  job::JobSpec spec;
  spec.deleteWhenDone = false;
  job::RecordSpec r;
  r.document = "BENCH.IKD";
  r.port = job::kPortFile;
  r.flags = job::kUseRecordDriver;
  r.driver = driver;
  for (int page = 1; page <= kPages; ++page) r.pages.push_back(page);
  r.output = output;
  spec.records.push_back(r);
  const auto image = job::buildJobImage(spec);
  std::ofstream(gFolder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

bool prepare() {
  if (!gFolder.empty()) return true;
  char folder[] = "/tmp/ik-bench-pcl-XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  gFolder = folder;
  gProgramDir = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string() + "/bin";
  std::ofstream(gFolder + "/bench.txt") << documentDescription();
  if (runProgram({gProgramDir + "/ikdoc", "build", gFolder + "/bench.txt", gFolder + "/BENCH.IKD"}) != 0) return false;
  writeJob("PS.T$$", "POSTSCRP.PRD", "OUT.PS");
  return runProgram({gProgramDir + "/IK.PRT", "PS.T$$"}) == 0;
}

double secondsOf(const std::vector<std::string>& args, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = runProgram(args) == 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PrintManagerPcl(benchmark::State& state) {
  if (!prepare()) {
    state.SkipWithError("the document or the programs are missing");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    writeJob("PCL.T$$", "HPLASPCL.PRD", "OUT.PRN");  // a printed job is marked done
    bool ok = false;
    const double seconds = secondsOf({gProgramDir + "/IK.PRT", "PCL.T$$"}, ok);
    if (!ok) {
      state.SkipWithError("IK.PRT failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  gPclSeconds = total / static_cast<double>(state.iterations());
  state.counters["pages"] = kPages;
  state.counters["s/page"] = gPclSeconds / kPages;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(gFolder + "/OUT.PRN"));
}
BENCHMARK(BM_PrintManagerPcl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GhostscriptLjet4(benchmark::State& state) {
  if (!prepare() || !std::filesystem::exists("/usr/bin/gs")) {
    state.SkipWithError("Ghostscript or the PostScript file is missing");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    bool ok = false;
    const double seconds = secondsOf({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ljet4", "-r300",
                                      "-sOutputFile=" + gFolder + "/GS.PRN", gFolder + "/OUT.PS"},
                                     ok);
    if (!ok) {
      state.SkipWithError("Ghostscript failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  gGhostscriptSeconds = total / static_cast<double>(state.iterations());
  state.counters["pages"] = kPages;
  state.counters["s/page"] = gGhostscriptSeconds / kPages;
}
BENCHMARK(BM_GhostscriptLjet4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gPclSeconds > 0 && gGhostscriptSeconds > 0) {
    std::printf("IK.PRT %.1f ms per page, Ghostscript ljet4 %.1f ms per page: IK.PRT is %.2f times as fast\n",
                gPclSeconds * 1000 / kPages, gGhostscriptSeconds * 1000 / kPages, gGhostscriptSeconds / gPclSeconds);
  }
  if (!gFolder.empty()) std::filesystem::remove_all(gFolder);
  return 0;
}
