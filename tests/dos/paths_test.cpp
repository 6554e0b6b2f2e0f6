// Drives and DOS paths: what each path resolves to, what stays inside the drives, host paths back to DOS.
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "tests/dos/dos_fixture.h"

namespace {

using dos::DosError;

struct PathCase {
  const char* label;
  const char* dosPath;
  DosError error;
  const char* canonical;  // when error is kNoError
  const char* hostPath;   // relative to the tree's root
  bool exists;
};

// Resolved with C:\DOCS as C:'s current folder.
const PathCase kPathCases[] = {
    {"absolute", "C:\\README.TXT", dos::kNoError, "C:\\README.TXT", "c/README.TXT", true},
    {"mixed case, forward slashes", "c:/docs/Report.Txt", dos::kNoError, "C:\\DOCS\\REPORT.TXT", "c/Docs/report.txt", true},
    {"relative to the current folder", "report.txt", dos::kNoError, "C:\\DOCS\\REPORT.TXT", "c/Docs/report.txt", true},
    {"drive-relative", "C:NEW.TXT", dos::kNoError, "C:\\DOCS\\NEW.TXT", "c/Docs/NEW.TXT", false},
    {"parent", "..\\README.TXT", dos::kNoError, "C:\\README.TXT", "c/README.TXT", true},
    {"dots stop at the root", "C:\\..\\..\\DOCS\\..\\..\\README.TXT", dos::kNoError, "C:\\README.TXT", "c/README.TXT", true},
    {"dot and trailing backslash", "\\DOCS\\.\\", dos::kNoError, "C:\\DOCS", "c/Docs", true},
    {"root", "C:\\", dos::kNoError, "C:\\", "c", true},
    {"other drive's current folder", "D:", dos::kNoError, "D:\\", "d", true},
    {"long name refused, not cut", "C:\\DOCS\\VERYLONGNAME.TEXT", dos::kPathNotFound, "", "", false},
    {"long extension refused", "C:\\DOCS\\REPORT.TEXT", dos::kPathNotFound, "", "", false},
    {"host's long name stays invisible", "C:\\longfilename.txt", dos::kPathNotFound, "", "", false},
    {"link inside the drive", "C:\\LINK_IN\\REPORT.TXT", dos::kNoError, "C:\\LINK_IN\\REPORT.TXT", "c/link_in/report.txt", true},
    {"two dots in a name", "C:\\A.B.C", dos::kPathNotFound, "", "", false},
    {"character DOS refuses", "C:\\BAD*NAME", dos::kPathNotFound, "", "", false},
    {"space in a name", "C:\\MY FILE.TXT", dos::kPathNotFound, "", "", false},
    {"folder missing", "C:\\NOFOLDER\\X.TXT", dos::kPathNotFound, "", "", false},
    {"file used as a folder", "C:\\README.TXT\\X", dos::kPathNotFound, "", "", false},
    {"absolute host path is a DOS path", "/etc/passwd", dos::kPathNotFound, "", "", false},
    {"longer than 79 characters", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH\\IIII.TXT",
     dos::kPathNotFound, "", "", false},
    {"folder link leading out", "C:\\LINK_OUT\\SECRET.TXT", dos::kAccessDenied, "", "", false},
    {"file link leading out", "C:\\FILE_OUT", dos::kAccessDenied, "", "", false},
    {"drive not mapped", "E:\\X.TXT", dos::kInvalidDrive, "", "", false},
    {"not a drive letter", "1:\\X.TXT", dos::kInvalidDrive, "", "", false},
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.label; }

class PathTable : public DosTree, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTable, Resolves) {
  const PathCase& c = GetParam();
  ASSERT_EQ(dos::setCurrentFolder("C:\\DOCS"), dos::kNoError);
  const dos::ResolvedPath r = dos::resolvePath(c.dosPath);
  ASSERT_EQ(r.error, c.error) << c.dosPath;
  if (c.error != dos::kNoError) {
    EXPECT_EQ(dos::hostPathOf(c.dosPath), "");
    return;
  }
  EXPECT_EQ(r.dosPath, c.canonical);
  EXPECT_EQ(r.hostPath, host(c.hostPath));
  EXPECT_EQ(r.exists, c.exists);
  EXPECT_EQ(dos::hostPathOf(c.dosPath), host(c.hostPath));
}

