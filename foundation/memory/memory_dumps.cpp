// The memory manager's dumps to the debug channel. Far pointers are shown as SSSS:OOOO made from the
// emulated addresses, so a dump reads the same on every run.
#include <cstdio>

#include "foundation/debug/debug.h"
#include "foundation/memory/backends.h"
#include "foundation/memory/memory_state.h"

namespace {

constexpr int kHandlesPerPage = 20;
const char* const kHandleHeading = "Handle Assignments as follows:";

// The far pointer a block's raw address stands for: CON addresses are normalised pointers.
std::uint32_t rawPointer(const HandleEntry& e) {
  return typeOf(e) == kMemCon ? farPointerOf(e.address) : e.address;
}

const char* typeName(std::uint8_t type) {
  switch (type) {
    case kMemCon: return "CON";
    case kMemExp: return "EXP";
    case kMemExt: return "EXT";
    case kMemVir: return "VIR";
    default: return "???";
  }
}

std::uint16_t checksum(const HandleEntry& e) {
  const std::uint8_t* bytes = conPointer(e.address);
  std::uint16_t sum = 0;
  for (std::uint32_t i = 0; i < e.length; ++i) sum = static_cast<std::uint16_t>(sum + bytes[i]);
  return sum;
}

}  // namespace

void globalDumpHandles() {
  const bool monitor = getDebugLevel() == kDebugMonitor;
  if (monitor)
    debugClearScreen();
  else
    debugWrite(kHandleHeading);
  int lines = 0;
  for (Handle h = 1; h <= kHandleCount; ++h) {
    const HandleEntry& e = entryOf(h);
    if (e.length == 0) continue;
    if (monitor && lines > 0 && lines % kHandlesPerPage == 0) {
      debugWaitKey();
      debugClearScreen();
      debugWrite(kHandleHeading);
      debugBlankLines(1);
    }
    const std::uint32_t raw = rawPointer(e);
    char type[16];
    std::snprintf(type, sizeof type, "%s%s", typeName(typeOf(e)), isLocked(e) ? " LOCKED" : "");
    char extra[24] = "";
    if (isUsed(e) && typeOf(e) == kMemCon) std::snprintf(extra, sizeof extra, " checksum=%04x", checksum(e));
    debugPrintf("%3d %04X:%04X (%6ld) %8ld %s %s%s", h, getPointerSegment(raw), getPointerOffset(raw),
                static_cast<long>(toLinearAddress(raw)), static_cast<long>(e.length), isUsed(e) ? "USED" : "FREE",
                type, extra);
    ++lines;
  }
  debugBlankLines(1);
}

void globalDumpUsage() {
  const bool monitor = getDebugLevel() == kDebugMonitor;
  if (monitor) debugClearScreen();
  const MemoryControlBlock& mcb = gMemory.mcb;
  auto poolLine = [](const char* name, const MemoryPool& pool, std::uint32_t pointer) {
    debugPrintf("%s:  %8ld %8ld   %04X:%04X", name, static_cast<long>(pool.total), static_cast<long>(pool.used),
                getPointerSegment(pointer), getPointerOffset(pointer));
  };
  debugBlankLines(1);
  debugWrite("Memory Usage Table");
  debugBlankLines(1);
  debugWrite("                 Length    Alloc   Ptr");
  poolLine("Conventional", mcb.pools[0], farPointerOf(mcb.pools[0].base));
  poolLine("Expanded    ", mcb.pools[1], farPointerOf(mcb.pools[1].base));
  poolLine("Extended    ", mcb.pools[2], mcb.pools[2].base);
  const MemoryPool& vir = mcb.pools[3];
  debugPrintf("Virtual     :  %8ld %8ld   %9d %s", static_cast<long>(vir.total), static_cast<long>(vir.used),
              vir.total != 0 ? mcb.emsOrSwapHandle : 0, vir.total != 0 ? mcb.swapPath : "");
  if (isXmsPresent()) debugWrite("XMS         :                      FFFF:0010");
  debugBlankLines(1);
  if (monitor) debugWaitKey();
}
