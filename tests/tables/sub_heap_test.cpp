// Sub-heaps against a reference model: slot numbers stay, contents survive compaction and growth, and
// size 0 and growth past 16-bit offsets are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "foundation/tables/sub_heap.h"
#include "tests/tables/memory_session.h"

namespace {

using SubHeapTest = iktest::MemorySession;
using Bytes = std::vector<std::uint8_t>;

void fill(Handle heap, std::uint16_t slot, const Bytes& bytes) {
  const std::uint8_t flags = globalFlags(heap);
  auto* block = static_cast<std::uint8_t*>(subHeapAccess(heap));
  std::copy(bytes.begin(), bytes.end(), block + subHeapOffset(heap, slot));
  subHeapRelease(heap, flags);
}

Bytes contents(Handle heap, std::uint16_t slot) {
  const std::uint8_t flags = globalFlags(heap);
  const auto* block = static_cast<const std::uint8_t*>(subHeapAccess(heap));
  const std::uint16_t offset = subHeapOffset(heap, slot);
  Bytes bytes(block + offset, block + offset + subHeapLength(heap, slot));
  subHeapRelease(heap, flags);
  return bytes;
}

// Every piece the model holds is in its slot with its bytes, in use, within the data area, and no two
// pieces overlap.
void expectMatches(Handle heap, std::uint16_t slots, const std::map<std::uint16_t, Bytes>& model) {
  ASSERT_LE(globalSize(heap), kSubHeapLargest);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  for (const auto& [slot, bytes] : model) {
    ASSERT_EQ(contents(heap, slot), bytes) << "slot " << slot;
    const std::uint32_t offset = subHeapOffset(heap, slot);
    EXPECT_GE(offset, slots * 5u + 2);
    EXPECT_LE(offset + bytes.size(), globalSize(heap));
    spans.emplace_back(offset, offset + static_cast<std::uint32_t>(bytes.size()));
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
}

TEST_F(SubHeapTest, AgreesWithAReferenceModel) {
  constexpr std::uint16_t kSlots = 24;
  const Handle heap = subHeapCreate(600, kSlots);
  ASSERT_NE(heap, kNoHandle);
  std::map<std::uint16_t, Bytes> model;
  const std::uint32_t initialSize = globalSize(heap);
  std::uint32_t largestSize = initialSize;
  std::mt19937 random(1234);
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(random() % 10);
    if (op < 5) {
      const auto size = static_cast<std::uint32_t>(1 + random() % 200);
      const std::uint16_t slot = subHeapAlloc(heap, size);
      if (slot == 0) {
        // Refused only when no slot is left for new room (the last free slot may hold the compacted
        // rest) or the block would outgrow 16-bit offsets.
        EXPECT_TRUE(model.size() + 1 >= kSlots || globalSize(heap) + size > kSubHeapLargest) << "step " << step;
        continue;
      }
      ASSERT_EQ(model.count(slot), 0u) << "slot " << slot << " given twice";
      ASSERT_EQ(subHeapLength(heap, slot), size);
      Bytes bytes(size);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      fill(heap, slot, bytes);
      model[slot] = bytes;
    } else if (op < 9 && !model.empty()) {
      auto it = model.begin();
      std::advance(it, random() % model.size());
      subHeapFree(heap, it->first);
      model.erase(it);
    } else {
      subHeapCompact(heap);
    }
    expectMatches(heap, kSlots, model);
    if (HasFatalFailure()) return;
    largestSize = std::max(largestSize, globalSize(heap));
  }
  EXPECT_GT(largestSize, initialSize);  // the run went through growth too
  subHeapDestroy(heap);
}

TEST_F(SubHeapTest, ExactFitMakesNoNewPiece) {
  const Handle heap = subHeapCreate(100, 4);
  EXPECT_EQ(subHeapLength(heap, 1), 100);
  EXPECT_EQ(subHeapOffset(heap, 1), 4 * 5 + 2);
  EXPECT_EQ(subHeapAlloc(heap, 100), 1);
  for (std::uint16_t slot = 2; slot <= 4; ++slot) EXPECT_EQ(subHeapLength(heap, slot), 0);
}

TEST_F(SubHeapTest, AFullHeapGrowsByTheSizeAsked) {
  const Handle heap = subHeapCreate(10, 4);
  EXPECT_EQ(subHeapAlloc(heap, 10), 1);
  const std::uint32_t before = globalSize(heap);
  const std::uint16_t slot = subHeapAlloc(heap, 20);
  EXPECT_EQ(slot, 2);
  EXPECT_EQ(globalSize(heap), before + 20);
  EXPECT_EQ(subHeapOffset(heap, slot), before);
  EXPECT_EQ(subHeapLength(heap, slot), 20);
}

TEST_F(SubHeapTest, RefusalsLeaveTheHeapAsItWas) {
  EXPECT_EQ(subHeapCreate(100, 0), kNoHandle);
  EXPECT_EQ(subHeapCreate(kSubHeapLargest - 11, 2), kNoHandle);  // 12 bytes of slot table on top

  const Handle heap = subHeapCreate(60000, 3);
  EXPECT_EQ(subHeapAlloc(heap, 0), 0);
  EXPECT_EQ(subHeapLength(heap, 2), 0);  // size 0 took no slot
  EXPECT_EQ(subHeapAlloc(heap, 60000), 1);
  const std::uint32_t size = globalSize(heap);
  EXPECT_EQ(subHeapAlloc(heap, 6000), 0);  // 66017 bytes would not fit 16-bit offsets
  EXPECT_EQ(globalSize(heap), size);

  // Every slot in use: the new room would have no slot, so the block does not grow.
  const Handle crowded = subHeapCreate(30, 2);
  EXPECT_EQ(subHeapAlloc(crowded, 10), 1);
  EXPECT_EQ(subHeapAlloc(crowded, 20), 2);
  const std::uint32_t crowdedSize = globalSize(crowded);
  EXPECT_EQ(subHeapAlloc(crowded, 4), 0);
  EXPECT_EQ(globalSize(crowded), crowdedSize);

  for (std::uint16_t slot : {0, 4, 60000}) {
    EXPECT_EQ(subHeapOffset(heap, slot), 0);
    EXPECT_EQ(subHeapLength(heap, slot), 0);
    subHeapFree(heap, slot);
  }
  EXPECT_EQ(subHeapLength(heap, 1), 60000);
}

TEST_F(SubHeapTest, ACallersLockStaysAndTheBlockStaysPut) {
  const Handle heap = subHeapCreate(50, 4);
  auto* block = static_cast<std::uint8_t*>(globalLock(heap));
  const std::uint16_t a = subHeapAlloc(heap, 20);
  const std::uint16_t b = subHeapAlloc(heap, 20);
  block[subHeapOffset(heap, b)] = 0x5A;
  subHeapFree(heap, a);
  subHeapCompact(heap);
  EXPECT_NE(globalFlags(heap) & kMemLocked, 0);
  EXPECT_EQ(GlobalAddr(heap), block);
  EXPECT_EQ(block[subHeapOffset(heap, b)], 0x5A);
  EXPECT_EQ(subHeapAlloc(heap, 200), 0);  // a locked block cannot grow
  globalUnlock(heap);
}

}  // namespace
