// File services: handles, DOS error codes, unique temporary files, streams.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/dos/stream.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dos::DosError;

std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string readAll(int handle) {
  std::vector<std::uint8_t> buffer(256);
  std::size_t count = 0;
  EXPECT_EQ(dos::readFile(handle, buffer, count), dos::kNoError);
  return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
}

TEST_F(DosTree, CreateWriteReadSeekTruncate) {
  int handle = -1;
  ASSERT_EQ(dos::createFile("c:\\docs\\new.txt", 0, handle), dos::kNoError);
  EXPECT_EQ(handle, 5);  // the first handle DOS gives a file
  std::size_t count = 0;
  ASSERT_EQ(dos::writeFile(handle, bytes("hello world"), count), dos::kNoError);
  EXPECT_EQ(count, 11u);
  std::uint32_t position = 0;
  ASSERT_EQ(dos::seekFile(handle, -6, dos::SeekOrigin::End, position), dos::kNoError);
  EXPECT_EQ(position, 5u);
  ASSERT_EQ(dos::writeFile(handle, {}, count), dos::kNoError);  // 0 bytes: the file ends here
  EXPECT_EQ(dos::seekFile(handle, 0, dos::SeekOrigin::Start, position), dos::kNoError);
  EXPECT_EQ(readAll(handle), "hello");
  EXPECT_EQ(dos::seekFile(handle, -1, dos::SeekOrigin::Start, position), dos::kInvalidFunction);
  EXPECT_EQ(dos::closeFile(handle), dos::kNoError);
  EXPECT_EQ(readHost("c/Docs/NEW.TXT"), "hello");  // created under its DOS (upper-case) name

  // Creating again truncates, under the existing host spelling.
  ASSERT_EQ(dos::createFile("C:\\DOCS\\REPORT.TXT", 0, handle), dos::kNoError);
  dos::closeFile(handle);
  EXPECT_EQ(readHost("c/Docs/report.txt"), "");
  EXPECT_FALSE(std::filesystem::exists(host("c/Docs/REPORT.TXT")));
}

