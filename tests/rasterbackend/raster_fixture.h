// Shared pieces of the raster back end's tests: 1-bit images as netpbm writes them, outside tools run
// without a shell, and a session whose printer output goes to a file on drive P:.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "print/backends/raster/driver_pointers.h"
#include "print/backends/raster/passes.h"
#include "print/backends/raster/text_lines.h"
#include "print/ports/byte_sink.h"
#include "tests/printer_driver/driver_fixture.h"

extern char** environ;

namespace rastertest {

using Bytes = std::vector<std::uint8_t>;

// A 1-bit image, one byte per dot, 1 = ink.
struct Dots {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;
  std::uint8_t at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
  void set(int x, int y) { ink[static_cast<std::size_t>(y) * width + x] = 1; }
};

inline Dots blankDots(int width, int height) {
  return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0)};
}

inline Bytes readBytes(const std::string& path) { return iktest::readFileBytes(path); }

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Raw PBM (P4, 1 = ink) from its first "P4" on: tools that echo text before the image are read too.
inline Dots parsePbm(const Bytes& file) {
  std::size_t at = 0;
  while (at + 2 < file.size() && !(file[at] == 'P' && file[at + 1] == '4' && file[at + 2] == '\n')) ++at;
  if (at + 2 >= file.size()) throw std::runtime_error("no PBM image");
  std::string head(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
  std::istringstream in(head);
  std::string magic;
  Dots dots;
  in >> magic >> dots.width >> dots.height;
  const std::size_t data = at + static_cast<std::size_t>(in.tellg()) + 1;
  const int rowBytes = (dots.width + 7) / 8;
  dots.ink.assign(static_cast<std::size_t>(dots.width) * dots.height, 0);
  for (int y = 0; y < dots.height; ++y)
    for (int x = 0; x < dots.width; ++x)
      dots.ink[static_cast<std::size_t>(y) * dots.width + x] =
          (file.at(data + static_cast<std::size_t>(y) * rowBytes + x / 8) >> (7 - x % 8)) & 1;
  return dots;
}

inline Bytes pbmOf(const Dots& dots) {
  std::string head = "P4\n" + std::to_string(dots.width) + " " + std::to_string(dots.height) + "\n";
  Bytes out(head.begin(), head.end());
  const int rowBytes = (dots.width + 7) / 8;
  for (int y = 0; y < dots.height; ++y) {
    Bytes row(static_cast<std::size_t>(rowBytes), 0);
    for (int x = 0; x < dots.width; ++x)
      if (dots.at(x, y) != 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A band buffer (1 = white) as dots, and back.
inline Dots dotsOfBand(const std::uint8_t* band, int width, int rows) {
  Dots dots = blankDots(width, rows);
  const int rowBytes = (width + 7) / 8;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x)
      if (((band[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1) == 0) dots.set(x, y);
  return dots;
}

// Runs a program (no shell) with its standard output into `outPath`: its exit status.
inline int runTool(const std::vector<std::string>& argv, const std::string& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A random band of scattered ink with blank and full stretches, so that passes begin and end anywhere.
inline std::vector<std::uint8_t> randomBand(int width, int rows, std::mt19937& random) {
  const int rowBytes = (width + 7) / 8;
  std::vector<std::uint8_t> band(static_cast<std::size_t>(rowBytes) * rows, 0xFF);
  for (int y = 0; y < rows; ++y) {
    if (random() % 5 == 0) continue;  // a blank row
    const int from = static_cast<int>(random() % width);
    const int to = std::min(width - 1, from + static_cast<int>(random() % (width / 2 + 1)));
    for (int x = from; x <= to; ++x)
      if (random() % 3 != 0) band[static_cast<std::size_t>(y) * rowBytes + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
  }
  return band;
}

// The drivers loaded on drive P:, the pass set-up and the byte sink writing P:\OUT\OUT.PRN.
class PassSession : public iktest::DriverSession {
 protected:
  void SetUp() override {
    DriverSession::SetUp();
    registerLine(-1, -1, -1, 0);
    setRegisteredLinePrinter(nullptr);
    setPassCalls({});
  }

  void TearDown() override {
    releasePasses();
    endComm();
    DriverSession::TearDown();
  }

  Handle loadShipped(const std::string& name) {
    return load(readBytes(std::string(IK_PROGRAM_DIR) + "/" + name), name);
  }

  // Loads the driver, chooses resolution `resolution` and sets the passes up for a band.
  void start(const Bytes& driver, int resolution, int width, int rows) {
    ASSERT_NE(load(driver), kNoHandle) << driverErrorText(lastDriverError());
    ASSERT_EQ(setDriverPointersFor(resolution, 0), 0);
    ASSERT_EQ(setupPasses(width, rows), 0);
    std::filesystem::create_directory(folder + "/OUT");  // an output never replaces a file of P:'s root
    initPort(4, 0, 0, 0, 0, 0, "P:\\OUT\\OUT.PRN");
  }

  Bytes output() {
    endComm();
    return readBytes(folder + "/OUT/OUT.PRN");
  }
};

inline std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace rastertest
