// links: ik_dos
// A 32-page document of text frames and shapes printed through IK.PRT to a PostScript file, the whole
// program run included (start-up, job file, document, prolog, 32 pages); and a one-page job, which is
// mostly start-up (goal: under 5 ms; the job file is rebuilt outside the timing).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program folder, absolute: the programs run in a scratch folder of their own.
std::string programFolder() {
  const char* folder = std::getenv("IK_PROGRAM_DIR");
  return fs::absolute(folder ? folder : "build/bin").string();
}

int runIn(const fs::path& dir, const std::string& program, std::initializer_list<std::string> args) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  fs::current_path(before);
  if (started != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string description(int pageCount) {
  std::string text = "document page-width=12240 page-height=15840\n";
  std::string stories;
  for (int page = 1; page <= pageCount; ++page) {
    text += "page\n";
    text += "  frame " + std::to_string(page) + " box=1440,1440,10799,7199\n";
    text += "  rectangle box=1440,7920,5760,10080 fill=1 pattern=AA55AA55AA55AA55\n";
    text += "  ellipse box=6480,7920,10800,10080\n";
    text += "  line box=1440,10800,10800,10800 width=2\n";
    stories += "story " + std::to_string(page) + " frames=" + std::to_string(page) + "\n";
    for (int p = 0; p < 6; ++p)
      stories += "  paragraph \"A paragraph of body text on a page, set in the printer's own fonts (page " +
                 std::to_string(page) + "), with some words to fill a few lines of the frame.\"\n";
  }
  return text + stories;
}

// Prints pages `pages` of a document of `pageCount` pages; the job file is built before each run, and
// with `timeJob` its building is timed too.
void printToPostScript(benchmark::State& state, int pageCount, const std::string& pages, bool timeJob) {
  const fs::path dir = fs::temp_directory_path() / ("ikps-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "doc.txt") << description(pageCount);
  const std::string bin = programFolder();
  if (runIn(dir, bin + "/ikdoc", {"build", "doc.txt", "DOC.IKD"}) != 0) {
    state.SkipWithError("ikdoc failed");
    return;
  }
  for (auto _ : state) {
    if (!timeJob) state.PauseTiming();
    fs::remove(dir / "OUT.PS");
    const int built = runIn(dir, bin + "/ikjob", {"build", "--out", "JOB.T$$", "--driver", "POSTSCRP.PRD", "--port", "4",
                                                  "--file", "OUT.PS", "--pages", pages, "--keep", "DOC.IKD"});
    if (!timeJob) state.ResumeTiming();
    if (built != 0 || runIn(dir, bin + "/IK.PRT", {"JOB.T$$"}) != 0) {
      state.SkipWithError("printing failed");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(dir / "OUT.PS"));
  fs::remove_all(dir);
}

void BM_PrintDocumentToPostScript(benchmark::State& state) { printToPostScript(state, 32, "1-32", true); }
BENCHMARK(BM_PrintDocumentToPostScript)->Unit(benchmark::kMillisecond);

void BM_PrintOnePageToPostScript(benchmark::State& state) { printToPostScript(state, 1, "1-1", false); }
BENCHMARK(BM_PrintOnePageToPostScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
