// The video driver's presence check: the signature in any letter case, and the start-up exit of a
// machine without the driver (message on the machine's text screen, one key, exit 4).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/video/driver_presence.h"
#include "platform/bios/bios.h"
#include "platform/host/machine.h"
#include "platform/textscreen/textscreen.h"

namespace {

class DriverPresence : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    fd = host::createMachine({}, error);
    ASSERT_GE(fd, 0) << error;
  }
  void TearDown() override {
    host::detachMachine();
    close(fd);
  }
  void sign(const char* text) { std::strncpy(host::machine()->videoSignature, text, 8); }
  int fd = -1;
};

TEST_F(DriverPresence, SignatureIsBbdiAndAZeroByteInAnyCase) {
  struct Case { const char* name; char bytes[8]; bool present; } cases[] = {
      {"as the driver writes it", "BBDI", true},
      {"lower case", "bbdi", true},
      {"mixed case", "bBdI", true},
      {"no zero byte after it", {'B', 'B', 'D', 'I', 'X', 0, 0, 0}, false},
      {"another driver", "BBDX", false},
      {"none", "", false},
  };
  for (const Case& c : cases) {
    std::memcpy(host::machine()->videoSignature, c.bytes, sizeof c.bytes);
    EXPECT_EQ(videoDriverPresent(), c.present) << c.name;
  }
}

TEST_F(DriverPresence, PresentDriverLetsTheStartGoOn) {
  sign("BBDI");
  requireVideoDriver();
  SUCCEED();
}

TEST_F(DriverPresence, MissingDriverShowsTheMessageWaitsForAKeyAndExitsWithFour) {
  sign("");
  ASSERT_TRUE(bios::stuffKey(0x1C0D));
  EXPECT_EXIT(requireVideoDriver(), ::testing::ExitedWithCode(4), "");
  // The machine segment is shared with the child that ran the check: its text screen holds the line.
  std::string row;
  for (int column = 0; column < 32; ++column) {
    row += static_cast<char>(textscreen::readCell(textscreen::kColourSegment, static_cast<std::uint16_t>(column * 2)));
  }
  EXPECT_EQ(row, kNoVideoDriverText);
  EXPECT_FALSE(bios::keyWaiting()) << "the key was read";
}

}  // namespace
