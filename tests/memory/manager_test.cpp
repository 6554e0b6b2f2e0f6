// Allocation, freeing, locking, resizing and their diagnostic lines.
#include <cstring>

#include "tests/memory/memory_fixture.h"

using namespace memtest;

namespace {

// 48 KB of conventional memory leaves a pool of 40960 bytes.
constexpr std::uint32_t kSmallPool = 40960;

TEST_F(MemoryTest, ZeroSizeFailsWithItsLinesAndOddSizesRoundUp) {
  start(conOnly(256));
  EXPECT_EQ(globalAlloc(0, 0), kNoHandle);
  EXPECT_TRUE(debugHas("globalAlloc failed, (NULL) length requested"));
  EXPECT_TRUE(debugHas("globalAlloc: failure for allocation of 0 bytes memType=f0"));
  EXPECT_TRUE(debugHas("Failure on allocation of 0 bytes"));
  const Handle odd = globalAlloc(0, 33);
  EXPECT_EQ(globalSize(odd), 34u);
  ASSERT_EQ(globalReAlloc(odd, 21), 1);  // shrinking keeps blocks even too
  EXPECT_EQ(globalSize(odd), 22u);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, BestFitTakesTheLowestHandleOnATie) {
  start(conOnly(256));
  const Handle a = globalAlloc(0, 100);
  globalAlloc(0, 50);
  const Handle b = globalAlloc(0, 100);
  globalAlloc(0, 50);
  globalFree(b);
  globalFree(a);
  EXPECT_EQ(globalAlloc(0, 100), a);
  EXPECT_EQ(globalAlloc(0, 98), b);  // the smaller of the remaining fits beats the large rest
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, ARequestBeyondAllFreeMemoryFailsWithoutPasses) {
  start(conOnly(256));
  EXPECT_EQ(globalAlloc(0, pool(Pool::Con).total + 2), kNoHandle);
  EXPECT_FALSE(debugHas("Pass 1, compacting memory"));
}

TEST_F(MemoryTest, CompactionPassMakesRoomAndKeepsContents) {
  start(conOnly(48));
  std::vector<Handle> blocks;
  for (int i = 0; i < 20; ++i) blocks.push_back(globalAlloc(0, 2048));
  std::vector<std::vector<std::uint8_t>> kept;
  globalDeferCompaction(1);
  for (int i = 0; i < 20; i += 2) globalFree(blocks[i]);
  globalDeferCompaction(0);
  for (int i = 1; i < 20; i += 2) kept.push_back(writePattern(blocks[i], i));
  const Handle big = globalAlloc(0, 10 * 2048);
  ASSERT_NE(big, kNoHandle);
  EXPECT_TRUE(debugHas("Pass 1, compacting memory"));
  EXPECT_FALSE(debugHas("Pass 2, reorging memory"));
  for (int i = 1, k = 0; i < 20; i += 2, ++k) EXPECT_EQ(readBytes(blocks[i]), kept[k]);
  EXPECT_EQ(checkInvariants(), "");
}

std::vector<int> agentCalls;

TEST_F(MemoryTest, AllPassesRunBeforeFailingAndAgentsGoByPriority) {
  start(conOnly(48));
  agentCalls.clear();
  globalAddCleanupAgent([] { agentCalls.push_back(1); }, 1);
  globalAddCleanupAgent([] { agentCalls.push_back(4); }, 4);
  globalAddCleanupAgent([] { agentCalls.push_back(2); }, 2);
  globalAddCleanupAgent([] { agentCalls.push_back(3); }, 4);
  globalAddCleanupAgent([] { agentCalls.push_back(5); }, 3);  // a fifth is ignored
  std::vector<Handle> blocks;
  for (int i = 0; i < 20; ++i) blocks.push_back(globalAlloc(0, 2048));
  globalDeferCompaction(1);
  for (int i = 0; i < 20; i += 2) globalFree(blocks[i]);
  globalDeferCompaction(0);
  for (int i = 1; i < 20; i += 2) globalLock(blocks[i]);
  clearDebug();
  EXPECT_EQ(globalAlloc(kMemCon, 4096), kNoHandle);
  EXPECT_EQ(debugLines()[0], "Pass 1, compacting memory");
  EXPECT_TRUE(debugHas("Pass 2, reorging memory"));
  EXPECT_TRUE(debugHas("Pass 3, calling cleanup-Agents"));
  EXPECT_TRUE(debugHas("globalAlloc: failure for allocation of 4096 bytes memType=10"));
  EXPECT_EQ(agentCalls, (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(MemoryTest, BadFreesWriteTheirLineAndChangeNothing) {
  start(conOnly(256));
  const Handle used = globalAlloc(0, 64);
  const Handle locked = globalAlloc(0, 64);
  globalLock(locked);
  const Handle freed = globalAlloc(0, 64);
  globalFree(freed);
  const HandleEntry before[3] = {*globalEntry(used), *globalEntry(locked), *globalEntry(freed)};
  clearDebug();
  globalFree(0);
  EXPECT_TRUE(debugLines().empty());
  globalFree(1025);
  globalFree(freed);
  globalFree(locked);
  EXPECT_EQ(debugLines(), (std::vector<std::string>{"Attempting to free a bogus Handle 1025",
                                                    "Attempting to free a free Handle " + std::to_string(freed),
                                                    "Attempting to free a locked Handle " + std::to_string(locked)}));
  EXPECT_EQ(std::memcmp(&before[1], globalEntry(locked), sizeof(HandleEntry)), 0);
  EXPECT_EQ(std::memcmp(&before[2], globalEntry(freed), sizeof(HandleEntry)), 0);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, LockingTwiceGivesTheSameAddressAndOneUnlockEndsIt) {
  start(conOnly(256));
  const Handle h = globalAlloc(0, 20);
  void* first = globalLock(h);
  std::memcpy(first, "ABCDEFGHIJKLMNOPQRST", 20);
  clearDebug();
  EXPECT_EQ(globalLock(h), first);
  auto lines = debugLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Attempting to lock a Locked Handle " + std::to_string(h));
  EXPECT_EQ(lines[1].substr(0, 7), "0000 - ");  // the block is dumped
  globalUnlock(h);
  EXPECT_EQ(globalFlags(h) & kMemLocked, 0);
}

TEST_F(MemoryTest, LockRefusesNullUnusedAndEmptyHandles) {
  start(conOnly(256));
  EXPECT_EQ(globalLock(0), nullptr);
  EXPECT_EQ(globalLock(500), nullptr);
  EXPECT_EQ(debugLines(), (std::vector<std::string>{"Null (0) Handle passed to globalLock",
                                                    "Attempting to lock unused handle 500"}));
}

TEST_F(MemoryTest, EveryOperationRangeChecksItsHandle) {
  start(conOnly(256));
  const Handle h = globalAlloc(0, 64);
  const HandleEntry before = *globalEntry(h);
  for (Handle bogus : {Handle{0}, Handle{1025}, Handle{0xFFFF}}) {
    EXPECT_EQ(globalSize(bogus), 0u);
    EXPECT_EQ(globalFlags(bogus), 0);
    EXPECT_EQ(globalEntry(bogus), nullptr);
    EXPECT_EQ(globalRawAddress(bogus), 0u);
    EXPECT_EQ(GlobalAddr(bogus), nullptr);
    EXPECT_EQ(globalReAlloc(bogus, 10), 0);
    EXPECT_EQ(globalDuplicate(bogus), kNoHandle);
    globalUnlock(bogus);
    globalFill(bogus, 0xFF);
    globalSwapEntries(h, bogus);
    globalUnlockFree(bogus);
  }
  EXPECT_EQ(std::memcmp(&before, globalEntry(h), sizeof(HandleEntry)), 0);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, ReAllocRefusesFreeAndLockedHandles) {
  start(conOnly(256));
  const Handle h = globalAlloc(0, 64);
  const Handle freed = globalAlloc(0, 64);
  globalFree(freed);
  globalLock(h);
  clearDebug();
  EXPECT_EQ(globalReAlloc(h, 128), 0);
  EXPECT_EQ(globalReAlloc(freed, 32), 0);
  EXPECT_EQ(debugLines(), (std::vector<std::string>{"Attempting to ReAlloc a Locked Handle " + std::to_string(h),
                                                    "Attempting to ReAlloc a free Handle " + std::to_string(freed)}));
  EXPECT_EQ(globalSize(h), 64u);
  EXPECT_EQ(globalSize(freed), 64u);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, ReAllocKeepsContentsBothWays) {
  start(conOnly(256));
  const Handle h = globalAlloc(0, 1000);
  const auto bytes = writePattern(h, 3);
  ASSERT_EQ(globalReAlloc(h, 5000), 1);
  EXPECT_EQ(globalSize(h), 5000u);
  auto grown = readBytes(h);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), grown.begin()));
  ASSERT_EQ(globalReAlloc(h, 300), 1);
  EXPECT_EQ(readBytes(h), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 300));
  EXPECT_EQ(pool(Pool::Con).used, 300u);
  EXPECT_EQ(checkInvariants(), "");
}

