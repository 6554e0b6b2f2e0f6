// The debug channel: file, printer port and monitor, the hex dump, and key waits that never block a
// headless run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/debug/debug.h"
#include "platform/bios/bios.h"
#include "platform/host/machine.h"

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DebugChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-debugtest-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override {
    unsetenv("PDEBUG");
    unsetenv("IK_LPT2");
    debugInit();
    host::detachMachine();
    std::filesystem::remove_all(folder);
  }
  void choose(const std::string& channel) {
    setenv("PDEBUG", channel.c_str(), 1);
    debugInit();
  }
  std::string folder;
};

TEST_F(DebugChannel, FileGetsCrLfLinesUntilPdebugIsUnset) {
  const std::string path = folder + "/trace.log";
  choose(path);
  EXPECT_EQ(getDebugLevel(), kDebugFile);
  debugPrintf("globalAlloc: failure for allocation of %ld bytes memType=%02x", 40L, 0xF0);
  debugBlankLines(1);
  EXPECT_EQ(fileText(path), "globalAlloc: failure for allocation of 40 bytes memType=f0\r\n\r\n");
  unsetenv("PDEBUG");
  debugWrite("lost");
  EXPECT_EQ(getDebugLevel(), kDebugFile);
  EXPECT_EQ(fileText(path).find("lost"), std::string::npos);
}

TEST_F(DebugChannel, LongLinesAreCutToTheLineBuffer) {
  const std::string path = folder + "/trace.log";
  choose(path);
  debugPrintf("%s", std::string(5000, 'x').c_str());
  EXPECT_EQ(fileText(path), std::string(1023, 'x') + "\r\n");
}

TEST_F(DebugChannel, UnsetOrUncreatableMeansNone) {
  unsetenv("PDEBUG");
  debugInit();
  EXPECT_EQ(getDebugLevel(), kDebugNone);
  choose(folder + "/missing/trace.log");
  EXPECT_EQ(getDebugLevel(), kDebugNone);
}

TEST_F(DebugChannel, PrinterPortAppendsToItsHostPath) {
  const std::string port = folder + "/lpt2.out";
  setenv("IK_LPT2", port.c_str(), 1);
  choose("lpt2");
  EXPECT_EQ(getDebugLevel(), kDebugFile);
  debugWrite("first");
  debugWrite("second");
  EXPECT_EQ(fileText(port), "first\r\nsecond\r\n");
  for (const char* bad : {"LPT", "LPT0", "LPT9", "LPTX"}) {
    choose(bad);
    debugWrite("nowhere");  // names no port: ignored
  }
  EXPECT_EQ(fileText(port), "first\r\nsecond\r\n");
}

std::string monitorRow(int row) {
  std::string text;
  for (std::uint16_t cell : host::machine()->launcher.monitor[row]) text += static_cast<char>(cell & 0xFF);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(DebugChannel, MonitorLinesGoThroughTheLauncher) {
  std::string error;
  ASSERT_GE(host::createMachine(host::MachineOptions{}, error), 0) << error;
  choose("Mono");
  EXPECT_EQ(getDebugLevel(), kDebugMonitor);
  EXPECT_EQ(host::machine()->launcher.monitorSegment, 0xB000);
  debugWrite("Pass 1, compacting memory");
  EXPECT_EQ(monitorRow(0), "Pass 1, compacting memory");
  choose("COLOR");
  EXPECT_EQ(host::machine()->launcher.monitorSegment, 0xB800);
  EXPECT_EQ(monitorRow(0), "");  // cleared
}

TEST_F(DebugChannel, KeyWaitsReadTheKeyboardButNeverBlockAHeadlessRun) {
  std::string error;
  ASSERT_GE(host::createMachine(host::MachineOptions{}, error), 0) << error;
  choose("MONO");
  ASSERT_TRUE(bios::stuffKey(0x1C0D));
  debugWaitKey();
  EXPECT_FALSE(bios::keyWaiting());  // the key was read
  host::machine()->script.headless = 1;
  debugWaitKey();  // returns at once
  host::detachMachine();
  debugWaitKey();  // no machine, no keyboard
}

std::vector<std::string> dumped;
void collect(const char* line) { dumped.emplace_back(line); }

TEST_F(DebugChannel, HexDumpPadsTheLastLine) {
  const std::uint8_t block[20] = {'A', 'B', 'C', 0x00, 0x7F, 0xFF, ' ', '~', '0', '9',
                                  'a', 'z', '.', 0x0D, 0x0A, 0x80, 'Q', 'R', 'S', 'T'};
  dumped.clear();
  hexDump(block, sizeof block, collect, nullptr);
  ASSERT_EQ(dumped.size(), 2u);
  EXPECT_EQ(dumped[0], "0000 - 41 42 43 00 7F FF 20 7E 30 39 61 7A 2E 0D 0A 80         ABC... ~09az....");
  EXPECT_EQ(dumped[1], "0010 - 51 52 53 54 " + std::string(36, ' ') + "        QRST");
}

TEST_F(DebugChannel, AppendHexPadsAndWidthTwoTakesTheLowByte) {
  choose(folder + "/trace.log");
  debugPrintf("x=");
  debugAppendHex(0x1A2B, 2);
  debugAppendHex(0xC, 4);
  EXPECT_STREQ(debugLineBuffer(), "x=2B000C");
}

}  // namespace
