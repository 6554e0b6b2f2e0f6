// The critical-error hook: drive not ready, write protection, injected read and write faults; retry,
// fail and abort.
#include <cerrno>
#include <vector>

#include "platform/dos/critical.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "tests/dos/dos_fixture.h"

namespace {

std::vector<dos::CriticalError> calls;
dos::CriticalAnswer answer = dos::CriticalAnswer::Fail;
std::string remapOnRetry;  // when set, the handler maps E: here (or makes D: writable) before answering

dos::CriticalAnswer recordingHandler(const dos::CriticalError& error) {
  calls.push_back(error);
  if (answer == dos::CriticalAnswer::Retry && calls.size() == 1 && !remapOnRetry.empty())
    dos::mapDrive(error.drive, remapOnRetry, false);
  return calls.size() > 1 ? dos::CriticalAnswer::Fail : answer;  // retry once at most
}

class CriticalErrors : public DosTree {
 protected:
  void SetUp() override {
    DosTree::SetUp();
    calls.clear();
    answer = dos::CriticalAnswer::Fail;
    remapOnRetry.clear();
    dos::setCriticalErrorHandler(recordingHandler);
  }
};

TEST_F(CriticalErrors, UnmappedDriveIsNotReady) {
  int handle = -1;
  EXPECT_EQ(dos::openFile("E:\\X.TXT", dos::OpenMode::Read, handle), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kDriveNotReady);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, dos::kCriticalNotReady);
  EXPECT_EQ(calls[0].drive, kE);

  dos::FindData found;
  dos::DiskSpace space;
  EXPECT_EQ(dos::findFirst("E:\\*.*", 0, found), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kDriveNotReady);
  EXPECT_EQ(dos::getFreeSpace(kE, space), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kDriveNotReady);
  EXPECT_EQ(calls.size(), 3u);

  // A drive whose folder has gone is not ready either.
  std::filesystem::create_directories(host("gone"));
  ASSERT_TRUE(dos::mapDrive(kE, host("gone")));
  std::filesystem::remove(host("gone"));
  calls.clear();
  EXPECT_EQ(dos::createFile("E:\\X.TXT", 0, handle), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kDriveNotReady);
  EXPECT_EQ(dos::getFreeSpace(kE, space), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kDriveNotReady);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].code, dos::kCriticalNotReady);
  dos::mapDrive(kE, "");

  // Retry after the drive became ready completes the call.
  calls.clear();
  answer = dos::CriticalAnswer::Retry;
  remapOnRetry = host("d");
  writeHost("d/x.txt", "on e");
  ASSERT_EQ(dos::openFile("E:\\X.TXT", dos::OpenMode::Read, handle), dos::kNoError);
  EXPECT_EQ(calls.size(), 1u);
  dos::closeFile(handle);

  // With no handler the call fails at once.
  dos::setCriticalErrorHandler(nullptr);
  calls.clear();
  EXPECT_EQ(dos::openFile("F:\\X.TXT", dos::OpenMode::Read, handle), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kDriveNotReady);
  EXPECT_TRUE(calls.empty());
}

TEST_F(CriticalErrors, ReadOnlyDriveIsWriteProtected) {
  ASSERT_TRUE(dos::mapDrive(kD, host("d"), true));
  writeHost("d/keep.txt", "keep");
  int handle = -1;
  ASSERT_EQ(dos::openFile("D:\\KEEP.TXT", dos::OpenMode::Read, handle), dos::kNoError);  // reading is fine
  dos::closeFile(handle);
  EXPECT_TRUE(calls.empty());

  const std::vector<std::pair<const char*, std::function<dos::DosError()>>> writes = {
      {"create", [&] { return dos::createFile("D:\\NEW.TXT", 0, handle); }},
      {"open for writing", [&] { return dos::openFile("D:\\KEEP.TXT", dos::OpenMode::ReadWrite, handle); }},
      {"delete", [] { return dos::deleteFile("D:\\KEEP.TXT"); }},
      {"rename", [] { return dos::renameFile("D:\\KEEP.TXT", "D:\\GONE.TXT"); }},
      {"make folder", [] { return dos::makeFolder("D:\\SUB"); }},
      {"unique file", [&] { std::string p; return dos::createUniqueFile("D:\\", "", handle, p); }},
  };
  for (const auto& [label, call] : writes) {
    calls.clear();
    EXPECT_EQ(call(), dos::kFailOnCriticalError) << label;
    EXPECT_EQ(dos::extendedError(), dos::kWriteProtected) << label;
    ASSERT_EQ(calls.size(), 1u) << label;
    EXPECT_EQ(calls[0].code, dos::kCriticalWriteProtect) << label;
    EXPECT_EQ(calls[0].drive, kD) << label;
    EXPECT_TRUE(calls[0].writing) << label;
  }
  EXPECT_EQ(readHost("d/keep.txt"), "keep");
  EXPECT_FALSE(std::filesystem::exists(host("d/NEW.TXT")));

  // Retry once the protection is off: the write completes.
  calls.clear();
  answer = dos::CriticalAnswer::Retry;
  remapOnRetry = host("d");
  ASSERT_EQ(dos::createFile("D:\\NEW.TXT", 0, handle), dos::kNoError);
  dos::closeFile(handle);
  EXPECT_TRUE(std::filesystem::exists(host("d/NEW.TXT")));
}

TEST_F(CriticalErrors, InjectedIoErrors) {
  int handle = -1;
  ASSERT_EQ(dos::openFile("C:\\README.TXT", dos::OpenMode::ReadWrite, handle), dos::kNoError);
  std::vector<std::uint8_t> buffer(16);
  std::size_t count = 0;

  dos::injectHostError(EIO);
  EXPECT_EQ(dos::readFile(handle, buffer, count), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kReadFault);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, dos::kCriticalReadFault);
  EXPECT_EQ(calls[0].drive, kC);
  EXPECT_FALSE(calls[0].writing);

  calls.clear();
  answer = dos::CriticalAnswer::Retry;
  dos::injectHostError(EIO);
  ASSERT_EQ(dos::readFile(handle, buffer, count), dos::kNoError);  // the retry reads
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count)), "readme");
  EXPECT_EQ(calls.size(), 1u);

  calls.clear();
  answer = dos::CriticalAnswer::Fail;
  const std::uint8_t data[] = {'!'};
  dos::injectHostError(EIO);
  EXPECT_EQ(dos::writeFile(handle, data, count), dos::kFailOnCriticalError);
  EXPECT_EQ(dos::extendedError(), dos::kWriteFault);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, dos::kCriticalWriteFault);
  EXPECT_TRUE(calls[0].writing);

  calls.clear();
  dos::injectHostError(EROFS);
  EXPECT_EQ(dos::deleteFile("C:\\README.TXT"), dos::kFailOnCriticalError);  // a read-only host file system
  EXPECT_EQ(dos::extendedError(), dos::kWriteProtected);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, dos::kCriticalWriteProtect);
  dos::closeFile(handle);
  EXPECT_EQ(readHost("c/README.TXT"), "readme");
}

TEST_F(CriticalErrors, AbortEndsTheProgram) {
  EXPECT_EXIT(
      {
        answer = dos::CriticalAnswer::Abort;
        int handle = -1;
        dos::openFile("E:\\X.TXT", dos::OpenMode::Read, handle);
        std::exit(0);
      },
      ::testing::ExitedWithCode(dos::kCriticalAbortExitCode), "");
}

}  // namespace
