// The handle and usage dumps, as they reach the debug channel.
#include <cstring>

#include "platform/bios/bios.h"
#include "platform/host/machine.h"

#include "tests/memory/memory_fixture.h"

using namespace memtest;

namespace {

TEST_F(MemoryTest, HandleDumpListsEveryEntryWithAddressesAndChecksums) {
  start(conOnly(256));  // the pool starts at linear 60000h
  const Handle h = globalAlloc(0, 20);
  std::memcpy(globalLock(h), "ABCDEFGHIJKLMNOPQRST", 20);
  clearDebug();
  globalDumpHandles();
  globalUnlock(h);
  globalDumpHandles();
  EXPECT_EQ(debugLines(), (std::vector<std::string>{
                              "Handle Assignments as follows:",
                              "  1 6000:0000 (393216)       20 USED CON LOCKED checksum=05d2",
                              "  2 6000:0014 (393236)   253932 FREE CON",
                              "",
                              "Handle Assignments as follows:",
                              "  1 6000:0000 (393216)       20 USED CON checksum=05d2",
                              "  2 6000:0014 (393236)   253932 FREE CON",
                              ""}));
}

TEST_F(MemoryTest, UsageDumpShowsEveryPool) {
  auto machine = withXms(256, 1024);
  machine.emsKB = 512;
  start(machine);
  globalAlloc(kMemCon, 20);
  clearDebug();
  globalDumpUsage();
  EXPECT_EQ(debugLines(), (std::vector<std::string>{
                              "",
                              "Memory Usage Table",
                              "",
                              "                 Length    Alloc   Ptr",
                              "Conventional:    253952       20   6000:0000",
                              "Expanded    :    524288        0   E000:0000",
                              "Extended    :    983040        0   0011:0000",
                              "Virtual     :         0        0           0 ",
                              "XMS         :                      FFFF:0010",
                              ""}));
}

TEST_F(MemoryTest, SwapFileShowsInTheUsageDump) {
  start(withSwap(256, 4 << 20));
  globalDumpUsage();
  const std::string expected = "Virtual     :    524288        0   " +
                               std::string(9 - std::to_string(globalControlBlock().emsOrSwapHandle).size(), ' ') +
                               std::to_string(globalControlBlock().emsOrSwapHandle) + " " + globalControlBlock().swapPath;
  EXPECT_TRUE(debugHas(expected)) << expected;
}

TEST_F(MemoryTest, OnTheMonitorDiagnosticsBeepAndAHeadlessRunIsNotHeldUp) {
  std::string error;
  ASSERT_GE(host::createMachine(host::MachineOptions{}, error), 0) << error;
  host::machine()->script.headless = 1;
  setenv("PDEBUG", "MONO", 1);
  debugInit();
  start(conOnly(256));
  const std::uint32_t beeps = bios::beepCount();
  globalFree(1025);
  EXPECT_EQ(bios::beepCount(), beeps + 1);
  std::string row;
  for (std::uint16_t cell : host::machine()->launcher.monitor[0]) row += static_cast<char>(cell & 0xFF);
  EXPECT_EQ(row.rfind("Attempting to free a bogus Handle 1025", 0), 0u) << row;
  unsetenv("PDEBUG");
  debugInit();
  host::detachMachine();
}

TEST_F(MemoryTest, AnUnmappedSlotFaultsWhenFaultingIsOn) {
  auto machine = withEms(256, 512);
  machine.faultUnmappedSlots = true;
  start(machine);
  const Handle h = globalAlloc(kMemExp, 100);
  auto* p = static_cast<volatile std::uint8_t*>(globalLock(h));
  p[0] = 1;
  globalUnlock(h);
  EXPECT_DEATH(p[0] = 2, "");
}

}  // namespace
