// Compaction, reorganisation and the idle step, on layouts of 256-byte blocks.
#include "tests/memory/memory_fixture.h"

using namespace memtest;

namespace {

constexpr std::uint32_t kUnit = 256;

struct Layout {
  std::vector<Handle> handles;                       // in address order, the rest of the pool excluded
  std::vector<std::vector<std::uint8_t>> contents;   // of the used blocks, by position
};

// Builds a layout from letters (F free, U used, L locked) at the bottom of a pool; the rest stays free.
Layout build(const std::string& letters, std::uint8_t type) {
  Layout layout;
  for (std::size_t i = 0; i < letters.size(); ++i) layout.handles.push_back(globalAlloc(type, kUnit));
  layout.contents.resize(letters.size());
  globalDeferCompaction(1);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const Handle h = layout.handles[i];
    if (letters[i] == 'F') globalFree(h);
    if (letters[i] != 'F') layout.contents[i] = writePattern(h, static_cast<std::uint32_t>(i));
    if (letters[i] == 'L') globalLock(h);
  }
  globalDeferCompaction(0);
  return layout;
}

// The pool as letters and lengths in units, in address order: "U1 F2 L1 F156".
std::string describe(std::uint8_t type) {
  std::vector<const HandleEntry*> blocks;
  for (Handle h = 1; h <= kHandleCount; ++h) {
    const HandleEntry* e = globalEntry(h);
    if (e->length != 0 && (e->flags & kMemTypeMask) == type) blocks.push_back(e);
  }
  std::sort(blocks.begin(), blocks.end(), [](auto* a, auto* b) { return a->address < b->address; });
  std::string text;
  for (const HandleEntry* e : blocks) {
    const char letter = e->state == kEntryFree ? 'F' : (e->flags & kMemLocked) != 0 ? 'L' : 'U';
    text += (text.empty() ? "" : " ") + std::string(1, letter) + std::to_string(e->length / kUnit);
  }
  return text;
}

void expectContents(const Layout& layout) {
  for (std::size_t i = 0; i < layout.handles.size(); ++i) {
    if (layout.contents[i].empty()) continue;
    const HandleEntry* e = globalEntry(layout.handles[i]);
    if ((e->flags & kMemLocked) != 0)
      EXPECT_TRUE(std::equal(layout.contents[i].begin(), layout.contents[i].end(),
                             static_cast<std::uint8_t*>(GlobalAddr(layout.handles[i]))));
    else
      EXPECT_EQ(readBytes(layout.handles[i]), layout.contents[i]) << i;
  }
}

struct CompactCase {
  const char* name;
  const char* layout;
  std::uint16_t steps;
  const char* after;  // the CON pool (160 units) afterwards
};

class CompactLayouts : public MemoryTest, public ::testing::WithParamInterface<CompactCase> {};

TEST_P(CompactLayouts, SlideOnlyWhereTheSlideEndsInAMerge) {
  const CompactCase& c = GetParam();
  start(conOnly(48));
  Layout layout = build(c.layout, kMemCon);
  globalCompact(c.steps, kMemCon);
  EXPECT_EQ(describe(kMemCon), c.after);
  expectContents(layout);
  EXPECT_EQ(checkInvariants(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompactLayouts,
    ::testing::Values(CompactCase{"OnlyTheLastBlockFree", "UUU", 4096, "U1 U1 U1 F157"},
                      CompactCase{"MergeBelowALockedBlock", "FUFL", 4096, "U1 F2 L1 F156"},
                      CompactCase{"NothingMovesBelowALockedBlock", "FULF", 4096, "F1 U1 L1 F157"},
                      CompactCase{"SlidesOnAfterAMerge", "FUFUL", 4096, "U1 U1 F2 L1 F155"},
                      CompactCase{"OneStep", "FUFL", 1, "U1 F1 F1 L1 F156"},
                      CompactCase{"TwoSteps", "FUFL", 2, "U1 F2 L1 F156"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same layout in another pool: written in CON, moved out by reorganisation (which fills the target
// pool from its bottom in handle order), then the free ones freed there.
Layout buildOutside(const std::string& letters, std::uint8_t type) {
  Layout layout = build(std::string(letters.size(), 'U'), kMemCon);
  globalReorg(4096);
  globalDeferCompaction(1);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(globalFlags(layout.handles[i]) & kMemTypeMask, type);
    if (letters[i] != 'F') continue;
    globalFree(layout.handles[i]);
    layout.contents[i].clear();
  }
  globalDeferCompaction(0);
  return layout;
}

TEST_F(MemoryTest, CompactionMovesContentsInEveryPool) {
  const std::pair<std::uint8_t, memory::MachineMemory> machines[] = {
      {kMemExp, withEms(48, 256)},
      {kMemExt, withXms(48, 1024)},
      {kMemExt, withBiosExtended(48, 1024, 64)},
      {kMemVir, withSwap(48, 4 << 20)}};
  for (const auto& [type, machine] : machines) {
    start(machine);
    Layout layout = buildOutside("FUFUUF", type);
    const std::uint32_t units = globalControlBlock().pools[type == kMemExp ? 1 : type == kMemExt ? 2 : 3].total / kUnit;
    EXPECT_EQ(describe(type), "F1 U1 F1 U1 U1 F1 F" + std::to_string(units - 6));
    globalCompact(4096, type);
    EXPECT_EQ(describe(type), "U1 U1 U1 F" + std::to_string(units - 3));
    expectContents(layout);
    EXPECT_EQ(checkInvariants(), "");
  }
}

TEST_F(MemoryTest, ReorgMovesUnlockedBlocksToThePreferredPool) {
  auto machine = withXms(48, 1024);
  machine.emsKB = 256;
  start(machine);
  Layout layout = build("LUU", kMemCon);
  globalReorg(1);
  EXPECT_EQ(globalFlags(layout.handles[0]), kMemCon | kMemLocked);
  EXPECT_EQ(globalFlags(layout.handles[1]), kMemExp);
  EXPECT_EQ(globalFlags(layout.handles[2]), kMemCon);
  EXPECT_EQ(pool(Pool::Con).used, 2 * kUnit);
  globalReorg(4096);
  EXPECT_EQ(globalFlags(layout.handles[2]), kMemExp);
  expectContents(layout);
  EXPECT_EQ(checkInvariants(), "");
}

TEST_F(MemoryTest, IdleAlternatesAndNeverWritesTheSwapFile) {
  start(withSwap(48, 4 << 20));
  Layout layout = build("FUFL", kMemCon);
  globalIdle();  // reorganising: the swap file is not a target for one block
  EXPECT_EQ(describe(kMemCon), "F1 U1 F1 L1 F156");
  EXPECT_EQ(pool(Pool::Vir).used, 0u);
  globalIdle();  // one compaction step
  EXPECT_EQ(describe(kMemCon), "U1 F1 F1 L1 F156");
  globalIdle();
  globalIdle();
  EXPECT_EQ(describe(kMemCon), "U1 F2 L1 F156");
  expectContents(layout);
}

TEST_F(MemoryTest, IdleMovesOneBlockOutToExpandedMemory) {
  start(withEms(48, 256));
  Layout layout = build("UUU", kMemCon);
  globalIdle();
  EXPECT_EQ(pool(Pool::Exp).used, kUnit);
  EXPECT_EQ(pool(Pool::Con).used, 2 * kUnit);
  expectContents(layout);
  EXPECT_EQ(checkInvariants(), "");
}

}  // namespace
