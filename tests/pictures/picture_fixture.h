// What the picture tests share: a memory manager per test, a scratch folder mapped as drive C:, bitmaps
// as plain byte vectors, PBM reading and writing, and running Debian's image tools without a shell.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/pictures/bitmap.h"
#include "foundation/memory/memory_manager.h"
#include "platform/dos/critical.h"
#include "platform/dos/paths.h"
#include "platform/memory/machine_memory.h"
#include "tests/support/host_files.h"

extern char** environ;

namespace pictest {

// A picture as the tests hold it: pixels[y][x] true for black.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::vector<bool>> pixels;
  bool operator==(const Picture&) const = default;
};

inline Picture blankPicture(int width, int height) {
  return {width, height, std::vector<std::vector<bool>>(height, std::vector<bool>(width, false))};
}

inline Picture randomPicture(int width, int height, std::uint32_t seed, int inkPercent = 40) {
  std::mt19937 random(seed);
  Picture p = blankPicture(width, height);
  for (auto& row : p.pixels)
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<int>(random() % 100) < inkPercent;
  return p;
}

// The bitmap block of a picture; bits beyond the width are set to `padding`.
inline std::vector<std::uint8_t> toBitmap(const Picture& p, bool padding = true) {
  std::vector<std::uint8_t> block(bitmapBlockSize(p.width, p.height), padding ? 0xFF : 0x00);
  setBitmapSize(block.data(), p.width, p.height);
  for (int y = 0; y < p.height; ++y) {
    std::uint8_t* row = bitmapRow(block.data(), y);
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
      if (p.pixels[y][x])
        row[x / 8] &= static_cast<std::uint8_t>(~mask);
      else
        row[x / 8] |= mask;
    }
  }
  return block;
}

inline Picture fromBitmap(const std::uint8_t* block) {
  Picture p = blankPicture(bitmapWidth(block), bitmapHeight(block));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels[y][x] = (bitmapRow(block, y)[x / 8] & (0x80 >> (x % 8))) == 0;
  return p;
}

inline Picture fromHandle(Handle handle) {
  const auto* block = static_cast<const std::uint8_t*>(globalLock(handle));
  Picture p = fromBitmap(block);
  globalUnlock(handle);
  return p;
}

using testfiles::readFile;
using testfiles::writeFile;

inline std::string toPbm(const Picture& p) {
  std::string out = "P4\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
  for (const auto& row : p.pixels) {
    std::string bytes((p.width + 7) / 8, '\0');
    for (int x = 0; x < p.width; ++x)
      if (row[x]) bytes[x / 8] = static_cast<char>(bytes[x / 8] | (0x80 >> (x % 8)));
    out += bytes;
  }
  return out;
}

// Reads a P4 (1 = black) or P6 (white = 255 255 255) file as netpbm writes them; width 0 when the text
// is not one of those.
inline Picture fromNetpbm(const std::string& text) {
  std::istringstream in(text);
  std::string magic;
  int width = 0, height = 0, maxValue = 1;
  in >> magic >> width >> height;
  if (magic == "P6") in >> maxValue;
  in.get();
  if (!in || (magic != "P4" && magic != "P6")) return {};
  Picture p = blankPicture(width, height);
  const std::string rest(std::istreambuf_iterator<char>(in), {});
  if (magic == "P4") {
    const std::size_t rowBytes = (width + 7) / 8;
    if (rest.size() < rowBytes * height) return {};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        p.pixels[y][x] = (static_cast<std::uint8_t>(rest[y * rowBytes + x / 8]) & (0x80 >> (x % 8))) != 0;
    return p;
  }
  if (rest.size() < static_cast<std::size_t>(width) * height * 3 || maxValue > 255) return {};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels[y][x] = static_cast<std::uint8_t>(rest[(y * width + x) * 3]) == 0;
  return p;
}

inline bool haveTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

#define IK_NEED_TOOL(name) \
  if (!pictest::haveTool(name)) GTEST_SKIP() << name << " is not installed"

// Runs a tool with standard input and output from and to files ("" leaves them alone); its exit status.
inline int runTool(const std::vector<std::string>& argv, const std::string& input, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  if (!output.empty()) posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A memory manager and a scratch folder mapped as C:, made fresh for each test.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-pictures-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("TMP", folder.c_str(), 1);
    globalShutdown();
    memory::setMachineMemory(memory::machineMemoryFromEnvironment());
    const char* argv[] = {"IK.LYT"};
    globalParseSwitches(1, argv);
    globalInit();
    globalSetFailureHandler(noFailureHandler);
    for (int drive = 0; drive < dos::kDriveCount; ++drive) dos::mapDrive(drive, "");
    ASSERT_TRUE(dos::mapDrive(2, folder));
    ASSERT_TRUE(dos::setCurrentDrive(2));
    dos::setCriticalErrorHandler(nullptr);
  }

  void TearDown() override {
    dos::injectHostError(0, 0);
    globalShutdown();
    globalSetFailureHandler(reportAllocFailure);
    std::filesystem::remove_all(folder);
  }

  std::string host(const std::string& name) const { return folder + "/" + name; }

  // Bytes in use over all pools, to see that a call leaves nothing allocated.
  static std::uint32_t memoryInUse() {
    std::uint32_t used = 0;
    for (const auto& pool : globalControlBlock().pools) used += pool.used;
    return used;
  }

  std::string folder;
};

}  // namespace pictest
