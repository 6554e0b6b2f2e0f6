// Loading a cursor file: a missing file or one of the wrong size is refused and leaves no block; the
// right file is loaded once. One test in its own program, because a loaded block stays for the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/debug/debug.h"
#include "foundation/input/cursors.h"
#include "input_fixture.h"

namespace {

using CursorFileTest = InputMachineTest;

void writeFile(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::string(size, '\x55');
}

TEST_F(CursorFileTest, OnlyAWholeCursorFileIsLoaded) {
  const std::string folder = ::testing::TempDir() + "cursor_file_test";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(dos::mapDrive(15, folder));

  const std::string debugFile = folder + "/debug.txt";
  std::filesystem::remove(debugFile);
  setenv("PDEBUG", debugFile.c_str(), 1);
  debugInit();
  EXPECT_EQ(loadCursorFile("NONE.CUR"), kCursorFileUnreadable);
  writeFile(folder + "/SHORT.CUR", kCursorFileBytes - 64);
  EXPECT_EQ(loadCursorFile("SHORT.CUR"), kCursorFileUnreadable);
  unsetenv("PDEBUG");
  debugInit();
  std::ifstream debug(debugFile);
  const std::string line((std::istreambuf_iterator<char>(debug)), {});
  EXPECT_NE(line.find("SHORT.CUR is 1024 bytes, a cursor file is 1088"), std::string::npos) << line;

  writeFile(folder + "/LONG.CUR", kCursorFileBytes + 1);
  EXPECT_EQ(loadCursorFile("LONG.CUR"), kCursorFileUnreadable);
  EXPECT_EQ(cursorBlock(), kNoHandle);
  setArrowCursor();  // without the block nothing is handed to the driver
  EXPECT_EQ(host::machine()->mouse.shapeIndex, 0);
  EXPECT_EQ(host::machine()->mouse.hotX, 0);

  writeFile(folder + "/QV.CUR", kCursorFileBytes);
  EXPECT_EQ(loadCursorFile("QV.CUR"), kCursorsLoaded);
  const Handle block = cursorBlock();
  EXPECT_NE(block, kNoHandle);
  EXPECT_EQ(globalSize(block), kCursorFileBytes);
  EXPECT_EQ(loadCursors(), kCursorsLoaded);  // loaded once: the block stays
  EXPECT_EQ(cursorBlock(), block);
  setArrowCursor();
  EXPECT_EQ(host::machine()->mouse.hotX, -1);
  EXPECT_EQ(host::machine()->mouse.shape[0], 0x5555);
}

}  // namespace
