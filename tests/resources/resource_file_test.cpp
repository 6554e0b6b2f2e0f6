// Reading resource files through the DOS layer: bodies by id, the first of two equal ids, empty and
// truncated bodies, a file gone after start-up, and the fatal end of a missing resource.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/debug/debug.h"
#include "foundation/resources/resource_file.h"
#include "foundation/resources/resource_format.h"
#include "platform/dos/paths.h"
#include "tests/tables/memory_session.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kDriveP = 'P' - 'A';

std::vector<std::string> gFailures;
void recordFailure(const char* message) { gFailures.emplace_back(message); }

class ResourceFileTest : public iktest::MemorySession {
 protected:
  void SetUp() override {
    MemorySession::SetUp();
    dos::initDrives();
    ASSERT_TRUE(dos::mapDrive(kDriveP, folder));
    debugPath = folder + "/debug.log";
    setenv("PDEBUG", debugPath.c_str(), 1);
    debugInit();
    gFailures.clear();
    setResourceFailureHandler(recordFailure);
  }

  void TearDown() override {
    freeResourceIndex();
    setResourceFailureHandler(nullptr);
    unsetenv("PDEBUG");
    debugInit();
    MemorySession::TearDown();
  }

  void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::string debugText() const {
    std::ifstream in(debugPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static Bytes bytesOf(Handle handle, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(globalLock(handle));
    Bytes bytes(p, p + length);
    globalUnlock(handle);
    return bytes;
  }

  // A small file: a string, two bodies under id 5 (the first counts), an empty body, a dialog count.
  Bytes smallFile() const {
    return buildResourceFile(std::vector<ResourceBody>{
        {10, 0, stringResourceBody(Bytes{'H', 'i'})},
        {5, 3, {1, 2, 3}},
        {5, 0, {9, 9}},
        {7, 0, {}},
        {11, 0, {0, 0, 'x'}},  // no NUL: not a string
    });
  }

  std::string debugPath;
};

TEST_F(ResourceFileTest, ReadsBodiesByIdTheFirstOfTwoWinning) {
  writeFile("T.RES", smallFile());
  ASSERT_EQ(loadResourceIndex("T.RES"), 0);
  std::uint16_t count = 0, length = 0;
  int error = -1;
  const Handle five = getResource(5, &count, &length, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(bytesOf(five, 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(globalFlags(five) & kMemLocked, 0);  // handed out unlocked
  globalFree(five);

  Handle text = kNoHandle;
  const char* hi = getResourceString(10, &text);
  ASSERT_NE(hi, nullptr);
  EXPECT_STREQ(hi, "Hi");
  EXPECT_NE(globalFlags(text) & kMemLocked, 0);
  globalUnlockFree(text);

  // An empty body: no block, and no error.
  error = -1;
  EXPECT_EQ(getResource(7, &count, &length, &error), kNoHandle);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(gFailures.empty());
}

TEST_F(ResourceFileTest, FailuresAreReportedAndHandOutNothing) {
  Bytes truncated = smallFile();
  truncated.resize(truncated.size() - 2);  // the last body loses its end
  writeFile("T.RES", truncated);
  ASSERT_EQ(loadResourceIndex("T.RES"), 0);

  const struct {
    const char* name;
    std::uint16_t id;
    bool asString;
    bool removeFile;
    const char* debugLine;
  } cases[] = {
      {"missing id", 99, false, false, "getResource: EXCEPTION - resource 99 not found in file"},
      {"missing string", 98, true, false, "getResource: EXCEPTION - resource 98 not found in file"},
      {"truncated body", 11, false, false, "getResource: EXCEPTION - resource 11 runs past the end of file \"P:\\T.RES\""},
      {"file gone", 5, false, true, "getResource: EXCEPTION - unable to open file \"P:\\T.RES\""},
  };
  for (const auto& c : cases) {
    gFailures.clear();
    if (c.removeFile) std::filesystem::remove(folder + "/T.RES");
    int error = 0;
    Handle handle = 7;
    if (c.asString) {
      EXPECT_EQ(getResourceString(c.id, &handle), nullptr) << c.name;
    } else {
      handle = getResource(c.id, nullptr, nullptr, &error);
      EXPECT_EQ(error, 1) << c.name;
    }
    EXPECT_EQ(handle, kNoHandle) << c.name;
    EXPECT_EQ(gFailures, std::vector<std::string>{"An internal resource manager error has occurred."}) << c.name;
    EXPECT_NE(debugText().find(std::string(c.debugLine) + "\r\n"), std::string::npos) << c.name << "\n" << debugText();
  }
}

TEST_F(ResourceFileTest, AStringWithoutItsNulIsRefused) {
  writeFile("T.RES", smallFile());
  ASSERT_EQ(loadResourceIndex("T.RES"), 0);
  Handle handle = 7;
  EXPECT_EQ(getResourceString(11, &handle), nullptr);
  EXPECT_EQ(handle, kNoHandle);
  EXPECT_EQ(gFailures.size(), 1u);
  EXPECT_NE(debugText().find("getResourceString: EXCEPTION - resource 11 is not a string"), std::string::npos);
}

TEST_F(ResourceFileTest, AMissingResourceEndsTheProgramWithCode4) {
  writeFile("T.RES", smallFile());
  ASSERT_EQ(loadResourceIndex("T.RES"), 0);
  setResourceFailureHandler(nullptr);  // the default: the message, then exit code 4
  Handle handle = kNoHandle;
  EXPECT_EXIT(getResourceString(404, &handle), ::testing::ExitedWithCode(4),
              "An internal resource manager error has occurred.");
}

TEST_F(ResourceFileTest, IndexFailures) {
  const Bytes good = smallFile();
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty file", {}},
      {"count only half there", {5}},
      {"index cut short", Bytes(good.begin(), good.begin() + 20)},
  };
  EXPECT_EQ(loadResourceIndex("NONE.RES"), 1);
  for (const auto& c : cases) {
    writeFile("T.RES", c.file);
    EXPECT_EQ(loadResourceIndex("T.RES"), 1) << c.name;
  }
  writeFile("T.RES", {0, 0});  // no resources at all: a sound, empty index
  EXPECT_EQ(loadResourceIndex("T.RES"), 0);
  EXPECT_EQ(getResourceHandle(1), kNoHandle);
  EXPECT_EQ(gFailures.size(), 1u);
}

TEST_F(ResourceFileTest, DumpsTheIndex) {
  writeFile("T.RES", smallFile());
  ASSERT_EQ(loadResourceIndex("T.RES"), 0);
  testing::internal::CaptureStdout();
  dumpResourceIndex();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "value 10, filePos 52, length 5, elements 0\n"
            "value 5, filePos 57, length 3, elements 3\n"
            "value 5, filePos 60, length 2, elements 0\n"
            "value 7, filePos 62, length 0, elements 0\n"
            "value 11, filePos 62, length 3, elements 0\n");
}

TEST_F(ResourceFileTest, ReadsTheShippedFile) {
  ASSERT_TRUE(dos::mapDrive(kDriveP, IK_PROGRAM_DIR));
  ASSERT_EQ(loadResourceIndex("IK.RES"), 0);
  std::uint16_t length = 0;
  const Handle kerning = getResource(1, nullptr, &length, nullptr);
  EXPECT_EQ(length, 152);
  EXPECT_EQ(bytesOf(kerning, 4), (Bytes{0, 0, 'A', 'V'}));
  Handle text = kNoHandle;
  EXPECT_STREQ(getResourceString(201, &text), "File '%s' cannot be read from the program folder.");
}

}  // namespace
