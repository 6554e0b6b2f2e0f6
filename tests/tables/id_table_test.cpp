// ID tables: the lowest free id, growth by four slots, refusals that store nothing, and the iterator.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/tables/id_table.h"
#include "tests/tables/memory_session.h"

namespace {

using IdTableTest = iktest::MemorySession;

struct Slot {
  std::uint16_t id;
  Handle handle;
  bool operator==(const Slot&) const = default;
};

std::vector<Slot> slotsOf(Handle table) {
  const auto* p = static_cast<const std::uint8_t*>(globalLock(table));
  std::vector<Slot> slots;
  for (std::uint32_t at = 0; p != nullptr && at + 4 <= globalSize(table); at += 4) {
    slots.push_back({static_cast<std::uint16_t>(p[at] | p[at + 1] << 8), static_cast<Handle>(p[at + 2] | p[at + 3] << 8)});
  }
  globalUnlock(table);
  return slots;
}

TEST_F(IdTableTest, AllocIdFindsTheLowestFreeId) {
  const struct {
    const char* name;
    std::vector<std::uint16_t> used;
    std::uint16_t expected;
  } cases[] = {
      {"empty table", {}, 1},
      {"gap at 3", {1, 2, 4}, 3},
      {"gap at 1", {2, 3}, 1},
      {"first byte full", {1, 2, 3, 4, 5, 6, 7, 8}, 9},
  };
  for (const auto& c : cases) {
    const Handle table = createIdTable(16);
    for (std::uint16_t id : c.used) ASSERT_EQ(putIdEntry(table, 100, id), 1);
    EXPECT_EQ(allocId(table), c.expected) << c.name;
    globalFree(table);
  }
}

TEST_F(IdTableTest, RemovedIdsAreReusedLowestFirst) {
  const Handle table = createIdTable(4);
  for (std::uint16_t n = 1; n <= 5; ++n) EXPECT_EQ(addIdEntry(table, 100 + n, 0), n);
  removeIdEntry(table, 4);
  removeIdEntry(table, 2);
  removeIdEntry(table, 9);  // not there: nothing changes
  EXPECT_EQ(countIdEntries(table), 3);
  EXPECT_EQ(lookupIdEntry(table, 2), kNoHandle);
  EXPECT_EQ(lookupIdEntry(table, 9), kNoHandle);
  EXPECT_EQ(addIdEntry(table, 200, 0), 2);
  EXPECT_EQ(addIdEntry(table, 201, 0), 4);
  EXPECT_EQ(lookupIdEntry(table, 2), 200);
  EXPECT_EQ(lookupIdEntry(table, 5), 105);
}

TEST_F(IdTableTest, AFullTableGrowsByFourZeroFilledSlots) {
  const Handle table = createIdTable(4);
  for (std::uint16_t n = 1; n <= 4; ++n) addIdEntry(table, 10 * n, 0);
  EXPECT_EQ(globalSize(table), 16u);
  EXPECT_EQ(addIdEntry(table, 50, 0), 5);
  EXPECT_EQ(globalSize(table), 32u);
  EXPECT_EQ(slotsOf(table), (std::vector<Slot>{{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {0, 0}, {0, 0}, {0, 0}}));
}

TEST_F(IdTableTest, RefusalsStoreNothing) {
  // Every id of 1..4095 in use: no id is left.
  const Handle full = createIdTable(kMaxId);
  for (std::uint16_t n = 1; n <= kMaxId; ++n) ASSERT_EQ(putIdEntry(full, n, n), 1);
  EXPECT_EQ(putIdEntry(full, 1, 0), 0);  // id 0 would be an invisible slot
  EXPECT_EQ(allocId(full), 0);
  EXPECT_EQ(addIdEntry(full, 7, 0), 0);
  EXPECT_EQ(addIdEntry(full, 7, kMaxId + 1), 0);
  EXPECT_EQ(countIdEntries(full), kMaxId);
  EXPECT_EQ(globalSize(full), kMaxId * 4u);
  globalFree(full);

  // A full table whose growth fails.
  start(memtest::conOnly(64));
  const Handle table = createIdTable(4);
  for (std::uint16_t n = 1; n <= 4; ++n) addIdEntry(table, 10 * n, 0);
  const auto before = slotsOf(table);
  exhaustMemory();
  EXPECT_EQ(addIdEntry(table, 50, 0), 0);
  EXPECT_EQ(putIdEntry(table, 50, 9), 0);
  EXPECT_EQ(slotsOf(table), before);
}

TEST_F(IdTableTest, IteratorSkipsFreeSlotsAndStaysAtTheEnd) {
  const Handle table = createIdTable(8);
  for (std::uint16_t n = 1; n <= 6; ++n) addIdEntry(table, 100 + n, 0);
  removeIdEntry(table, 1);
  removeIdEntry(table, 3);
  removeIdEntry(table, 6);
  std::vector<Handle> walked;
  for (Handle h = firstIdEntry(table); h != kNoHandle; h = nextIdEntry(table)) walked.push_back(h);
  EXPECT_EQ(walked, (std::vector<Handle>{102, 104, 105}));
  EXPECT_EQ(nextIdEntry(table), kNoHandle);
  EXPECT_EQ(nextIdEntry(table), kNoHandle);
  EXPECT_EQ(firstIdEntry(table), 102);
  const Handle empty = createIdTable(4);
  EXPECT_EQ(firstIdEntry(empty), kNoHandle);
}

TEST_F(IdTableTest, ACallersLockOutlivesTheOperations) {
  const Handle table = createIdTable(4);
  auto* p = static_cast<std::uint8_t*>(globalLock(table));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(addIdEntry(table, 77, 0), 1);
  EXPECT_EQ(lookupIdEntry(table, 1), 77);
  EXPECT_NE(globalFlags(table) & kMemLocked, 0);
  EXPECT_EQ(p[0], 1);  // the caller's pointer still shows the table
  globalUnlock(table);
}

}  // namespace