INSTANTIATE_TEST_SUITE_P(Dos, PathTable, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(DosTree, NoPathFromAFileReachesOutsideTheDrives) {
  // Whatever a document or job file holds, the host path stays under a mapped drive's root.
  const char* hostile[] = {"..\\..\\..\\..\\outside\\secret.txt", "C:\\..\\outside\\SECRET.TXT",
                           "C:/../../outside/secret.txt", "\\..\\OUTSIDE", "C:\\LINK_OUT", "C:\\LINK_OUT\\..\\..",
                           "C:\\FILE_OUT", "C:\\LINK_IN\\..\\..\\OUTSIDE\\SECRET.TXT"};
  for (const char* path : hostile) {
    const std::string resolved = dos::hostPathOf(path);
    if (resolved.empty()) continue;
    const std::string real = std::filesystem::weakly_canonical(resolved).string();
    EXPECT_TRUE(real.rfind(host("c"), 0) == 0 || real.rfind(host("d"), 0) == 0) << path << " -> " << real;
  }
  // A dangling link could be created through, to anywhere: refused.
  std::filesystem::create_symlink(root + "/outside/new.txt", host("c/dangling"));
  EXPECT_EQ(dos::resolvePath("C:\\DANGLING").error, dos::kAccessDenied);
}

TEST_F(DosTree, CurrentFolderPerDrive) {
  std::filesystem::create_directories(host("d/Work/Sub"));
  EXPECT_EQ(dos::setCurrentFolder("C:\\DOCS"), dos::kNoError);
  EXPECT_EQ(dos::setCurrentFolder("D:work"), dos::kNoError);
  EXPECT_EQ(dos::setCurrentFolder("D:sub"), dos::kNoError);  // relative to D:'s own current folder
  EXPECT_EQ(dos::currentFolder(kC), "DOCS");
  EXPECT_EQ(dos::currentFolder(kD), "WORK\\SUB");
  EXPECT_EQ(dos::currentDrive(), kC);  // changing D:'s folder leaves the drive
  EXPECT_EQ(dos::setCurrentFolder("C:\\README.TXT"), dos::kPathNotFound);
  EXPECT_EQ(dos::setCurrentFolder("C:\\NONE"), dos::kPathNotFound);
  EXPECT_EQ(dos::currentFolder(kC), "DOCS");

  EXPECT_FALSE(dos::setCurrentDrive(kE));  // not mapped: the current drive stays
  EXPECT_EQ(dos::currentDrive(), kC);
  EXPECT_TRUE(dos::setCurrentDrive(kD));
  EXPECT_EQ(dos::resolvePath("X.TXT").dosPath, "D:\\WORK\\SUB\\X.TXT");
  EXPECT_EQ(dos::resolvePath("\\X.TXT").dosPath, "D:\\X.TXT");
}

TEST_F(DosTree, HostPathsBecomeDosPaths) {
  struct Case {
    std::string hostPath;
    std::string dosPath;
  };
  ASSERT_TRUE(dos::mapDrive(kE, host("c/Docs")));  // nested in C:: the deeper root wins
  const Case cases[] = {
      {host("c/README.TXT"), "C:\\README.TXT"},
      {host("c"), "C:\\"},
      {host("c/link_in/../README.TXT"), "C:\\README.TXT"},
      {host("c/Docs/report.txt"), "E:\\REPORT.TXT"},
      {host("c/Docs/new/ik.ini"), "E:\\NEW\\IK.INI"},  // names yet to be made are taken as they stand
      {host("d/ik.ini"), "D:\\IK.INI"},  // a file yet to be made
      {host("c/longfilename.txt"), ""},
      {host("outside/secret.txt"), ""},
      {host("c/link_out/secret.txt"), ""},
      {"/", ""},
      {"c:/docs/", "C:\\DOCS"},  // already a DOS path
      {"E:\\..\\..", "E:\\"},
      {"F:\\TMP", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::dosPathOf(c.hostPath), c.dosPath) << c.hostPath;

  const std::string saved = std::filesystem::current_path();
  std::filesystem::current_path(host("d"));
  EXPECT_EQ(dos::dosPathOf("ik.ini"), "D:\\IK.INI");
  EXPECT_EQ(dos::dosPathOf("../c/README.TXT"), "C:\\README.TXT");
  std::filesystem::current_path(saved);
}

TEST_F(DosTree, CommandLinePathsReachEveryFolderAndRefuseLongNames) {
  std::filesystem::create_directories(host("outside/Long Folder Name"));
  struct Case {
    std::string argument;
    std::string dosPath;  // "" when refused
    std::string named;    // what the refusal names
  };
  const Case cases[] = {
      {host("c/README.TXT"), "C:\\README.TXT", ""},
      {host("c/Docs/new.ps"), "C:\\DOCS\\NEW.PS", ""},              // yet to be made, inside C:
      {host("outside/secret.txt"), "E:\\SECRET.TXT", ""},             // outside: its folder becomes E:
      {host("outside/other.txt"), "E:\\OTHER.TXT", ""},               // the same folder keeps E:
      {host("outside/Long Folder Name/x.ps"), "F:\\X.PS", ""},        // a folder DOS cannot name
      {"C:\\DOCS\\REPORT.TXT", "C:\\DOCS\\REPORT.TXT", ""},           // already a DOS path
      {host("c/newsletter-final.ps"), "", "newsletter-final.ps"},
      {host("outside/F_HALFPAGE.TIF"), "", "F_HALFPAGE.TIF"},
      {host("c/longfilename.txt"), "", "longfilename.txt"},          // existing input with a long name
      {"C:\\DOCS\\LONG32.M24H", "", "LONG32.M24H"},
      {host("c/nofolder/x.ps"), "", "its folder does not exist"},
      {host("c/Docs"), "", "a folder, not a file"},
      {"Q:\\X.PS", "", "the drive is not mapped"},
  };
  for (const Case& c : cases) {
    const dos::ArgumentPath a = dos::fileArgument(c.argument);
    EXPECT_EQ(a.dosPath, c.dosPath) << c.argument;
    if (c.dosPath.empty()) EXPECT_NE(a.problem.find(c.named), std::string::npos) << a.problem;
    else EXPECT_EQ(a.problem, "") << c.argument;
  }
  EXPECT_EQ(dos::driveRoot(kE), host("outside"));
  // A file in the folder of T: is reached through a drive of its own: T: is each run's temporary folder.
  std::filesystem::create_directories(host("tmp"));
  ASSERT_TRUE(dos::mapDrive(19, host("tmp")));
  EXPECT_EQ(dos::dosPathOf(host("tmp/doc.ikd")), "T:\\DOC.IKD");
  EXPECT_EQ(dos::fileArgument(host("tmp/doc.ikd")).dosPath, "G:\\DOC.IKD");
  dos::mapDrive(19, "");
  dos::mapDrive(6, "");
  EXPECT_EQ(dos::hostPathOf("E:\\SECRET.TXT"), host("outside/secret.txt"));
  EXPECT_EQ(dos::folderArgument(host("d")).dosPath, "D:\\");
  EXPECT_EQ(dos::folderArgument(host("outside/Long Folder Name")).dosPath, "F:\\");

  const std::string saved = std::filesystem::current_path();
  std::filesystem::create_directories(host("elsewhere"));
  std::filesystem::current_path(host("elsewhere"));
  std::string problem;
  EXPECT_TRUE(dos::enterProcessFolder(problem)) << problem;
  EXPECT_EQ(dos::currentDrive(), 'G' - 'A');
  EXPECT_EQ(dos::resolvePath("X.PRD").hostPath, host("elsewhere/X.PRD"));
  std::filesystem::current_path(saved);
}

TEST_F(DosTree, DrivesComeFromTheEnvironment) {
  const std::string cwd = std::filesystem::canonical(std::filesystem::current_path()).string();
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string savedTmpdir = tmpdir != nullptr ? tmpdir : "";
  setenv("IK_DRIVE_D", host("d").c_str(), 1);
  setenv("IK_DRIVE_D_RO", "1", 1);
  setenv("IK_DRIVE_P", "", 1);  // a default drive unmapped on purpose
  setenv("IK_DRIVE_Q", host("missing").c_str(), 1);
  setenv("TMPDIR", host("outside").c_str(), 1);
  unsetenv("IK_DRIVE_C");
  unsetenv("IK_DRIVE_T");
  dos::initDrives();
  EXPECT_EQ(dos::driveRoot(kC), cwd);
  EXPECT_EQ(dos::driveRoot(kD), host("d"));
  EXPECT_TRUE(dos::driveReadOnly(kD));
  EXPECT_FALSE(dos::driveReadOnly(kC));
  EXPECT_FALSE(dos::driveMapped('P' - 'A'));
  EXPECT_FALSE(dos::driveMapped('Q' - 'A'));
  EXPECT_EQ(dos::driveRoot('T' - 'A'), host("outside"));
  EXPECT_EQ(dos::currentDrive(), kC);
  unsetenv("IK_DRIVE_P");
  dos::initDrives();
  EXPECT_EQ(dos::driveRoot('P' - 'A'), std::filesystem::canonical("/proc/self/exe").parent_path().string());
  EXPECT_EQ(dos::launchFolder(), "P:\\");  // the program's own folder is the root of P:
  setenv("IK_DRIVE_P", "", 1);
  dos::initDrives();

  const std::vector<std::string> env = dos::driveEnvironment();
  for (const std::string& entry : {"IK_DRIVE_C=" + cwd, "IK_DRIVE_D=" + host("d"), std::string("IK_DRIVE_D_RO=1"),
                                   std::string("IK_DRIVE_P="), "IK_DRIVE_T=" + host("outside")})
    EXPECT_NE(std::find(env.begin(), env.end(), entry), env.end()) << entry;
  EXPECT_EQ(std::count_if(env.begin(), env.end(), [](const std::string& e) { return e.starts_with("IK_DRIVE_Q"); }), 0);

  for (const char* name : {"IK_DRIVE_D", "IK_DRIVE_D_RO", "IK_DRIVE_P", "IK_DRIVE_Q", "TMPDIR"}) unsetenv(name);
  if (tmpdir != nullptr) setenv("TMPDIR", savedTmpdir.c_str(), 1);
}

}  // namespace
