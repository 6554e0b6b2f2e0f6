// Opening the pools on emulated machines.
#include <fcntl.h>

#include "platform/memory/ems.h"
#include "tests/memory/memory_fixture.h"

using namespace memtest;

namespace {

struct MachineCase {
  const char* name;
  memory::MachineMemory machine;
  std::uint32_t expTotal;
  std::uint32_t extTotal;
  std::uint32_t extBase;
  bool hma;
};

memory::MachineMemory emsVersion32() {
  auto m = withEms(256, 1024);
  m.emsVersion = 0x32;
  return m;
}

memory::MachineMemory badFrame() {
  auto m = withEms(256, 1024);
  m.emsBadFrame = true;
  return m;
}

memory::MachineMemory cpu8086WithXms() {
  auto m = withXms(256, 2048);
  m.cpuType = 0x86;
  return m;
}

memory::MachineMemory xmsRefusingHma() {
  auto m = withXms(256, 2048);
  m.xmsGrantsHma = false;
  return m;
}

class OpenPools : public MemoryTest, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(OpenPools, GiveTheExpectedPools) {
  const MachineCase& c = GetParam();
  start(c.machine);
  EXPECT_EQ(pool(Pool::Con).total, 256u * 1024 - 8192);
  EXPECT_EQ(pool(Pool::Exp).total, c.expTotal);
  EXPECT_EQ(pool(Pool::Ext).total, c.extTotal);
  if (c.extTotal != 0) {
    EXPECT_EQ(pool(Pool::Ext).base, c.extBase);
  }
  EXPECT_EQ(isHmaObtained(), c.hma);
  EXPECT_EQ(checkInvariants(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Machines, OpenPools,
    ::testing::Values(MachineCase{"NoEmsDriver", conOnly(256), 0, 0, 0, false},
                      MachineCase{"Ems40", withEms(256, 1024), 1024 * 1024, 0, 0, false},
                      MachineCase{"Ems32", emsVersion32(), 0, 0, 0, false},
                      MachineCase{"BadPageFrame", badFrame(), 0, 0, 0, false},
                      MachineCase{"XmsWithHma", withXms(256, 2048), 0, (2048 - 64) * 1024, 0x110000, true},
                      MachineCase{"Cpu8086", cpu8086WithXms(), 0, 0, 0, false},
                      MachineCase{"XmsRefusesHma", xmsRefusingHma(), 0, 2048 * 1024, 0x100000, false},
                      MachineCase{"BiosExtended", withBiosExtended(256, 2048, 0), 0, 2048 * 1024, 0x100000, false},
                      MachineCase{"Vdisk384", withBiosExtended(256, 2048, 384), 0, 1664 * 1024, 0x160000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryTest, ConventionalPoolHasANonZeroBaseBelow640KB) {
  start(conOnly(256));
  EXPECT_EQ(pool(Pool::Con).base + pool(Pool::Con).total + 8192, 0xA0000u);
  const HandleEntry* first = globalEntry(1);
  EXPECT_EQ(first->flags & kMemTypeMask, kMemCon);
  EXPECT_EQ(first->address, pool(Pool::Con).base);
}

struct SwapCase {
  std::int64_t diskFree;
  std::uint32_t total;
};

class SwapSize : public MemoryTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapSize, FollowsTheFreeDiskSpace) {
  start(withSwap(256, GetParam().diskFree));
  EXPECT_EQ(pool(Pool::Vir).total, GetParam().total);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SwapSize,
                         ::testing::Values(SwapCase{131072, 0}, SwapCase{200 * 1024, 172032},
                                           SwapCase{1048576, 262144}, SwapCase{1048577, 524288},
                                           SwapCase{600 * 1024, 262144}));

TEST_F(MemoryTest, SwapFileIsPrivateUnlinkedAndOnlyWithoutOtherPools) {
  start(withSwap(256, 4 << 20));
  const int fd = globalControlBlock().emsOrSwapHandle;
  struct stat info {};
  ASSERT_EQ(fstat(fd, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_nlink, 0u);  // unlinked at once: nothing to leave behind
  EXPECT_TRUE(strayFiles().empty());
  const std::string path = globalControlBlock().swapPath;
  EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".$$$");
  globalShutdown();
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed

  auto withEmsToo = withSwap(256, 4 << 20);
  withEmsToo.emsKB = 256;
  start(withEmsToo);
  EXPECT_EQ(pool(Pool::Vir).total, 0u);
}

TEST_F(MemoryTest, SwapFolderIsTheProgramFolderWithoutTmpAndTheFileGrowsAsBlocksArePlaced) {
  unsetenv("TMP");
  memory::setMachineMemory(withSwap(256, 4 << 20));
  const std::string program = folder + "/IK.LYT";
  const char* argv[] = {program.c_str()};
  globalParseSwitches(1, argv);
  globalInit();
  EXPECT_EQ(std::string(globalControlBlock().swapPath).rfind(folder + "/", 0), 0u);
  const int fd = globalControlBlock().emsOrSwapHandle;
  globalAlloc(kMemVir, 1000);
  const Handle second = globalAlloc(kMemVir, 3000);
  struct stat info {};
  ASSERT_EQ(fstat(fd, &info), 0);
  EXPECT_EQ(info.st_size, static_cast<off_t>(globalRawAddress(second) + 3000));
}

TEST_F(MemoryTest, SwitchesTurnPoolsOff) {
  auto machine = withEms(256, 1024);
  machine.xmsDriver = true;
  machine.extendedKB = 1024;
  machine.diskFree = 4 << 20;
  start(machine, {"-e0", "-X0"});
  EXPECT_EQ(pool(Pool::Exp).total, 0u);
  EXPECT_EQ(pool(Pool::Ext).total, 0u);
  EXPECT_EQ(pool(Pool::Vir).total, 524288u);  // with neither, the swap file is made
  start(machine, {"-C0", "-V0", "-E1", "somefile.ikd"});
  EXPECT_EQ(pool(Pool::Con).total, 0u);
  EXPECT_EQ(pool(Pool::Vir).total, 0u);
  EXPECT_EQ(pool(Pool::Exp).total, 1024u * 1024);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, HighMemoryAreaIsUsableWhileGranted) {
  start(withXms(256, 1024));
  std::uint8_t* hma = hmaAddress();
  ASSERT_NE(hma, nullptr);
  hma[0] = 1;
  hma[65519] = 2;
  globalShutdown();
  EXPECT_EQ(hmaAddress(), nullptr);
}

// Several slots mapped in one driver call: a run shows its consecutive pages, a page in two slots is one
// page, and a call with one bad pair changes no slot.
TEST_F(MemoryTest, MappingSeveralPagesAtOnceShowsEachPageOrChangesNothing) {
  auto machine = withEms(256, 512);
  machine.faultUnmappedSlots = true;
  start(machine);
  const std::uint16_t handle = globalControlBlock().emsOrSwapHandle;
  std::uint8_t* frame = memory::pageFrame();
  const memory::EmsPagePair run[] = {{5, 0}, {6, 1}, {7, 2}, {6, 3}};
  ASSERT_EQ(memory::emsMapPages(run, handle), 0);
  for (int slot = 0; slot < 3; ++slot) frame[slot * 16384] = static_cast<std::uint8_t>(50 + slot);
  EXPECT_EQ(frame[3 * 16384], 51);  // slot 3 shows page 6 too
  const memory::EmsPagePair shifted[] = {{6, 0}, {7, 1}};
  ASSERT_EQ(memory::emsMapPages(shifted, handle), 0);
  EXPECT_EQ(frame[0], 51);
  EXPECT_EQ(frame[16384], 52);
  const memory::EmsPagePair badPage[] = {{5, 0}, {999, 1}};
  const memory::EmsPagePair badSlot[] = {{5, 0}, {5, 4}};
  EXPECT_EQ(memory::emsMapPages(badPage, handle), memory::kEmsLogicalPageRange);
  EXPECT_EQ(memory::emsMapPages(badSlot, handle), memory::kEmsPhysicalPageRange);
  EXPECT_EQ(frame[0], 51);
  const memory::EmsPagePair unmap[] = {{memory::kUnmapPage, 2}};
  ASSERT_EQ(memory::emsMapPages(unmap, handle), 0);
  EXPECT_EQ(frame[3 * 16384], 51);
  EXPECT_DEATH(frame[2 * 16384] = 1, "");
}

}  // namespace