// Growing into the space above: free pieces there are merged, a small unlocked block moves up out of
// the way with its contents, and a locked one makes the growth take a copy elsewhere.
TEST_F(MemoryTest, GrowingTakesTheSpaceAboveInPlace) {
  enum class Above { FreePieces, SmallBlock, LockedBlock };
  for (Above above : {Above::FreePieces, Above::SmallBlock, Above::LockedBlock}) {
    start(conOnly(256));
    const Handle grown = globalAlloc(0, 20000);
    const Handle other = globalAlloc(0, 3000);
    const Handle after = globalAlloc(0, 1000);
    const auto grownBytes = writePattern(grown, 1), otherBytes = writePattern(other, 2);
    if (above == Above::FreePieces) globalFree(other);  // with the rest: two free blocks above
    if (above == Above::LockedBlock) globalLock(other);
    globalFree(after);
    const std::uint32_t address = globalRawAddress(grown);
    ASSERT_EQ(globalReAlloc(grown, 24000), 1);
    EXPECT_EQ(globalSize(grown), 24000u);
    EXPECT_EQ(globalRawAddress(grown) == address, above != Above::LockedBlock);
    const auto bytes = readBytes(grown);
    EXPECT_TRUE(std::equal(grownBytes.begin(), grownBytes.end(), bytes.begin()));
    if (above == Above::LockedBlock) globalUnlock(other);
    if (above != Above::FreePieces) {
      EXPECT_EQ(readBytes(other), otherBytes);
    }
    EXPECT_EQ(pool(Pool::Con).used, 24000u + (above == Above::FreePieces ? 0 : 3000));
    EXPECT_EQ(checkInvariants(), "");
  }
}

