// The critical-error handler over the DOS layer's failures, and the program-disk check.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ui_machine.h"
#include "foundation/critical/critical_error.h"
#include "platform/dos/critical.h"
#include "platform/dos/files.h"

namespace {

constexpr int kDriveD = 3;

class CriticalErrorTest : public UiMachineTest {
 protected:
  void SetUp() override {
    UiMachineTest::SetUp();
    drive_ = dir_ + "/d";
    std::filesystem::create_directory(drive_);
    ASSERT_TRUE(dos::mapDrive(kDriveD, drive_));
    installCriticalErrorHandler();
    operationStatus = kStatusNone;
  }
  void TearDown() override {
    dos::setCriticalErrorHandler(nullptr);
    dos::injectHostError(0, 0);
    dos::mapDrive(kDriveD, "");
    releaseProgramDisk();
    UiMachineTest::TearDown();
  }
  std::string drive_;
};

TEST_F(CriticalErrorTest, DriveNotReadyAndGeneralFailureFailAtOnceWithoutABox) {
  const std::uint32_t beeps = bios::beepCount();
  const std::vector<std::uint8_t> before = screen();
  int handle = -1;
  EXPECT_EQ(dos::openFile("E:\\LETTER.TXT", dos::OpenMode::Read, handle), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kDriveNotReady);
  EXPECT_EQ(operationStatus, kStatusDriveNotReady);
  operationStatus = kStatusNone;
  std::ofstream(drive_ + "/LETTER.TXT") << "text";
  dos::injectHostError(EIO);
  std::uint8_t attributes = 0;
  EXPECT_EQ(dos::getAttributes("D:\\LETTER.TXT", attributes), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kGeneralFailure);
  EXPECT_EQ(operationStatus, kStatusDriveNotReady);
  EXPECT_EQ(bios::beepCount(), beeps);
  EXPECT_TRUE(screen() == before);
}

TEST_F(CriticalErrorTest, RetryCompletesTheOperation) {
  {
    SCOPED_TRACE("write-protected");
    const std::vector<std::uint8_t> before = screen();
    const std::uint32_t beeps = bios::beepCount();
    script("expect-text 10 \"Message:\"\nexpect-text 12 \"Disk is write-protected, unable to write!\"\n"
           "expect-text 14 \"< RETRY > < QUIT >\"\nkey Enter");
    dos::injectHostError(EROFS);
    int handle = -1;
    ASSERT_EQ(dos::createFile("D:\\NEW.TXT", 0, handle), dos::kNoError);
    dos::closeFile(handle);
    EXPECT_TRUE(std::filesystem::exists(drive_ + "/NEW.TXT"));
    EXPECT_EQ(bios::beepCount() - beeps, 1u);
    EXPECT_TRUE(screen() == before);
  }
  {
    SCOPED_TRACE("read fault");
    std::ofstream(drive_ + "/OLD.TXT") << "kept";
    int handle = -1;
    ASSERT_EQ(dos::openFile("D:\\OLD.TXT", dos::OpenMode::Read, handle), dos::kNoError);
    script("expect-text 12 \"Disk I/O error!\"\nclick " + cellPoint(14, 46));
    dos::injectHostError(EIO);
    std::uint8_t data[8] = {};
    std::size_t count = 0;
    EXPECT_EQ(dos::readFile(handle, data, count), dos::kNoError);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "kept");
    dos::closeFile(handle);
  }
}

std::vector<std::string> endSteps;

