// Seeded random sequences of operations on each kind of machine, checked after every step against a
// reference map of handle to bytes and against the pool invariants. Page-frame slots that are not mapped
// fault, so a pointer kept past its unlock is caught at once.
#include <map>
#include <random>

#include "tests/memory/memory_fixture.h"

using namespace memtest;

namespace {

struct StressMachine {
  const char* name;
  memory::MachineMemory machine;
};

memory::MachineMemory faulting(memory::MachineMemory m) {
  m.faultUnmappedSlots = true;
  return m;
}

class Stress : public MemoryTest, public ::testing::WithParamInterface<StressMachine> {
 protected:
  std::map<Handle, std::vector<std::uint8_t>> reference;
  std::map<Handle, std::uint8_t*> locked;  // held locks and the address each was given
  std::mt19937 random{1};

  std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); }

  Handle anyHandle() {
    auto it = reference.begin();
    std::advance(it, pick(static_cast<std::uint32_t>(reference.size())));
    return it->first;
  }

  std::vector<std::uint8_t> randomBytes(std::uint32_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
  }

  void store(Handle h, const std::vector<std::uint8_t>& bytes) {
    auto* p = static_cast<std::uint8_t*>(globalLock(h));
    ASSERT_NE(p, nullptr);
    std::copy(bytes.begin(), bytes.end(), p);
    globalUnlock(h);
    reference[h] = bytes;
  }

  // Sizes: mostly small, some spanning several expanded pages, a few of 64 KB or more (CON only). At
  // most one of those at a time and bytes held within a budget, so that conventional memory can always
  // take a block that is locked: a lock that fails is then a fault.
  std::uint32_t randomSize() {
    const std::uint32_t roll = pick(100);
    if (roll < 2 && !holdsLargeBlock()) return 65536 + pick(4096);
    if (roll < 20) return 4000 + pick(30000);
    return 1 + pick(3000);
  }

  bool holdsLargeBlock() const {
    for (const auto& [h, bytes] : reference)
      if (bytes.size() >= 65536) return true;
    return false;
  }

  bool withinBudget(std::uint32_t size) const {
    std::uint64_t held = size;
    for (const auto& [h, bytes] : reference) held += bytes.size();
    std::uint64_t total = 0;
    for (const MemoryPool& p : globalControlBlock().pools) total += p.total;
    return held * 2 <= total;
  }

  void step() {
    const std::uint32_t op = reference.empty() ? 0 : pick(100);
    if (op < 30) {
      const std::uint32_t size = randomSize();
      if (!withinBudget(size)) return;
      const Handle h = globalAlloc(pick(4) == 0 ? kMemCon : 0, size);
      if (h == kNoHandle) return;
      ASSERT_EQ(reference.count(h), 0u) << "handle " << h << " handed out twice";
      ASSERT_EQ(globalSize(h), (size + 1) & ~1u);
      store(h, randomBytes(globalSize(h)));
      return;
    }
    const Handle h = anyHandle();
    const bool isLockedNow = locked.count(h) != 0;
    if (op < 40) {  // lock and hold
      if (isLockedNow || locked.size() >= 2) return;
      auto* p = static_cast<std::uint8_t*>(globalLock(h));
      if (p == nullptr) return;
      locked[h] = p;
    } else if (op < 50) {
      if (!isLockedNow) return;
      globalUnlock(h);
      locked.erase(h);
    } else if (op < 62) {  // write a pattern through a lock
      if (isLockedNow) {
        auto bytes = randomBytes(globalSize(h));
        std::copy(bytes.begin(), bytes.end(), locked[h]);
        reference[h] = bytes;
      } else {
        store(h, randomBytes(globalSize(h)));
      }
    } else if (op < 72) {  // resize
      const std::uint32_t size = randomSize();
      if (!withinBudget(size)) return;
      const int result = globalReAlloc(h, size);
      if (isLockedNow) {
        ASSERT_EQ(result, 0);
        return;
      }
      std::vector<std::uint8_t>& bytes = reference[h];
      const std::uint32_t length = globalSize(h);
      ASSERT_TRUE(result == 1 ? length == ((size + 1) & ~1u) : length == bytes.size())
          << "resize of " << h << " from " << bytes.size() << " to " << size << " gave " << result << ", length " << length;
      const std::size_t kept = std::min<std::size_t>(bytes.size(), length);
      auto now = readBytes(h);
      ASSERT_EQ(now.size(), length);
      ASSERT_TRUE(std::equal(bytes.begin(), bytes.begin() + kept, now.begin())) << "resize of " << h << " lost contents";
      store(h, randomBytes(length));
    } else if (op < 80) {
      if (!withinBudget(globalSize(h)) || globalSize(h) >= 65536) return;
      const Handle copy = globalDuplicate(h);
      if (isLockedNow) locked.erase(h);  // the duplicate's unlock ends any lock
      if (copy == kNoHandle) return;
      ASSERT_EQ(reference.count(copy), 0u);
      reference[copy] = reference[h];
    } else if (op < 92) {
      if (isLockedNow) {
        globalUnlock(h);
        locked.erase(h);
      }
      globalFree(h);
      reference.erase(h);
    } else if (op < 98) {
      globalIdle();
    } else {
      globalCompactAll();
    }
  }

  void check() {
    ASSERT_EQ(checkInvariants(), "");
    for (const auto& [h, p] : locked) {
      ASSERT_EQ(GlobalAddr(h), p) << "locked block " << h << " moved";
      ASSERT_TRUE(std::equal(reference[h].begin(), reference[h].end(), p)) << "locked block " << h;
    }
    for (const auto& [h, bytes] : reference) {
      ASSERT_EQ(globalSize(h), bytes.size()) << h;
      ASSERT_NE(globalEntry(h)->state, kEntryFree) << h;
    }
  }

  void checkAllContents() {
    for (const auto& [h, bytes] : reference) {
      if (locked.count(h) != 0) continue;
      ASSERT_EQ(readBytes(h), bytes) << "contents of handle " << h;
    }
  }
};

TEST_P(Stress, RandomSequencesKeepEveryBlockAndInvariant) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    start(faulting(GetParam().machine));
    reference.clear();
    locked.clear();
    random.seed(seed);
    for (int i = 0; i < 1500; ++i) {
      ASSERT_NO_FATAL_FAILURE(step()) << "seed " << seed << " step " << i;
      ASSERT_NO_FATAL_FAILURE(check()) << "seed " << seed << " step " << i;
      if (i % 50 == 0) {
        ASSERT_NO_FATAL_FAILURE(checkAllContents()) << "seed " << seed << " step " << i;
      }
    }
    ASSERT_NO_FATAL_FAILURE(checkAllContents());
    EXPECT_TRUE(fatalCodes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, Stress,
                         ::testing::Values(StressMachine{"ConventionalOnly", conOnly(192)},
                                           StressMachine{"Expanded", withEms(256, 512)},
                                           StressMachine{"Extended", withXms(256, 1024)},
                                           StressMachine{"BiosExtendedVdisk", withBiosExtended(256, 1024, 256)},
                                           StressMachine{"SwapFileOnly", withSwap(256, 2 << 20)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