// A block H at the bottom of a small pool, another block above it, too large to move out of H's way,
// and the rest free: growing H past the free rest cannot be allocated while H still holds its space.
struct GrowSetup {
  Handle grown;
  Handle other;
  std::vector<std::uint8_t> grownBytes;
  std::vector<std::uint8_t> otherBytes;
};

GrowSetup fillForGrowth(bool lockOther) {
  GrowSetup s;
  s.grown = globalAlloc(0, 20000);
  s.other = globalAlloc(0, 16500);
  s.grownBytes = writePattern(s.grown, 1);
  s.otherBytes = writePattern(s.other, 2);
  if (lockOther) globalLock(s.other);
  return s;
}

TEST_F(MemoryTest, GrowingWithoutTmpFailsAndLeavesTheBlock) {
  start(conOnly(64));
  unsetenv("TMP");
  GrowSetup s = fillForGrowth(false);
  EXPECT_EQ(globalReAlloc(s.grown, 40000), 0);
  EXPECT_EQ(readBytes(s.grown), s.grownBytes);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, GrowingThroughTheSpillFileKeepsContents) {
  start(conOnly(64));
  GrowSetup s = fillForGrowth(false);
  ASSERT_EQ(globalReAlloc(s.grown, 40000), 1);
  EXPECT_EQ(globalSize(s.grown), 40000u);
  auto grown = readBytes(s.grown);
  EXPECT_TRUE(std::equal(s.grownBytes.begin(), s.grownBytes.end(), grown.begin()));
  EXPECT_EQ(readBytes(s.other), s.otherBytes);
  EXPECT_TRUE(strayFiles().empty());
  EXPECT_EQ(checkInvariants(), "");
}

