// The fatal handler's codes, by fault injection under the swap file and by conventional memory that
// is all taken.
#include <algorithm>

#include "tests/memory/memory_fixture.h"

using namespace memtest;

namespace {

// Takes every byte of conventional memory with one locked block.
void fillConventional() {
  const Handle all = globalAlloc(kMemCon, pool(Pool::Con).total - pool(Pool::Con).used);
  ASSERT_NE(all, kNoHandle);
  globalLock(all);
}

// A block of 4000 bytes of 5Ah that lives in the swap file.
Handle filledSwapBlock() {
  const Handle block = globalAlloc(kMemVir, 4000);
  auto* bytes = static_cast<std::uint8_t*>(globalLock(block));
  if (bytes == nullptr) return block;
  std::fill(bytes, bytes + 4000, std::uint8_t{0x5A});
  globalUnlock(block);
  globalReorg(4096);
  return block;
}

enum class Fault { Seek, Read, Write, DiskFull };

struct SwapFaultCase {
  const char* name;
  Fault fault;
  bool duringLock;  // else while the block is placed
  int code;
};

class SwapFaults : public MemoryTest, public ::testing::WithParamInterface<SwapFaultCase> {};

TEST_P(SwapFaults, ReachTheFatalHandlerWithTheirCode) {
  const SwapFaultCase& c = GetParam();
  start(withSwap(256, 4 << 20));
  const Handle placed = c.duringLock ? filledSwapBlock() : kNoHandle;
  const std::int64_t disk = c.fault == Fault::DiskFull ? 3999 : 4 << 20;
  memory::setSwapDisk(disk, c.fault == Fault::Seek, c.fault == Fault::Read, c.fault == Fault::Write);
  if (c.duringLock) {
    // The default handler returns; the lock fails and the block stays in the swap file, unlocked.
    EXPECT_EQ(globalLock(placed), nullptr);
    EXPECT_EQ(globalFlags(placed), kMemVir);
  } else {
    globalAlloc(kMemVir, 4000);
  }
  memory::setSwapDisk(4 << 20, false, false, false);
  ASSERT_FALSE(fatalCodes.empty());
  EXPECT_EQ(fatalCodes[0], c.code);
  if (!c.duringLock) return;
  // Once the file reads again, the block's bytes are all there.
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(placed));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::count(bytes, bytes + 4000, std::uint8_t{0x5A}), 4000);
  EXPECT_EQ(checkInvariants(), "");
}

INSTANTIATE_TEST_SUITE_P(Codes, SwapFaults,
                         ::testing::Values(SwapFaultCase{"SeekPlacing", Fault::Seek, false, kFatalSwapSeek},
                                           SwapFaultCase{"WritePlacing", Fault::Write, false, kFatalSwapWrite},
                                           SwapFaultCase{"DiskFull", Fault::DiskFull, false, kFatalDiskFull},
                                           SwapFaultCase{"SeekLocking", Fault::Seek, true, kFatalSwapSeek},
                                           SwapFaultCase{"ReadLocking", Fault::Read, true, kFatalSwapRead}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryTest, ReorgToTheSwapFileReportsWriteFaults) {
  start(withSwap(256, 4 << 20));
  globalAlloc(kMemCon, 1000);
  memory::setSwapDisk(4 << 20, false, false, true);
  globalReorg(4096);
  memory::setSwapDisk(4 << 20, false, false, false);
  // Placing the block in the swap file and copying it there both fail.
  EXPECT_EQ(fatalCodes, (std::vector<int>{kFatalSwapWrite, kFatalSwapWrite}));
}

struct NoRoomCase {
  const char* name;
  memory::MachineMemory machine;
  std::uint8_t type;
  int code;
};

class NoConventionalRoom : public MemoryTest, public ::testing::WithParamInterface<NoRoomCase> {};

TEST_P(NoConventionalRoom, LockFailsWithItsCode) {
  const NoRoomCase& c = GetParam();
  start(c.machine);
  std::vector<Handle> mapped;
  if (c.type == kMemExp)  // four one-page blocks take every slot of the page frame
    for (int i = 0; i < 4; ++i) {
      mapped.push_back(globalAlloc(kMemExp, 16000));
      globalAlloc(kMemExp, 384);
      globalLock(mapped.back());
    }
  const Handle block = globalAlloc(c.type, 4000);
  ASSERT_EQ(globalFlags(block) & kMemTypeMask, c.type);
  fillConventional();
  EXPECT_EQ(globalLock(block), nullptr);
  EXPECT_EQ(fatalCodes, std::vector<int>{c.code});
  EXPECT_EQ(globalFlags(block), c.type);  // unchanged, unlocked
  EXPECT_EQ(checkInvariants(), "");
}

INSTANTIATE_TEST_SUITE_P(Codes, NoConventionalRoom,
                         ::testing::Values(NoRoomCase{"Expanded", withEms(64, 256), kMemExp, kFatalNoConForExp},
                                           NoRoomCase{"Extended", withXms(64, 1024), kMemExt, kFatalNoConForExt},
                                           NoRoomCase{"Virtual", withSwap(64, 4 << 20), kMemVir, kFatalNoConForVir}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
