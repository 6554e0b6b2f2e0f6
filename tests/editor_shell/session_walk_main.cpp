// lyt_walk: runs the random editor sessions of a range of seeds and prints, for each one that fails,
// what it found and the session's scripts for a replay.
//   lyt_walk --seeds A-B [--move-blocks] [--segments N] [--steps N] [--show SEED]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/editor_shell/session_walk.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: lyt_walk --seeds A-B [--move-blocks] [--segments N] [--steps N] [--keep DIR]\n"
               "       (--keep: each session's folder, with its scripts S1.txt.. and screens, is left in DIR/SEED,\n"
               "       and DIR/SEED/start holds the folder it started from, to replay the scripts in with --show's\n"
               "       command lines)\n"
               "       lyt_walk --show SEED [options]   (print the session's scripts, run nothing)\n");
  return 2;
}

bool number(const char* text, unsigned long& value) {
  char* end = nullptr;
  value = std::strtoul(text, &end, 10);
  return end != text && *end == 0;
}

}  // namespace

int main(int argc, char** argv) {
  walk::Options options;
  unsigned long first = 0, last = 0, show = 0;
  bool showing = false, seeded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    unsigned long n = 0;
    if (a == "--move-blocks") {
      options.moveBlocks = true;
    } else if (a == "--seeds" && hasValue) {
      const std::string range = argv[++i];
      const std::size_t dash = range.find('-');
      if (!number(range.substr(0, dash).c_str(), first)) return usage();
      last = first;
      if (dash != std::string::npos && !number(range.substr(dash + 1).c_str(), last)) return usage();
      seeded = last >= first;
    } else if (a == "--segments" && hasValue && number(argv[++i], n) && n > 0) {
      options.segments = static_cast<int>(n);
    } else if (a == "--steps" && hasValue && number(argv[++i], n) && n > 0) {
      options.stepsPerSegment = static_cast<int>(n);
    } else if (a == "--keep" && hasValue) {
      options.keepFolder = argv[++i];
    } else if (a == "--show" && hasValue && number(argv[++i], show)) {
      showing = true;
    } else {
      return usage();
    }
  }
  if (showing) {
    std::fputs(walk::describe(walk::planSession(static_cast<std::uint32_t>(show), options)).c_str(), stdout);
    return 0;
  }
  if (!seeded) return usage();
  int sessions = 0, steps = 0, failed = 0;
  for (unsigned long seed = first; seed <= last; ++seed) {
    walk::Options run = options;
    if (!run.keepFolder.empty()) run.keepFolder += "/" + std::to_string(seed);
    const walk::Outcome o = walk::runSession(static_cast<std::uint32_t>(seed), run);
    ++sessions;
    steps += o.stepsRun;
    if (o.passed) continue;
    ++failed;
    std::printf("FAIL %s\n--- replay (lyt_walk --show %lu%s)\n", o.finding.c_str(), seed,
                options.moveBlocks ? " --move-blocks" : "");
    std::fflush(stdout);
  }
  std::printf("%d sessions, %d steps, %d failed\n", sessions, steps, failed);
  return failed == 0 ? 0 : 1;
}