std::string spillFolder;
std::vector<std::string> spillFilesSeen;

// Runs while the spill file exists: the second allocation after the spill fails and calls it.
void lookAtSpillFile(std::uint32_t) {
  for (const auto& entry : std::filesystem::directory_iterator(spillFolder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("IKTM", 0) != 0) continue;
    struct stat info {};
    stat(entry.path().c_str(), &info);
    spillFilesSeen.push_back(name + " " + std::to_string(info.st_mode & 0777));
  }
}

TEST_F(MemoryTest, GrowingPastALockedBlockFallsBackToTheOldSizeWithOneOwner) {
  start(conOnly(64));
  GrowSetup s = fillForGrowth(true);
  spillFolder = folder;
  spillFilesSeen.clear();
  globalSetFailureHandler(lookAtSpillFile);
  EXPECT_EQ(globalReAlloc(s.grown, 40000), 0);
  ASSERT_FALSE(spillFilesSeen.empty());
  EXPECT_EQ(spillFilesSeen[0].size(), std::string("IKTM0000.$$$ 384").size()) << spillFilesSeen[0];
  EXPECT_EQ(spillFilesSeen[0].substr(spillFilesSeen[0].size() - 3), "384");  // mode 0600
  EXPECT_EQ(globalSize(s.grown), 20000u);
  EXPECT_EQ(readBytes(s.grown), s.grownBytes);
  // No other handle names the caller's block.
  const std::uint32_t address = globalRawAddress(s.grown);
  for (Handle h = 1; h <= kHandleCount; ++h)
    if (h != s.grown && globalSize(h) != 0) {
      EXPECT_NE(globalRawAddress(h), address) << h;
    }
  EXPECT_TRUE(strayFiles().empty());
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, FreeCompactsOnlyAbove90PercentAndNotWhileDeferred) {
  struct Case {
    std::uint32_t kept;
    bool defer;
    bool moves;
  };
  for (Case c : {Case{36864, false, false}, Case{37274, false, true}, Case{37274, true, false}}) {
    start(conOnly(48));
    ASSERT_EQ(pool(Pool::Con).total, kSmallPool);
    // Free, used, free once the first goes: compaction would slide the used block down.
    const Handle first = globalAlloc(0, 2048);
    const Handle second = globalAlloc(0, c.kept);
    const std::uint32_t address = globalRawAddress(second);
    globalDeferCompaction(c.defer ? 1 : 0);
    globalFree(first);
    globalDeferCompaction(0);
    EXPECT_EQ(globalRawAddress(second) != address, c.moves) << c.kept;
    EXPECT_EQ(checkInvariants(), "");
  }
}

TEST_F(MemoryTest, DuplicateAndFillReachTheWholeBlock) {
  start(withEms(256, 512));
  const Handle h = globalAlloc(kMemExp, 3000);
  const auto bytes = writePattern(h, 9);
  const Handle copy = globalDuplicate(h);
  ASSERT_NE(copy, kNoHandle);
  EXPECT_EQ(readBytes(copy), bytes);
  globalFill(copy, 32);
  EXPECT_EQ(readBytes(copy), std::vector<std::uint8_t>(3000, 32));
  EXPECT_EQ(readBytes(h), bytes);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, SpaceQueries) {
  start(withEms(256, 512));
  EXPECT_EQ(globalAvailKB(kMemCon | kMemExp), (pool(Pool::Con).total + 512 * 1024) / 1024);
  globalAlloc(kMemExp, 1024);
  EXPECT_EQ(globalLargestFree(kMemExp), 511u * 1024);
  EXPECT_EQ(globalLargestFree(kMemExt), 0u);
  EXPECT_EQ(globalMakeRoom(kMemExp, 511 * 1024), 0);
  EXPECT_EQ(globalMakeRoom(kMemExp, 511 * 1024 - 2), 1);
}

