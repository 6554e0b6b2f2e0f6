// Console services: the break flag from the machine's Ctrl-C and Ctrl-Break keys and from SIGINT, the
// key read, the critical-error handler on the DOS layer, and the folder test.
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "foundation/textmode/console.h"
#include "platform/bios/bios.h"
#include "platform/dos/critical.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/textscreen/textscreen.h"
#include "tests/textscreen/text_fixture.h"

namespace {

using Console = TextMachine;

TEST_F(Console, BreakKeysOnlySetTheFlag) {
  BreakFlag flag{0};
  installBreakHandler(&flag);
  ASSERT_TRUE(bios::stuffKey(0x2E03));  // Ctrl-C
  ASSERT_TRUE(bios::stuffKey(0x1E61));
  EXPECT_EQ(readKeyNoEcho(), 'a');
  EXPECT_EQ(flag.load(), 0xFFFF);
  flag = 0;
  ASSERT_TRUE(bios::stuffKey(0x0000));  // Ctrl-Break as the BIOS stores it
  EXPECT_FALSE(textscreen::keyWaiting());
  EXPECT_EQ(flag.load(), 0xFFFF);
  removeBreakHandler();
  flag = 0;
  ASSERT_TRUE(bios::stuffKey(0x2E03));  // unhooked: an ordinary key
  EXPECT_EQ(readKeyNoEcho(), 3);
  EXPECT_EQ(flag.load(), 0);
  EXPECT_EQ(textscreen::breakVector(textscreen::BreakVector::CtrlC), nullptr);
}

TEST_F(Console, ExtendedKeysComeAsZeroThenScanCode) {
  ASSERT_TRUE(bios::stuffKey(0x3B00));
  ASSERT_TRUE(bios::stuffKey(0x1C0D));
  EXPECT_EQ(readKeyNoEcho(), 0);
  EXPECT_EQ(readKeyNoEcho(), 0x3B);
  EXPECT_EQ(readKeyNoEcho(), 13);
}

TEST_F(Console, HideTextCursorParksBelowTheScreen) {
  textscreen::setCursorPosition(3, 4);
  hideTextCursor();
  EXPECT_EQ(machine().textCursorRow, 25);
  EXPECT_EQ(machine().textCursorColumn, 0);
}

TEST(ConsoleWithoutMachine, SigintSetsTheFlagAndTheProgramGoesOn) {
  textscreen::useMemoryScreen();
  BreakFlag flag{0};
  installBreakHandler(&flag);
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(flag.load(), 0xFFFF);
  removeBreakHandler();
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  EXPECT_EQ(textscreen::waitKey(), 0x011B);  // no screen: a key read gives Esc
  EXPECT_FALSE(textscreen::keyWaiting());
}

class ConsoleDos : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-console-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/c/DATA/SUB");
    std::filesystem::create_directories(root + "/d/OUT");
    std::ofstream(root + "/c/FILE.TXT") << "x";
    for (int drive = 0; drive < dos::kDriveCount; ++drive) dos::mapDrive(drive, "");
    ASSERT_TRUE(dos::mapDrive(2, root + "/c"));
    ASSERT_TRUE(dos::mapDrive(3, root + "/d"));
    ASSERT_TRUE(dos::setCurrentDrive(2));
    criticalErrorState() = {};
  }
  void TearDown() override {
    dos::setCriticalErrorHandler(nullptr);
    std::filesystem::remove_all(root);
  }
  std::string root;
};

TEST_F(ConsoleDos, CriticalErrorFailsTheCallWithoutAPromptAndIsRecorded) {
  installCriticalErrorHandler();
  int handle = -1;
  EXPECT_NE(dos::openFile("A:\\PICTURE.CGM", dos::OpenMode::Read, handle), dos::kNoError);  // no drive A:
  const CriticalErrorState& state = criticalErrorState();
  EXPECT_EQ(state.pending, 1);
  EXPECT_EQ(state.code, dos::kCriticalNotReady);
  EXPECT_EQ(state.deviceError & 0x80FF, 0x0000);  // a disk error on drive 0 (A:)
  EXPECT_EQ(state.lastDosError, 83);
}

TEST_F(ConsoleDos, FolderTest) {
  struct Case {
    const char* path;
    int result;
  };
  const Case cases[] = {
      {"C:\\DATA", 1}, {"C:\\DATA\\", 1}, {"c:\\data\\sub\\", 1}, {"C:\\", 1}, {"C:\\NONE", 0},
      {"C:\\FILE.TXT", 0}, {"DATA", 1}, {"D:\\OUT", 1}, {"A:\\", 0}, {"", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(folderExists(c.path), c.result) << c.path;
  ASSERT_EQ(dos::setCurrentFolder("C:\\DATA"), dos::kNoError);
  EXPECT_EQ(folderExists("D:\\OUT\\"), 1);
  EXPECT_EQ(folderExists("C:\\DATA\\SUB"), 1);
  EXPECT_EQ(dos::currentFolder(2), "DATA");  // every drive keeps its current folder
  EXPECT_EQ(dos::currentFolder(3), "");
  EXPECT_EQ(dos::currentDrive(), 2);
}

}  // namespace
