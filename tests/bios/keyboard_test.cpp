#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/bios/bios.h"
#include "platform/bios/keys.h"
#include "platform/host/machine.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    fd_ = host::createMachine({}, error);
    ASSERT_GE(fd_, 0) << error;
  }
  void TearDown() override {
    host::detachMachine();
    close(fd_);
  }
  int fd_ = -1;
};

TEST_F(Keyboard, RingKeepsOrderAndDropsTheKeyAfterFifteen) {
  for (std::uint16_t i = 1; i <= 15; ++i) EXPECT_TRUE(bios::stuffKey(i)) << i;
  EXPECT_FALSE(bios::stuffKey(16));  // 16 words, one always free: the 16th key is dropped

  std::uint16_t key = 0;
  ASSERT_TRUE(bios::keyWaiting(&key));
  EXPECT_EQ(key, 1);  // waiting does not remove it
  for (std::uint16_t i = 1; i <= 15; ++i) EXPECT_EQ(bios::waitKey(), i);
  EXPECT_FALSE(bios::keyWaiting());

  // Round the ring a few times: head and tail wrap at 16.
  for (std::uint16_t i = 0; i < 40; ++i) {
    ASSERT_TRUE(bios::stuffKey(static_cast<std::uint16_t>(100 + i)));
    ASSERT_TRUE(bios::stuffKey(static_cast<std::uint16_t>(200 + i)));
    EXPECT_EQ(bios::waitKey(), 100 + i);
    EXPECT_EQ(bios::waitKey(), 200 + i);
  }
}

TEST_F(Keyboard, FlushEmptiesTheBuffer) {
  bios::stuffKey(0x1E61);
  bios::stuffKey(0x3062);
  bios::flushKeyboard();
  EXPECT_FALSE(bios::keyWaiting());
  EXPECT_TRUE(bios::stuffKey(0x2E63));
  EXPECT_EQ(bios::waitKey(), 0x2E63);
}

TEST_F(Keyboard, DosReadGivesZeroThenTheScanCodeOfAnExtendedKey) {
  bios::stuffKey(0x3B00);  // F1
  bios::stuffKey(0x1C0D);  // Enter
  bios::stuffKey(0x4800);  // Up
  EXPECT_EQ(bios::dosReadKey(), 0);
  EXPECT_EQ(bios::dosReadKey(), 0x3B);
  EXPECT_EQ(bios::dosReadKey(), 13);
  EXPECT_EQ(bios::dosReadKey(), 0);
  EXPECT_EQ(bios::dosReadKey(), 0x48);
  EXPECT_FALSE(bios::keyWaiting());
}

TEST_F(Keyboard, BiosBytesAndBeeps) {
  EXPECT_EQ(bios::modelByte(), 0xFC);
  EXPECT_EQ(bios::equipmentWord(), 0x0020);
  bios::setVideoModeByte(6);
  EXPECT_EQ(bios::videoModeByte(), 6);
  bios::beep();
  bios::beep();
  EXPECT_EQ(bios::beepCount(), 2u);
  bios::setShiftFlags(bios::kAlt);
  EXPECT_EQ(bios::shiftFlags(), bios::kAlt);
}

TEST_F(Keyboard, HeadlessTicksAdvanceOnEveryRead) {
  host::machine()->script.headless = 1;
  std::uint32_t start = bios::readTicks();
  for (std::uint64_t i = 0; i < bios::kClockUnitsPerTick * 5; ++i) bios::readTicks();
  EXPECT_EQ(bios::readTicks(), start + 5);
}

// A window run: a program that keeps polling an empty keyboard is waiting, and it sleeps until the next tick
// after each short run of polls; a loop that draws between its checks never sleeps.
TEST_F(Keyboard, WaitingPollsSleepUntilTheNextTick) {
  host::MachineSegment& m = *host::machine();
  std::uint32_t start = bios::readTicks();
  for (int i = 0; i < 2000; ++i) {
    ++m.frameCount;
    EXPECT_FALSE(bios::keyWaiting());
  }
  EXPECT_LE(bios::readTicks() - start, 1u);

  start = bios::readTicks();
  for (int i = 0; i < 64 * 8; ++i) EXPECT_FALSE(bios::keyWaiting());
  EXPECT_GE(bios::readTicks() - start, 3u);

  EXPECT_TRUE(bios::stuffKey(0x1C0D));  // input ends the wait at once
  EXPECT_TRUE(bios::keyWaiting());
}