// Expanded blocks that each fit one page, each starting on a page border.
std::vector<Handle> onePageBlocks(int count) {
  std::vector<Handle> blocks;
  for (int i = 0; i < count; ++i) {
    blocks.push_back(globalAlloc(kMemExp, 8000));
    globalAlloc(kMemExp, 16384 - 8000);
  }
  return blocks;
}

TEST_F(MemoryTest, ExpandedBlocksMapIntoSlotsAndTheFifthMovesToConventional) {
  start(withEms(256, 512));
  std::vector<Handle> blocks = onePageBlocks(5);
  std::vector<std::vector<std::uint8_t>> bytes;
  for (int i = 0; i < 5; ++i) bytes.push_back(writePattern(blocks[i], 20 + i));
  std::vector<std::uint8_t*> addresses;
  for (Handle h : blocks) addresses.push_back(static_cast<std::uint8_t*>(globalLock(h)));
  std::vector<int> slots;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(globalFlags(blocks[i]) & kMemTypeMask, kMemExp);
    slots.push_back(globalEntry(blocks[i])->state - kEntryUsed);
  }
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(globalFlags(blocks[4]) & kMemTypeMask, kMemCon);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(GlobalAddr(blocks[i]), addresses[i]);
    EXPECT_TRUE(std::equal(bytes[i].begin(), bytes[i].end(), addresses[i])) << i;
  }
  for (Handle h : blocks) globalUnlock(h);
  EXPECT_EQ(checkInvariants(), "");
}

// A block on a page that a locked block shows is reached through that slot, even with every slot taken,
// and the slot stays mapped until the last block locked through it is unlocked.
TEST_F(MemoryTest, BlocksOfOnePageShareTheSlotThatShowsIt) {
  start(withEms(256, 512));
  const Handle a = globalAlloc(kMemExp, 100), b = globalAlloc(kMemExp, 100);
  globalAlloc(kMemExp, 16384 - 200);
  const std::vector<Handle> others = onePageBlocks(3);
  const auto bytesA = writePattern(a, 1), bytesB = writePattern(b, 2);
  auto* atA = static_cast<std::uint8_t*>(globalLock(a));
  for (Handle h : others) globalLock(h);
  auto* atB = static_cast<std::uint8_t*>(globalLock(b));
  ASSERT_EQ(globalFlags(b) & kMemTypeMask, kMemExp);  // not moved to conventional memory
  EXPECT_EQ(globalEntry(b)->state, globalEntry(a)->state);
  EXPECT_EQ(atB, atA + 100);
  const int slot = globalEntry(b)->state - kEntryUsed;
  globalUnlock(a);
  EXPECT_EQ(globalControlBlock().slotMap[slot], 0);
  EXPECT_TRUE(std::equal(bytesB.begin(), bytesB.end(), atB));
  globalUnlock(b);
  EXPECT_EQ(globalControlBlock().slotMap[slot], kSlotFree);
  for (Handle h : others) globalUnlock(h);
  EXPECT_EQ(readBytes(a), bytesA);
  EXPECT_EQ(readBytes(b), bytesB);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, AddressOfAnUnlockedBlockOutsideConventionalIsNull) {
  start(withEms(256, 512));
  const Handle exp = globalAlloc(kMemExp, 100);
  const Handle con = globalAlloc(kMemCon, 100);
  EXPECT_EQ(GlobalAddr(exp), nullptr);
  EXPECT_NE(GlobalAddr(con), nullptr);
  EXPECT_EQ(debugLines(), (std::vector<std::string>(2, "GlobalAddr call with non-locked handle!")));
}