// Error codes the box shows, answered by key and by each button: the message, one beep, the answer, and on
// QUIT the save question and then the end with the abort code.
TEST_F(CriticalErrorTest, EachCodeShowsItsMessageAndTakesEachAnswer) {
  const std::string retry = cellPoint(14, 47);
  const std::string quit = cellPoint(14, 57);
  const struct {
    std::uint8_t code;
    const char* message;
    std::string answer;
    dos::CriticalAnswer expected;
  } cases[] = {
      {dos::kCriticalWriteProtect, "Disk is write-protected, unable to write!", "key Enter", dos::CriticalAnswer::Retry},
      {dos::kCriticalWriteFault, "Disk I/O error!", "click " + retry, dos::CriticalAnswer::Retry},
      {dos::kCriticalReadFault, "Disk I/O error!", "click " + quit, dos::CriticalAnswer::Abort},  // last: it ends video
  };
  setProgramServices({.exitProgram = [](int code) { endSteps.push_back("exit " + std::to_string(code)); },
                      .askSaveChanges = [] { endSteps.push_back("save?"); return 78; }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    endSteps.clear();
    const std::vector<std::uint8_t> before = screen();
    const std::uint32_t beeps = bios::beepCount();
    script("expect-text 12 \"" + std::string(c.message) + "\"\n" + c.answer);
    EXPECT_EQ(criticalErrorHandler({c.code, kDriveD, false}), c.expected);
    EXPECT_EQ(bios::beepCount() - beeps, 1u);
    const std::vector<std::string> quitSteps = {"save?", "exit " + std::to_string(dos::kCriticalAbortExitCode)};
    EXPECT_EQ(endSteps, c.expected == dos::CriticalAnswer::Abort ? quitSteps : std::vector<std::string>{});
    if (c.expected == dos::CriticalAnswer::Retry) {
      EXPECT_TRUE(screen() == before);
    }
  }
}

int askedToSave() {
  std::fputs("save question asked\n", stderr);
  return 13;
}

TEST_F(CriticalErrorTest, QuitAsksToSaveThenEndsTheProgramWithTheAbortCode) {
  EXPECT_EXIT(
      {
        setProgramServices({.askSaveChanges = &askedToSave});
        script("key Esc");
        dos::injectHostError(EROFS);
        int handle = -1;
        dos::createFile("D:\\NEW.TXT", 0, handle);
      },
      ::testing::ExitedWithCode(dos::kCriticalAbortExitCode), "save question asked");
}

TEST_F(CriticalErrorTest, WhileTheProgramDiskIsRequiredTheBoxSaysSo) {
  std::ofstream(drive_ + "/IK.LYT") << "program";
  setProgramServices({.programFolder = [] { return "D:\\"; }});
  requireProgramDisk();  // found at once; the flag stays set until released
  EXPECT_TRUE(programDiskRequired());
  script("expect-text 12 \"Unable to locate program disk!\"\nkey Enter");
  EXPECT_EQ(criticalErrorHandler({dos::kCriticalReadFault, kDriveD, false}), dos::CriticalAnswer::Retry);
  releaseProgramDisk();
  script("expect-text 12 \"Disk I/O error!\"\nkey Enter");
  EXPECT_EQ(criticalErrorHandler({dos::kCriticalReadFault, kDriveD, false}), dos::CriticalAnswer::Retry);
}

std::string programDrive;
int startDriveCalls = 0;

TEST_F(CriticalErrorTest, TheProgramDiskIsAskedForUntilTheProgramFolderIsReachable) {
  std::ofstream(drive_ + "/IK.LYT") << "program";
  programDrive = drive_;
  startDriveCalls = 0;
  dos::mapDrive(kDriveD, "");  // the program folder's drive is not there
  setProgramServices({.selectStartDrive =
                          [] {
                            if (++startDriveCalls == 2) dos::mapDrive(kDriveD, programDrive);  // the disk is back
                          },
                      .programFolder = [] { return "D:\\"; }});
  const std::uint32_t beeps = bios::beepCount();
  const std::vector<std::uint8_t> before = screen();
  script("expect-text 12 \"Please Insert Program Disk in Drive D:\"\nkey Enter");
  requireProgramDisk();
  EXPECT_EQ(startDriveCalls, 2);
  EXPECT_EQ(bios::beepCount() - beeps, 1u);  // the prompt's; the missing drive itself gives no box
  EXPECT_TRUE(screen() == before);
}

}  // namespace
