// Start-up and shut-down of the memory manager, the memory switches and the handlers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "foundation/memory/backends.h"
#include "foundation/memory/memory_state.h"

namespace {

constexpr std::uint32_t kSwapFolderLength = 80;

void resetControlBlock() {
  MemoryControlBlock& mcb = gMemory.mcb;
  mcb = MemoryControlBlock{};
  mcb.handleCount = kHandleCount;
  mcb.firstEntry = &gMemory.entries[1];
  mcb.slotCount = kFrameSlots;
  std::fill(std::begin(mcb.slotMap), std::end(mcb.slotMap), kSlotFree);
  std::memcpy(mcb.emsDeviceName, "EMMXXXX0", 9);
  mcb.bytesPerKB = 1024;
  std::memcpy(mcb.vdiskName, "VDISK", 6);
}

}  // namespace

void globalParseSwitches(int count, const char* const* vector) {
  std::memset(gMemory.swapFolder, 0, sizeof gMemory.swapFolder);
  std::fill(std::begin(gMemory.switches), std::end(gMemory.switches), std::uint8_t{1});
  if (count > 0 && vector[0] != nullptr) {
    const char* program = vector[0];
    const char* last = std::strrchr(program, '/');
    if (const char* backslash = std::strrchr(program, '\\'); backslash != nullptr && backslash > last) last = backslash;
    const std::size_t length = last != nullptr ? static_cast<std::size_t>(last - program) : 0;
    std::memcpy(gMemory.swapFolder, program, std::min<std::size_t>(length, kSwapFolderLength));
  }
  globalSetSwapDir();
  for (int i = 1; i < count; ++i) {
    const char* argument = vector[i];
    if (argument == nullptr || argument[0] != '-' || argument[1] == 0) continue;
    const int on = argument[2] == '0' ? 0 : 1;
    switch (std::toupper(static_cast<unsigned char>(argument[1]))) {
      case 'C': gMemory.switches[0] = static_cast<std::uint8_t>(on); break;
      case 'E': gMemory.switches[1] = static_cast<std::uint8_t>(on); break;
      case 'X': gMemory.switches[2] = static_cast<std::uint8_t>(on); break;
      case 'V': gMemory.switches[3] = static_cast<std::uint8_t>(on); break;
      default: break;
    }
  }
}

void globalInit() {
  if (gMemory.initialised) globalShutdown();
  resetControlBlock();
  gMemory.reorgFlag = 0;
  gMemory.idleToggle = 0;
  std::fill(std::begin(gMemory.slotMappedAt), std::end(gMemory.slotMappedAt), 0u);
  std::fill(std::begin(gMemory.driverShows), std::end(gMemory.driverShows), -2);
  std::fill(std::begin(gMemory.slotLocks), std::end(gMemory.slotLocks), std::uint16_t{0});
  if (gMemory.switches[0] != 0) allocDosPool();
  if (gMemory.switches[1] != 0) initEms();
  if (gMemory.switches[2] != 0) initExtended();
  if (isXmsPresent()) xmsEnableA20();
  if (gMemory.switches[3] != 0 && poolOf(kMemExp).total + poolOf(kMemExt).total == 0) globalCreateSwapFile();

  std::fill(std::begin(gMemory.entries), std::end(gMemory.entries), HandleEntry{});
  gMemory.entries[1] = HandleEntry{kEntryFree, kMemCon, poolOf(kMemCon).total, poolOf(kMemCon).base};
  Handle next = 2;
  for (std::uint8_t type : {kMemExp, kMemExt, kMemVir}) {
    if (poolOf(type).total == 0) continue;
    gMemory.entries[next++] = HandleEntry{kEntryFree, type, poolOf(type).total, 0};
  }
  gMemory.initialised = true;
  ++gMemory.starts;
}

void globalShutdown() {
  if (!gMemory.initialised) return;
  if (isXmsPresent()) xmsDisableA20();
  freeDosPool();
  emsFree();
  extFree();
  globalDeleteSwapFile();
  std::fill(std::begin(gMemory.entries), std::end(gMemory.entries), HandleEntry{});
  gMemory.initialised = false;
}

std::uint32_t globalStartCount() { return gMemory.starts; }

void globalSetFatalHandler(FatalHandler handler) { gMemory.fatal = handler != nullptr ? handler : noFatalHandler; }

FailureHandler globalSetFailureHandler(FailureHandler handler) {
  const FailureHandler previous = gMemory.failure;
  gMemory.failure = handler != nullptr ? handler : noFailureHandler;
  return previous;
}
