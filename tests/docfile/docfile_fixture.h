// What the document file tests share: a memory manager, drive C: on a scratch folder with the temporary
// folder T: inside it (so a commit moves the working file across drives), the test resource file on P:,
// and building and reading documents through ikdoc's description.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/model/document.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_file.h"
#include "platform/dos/critical.h"
#include "platform/dos/paths.h"
#include "platform/memory/machine_memory.h"
#include "tools/ikdoc/description.h"
#include "tools/ikdoc/document_image.h"
#include "tests/support/host_files.h"

namespace doctest {

inline std::string readHost(const std::string& path) { return testfiles::readFile(path); }
inline void writeHost(const std::string& path, const std::string& bytes) { testfiles::writeFile(path, bytes); }

inline std::string fixture(const std::string& name) {
  return readHost(std::string(IK_SOURCE_DIR) + "/tests/fixtures/documents/" + name);
}

class DocFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-docfile-XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::create_directory(folder + "/TMP");
    setenv("TMP", (folder + "/TMP").c_str(), 1);
    globalShutdown();
    memory::setMachineMemory(memory::machineMemoryFromEnvironment());
    const char* argv[] = {"IK.LYT"};
    globalParseSwitches(1, argv);
    globalInit();
    globalSetFailureHandler(noFailureHandler);
    for (int drive = 0; drive < dos::kDriveCount; ++drive) dos::mapDrive(drive, "");
    ASSERT_TRUE(dos::mapDrive('C' - 'A', folder));
    ASSERT_TRUE(dos::mapDrive('T' - 'A', folder + "/TMP"));
    ASSERT_TRUE(dos::mapDrive('P' - 'A', DOCFILE_RESOURCE_DIR));
    ASSERT_TRUE(dos::setCurrentDrive('C' - 'A'));
    dos::setCriticalErrorHandler(nullptr);
    ASSERT_EQ(loadResourceIndex("DOCTEST.RES"), 0);
    const char* engine[] = {"P:\\IK.LYT", nullptr};
    initDocEngine(engine);
    setViewScale(1, 1);
    ASSERT_EQ(newDocument(), 0);
    styles = ikdoc::defaultStyleTable();
    ASSERT_FALSE(styles.empty());
  }

  void TearDown() override {
    dos::injectHostError(0, 0);
    deleteWorkingFile();
    closeDocument();
    freeResourceIndex();
    globalShutdown();
    globalSetFailureHandler(reportAllocFailure);
    std::filesystem::remove_all(folder);
  }

  std::string host(const std::string& name) const { return folder + "/" + name; }

  // Builds the description into C:\name; the file's bytes.
  std::string build(const std::string& description, const std::string& name) {
    const ikdoc::DocumentImage image = ikdoc::parseDescription(description, styles);
    std::string problem;
    EXPECT_EQ(ikdoc::writeDocumentImage(image, "C:\\" + name, problem), 0) << problem;
    return readHost(host(name));
  }

  std::string dump(const std::string& name) {
    ikdoc::DocumentImage image;
    EXPECT_EQ(ikdoc::readDocumentImage("C:\\" + name, image), 0) << name;
    return ikdoc::printDescription(image, styles);
  }

  // Files whose names end in ".$$$" in the scratch folder and its temporary folder.
  int workingFiles() const {
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      n += e.path().extension() == ".$$$";
    return n;
  }

  // Removes the working files that deletes stopped by an injected failure left behind.
  void removeWorkingFiles() const {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      if (e.path().extension() == ".$$$") found.push_back(e.path());
    for (const auto& p : found) std::filesystem::remove(p);
  }

  std::string folder;
  ikdoc::Bytes styles;
};

}  // namespace doctest