TEST(KeyTable, NamesGiveTheKeyWordsAndFlagsOfAnAtKeyboard) {
  struct Case {
    const char* name;
    std::uint16_t word;
    std::uint8_t shift;
  };
  const Case cases[] = {
      {"F1", 0x3B00, 0},         {"Shift+F1", 0x5400, bios::kLeftShift},
      {"Ctrl+F1", 0x5E00, bios::kCtrl}, {"Alt+F1", 0x6800, bios::kAlt},
      {"F10", 0x4400, 0},        {"Alt+F10", 0x7100, bios::kAlt},
      {"Shift+F5", 0x5800, bios::kLeftShift},
      {"Enter", 0x1C0D, 0},      {"esc", 0x011B, 0},
      {"Tab", 0x0F09, 0},        {"Shift+Tab", 0x0F00, bios::kLeftShift},
      {"Backspace", 0x0E08, 0},  {"Del", 0x5300, 0},
      {"Ins", 0x5200, 0},        {"Home", 0x4700, 0},
      {"End", 0x4F00, 0},        {"PgUp", 0x4900, 0},
      {"PgDn", 0x5100, 0},       {"Ctrl+PgDn", 0x7600, bios::kCtrl},
      {"Up", 0x4800, 0},         {"Down", 0x5000, 0},
      {"Left", 0x4B00, 0},       {"Right", 0x4D00, 0},
      {"Ctrl+Left", 0x7300, bios::kCtrl}, {"Ctrl+Home", 0x7700, bios::kCtrl},
      {"Shift+Home", 0x4700, bios::kLeftShift},
      {"Space", 0x3920, 0},
      {"a", 0x1E61, 0},          {"A", 0x1E41, bios::kLeftShift},
      {"Shift+a", 0x1E41, bios::kLeftShift},
      {"Alt+F", 0x2100, bios::kAlt}, {"alt+f", 0x2100, bios::kAlt},
      {"Ctrl+C", 0x2E03, bios::kCtrl}, {"Ctrl+Z", 0x2C1A, bios::kCtrl},
      {"7", 0x0837, 0},          {"Alt+7", 0x7E00, bios::kAlt},
      {"!", 0x0221, bios::kLeftShift}, {"+", 0x0D2B, bios::kLeftShift},
      {"Ctrl+Alt+Del", 0x0000, 0},  // no key word: checked below as absent
  };
  for (const Case& c : cases) {
    std::optional<bios::KeyStroke> key = bios::keyFromName(c.name);
    if (c.word == 0) {
      EXPECT_FALSE(key) << c.name;
      continue;
    }
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->word, c.word) << c.name;
    EXPECT_EQ(key->shift, c.shift) << c.name;
  }
  for (const char* bad : {"F11", "Ctrl+1", "Alt+Tab", "Hyper+A", "", "Shift+", "Enterr", "é"})
    EXPECT_FALSE(bios::keyFromName(bad)) << bad;
}

TEST(KeyTable, CharactersAndScanCodes) {
  EXPECT_EQ(bios::keyFromChar('a')->word, 0x1E61);
  EXPECT_EQ(bios::keyFromChar('Z')->shift, bios::kLeftShift);
  EXPECT_EQ(bios::keyFromChar('\r')->word, 0x1C0D);
  EXPECT_EQ(bios::keyFromChar(' ')->word, 0x3920);
  EXPECT_EQ(bios::keyFromChar('*')->word, 0x092A);  // the main keyboard's key, not the keypad's
  EXPECT_EQ(bios::keyFromChar(0x82)->word, 0x0082);  // a character no key gives: scan code 0
  EXPECT_FALSE(bios::keyFromChar(0));

  EXPECT_EQ(bios::keyFromScan(0x3B, 0), 0x3B00);
  EXPECT_EQ(bios::keyFromScan(0x1E, bios::kCtrl), 0x1E01);
  EXPECT_EQ(bios::keyFromScan(0x1E, bios::kCtrl | bios::kAlt), 0x1E00);  // Alt wins
  EXPECT_EQ(bios::keyFromScan(0x0F, bios::kRightShift), 0x0F00);
  EXPECT_FALSE(bios::keyFromScan(0x2A, 0));  // left Shift itself
  EXPECT_FALSE(bios::keyFromScan(0x0F, bios::kAlt));
}

}  // namespace
