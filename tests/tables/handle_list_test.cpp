// Handle lists: order of push and append, positions, a walk whose callback frees, and refusals.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/tables/handle_list.h"
#include "tests/tables/memory_session.h"

namespace {

using HandleListTest = iktest::MemorySession;

std::vector<Handle> gVisited;
Handle gStopAt = kNoHandle;

int visitAndFree(Handle block) {
  gVisited.push_back(block);
  globalUnlockFree(block);
  return 0;
}

int stopAtMarked(Handle block) {
  gVisited.push_back(block);
  return block == gStopAt;
}

std::vector<Handle> order(Handle first) {
  std::vector<Handle> blocks;
  for (std::uint16_t n = 1; Handle h = nthHandleList(first, n); ++n) blocks.push_back(h);
  return blocks;
}

TEST_F(HandleListTest, PushAppendPopAndPositions) {
  Handle list = kNoHandle;
  const Handle a = appendHandleList(&list, 10);
  const Handle b = appendHandleList(&list, 20);
  const Handle c = pushHandleList(&list, 30);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(list, c);
  EXPECT_EQ(order(list), (std::vector<Handle>{c, a, b}));
  EXPECT_EQ(nthHandleList(list, 0), kNoHandle);
  EXPECT_EQ(nthHandleList(list, 4), kNoHandle);
  EXPECT_EQ(popHandleList(&list), c);
  EXPECT_EQ(order(list), (std::vector<Handle>{a, b}));
  EXPECT_NE(globalSize(c), 0u);  // popped, not freed
  globalFree(c);
  Handle empty = kNoHandle;
  EXPECT_EQ(popHandleList(&empty), kNoHandle);
  freeHandleList(&list);
  EXPECT_EQ(list, kNoHandle);
  EXPECT_EQ(globalEntry(a)->state, kEntryFree);
  EXPECT_EQ(globalEntry(b)->state, kEntryFree);
}

TEST_F(HandleListTest, WalkReachesEveryBlockWhenTheCallbackFreesIt) {
  Handle list = kNoHandle;
  std::vector<Handle> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(appendHandleList(&list, 8));
  gVisited.clear();
  EXPECT_EQ(walkHandleList(list, visitAndFree), kNoHandle);
  EXPECT_EQ(gVisited, blocks);

  list = kNoHandle;
  blocks.clear();
  for (int i = 0; i < 4; ++i) blocks.push_back(appendHandleList(&list, 8));
  gVisited.clear();
  gStopAt = blocks[2];
  EXPECT_EQ(walkHandleList(list, stopAtMarked), blocks[2]);
  EXPECT_EQ(gVisited, (std::vector<Handle>{blocks[0], blocks[1], blocks[2]}));
  freeHandleList(&list);
}

TEST_F(HandleListTest, RefusalsLeaveTheListAsItWas) {
  start(memtest::conOnly(64));
  Handle list = kNoHandle;
  const Handle a = appendHandleList(&list, 8);
  EXPECT_EQ(appendHandleList(&list, 1), kNoHandle);  // no room for the link word
  exhaustMemory();
  EXPECT_EQ(appendHandleList(&list, 8), kNoHandle);
  EXPECT_EQ(pushHandleList(&list, 8), kNoHandle);
  EXPECT_EQ(order(list), (std::vector<Handle>{a}));
}

}  // namespace
