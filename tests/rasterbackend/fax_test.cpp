// The fax board over the spool folder: the task file's fields, the folder request, submission, and
// the failures (no fax software, a folder that cannot take the task file, a file that cannot be read).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/paths.h"
#include "print/fax/fax_board.h"
#include "tests/rasterbackend/raster_fixture.h"

namespace {

using rastertest::Bytes;

std::string textAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + at));
}

std::array<std::uint8_t, fax::kExternalDataSize> externalData(const char* folder, const char* name, const char* text) {
  std::array<std::uint8_t, fax::kExternalDataSize> block{};
  std::memcpy(block.data() + fax::kEdbFolder, folder, std::strlen(folder));
  std::memcpy(block.data() + fax::kEdbFileName, name, std::strlen(name));
  std::memcpy(block.data() + fax::kEdbText, text, std::strlen(text));
  return block;
}

TEST(FaxTask, FieldsOfTheTaskFile) {
  const std::string forty = "0123456789012345678901234567890123456789";
  const auto block = externalData("F:\\SPOOL\\", "COVER.TXT", "Office");
  const auto task = buildFaxTask(block, "F:\\SPOOL\\0000001A.CTP", forty.c_str(), kFaxDcxSignature);
  ASSERT_EQ(task.size(), 514u);
  EXPECT_EQ(task[0], 0);  // event type
  EXPECT_EQ(task[1], 0);  // a DCX file
  EXPECT_EQ(task[8] | task[9] << 8, 1);
  EXPECT_EQ(task[10] | task[11] << 8, 386);
  EXPECT_EQ(textAt(task, 12), forty);
  EXPECT_EQ(textAt(task, 239), forty.substr(0, 31));
  EXPECT_EQ(textAt(task, 271), "Office");
  EXPECT_EQ(textAt(task, 303), "F:\\SPOOL\\COVER.TXT");
  EXPECT_EQ(textAt(task, 386 + 15), "F:\\SPOOL\\0000001A.CTP");

  // Any other file is a file transfer; no file name in the block leaves +303 empty; an over-long number
  // is cut to its field and never runs into the next one.
  const std::string long79(79, '7');
  const auto plain = buildFaxTask(externalData("F:\\SPOOL\\", "", ""), "F:\\SPOOL\\DOC.IKD", long79.c_str(), 0x4F52414B);
  EXPECT_EQ(plain[1], 2);
  EXPECT_EQ(textAt(plain, 12), long79.substr(0, 46));
  EXPECT_EQ(plain[303], 0);
  for (std::size_t i = 12 + 46; i < 239; ++i) ASSERT_EQ(plain[i], 0) << i;
}

class FaxSpool : public rastertest::PassSession {
 protected:
  void SetUp() override {
    PassSession::SetUp();
    std::filesystem::create_directory(folder + "/spool");
    ASSERT_TRUE(dos::mapDrive('F' - 'A', folder + "/spool"));
    unsetenv(fax::kSpoolVariable);
  }
  void TearDown() override {
    unsetenv(fax::kSpoolVariable);
    PassSession::TearDown();
  }
  std::vector<std::string> spoolFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/spool"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FaxSpool, NoFolderMeansNoFaxSoftware) {
  char buffer[80];
  EXPECT_EQ(getFaxFolder(buffer), kFaxNoSoftware);
  setenv(fax::kSpoolVariable, (folder + "/missing").c_str(), 1);
  EXPECT_EQ(getFaxFolder(buffer), kFaxNoSoftware);
  rastertest::writeBytes(folder + "/spool/DOC.IKD", {1, 2, 3, 4});
  EXPECT_EQ(submitFaxFile("F:\\DOC.IKD", "555"), kFaxNoSoftware);
}

TEST_F(FaxSpool, SubmitsATaskFileBesideTheFile) {
  setenv(fax::kSpoolVariable, (folder + "/spool").c_str(), 1);
  char buffer[80];
  ASSERT_EQ(getFaxFolder(buffer), 0);
  EXPECT_STREQ(buffer, "F:\\");
  rastertest::writeBytes(folder + "/spool/PAGE.DCX", {0xB1, 0x68, 0xDE, 0x3A, 0, 0});
  ASSERT_EQ(submitFaxFile("F:\\PAGE.DCX", "0123 456"), 0);
  const auto names = spoolFiles();
  ASSERT_EQ(names.size(), 2u);
  const std::string taskName = names[0] == "PAGE.DCX" ? names[1] : names[0];
  const Bytes task = rastertest::readBytes(folder + "/spool/" + taskName);
  ASSERT_EQ(task.size(), kFaxTaskFileSize);
  EXPECT_EQ(task[1], 0);
  EXPECT_EQ(textAt(task, 12), "0123 456");
  EXPECT_EQ(textAt(task, 386 + 15), "F:\\PAGE.DCX");
}

TEST_F(FaxSpool, FailuresAreReportedAndNothingIsLeftHalfWritten) {
  setenv(fax::kSpoolVariable, (folder + "/spool").c_str(), 1);
  EXPECT_EQ(submitFaxFile("F:\\NONE.DCX", "1"), kFaxUnreadableFile);
  rastertest::writeBytes(folder + "/spool/PAGE.DCX", {0xB1, 0x68, 0xDE, 0x3A});
  ASSERT_TRUE(dos::mapDrive('F' - 'A', folder + "/spool", true));
  EXPECT_EQ(submitFaxFile("F:\\PAGE.DCX", "1"), kFaxNoTaskFile);
  EXPECT_EQ(spoolFiles(), std::vector<std::string>{"PAGE.DCX"});
  EXPECT_EQ(fax::casSubmitTask("P:\\OUT.PRN"), fax::kTaskNotFound);
}

}  // namespace
