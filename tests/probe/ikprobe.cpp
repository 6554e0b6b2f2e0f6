// ikprobe: a small program for testing the machine host. It attaches to the machine like a graphical
// program and, by its first argument:
//   draw                 draws each primitive in each write mode, then waits for Esc
//   echo                 echoes keys and clicks on the screen until Esc
//   launch [--program P] [--tail T] [--restart R] [--exit N]
//                        sets launcher functions 5, 2 and 1, shows functions 6, 7 and 4, and ends with N
//                        (default 128, the hand-off)
//   restart-text         shows launcher functions 6, 7 and 4
//   args                 prints its arguments
//   memory               starts the memory manager as the graphical programs do, fills the conventional
//                        pool and 256 KB more with 16 KB blocks, reads every block back, and prints the
//                        pools, the blocks in the swap file, the swap file's host path and T:'s folder
// Started with a first argument "@...", as the host restarts a program with its restart text, it shows
// functions 6, 7 and 4 and its arguments, and ends with 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/memory/memory_manager.h"
#include "foundation/video/driver_presence.h"
#include "platform/dos/paths.h"
#include "platform/host/exit_codes.h"
#include "platform/host/launcher.h"
#include "platform/host/machine.h"
#include "tests/probe/probe.h"

namespace {

// Prints a line to standard output and, with the video driver there, draws it on the next screen row.
void show(const std::string& line) {
  static int row = 1;
  std::printf("%s\n", line.c_str());
  if (!videoDriverPresent()) return;
  if (row == 1) probe::startGraphics();
  probe::drawTextAt(row++, 1, line, 15);
}

void showLauncherTexts() {
  auto restart = reinterpret_cast<const char*>(launcher::launcherCall(launcher::LauncherFunction::GetRestartText));
  show(std::string("restart text: ") + (restart ? restart : "(none)"));
  show("handoff end: " + std::to_string(launcher::launcherCall(launcher::LauncherFunction::GetHandoffEnd)));
  auto record = reinterpret_cast<const std::uint8_t*>(launcher::launcherCall(launcher::LauncherFunction::GetLauncherRecord));
  if (!record) {
    show("launcher record: (none)");
    return;
  }
  std::string folder(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 64));
  show("launcher folder: " + folder + " drive: " + std::to_string(record[64] | record[65] << 8));
}

void showArguments(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) show("arg " + std::to_string(i) + ": " + argv[i]);
}

int launch(int argc, char** argv) {
  int exitCode = 128;
  for (int i = 2; i < argc; ++i) {
    std::string_view option = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "ikprobe launch: %s needs a value\n", argv[i]);
      return 2;
    }
    const char* value = argv[++i];
    auto text = reinterpret_cast<std::uintptr_t>(value);
    if (option == "--program") launcher::launcherCall(launcher::LauncherFunction::SetProgram, text);
    else if (option == "--tail") launcher::launcherCall(launcher::LauncherFunction::SetCommandTail, text);
    else if (option == "--restart") launcher::launcherCall(launcher::LauncherFunction::SetRestartText, text);
    else if (option == "--exit") exitCode = std::atoi(value);
    else {
      std::fprintf(stderr, "ikprobe launch: unknown option %s\n", argv[i - 1]);
      return 2;
    }
  }
  showLauncherTexts();
  std::fflush(stdout);
  return exitCode;
}

int memory(char** argv) {
  constexpr std::uint32_t kBlock = 16384;
  dos::initDrives();
  const char* vector[] = {argv[0], nullptr};
  globalParseSwitches(1, vector);
  globalInit();
  const MemoryControlBlock& mcb = globalControlBlock();
  std::vector<Handle> blocks;
  for (std::uint32_t total = 0; total < mcb.pools[static_cast<int>(Pool::Con)].total + 256 * 1024; total += kBlock) {
    const Handle h = globalAlloc(0, kBlock);
    if (h == kNoHandle) break;
    blocks.push_back(h);
    globalFill(h, static_cast<std::uint8_t>(blocks.size()));
  }
  int inSwapFile = 0;
  for (const Handle h : blocks) inSwapFile += (globalEntry(h)->flags & kMemTypeMask) == kMemVir ? 1 : 0;
  int kept = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const std::uint8_t*>(globalLock(blocks[i]));
    bool same = bytes != nullptr;
    for (std::uint32_t b = 0; same && b < kBlock; ++b) same = bytes[b] == static_cast<std::uint8_t>(i + 1);
    kept += same ? 1 : 0;
    globalUnlock(blocks[i]);
  }
  std::printf("conventional %u, swap %u\n", mcb.pools[static_cast<int>(Pool::Con)].total,
              mcb.pools[static_cast<int>(Pool::Vir)].total);
  std::printf("blocks %zu, in the swap file %d, read back %d\n", blocks.size(), inSwapFile, kept);
  std::printf("swap file %s\nT: %s\n", mcb.swapPath, dos::hostPathOf("T:\\").c_str());
  globalShutdown();
  return 0;
}

bool needVideo() {
  if (videoDriverPresent()) return true;
  std::fprintf(stderr, "ikprobe: the machine has no video driver\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!host::attachMachine(error)) {
    std::fprintf(stderr, "ikprobe: %s\n", error.c_str());
    return host::kExitMachineError;
  }
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "draw" || mode == "echo") {
    if (!needVideo()) return host::kExitMachineError;
    if (mode == "draw") probe::runDraw();
    else probe::runEcho();
    return 0;
  }
  if (mode == "launch") return launch(argc, argv);
  if (mode == "restart-text") {
    showLauncherTexts();
    return 0;
  }
  if (mode == "memory") return memory(argv);
  if (mode == "args") {
    showArguments(argc, argv);
    return 0;
  }
  if (mode.starts_with("@")) {
    showLauncherTexts();
    showArguments(argc, argv);
    return 0;
  }
  std::fprintf(stderr, "usage: ikprobe draw | echo | launch [--program P] [--tail T] [--restart R] [--exit N] | "
                       "restart-text | args [ARGS...] | memory\n");
  return 2;
}
