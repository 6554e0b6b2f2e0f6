// Icon and pattern files read from a program folder mapped to a scratch host folder: a damaged or
// wrongly sized file is refused, a good one kept to its icons, and an icon drawn only when the file has it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/icons/icon_file.h"
#include "platform/dos/paths.h"
#include "tests/support/host_files.h"
#include "tests/tables/memory_session.h"

namespace {

constexpr int kDriveP = 'P' - 'A';

// An icon file of `count` by its count word and `icons` mono icons, icon k filled with byte k.
std::string iconFile(int count, int icons, int trailing = 0) {
  std::string bytes{static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)};
  for (int k = 1; k <= icons; ++k) bytes += std::string(kMonoIconBytes, static_cast<char>(k));
  return bytes + std::string(static_cast<std::size_t>(trailing), '\x7F');
}

// The memory manager started, and the program folder P: mapped to the session's scratch folder.
class IconFileTest : public iktest::MemorySession {
 protected:
  void SetUp() override {
    MemorySession::SetUp();
    ASSERT_TRUE(dos::mapDrive(kDriveP, folder));
  }
  void TearDown() override {
    dos::mapDrive(kDriveP, "");
    MemorySession::TearDown();
  }
  void write(const char* name, const std::string& bytes) const {
    testfiles::writeFile(std::filesystem::path(folder) / name, bytes);
  }
};

std::vector<std::uint8_t> blockBytes(Handle h) {
  const auto* p = static_cast<const std::uint8_t*>(globalLock(h));
  std::vector<std::uint8_t> bytes(p, p + globalSize(h));
  globalUnlock(h);
  return bytes;
}

TEST_F(IconFileTest, ADamagedIconFileIsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    int icons;  // kept, 0 refused
  };
  const Case cases[] = {
      {"two icons", iconFile(2, 2), 2},
      {"bytes after the icons", iconFile(2, 2, 5), 2},
      {"empty", "", 0},
      {"half a count word", std::string(1, '\x02'), 0},
      {"no icons", iconFile(0, 1), 0},
      {"the last icon cut short", iconFile(3, 3).substr(0, 2 + 3 * kMonoIconBytes - 1), 0},
      {"more than one block of icons", iconFile(256, 256), 0},
  };
  for (const Case& c : cases) {
    write("T.ICO", c.bytes);
    const char* chosen = nullptr;
    const IconFile icons = readIconFile("T.ICO", "T.ICC", &chosen);
    EXPECT_STREQ(chosen, "T.ICO") << c.what;
    EXPECT_FALSE(icons.colour) << c.what;
    if (c.icons == 0) {
      EXPECT_EQ(icons.block, kNoHandle) << c.what;
      continue;
    }
    ASSERT_NE(icons.block, kNoHandle) << c.what;
    const auto kept = blockBytes(icons.block);
    EXPECT_EQ(kept.size(), 2u + c.icons * kMonoIconBytes) << c.what;
    EXPECT_EQ(std::string(kept.begin(), kept.end()), c.bytes.substr(0, kept.size())) << c.what;
    globalFree(icons.block);
  }
  std::filesystem::remove(std::filesystem::path(folder) / "T.ICO");
  EXPECT_EQ(readIconFile("T.ICO", "T.ICC").block, kNoHandle) << "missing";
}

TEST_F(IconFileTest, APatternFileIsExactly256Bytes) {
  for (const std::size_t size : {0, 255, 256, 257, 512}) {
    write("T.PAT", std::string(size, '\x55'));
    const Handle patterns = readPatternFile("T.PAT");
    EXPECT_EQ(patterns != kNoHandle, size == 256) << size;
    if (patterns != kNoHandle) {
      EXPECT_EQ(blockBytes(patterns), std::vector<std::uint8_t>(256, 0x55));
      globalFree(patterns);
    }
  }
  EXPECT_EQ(readPatternFile("NONE.PAT"), kNoHandle);
}

std::vector<std::vector<std::uint8_t>> drawn;

void recordImage(int, int, const void* image, std::uint16_t) {
  const auto* p = static_cast<const std::uint8_t*>(image);
  drawn.emplace_back(p, p + 4 + kMonoIconBytes);
}

TEST_F(IconFileTest, AnIconIsDrawnOnlyWhenTheFileHasIt) {
  write("T.ICO", iconFile(2, 2));
  const IconFile icons = readIconFile("T.ICO", "T.ICC");
  ASSERT_NE(icons.block, kNoHandle);
  drawn.clear();
  for (const int n : {0, 1, 2, 3}) putIcon(10, 20, icons, n, 3, recordImage);
  ASSERT_EQ(drawn.size(), 2u);
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    std::vector<std::uint8_t> expected{kIconSide, 0, kIconSide, 0};
    expected.resize(4 + kMonoIconBytes, static_cast<std::uint8_t>(k + 1));
    EXPECT_EQ(drawn[k], expected) << "icon " << k + 1;
  }
  globalFree(icons.block);
}

}  // namespace
