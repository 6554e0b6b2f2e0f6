// User files: written whole, their host modes, the targets refused, and the temporary drive of a
// program run on its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos/files.h"
#include "platform/dos/user_files.h"
#include "tests/dos/dos_fixture.h"

namespace {

std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

unsigned modeOf(const std::string& hostPath) {
  struct stat st {};
  return lstat(hostPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

class UserFiles : public DosTree {
 protected:
  void SetUp() override {
    DosTree::SetUp();
    oldMask_ = umask(022);
  }
  void TearDown() override {
    umask(oldMask_);
    DosTree::TearDown();
  }

  // Writes `text` as the user file `target`; the mode of the temporary file while it was open.
  dos::DosError write(const std::string& target, const std::string& text, unsigned flags = 0,
                      unsigned* workingMode = nullptr) {
    dos::UserFile file;
    if (const dos::DosError e = dos::createUserFile(target, file, flags); e != dos::kNoError) return e;
    if (workingMode != nullptr) *workingMode = modeOf(dos::hostPathOf(file.temporary));
    std::size_t count = 0;
    EXPECT_EQ(dos::writeFile(file.handle, bytes(text), count), dos::kNoError);
    return dos::finishUserFile(file, flags);
  }

  std::size_t entries(const std::string& relative) const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(host(relative))) ++n;
    return n;
  }

  mode_t oldMask_ = 0;
};

TEST_F(UserFiles, NewFilesTakeTheUmaskReplacedFilesKeepTheirModeWorkingFilesArePrivate) {
  unsigned working = 0;
  ASSERT_EQ(write("D:\\NEW.PRN", "new", 0, &working), dos::kNoError);
  EXPECT_EQ(working, 0600u);
  EXPECT_EQ(modeOf(host("d/NEW.PRN")), 0644u);
  EXPECT_EQ(readHost("d/NEW.PRN"), "new");

  writeHost("d/OLD.PRN", "old");
  chmod(host("d/OLD.PRN").c_str(), 0640);
  ASSERT_EQ(write("D:\\OLD.PRN", "replaced"), dos::kNoError);
  EXPECT_EQ(modeOf(host("d/OLD.PRN")), 0640u);
  EXPECT_EQ(readHost("d/OLD.PRN"), "replaced");
  EXPECT_EQ(entries("d"), 2u);  // no temporary file left beside them

  int handle = -1;
  std::string path;
  ASSERT_EQ(dos::createUniqueFile("D:\\", "$$$", handle, path), dos::kNoError);
  dos::closeFile(handle);
  EXPECT_EQ(modeOf(dos::hostPathOf(path)), 0600u);

  std::string error;
  const std::string hostFile = host("d/HOST.BIN");
  ASSERT_TRUE(dos::writeHostFileWhole(hostFile, bytes("one"), error)) << error;
  EXPECT_EQ(modeOf(hostFile), 0644u);
  chmod(hostFile.c_str(), 0640);
  ASSERT_TRUE(dos::writeHostFileWhole(hostFile, bytes("two"), error)) << error;
  EXPECT_EQ(modeOf(hostFile), 0640u);
  EXPECT_EQ(readHost("d/HOST.BIN"), "two");
  // A link or a device named as the output is written through and stays what it is.
  std::filesystem::create_symlink(hostFile, host("d/LINK.BIN"));
  ASSERT_TRUE(dos::writeHostFileWhole(host("d/LINK.BIN"), bytes("three"), error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(host("d/LINK.BIN")));
  EXPECT_EQ(readHost("d/HOST.BIN"), "three");
  std::filesystem::create_symlink("/dev/null", host("d/NULL.DEV"));  // as /dev/stdout is a link to a device
  ASSERT_TRUE(dos::writeHostFileWhole(host("d/NULL.DEV"), bytes("gone"), error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(host("d/NULL.DEV")));
  EXPECT_EQ(entries("d"), 6u);  // OLD.PRN, the unique file, HOST.BIN and the two links: no temporary left
}

TEST_F(UserFiles, AbandonedFileLeavesTheOldOneWhole) {
  writeHost("d/OLD.PRN", "old");
  dos::UserFile file;
  ASSERT_EQ(dos::createUserFile("D:\\OLD.PRN", file), dos::kNoError);
  std::size_t count = 0;
  dos::writeFile(file.handle, bytes("partial"), count);
  dos::abandonUserFile(file);
  EXPECT_EQ(readHost("d/OLD.PRN"), "old");
  EXPECT_EQ(entries("d"), 1u);
}

TEST_F(UserFiles, RefusedTargetsStayAsTheyWere) {
  writeHost("d/RUN.SH", "#!/bin/sh\n");
  chmod(host("d/RUN.SH").c_str(), 0744);
  writeHost("d/TARGET.TXT", "target");
  std::filesystem::create_symlink("TARGET.TXT", host("d/LINK.TXT"));
  std::filesystem::create_directory(host("d/FOLDER"));
  ASSERT_EQ(mkfifo(host("d/PIPE").c_str(), 0600), 0);
  ASSERT_TRUE(dos::mapDrive('P' - 'A', root + "/d"));  // D:'s folder is now the program folder too
  writeHost("c/IK.INI", "settings");
  struct Case {
    const char* target;
    unsigned flags;
  };
  const Case refused[] = {
      {"D:\\RUN.SH", dos::kUserFileInProgramFolder},  // an executable, wherever it is
      {"D:\\LINK.TXT", dos::kUserFileInProgramFolder},
      {"D:\\FOLDER", dos::kUserFileInProgramFolder},
      {"D:\\PIPE", dos::kUserFileInProgramFolder},    // a FIFO only where a device is allowed
      {"P:\\TARGET.TXT", 0},                          // a file of the program folder
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(write(c.target, "hostile", c.flags), dos::kAccessDenied);
  }
  EXPECT_EQ(readHost("d/RUN.SH"), "#!/bin/sh\n");
  EXPECT_EQ(readHost("d/TARGET.TXT"), "target");
  EXPECT_EQ(entries("d"), 5u);

  // The callers that keep their files there may replace them; a new file is no replacement.
  EXPECT_EQ(write("P:\\TARGET.TXT", "settings", dos::kUserFileInProgramFolder), dos::kNoError);
  EXPECT_EQ(write("P:\\NEW.TXT", "new"), dos::kNoError);
  EXPECT_EQ(write("C:\\IK.INI", "user"), dos::kNoError);  // C: is not the program folder
}

TEST_F(UserFiles, ADeviceIsWrittenDirectly) {
  ASSERT_EQ(mkfifo(host("d/PIPE").c_str(), 0600), 0);
  const int reader = open(host("d/PIPE").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  dos::UserFile file;
  ASSERT_EQ(dos::createUserFile("D:\\PIPE", file, dos::kUserFileDevice), dos::kNoError);
  EXPECT_TRUE(file.temporary.empty());
  std::size_t count = 0;
  EXPECT_EQ(dos::writeFile(file.handle, bytes("bytes"), count), dos::kNoError);
  EXPECT_EQ(dos::finishUserFile(file), dos::kNoError);
  char got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 5);
  close(reader);
}

TEST_F(UserFiles, SameFileByAnyName) {
  writeHost("c/Docs/DOC.IKD", "doc");
  EXPECT_TRUE(dos::sameFile("C:\\DOCS\\DOC.IKD", "c:\\link_in\\doc.ikd"));
  EXPECT_FALSE(dos::sameFile("C:\\DOCS\\DOC.IKD", "C:\\README.TXT"));
  EXPECT_FALSE(dos::sameFile("C:\\DOCS\\NONE.IKD", "C:\\DOCS\\NONE.IKD"));  // nothing to overwrite
}

// Started directly, a program takes T: from TMP or TMPDIR, else a private folder removed at its exit.
TEST(RunTemporaryDrive, FromTheEnvironmentElseAPrivateFolder) {
  char pattern[] = "/tmp/ik-tmp-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string named = std::filesystem::canonical(pattern).string();
  struct Case {
    const char* tmp;
    const char* tmpdir;
    bool privateFolder;
  };
  const Case cases[] = {{named.c_str(), nullptr, false}, {"T:\\", named.c_str(), false}, {nullptr, nullptr, true}};
  for (const Case& c : cases) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      unsetenv("IK_DRIVE_T");
      c.tmp != nullptr ? setenv("TMP", c.tmp, 1) : unsetenv("TMP");
      c.tmpdir != nullptr ? setenv("TMPDIR", c.tmpdir, 1) : unsetenv("TMPDIR");
      dos::initDrives();
      dos::mapRunTemporaryDrive();
      const std::string root = dos::driveRoot('T' - 'A') + "\n";
      if (write(pipeEnds[1], root.data(), root.size()) < 0) _exit(2);
      std::exit(0);  // the private folder goes with the program
    }
    close(pipeEnds[1]);
    char buffer[512] = {};
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_GT(n, 1);
    const std::string root(buffer, static_cast<std::size_t>(n - 1));
    if (c.privateFolder) {
      EXPECT_NE(root, "/tmp");
      EXPECT_EQ(root.rfind("/tmp/ik-", 0), 0u) << root;
      EXPECT_FALSE(std::filesystem::exists(root)) << root;
    } else {
      EXPECT_EQ(root, named);
    }
  }
  std::filesystem::remove_all(named);
}

}  // namespace