TEST_F(MemoryTest, LockingExtendedAndSwapBlocksBringsThemIn) {
  for (auto machine : {withXms(256, 1024), withBiosExtended(256, 1024, 128), withSwap(256, 4 << 20)}) {
    start(machine);
    const std::uint8_t type = pool(Pool::Vir).total != 0 ? kMemVir : kMemExt;
    const Handle h = globalAlloc(type, 3001);
    ASSERT_EQ(globalFlags(h) & kMemTypeMask, type);
    const auto bytes = writePattern(h, 5);
    EXPECT_EQ(globalFlags(h) & kMemTypeMask, kMemCon);  // the lock brought it in
    globalReorg(4096);
    EXPECT_EQ(globalFlags(h) & kMemTypeMask, type);
    EXPECT_EQ(readBytes(h), bytes);
    EXPECT_EQ(checkInvariants(), "");
  }
}

TEST_F(MemoryTest, LargeBlocksStayConventionalAndBornLockedBlocksAreLocked) {
  start(withEms(256, 1024));
  const Handle large = globalAlloc(kMemExp, 70000);
  EXPECT_EQ(globalFlags(large) & kMemTypeMask, kMemCon);
  const Handle locked = globalAlloc(kMemLocked, 100);
  EXPECT_EQ(globalFlags(locked), kMemCon | kMemLocked);
  const Handle two = globalAlloc(kMemCon | kMemExp, 100);
  EXPECT_EQ(globalFlags(two) & kMemTypeMask, kMemCon);  // the attribute's types are not or'ed in
}

}  // namespace

namespace {

// IK_MOVE_BLOCKS=1: every allocation moves each unlocked block, keeps its contents and handle, and
// overwrites the space it left (DDh, or a later block); a locked block stays where it is.
TEST_F(MemoryTest, TheMovingModeMovesEveryUnlockedBlockAndPoisonsItsOldPlace) {
  start(conOnly(256));
  const Handle moved = globalAlloc(0, 64), locked = globalAlloc(0, 64);
  auto* bytes = static_cast<std::uint8_t*>(globalLock(moved));
  std::memset(bytes, 0x5A, 64);
  globalUnlock(moved);
  auto* fixed = static_cast<std::uint8_t*>(globalLock(locked));
  const std::uint32_t before = globalRawAddress(moved), lockedBefore = globalRawAddress(locked);
  setenv("IK_MOVE_BLOCKS", "1", 1);
  const Handle added = globalAlloc(0, 32);
  unsetenv("IK_MOVE_BLOCKS");
  EXPECT_NE(added, kNoHandle);
  EXPECT_NE(globalRawAddress(moved), before);
  EXPECT_EQ(globalRawAddress(locked), lockedBefore);
  EXPECT_NE(bytes[0], 0x5A) << "the old place still holds the block's bytes";
  const auto* now = static_cast<const std::uint8_t*>(globalLock(moved));
  EXPECT_EQ(now[0], 0x5A);
  EXPECT_EQ(now[63], 0x5A);
  globalUnlock(moved);
  EXPECT_EQ(static_cast<std::uint8_t*>(globalLock(locked)), fixed);
  globalUnlock(locked);
  EXPECT_EQ(checkInvariants(), "");
}

// The moving mode's own allocations must not push blocks out of conventional memory: a block being
// brought into conventional memory by its lock would otherwise take the space of another pool.
TEST_F(MemoryTest, TheMovingModeKeepsALockBroughtIntoConventionalMemoryWhole) {
  start(withEms(128, 1024));
  Handle mapped[4];
  for (Handle& h : mapped) h = globalAlloc(kMemExp, 16000);
  const Handle fifth = globalAlloc(kMemExp, 16000);
  const std::vector<std::uint8_t> pattern = writePattern(fifth, 7);
  for (Handle h : mapped) ASSERT_NE(globalLock(h), nullptr);  // the four slots are taken
  std::vector<Handle> filler;
  while (globalLargestFree(kMemCon) > 16000 + 4096) filler.push_back(globalAlloc(kMemCon, 4096));
  setenv("IK_MOVE_BLOCKS", "1", 1);
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(fifth));
  unsetenv("IK_MOVE_BLOCKS");
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(globalFlags(fifth), kMemCon | kMemLocked);
  ASSERT_EQ(checkInvariants(), "");
  EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), bytes));
  globalUnlock(fifth);
  EXPECT_EQ(readBytes(fifth), pattern);
}

