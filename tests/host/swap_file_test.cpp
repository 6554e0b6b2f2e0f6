// The virtual pool under the machine host: a program on a machine with no expanded or extended memory
// gets its swap file in T: (TMP is "T:\", resolved through the drives) and keeps blocks past the
// conventional pool there, every byte read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/host_process.h"

namespace {

TEST(SwapFile, NoExpandedOrExtendedMemoryAllocatesPastConventionalThroughTheSwapFileInT) {
  hosttest::TempFolder work;
  hosttest::writeFile(work.path / "script.txt", "expect-exit 0\n");
  hosttest::Run run = hosttest::host(work.path, {"--headless", "--script", "script.txt", "--program", "ikprobe", "--", "memory"});
  run.environment = {"IK_EMS_KB=0", "IK_EXT_KB=0", "IK_XMS=0", "IK_CON_KB=256"};
  const hosttest::Result r = run();
  ASSERT_TRUE(r.exited) << r.err;
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  unsigned conventional = 0, swap = 0, blocks = 0, inSwapFile = 0, readBack = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "conventional %u, swap %u\nblocks %u, in the swap file %u, read back %u",
                        &conventional, &swap, &blocks, &inSwapFile, &readBack),
            5)
      << r.out;
  EXPECT_GT(swap, 0u) << r.out;
  EXPECT_GT(blocks * 16384u, conventional) << r.out;
  EXPECT_GT(inSwapFile, 0u) << r.out;
  EXPECT_EQ(readBack, blocks) << r.out;
  const auto fileAt = r.out.find("\nswap file "), folderAt = r.out.find("\nT: ");
  ASSERT_NE(fileAt, std::string::npos);
  ASSERT_NE(folderAt, std::string::npos);
  const std::string file = r.out.substr(fileAt + 11, r.out.find('\n', fileAt + 1) - fileAt - 11);
  const std::string folder = r.out.substr(folderAt + 4, r.out.find('\n', folderAt + 1) - folderAt - 4);
  EXPECT_FALSE(folder.empty());
  EXPECT_EQ(file.rfind(folder + "/", 0), 0u) << file << " is not in " << folder;
}

}  // namespace