TEST_F(DosTree, ServicesReturnDosErrors) {
  std::filesystem::create_directories(host("c/Full"));
  writeHost("c/Full/f.txt", "x");
  ASSERT_EQ(mkfifo(host("c/pipe").c_str(), 0600), 0);  // would block an open that waited for a writer
  int readHandle = -1;
  ASSERT_EQ(dos::openFile("C:\\README.TXT", dos::OpenMode::Read, readHandle), dos::kNoError);
  int h = -1;
  std::size_t count = 0;
  std::vector<std::uint8_t> buffer(4);
  struct Case {
    const char* label;
    std::function<DosError()> call;
    DosError expected;
  };
  const Case cases[] = {
      {"open missing file", [&] { return dos::openFile("C:\\NONE.TXT", dos::OpenMode::Read, h); }, dos::kFileNotFound},
      {"open in missing folder", [&] { return dos::openFile("C:\\NONE\\X.TXT", dos::OpenMode::Read, h); }, dos::kPathNotFound},
      {"open a folder", [&] { return dos::openFile("C:\\DOCS", dos::OpenMode::Read, h); }, dos::kAccessDenied},
      {"create new over an existing name in other case", [&] { return dos::createNewFile("C:\\docs\\REPORT.txt", 0, h); }, dos::kFileExists},
      {"open a FIFO", [&] { return dos::openFile("C:\\PIPE", dos::OpenMode::Read, h); }, dos::kAccessDenied},
      {"create over a FIFO", [&] { return dos::createFile("C:\\PIPE", 0, h); }, dos::kAccessDenied},
      {"create a folder's name", [&] { return dos::createFile("C:\\DOCS", 0, h); }, dos::kAccessDenied},
      {"write to a read-only handle", [&] { return dos::writeFile(readHandle, bytes("x"), count); }, dos::kAccessDenied},
      {"read a handle never opened", [&] { return dos::readFile(9, buffer, count); }, dos::kInvalidHandle},
      {"read the auxiliary device", [&] { return dos::readFile(3, buffer, count); }, dos::kInvalidHandle},
      {"close an out-of-range handle", [&] { return dos::closeFile(dos::kMaxHandles); }, dos::kInvalidHandle},
      {"delete missing file", [&] { return dos::deleteFile("C:\\NONE.TXT"); }, dos::kFileNotFound},
      {"delete a folder", [&] { return dos::deleteFile("C:\\DOCS"); }, dos::kAccessDenied},
      {"rename missing file", [&] { return dos::renameFile("C:\\NONE.TXT", "C:\\X.TXT"); }, dos::kFileNotFound},
      {"rename onto an existing name", [&] { return dos::renameFile("C:\\README.TXT", "C:\\DOCS\\report.txt"); }, dos::kAccessDenied},
      {"rename across drives", [&] { return dos::renameFile("C:\\README.TXT", "D:\\README.TXT"); }, dos::kNotSameDevice},
      {"make an existing folder", [&] { return dos::makeFolder("C:\\Docs"); }, dos::kAccessDenied},
      {"make a folder in a missing one", [&] { return dos::makeFolder("C:\\NONE\\SUB"); }, dos::kPathNotFound},
      {"remove a folder that is not empty", [&] { return dos::removeFolder("C:\\FULL"); }, dos::kAccessDenied},
      {"remove the root", [&] { return dos::removeFolder("C:\\"); }, dos::kRemoveCurrentFolder},
      {"remove a missing folder", [&] { return dos::removeFolder("C:\\NONE"); }, dos::kPathNotFound},
      {"attributes of a missing file", [&] { std::uint8_t a; return dos::getAttributes("C:\\NONE", a); }, dos::kFileNotFound},
      {"set the folder attribute", [&] { return dos::setAttributes("C:\\README.TXT", dos::kAttrDirectory); }, dos::kAccessDenied},
      {"unique file in a missing folder", [&] { std::string p; return dos::createUniqueFile("C:\\NONE\\", "", h, p); }, dos::kPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.label;
  dos::closeFile(readHandle);
  EXPECT_EQ(readHost("c/README.TXT"), "readme");
  EXPECT_EQ(readHost("c/Docs/report.txt"), "report");
}

TEST_F(DosTree, HandlesRunOut) {
  std::vector<int> opened;
  int handle = -1;
  while (dos::openFile("C:\\README.TXT", dos::OpenMode::Read, handle) == dos::kNoError) opened.push_back(handle);
  EXPECT_EQ(dos::openFile("C:\\README.TXT", dos::OpenMode::Read, handle), dos::kTooManyOpenFiles);
  EXPECT_EQ(opened.size(), static_cast<std::size_t>(dos::kMaxHandles - 5));
  ASSERT_EQ(dos::closeFile(opened[3]), dos::kNoError);
  ASSERT_EQ(dos::openFile("C:\\README.TXT", dos::OpenMode::Read, handle), dos::kNoError);
  EXPECT_EQ(handle, opened[3]);  // the lowest free handle again
  EXPECT_EQ(dos::closeFile(opened[3]), dos::kNoError);
  EXPECT_EQ(dos::closeFile(opened[3]), dos::kInvalidHandle);
  for (std::size_t i = 0; i < opened.size(); ++i)
    if (i != 3) dos::closeFile(opened[i]);
}

TEST_F(DosTree, FoldersRenameDeleteAttributes) {
  ASSERT_EQ(dos::makeFolder("C:\\new"), dos::kNoError);
  EXPECT_TRUE(std::filesystem::is_directory(host("c/NEW")));
  ASSERT_EQ(dos::renameFile("C:\\README.TXT", "C:\\NEW\\read.me"), dos::kNoError);
  EXPECT_EQ(readHost("c/NEW/READ.ME"), "readme");

  std::uint8_t attributes = 0;
  ASSERT_EQ(dos::getAttributes("C:\\NEW", attributes), dos::kNoError);
  EXPECT_EQ(attributes, dos::kAttrDirectory);
  // A folder the host will not let one write in is still a plain folder to DOS programs, which take
  // only attribute 10h as a folder.
  std::filesystem::permissions(host("c/NEW"), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  ASSERT_EQ(dos::getAttributes("C:\\NEW", attributes), dos::kNoError);
  EXPECT_EQ(attributes, dos::kAttrDirectory);
  dos::FindData found;
  ASSERT_EQ(dos::findFirst("C:\\NEW", dos::kAttrDirectory, found), dos::kNoError);
  EXPECT_EQ(found.entry.attribute, dos::kAttrDirectory);
  std::filesystem::permissions(host("c/NEW"), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  ASSERT_EQ(dos::setAttributes("C:\\NEW\\READ.ME", dos::kAttrReadOnly | dos::kAttrArchive), dos::kNoError);
  ASSERT_EQ(dos::getAttributes("C:\\NEW\\READ.ME", attributes), dos::kNoError);
  EXPECT_EQ(attributes, dos::kAttrReadOnly | dos::kAttrArchive);
  int handle = -1;
  if (geteuid() != 0) {  // root writes through any permission
    EXPECT_EQ(dos::openFile("C:\\NEW\\READ.ME", dos::OpenMode::Write, handle), dos::kAccessDenied);
  }
  EXPECT_EQ(dos::deleteFile("C:\\NEW\\READ.ME"), dos::kAccessDenied);  // read-only, as DOS keeps it
  ASSERT_EQ(dos::setAttributes("C:\\NEW\\READ.ME", 0), dos::kNoError);
  EXPECT_EQ(dos::deleteFile("C:\\NEW\\READ.ME"), dos::kNoError);

  ASSERT_EQ(dos::setCurrentFolder("C:\\NEW"), dos::kNoError);
  EXPECT_EQ(dos::removeFolder("C:\\NEW"), dos::kRemoveCurrentFolder);
  ASSERT_EQ(dos::setCurrentFolder("C:\\"), dos::kNoError);
  EXPECT_EQ(dos::removeFolder("C:\\NEW"), dos::kNoError);
  EXPECT_FALSE(std::filesystem::exists(host("c/NEW")));
}

TEST_F(DosTree, FileTimeAndFreeSpace) {
  int handle = -1;
  ASSERT_EQ(dos::openFile("C:\\README.TXT", dos::OpenMode::ReadWrite, handle), dos::kNoError);
  const dos::DosDateTime stamp{static_cast<std::uint16_t>(13 << 11 | 45 << 5 | 30 / 2),
                               static_cast<std::uint16_t>((1994 - 1980) << 9 | 7 << 5 | 21)};
  ASSERT_EQ(dos::setFileTime(handle, stamp), dos::kNoError);
  dos::DosDateTime read;
  ASSERT_EQ(dos::getFileTime(handle, read), dos::kNoError);
  EXPECT_EQ(read.time, stamp.time);
  EXPECT_EQ(read.date, stamp.date);
  dos::closeFile(handle);

  dos::DiskSpace space;
  ASSERT_EQ(dos::getFreeSpace(kC, space), dos::kNoError);
  EXPECT_EQ(space.bytesPerSector, 512);
  EXPECT_LE(space.availableClusters, space.totalClusters);
  EXPECT_GT(space.freeBytes(), 0u);
  EXPECT_EQ(dos::getFreeSpace(30, space), dos::kInvalidDrive);
}

TEST_F(DosTree, UniqueFilesAreExclusiveAcrossProcesses) {
  ASSERT_EQ(dos::makeFolder("C:\\SPOOL"), dos::kNoError);
  constexpr int kPerProcess = 300;
  int first = -1;
  std::string firstPath;
  ASSERT_EQ(dos::createUniqueFile("C:\\SPOOL", "T$$", first, firstPath), dos::kNoError);  // the parent's state
  dos::closeFile(first);                                                                  // goes to both
  std::vector<pid_t> children;
  for (int child = 0; child < 2; ++child) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each file gets its creator's pid; a name handed out twice would hold the other one's.
      const std::string mine = std::to_string(getpid());
      std::string list;
      for (int i = 0; i < kPerProcess; ++i) {
        int handle = -1;
        std::string path;
        std::size_t count = 0;
        if (dos::createUniqueFile("C:\\SPOOL", "T$$", handle, path) != dos::kNoError) _exit(2);
        if (dos::writeFile(handle, bytes(mine), count) != dos::kNoError) _exit(3);
        dos::closeFile(handle);
        list += path + "\n";
      }
      std::ofstream(root + "/list-" + mine) << list;
      _exit(0);
    }
    children.push_back(pid);
  }
  std::set<std::string> names;
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream list(root + "/list-" + std::to_string(pid));
    for (std::string path; std::getline(list, path);) {
      ASSERT_EQ(path.substr(0, 9), "C:\\SPOOL\\");
      const std::string name = path.substr(9);
      ASSERT_EQ(name.size(), 12u);
      EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), 8u) << name;
      EXPECT_EQ(name.substr(8), ".T$$");
      EXPECT_EQ(readHost("c/SPOOL/" + name), std::to_string(pid)) << name;
      struct stat st {};
      ASSERT_EQ(stat(host("c/SPOOL/" + name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      names.insert(name);
    }
  }
  EXPECT_EQ(names.size(), 2u * kPerProcess);
}

TEST_F(DosTree, UniqueFileFolderForms) {
  int handle = -1;
  std::string path;
  ASSERT_EQ(dos::setCurrentFolder("C:\\DOCS"), dos::kNoError);
  ASSERT_EQ(dos::createUniqueFile("C:", "", handle, path), dos::kNoError);  // C:'s current folder
  dos::closeFile(handle);
  EXPECT_EQ(path.size(), 10u);
  EXPECT_EQ(path.substr(0, 2), "C:");
  EXPECT_TRUE(std::filesystem::exists(host("c/Docs/" + path.substr(2))));
  ASSERT_EQ(dos::createUniqueFile("D:\\", "$$$", handle, path), dos::kNoError);
  dos::closeFile(handle);
  EXPECT_EQ(path.substr(0, 3), "D:\\");
  EXPECT_TRUE(std::filesystem::exists(host("d/" + path.substr(3))));
  EXPECT_EQ(dos::createUniqueFile("D:\\", "BAD*", handle, path), dos::kPathNotFound);
}

TEST_F(DosTree, Streams) {
  dos::DosError error = dos::kNoError;
  std::FILE* out = dos::openStream("C:\\docs\\out.txt", "wb", &error);
  ASSERT_NE(out, nullptr);
  std::fputs("line", out);
  std::fclose(out);
  EXPECT_EQ(readHost("c/Docs/OUT.TXT"), "line");
  std::FILE* in = dos::openStream("c:\\DOCS\\Out.Txt", "r", &error);
  ASSERT_NE(in, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, in), 4u);
  std::fclose(in);
  EXPECT_EQ(dos::openStream("C:\\NONE.TXT", "r", &error), nullptr);
  EXPECT_EQ(error, dos::kFileNotFound);
  EXPECT_EQ(dos::openStream("C:\\LINK_OUT\\SECRET.TXT", "w", &error), nullptr);
  EXPECT_EQ(error, dos::kAccessDenied);
  EXPECT_EQ(readHost("outside/secret.txt"), "secret");
}

}  // namespace