// Blocks move within the room they take up: a run of neighbouring unlocked blocks turns round, and a
// block alone with free space beside it changes places with that space. Each keeps its contents, and a
// pointer kept from before reads other bytes.
TEST_F(MemoryTest, TheMovingModeMovesARunOfBlocksAndABlockBesideFreeSpace) {
  enum class Layout { Run, BesideFreeSpace };
  for (Layout layout : {Layout::Run, Layout::BesideFreeSpace}) {
    start(conOnly(256));
    std::vector<Handle> watched;
    if (layout == Layout::Run) {
      for (std::uint32_t size : {64u, 100u, 30u}) watched.push_back(globalAlloc(0, size));
    } else {
      // A locked block, the watched one, a hole, another locked block: the next allocation lies above.
      globalLock(globalAlloc(0, 64));
      watched.push_back(globalAlloc(0, 64));
      const Handle hole = globalAlloc(0, 200);
      globalLock(globalAlloc(0, 64));
      globalFree(hole);
    }
    std::vector<std::vector<std::uint8_t>> patterns;
    std::vector<const std::uint8_t*> kept;
    std::vector<std::uint32_t> addresses;
    for (Handle h : watched) {
      patterns.push_back(writePattern(h, h));
      kept.push_back(static_cast<const std::uint8_t*>(globalLock(h)));
      globalUnlock(h);
      addresses.push_back(globalRawAddress(h));
    }
    setenv("IK_MOVE_BLOCKS", "1", 1);
    ASSERT_NE(globalAlloc(0, 300), kNoHandle);
    unsetenv("IK_MOVE_BLOCKS");
    for (std::size_t i = 0; i < watched.size(); ++i) {
      SCOPED_TRACE(static_cast<int>(layout) * 10 + static_cast<int>(i));
      EXPECT_NE(globalRawAddress(watched[i]), addresses[i]);
      EXPECT_FALSE(std::equal(patterns[i].begin(), patterns[i].end(), kept[i]));
      EXPECT_EQ(readBytes(watched[i]), patterns[i]);
    }
    EXPECT_EQ(checkInvariants(), "");
  }
}

// The moves leave what fits as it is: buffers locked as soon as each is allocated, or a small record
// locked once a large block was allocated above it, leave the rest of conventional memory whole for one
// allocation with the moving mode as without it.
TEST_F(MemoryTest, TheMovingModeLeavesWhatFitsAsItIs) {
  enum class Locked { BuffersAsAllocated, ARecordUnderALargeBlock };
  for (Locked locked : {Locked::BuffersAsAllocated, Locked::ARecordUnderALargeBlock}) {
    for (bool moving : {false, true}) {
      start(conOnly(256));
      if (moving) setenv("IK_MOVE_BLOCKS", "1", 1);
      const Handle records[3] = {globalAlloc(0, 600), globalAlloc(0, 300), globalAlloc(0, 900)};
      if (locked == Locked::BuffersAsAllocated) {
        for (std::uint32_t size : {30000u, 12000u, 30000u}) ASSERT_NE(globalLock(globalAlloc(kMemCon, size)), nullptr);
      } else {
        ASSERT_NE(globalAlloc(kMemCon, 120000), kNoHandle);
        ASSERT_NE(globalLock(records[1]), nullptr);
      }
      const Handle rest = globalAlloc(kMemCon, pool(Pool::Con).total - pool(Pool::Con).used);
      unsetenv("IK_MOVE_BLOCKS");
      EXPECT_NE(rest, kNoHandle) << static_cast<int>(locked) << (moving ? " moving" : " plain");
      EXPECT_EQ(checkInvariants(), "");
    }
  }
}

}  // namespace
