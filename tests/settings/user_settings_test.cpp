// IK.INI through the DOS layer: read whole, changed in place and written back over the same file with
// every byte it does not know, its location from USERINI or the program folder, and its refusals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "platform/dos/paths.h"
#include "tests/tables/memory_session.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kDriveC = 'C' - 'A';
constexpr int kDriveP = 'P' - 'A';

Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class UserSettingsTest : public iktest::MemorySession {
 protected:
  void SetUp() override {
    MemorySession::SetUp();
    unsetenv("USERINI");
    programFolder = folder + "/prog";
    startFolder = folder + "/start";
    std::filesystem::create_directories(programFolder);
    std::filesystem::create_directories(startFolder + "/conf");
    dos::initDrives();
    ASSERT_TRUE(dos::mapDrive(kDriveP, programFolder));
    ASSERT_TRUE(dos::mapDrive(kDriveC, startFolder));
    shipped = readBytes(std::string(IK_SETTINGS_DIR) + "/IK.INI");
    ASSERT_EQ(shipped.size(), kUserSettingsSize);
  }

  void TearDown() override {
    freeUserIni();
    unsetenv("USERINI");
    MemorySession::TearDown();
  }

  std::string iniPath() const { return programFolder + "/IK.INI"; }

  std::string programFolder;
  std::string startFolder;
  Bytes shipped;
};

ino_t inodeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

TEST_F(UserSettingsTest, ChangesAreWrittenBackInPlaceKeepingEveryOtherByte) {
  Bytes original = shipped;
  original[0] = 0x11;   // bytes the record does not name
  original[17] = 0x22;
  for (int i = 0; i < 40; ++i) original.push_back(static_cast<std::uint8_t>(0xA0 + i));  // a longer file's tail
  writeBytes(iniPath(), original);
  const ino_t inode = inodeOf(iniPath());

  ASSERT_EQ(loadUserIni(), kIniOk);
  const Handle block = getUserIni();
  ASSERT_NE(block, kNoHandle);
  {
    auto* p = static_cast<std::uint8_t*>(globalLock(block));
    const std::span<std::uint8_t> record(p, kUserSettingsSize);
    EXPECT_EQ(settingsText(record, kIniPrintProgram, 13), "IK.PRT");
    setSettingsWord(record, kIniPrintPort, 9);
    setSettingsWord(record, kIniPrintOption, 1);
    setSettingsText(record, kIniDriverFile, 13, "LASER.PRD");
    globalUnlock(block);
  }
  ASSERT_EQ(saveUserIni(), kIniOk);

  Bytes expected = original;
  expected[458] = 9;
  expected[459] = 0;
  expected[456] = 1;
  expected[457] = 0;
  std::fill(expected.begin() + 31, expected.begin() + 44, 0);
  std::copy_n("LASER.PRD", 9, expected.begin() + 31);
  EXPECT_EQ(readBytes(iniPath()), expected);
  EXPECT_EQ(inodeOf(iniPath()), inode);  // the same file, written over
}

TEST_F(UserSettingsTest, LocationFromUseriniOrTheProgramFolder) {
  const std::string hostFolder = startFolder + "/conf/";
  const struct {
    const char* name;
    const char* userini;  // null: unset
    std::string expected;
  } cases[] = {
      {"unset", nullptr, "P:\\IK.INI"},
      {"DOS folder", "C:\\CONF\\", "C:\\CONF\\IK.INI"},
      {"no trailing backslash", "C:\\CONF", "C:\\CONFIK.INI"},
      {"host folder", hostFolder.c_str(), "C:\\CONF\\IK.INI"},
      {"host folder outside the drives", "/proc/self/", ""},
      {"too long", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH\\", ""},
  };
  for (const auto& c : cases) {
    if (c.userini != nullptr) {
      setenv("USERINI", c.userini, 1);
    } else {
      unsetenv("USERINI");
    }
    char buffer[kUserIniPathSize];
    EXPECT_EQ(std::string(getUserIniPath(buffer)), c.expected) << c.name;
  }

  // With USERINI set, the file in that folder is the one read, not the program folder's.
  Bytes elsewhere = shipped;
  elsewhere[458] = 7;
  writeBytes(startFolder + "/conf/IK.INI", elsewhere);
  writeBytes(iniPath(), shipped);
  setenv("USERINI", "C:\\CONF\\", 1);
  ASSERT_EQ(loadUserIni(), kIniOk);
  const auto* p = static_cast<const std::uint8_t*>(globalLock(getUserIni()));
  EXPECT_EQ(p[458], 7);
  globalUnlock(getUserIni());
}

TEST_F(UserSettingsTest, LoadsOnceAndRefusesWhatItCannotDo) {
  EXPECT_EQ(saveUserIni(), kIniNoMemory);  // nothing loaded
  EXPECT_EQ(loadUserIni(), kIniCannotOpen);
  EXPECT_EQ(getUserIni(), kNoHandle);

  writeBytes(iniPath(), shipped);
  ASSERT_EQ(loadUserIni(), kIniOk);
  const Handle block = getUserIni();
  Bytes changed = shipped;
  changed[458] = 3;
  writeBytes(iniPath(), changed);
  EXPECT_EQ(loadUserIni(), kIniOk);  // not read again
  EXPECT_EQ(getUserIni(), block);
  EXPECT_EQ(static_cast<const std::uint8_t*>(globalLock(block))[458], 4);
  globalUnlock(block);

  std::filesystem::remove(iniPath());
  EXPECT_EQ(saveUserIni(), kIniCannotOpen);
  EXPECT_FALSE(std::filesystem::exists(iniPath()));  // never created
}

TEST_F(UserSettingsTest, AShortFileIsPaddedToTheRecord) {
  writeBytes(iniPath(), Bytes(shipped.begin(), shipped.begin() + 100));
  ASSERT_EQ(loadUserIni(), kIniOk);
  const Handle block = getUserIni();
  ASSERT_GE(globalSize(block), kUserSettingsSize);
  const auto* p = static_cast<const std::uint8_t*>(globalLock(block));
  EXPECT_EQ(Bytes(p, p + 100), Bytes(shipped.begin(), shipped.begin() + 100));
  EXPECT_EQ(Bytes(p + 100, p + kUserSettingsSize), Bytes(kUserSettingsSize - 100, 0));
  globalUnlock(block);
  ASSERT_EQ(saveUserIni(), kIniOk);
  EXPECT_EQ(readBytes(iniPath()).size(), kUserSettingsSize);
}

}  // namespace
