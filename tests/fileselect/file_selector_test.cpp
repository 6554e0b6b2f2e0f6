// The file selector on a scratch tree: C:\DOCS holds A.IKD, B.TXT and SUB\C.IKD, D:\ holds X.TXT, E: is
// not mapped. Files chosen for opening and names made for saving across folders and drives, the lists it
// shows, the caller's drive and folder afterwards, and a drive that does not answer.
#include "tests/support/ui_machine.h"
#include "foundation/critical/critical_error.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/resources/resource_file.h"

namespace {

constexpr int kC = 2, kD = 3;

class FileSelectorTest : public UiMachineTest {
 protected:
  void SetUp() override {
    UiMachineTest::SetUp();
    const std::string c = mapScratchDrive(kC, "c");
    std::filesystem::create_directories(c + "/DOCS/SUB");
    for (const char* name : {"/DOCS/A.IKD", "/DOCS/B.TXT", "/DOCS/SUB/C.IKD"}) std::ofstream(c + name) << "x";
    const std::string d = mapScratchDrive(kD, "d");
    std::ofstream(d + "/X.TXT") << "x";
    ASSERT_TRUE(dos::setCurrentDrive(kC));
    installCriticalErrorHandler();
    // The editor's resources, for the selector's own message.
    ASSERT_EQ(loadResourceIndex("IK.RES"), 0);
    ProgramServices services;
    services.selectStartDrive = [] { dos::setCurrentDrive(kC); };
    services.restoreStartFolder = [] { dos::setCurrentFolder("C:\\DOCS"); };
    setProgramServices(services);
  }
  void TearDown() override {
    freeResourceIndex();
    dos::setCriticalErrorHandler(nullptr);
    UiMachineTest::TearDown();
  }
  std::string current() {
    const int drive = dos::currentDrive();
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
  }
  char name_[kSelectorPathSize] = {};
};

const std::string kFirstFile = cellPoint(12, 10);
const std::string kTemplateChoice = cellPoint(16, 30);

TEST_F(FileSelectorTest, NamesItBuilds) {
  struct Made {
    const char* field;
    bool document;
    int kind;
    const char* name;
  };
  const Made made[] = {
      {"LETTER              ", true, kSaveDocument, "LETTER.IKD"},
      {"mylongname.txt      ", true, kSaveDocument, "MYLONGNA.IKD"},
      {"report.doc          ", false, kSaveDocument, "REPORT.IKT"},
      {".TXT                ", true, kSaveDocument, ".IKD"},
      {"page one            ", true, kSaveAnyFile, "PAGE"},
      {"averyveryverylongname", true, kSaveAnyFile, "AVERYVERYVER"},
  };
  for (const Made& m : made) EXPECT_EQ(makeFileName(m.field, m.document, m.kind), m.name) << m.field;

  struct Extension {
    const char* path;
    const char* extension;
    const char* result;
  };
  const Extension extensions[] = {
      {"C:\\DOCS\\A.IKD", "IKT", "C:\\DOCS\\A.IKT"},
      {"PICTURE.TIF   ", "PCX", "PICTURE.PCX"},
      {"LETTER.IKD    ", "IKT", "LETTER.IKT    "},
      {"NODOT", "IKD", "NODOT"},
      {"SHORT.", "IKD", "SHORT.IKD"},
  };
  for (const Extension& e : extensions) {
    std::string path = e.path;
    setPathExtension(path, e.extension);
    EXPECT_EQ(path, e.result) << e.path;
  }
  EXPECT_EQ(folderLine("C:\\DOCS"), "C:\\DOCS" + std::string(19, ' '));
  EXPECT_EQ(folderLine("C:\\PROJECTS\\NEWSLETR\\SPRING\\DRAFTS"), "C:\\..\\DRAFTS" + std::string(14, ' '));
}

TEST_F(FileSelectorTest, OpensFilesAcrossFoldersAndDrives) {
  struct Case {
    const char* name;
    const char* mask;
    std::string script;
    int result;
    const char* path;
    const char* folderAfter;
  };
  const Case cases[] = {
      {"a file of the list", "*.IKD", "key Enter", 13, "C:\\DOCS\\A.IKD", "C:\\DOCS"},
      {"a subfolder typed, then a double click in it", "*.IKD",
       "key Shift+Tab\ntype \"SUB  \"\nkey Enter\nexpect-text 12 \"C.IKD\"\ndblclick " + kFirstFile, 13,
       "C:\\DOCS\\SUB\\C.IKD", "C:\\DOCS\\SUB"},
      {"a pattern typed rescans", "*.IKD", "key Shift+Tab\ntype \"*.TXT\"\nkey Enter\nkey Tab\nkey Enter", 13,
       "C:\\DOCS\\B.TXT", "C:\\DOCS"},
      {"a file name typed", "*.IKD", "key Shift+Tab\ntype \"b.txt\"\nkey Enter", 13, "C:\\DOCS\\B.TXT", "C:\\DOCS"},
      {"another mapped drive typed", "*.IKD", "key Shift+Tab\ntype \"D:   \"\nkey Enter\nkey Tab\nkey Enter", 13,
       "D:\\X.TXT", "D:\\"},
      {"a drive chosen in the list", "*.*", "key Tab\ntype \"[\"\nkey Down\nkey Enter\nexpect-text 12 \"X.TXT\"\nkey Shift+Tab\nkey Enter", 13,
       "D:\\X.TXT", "D:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(dos::setCurrentDrive(kC));
    ASSERT_EQ(dos::setCurrentFolder("C:\\"), dos::kNoError);
    const std::vector<std::uint8_t> before = screen();
    script(c.script);
    EXPECT_EQ(selectFileToOpen("C:\\DOCS", c.mask, "Open a Document", name_), c.result);
    expectScriptDone();
    EXPECT_STREQ(name_, c.path);
    EXPECT_EQ(current(), c.folderAfter) << "after OK the chosen folder stays current";
    EXPECT_TRUE(screen() == before);
  }
}

TEST_F(FileSelectorTest, ListsFoldersDrivesAndNoUnknownName) {
  ASSERT_TRUE(dos::mapDrive(1, dir_ + "/c"));  // a B: that a one-diskette machine does not offer
  // At the root: no "..", the folder and the drives, sorted; B is left out.
  script("expect-text 15 \"DOCS\"\nexpect-text 16 \"[ -C- ]\"\nexpect-text 17 \"[ -D- ]\"\nkey Esc");
  EXPECT_EQ(selectFileToOpen("C:\\", "*.*", "Open", name_), 27);
  expectScriptDone();
  // In a subfolder ".." comes first.
  script("expect-text 15 \"..\"\nexpect-text 16 \"SUB\"\nkey Shift+Tab\ntype \"NOFILE.X\"\nkey Enter\n"
         "expect-text 10 \"C:\\\\DOCS\"\nkey Esc");
  EXPECT_EQ(selectFileToOpen("C:\\DOCS", "*.*", "Open", name_), 27);
  expectScriptDone();
  EXPECT_EQ(shadow(12, 8, 12), std::string(12, ' ')) << "a name no file has is a pattern that lists nothing";
}

TEST_F(FileSelectorTest, CancelPutsTheCallersDriveAndFolderBack) {
  ASSERT_TRUE(dos::setCurrentDrive(kD));
  script("key Shift+Tab\ntype \"SUB  \"\nkey Enter\nkey Esc");
  EXPECT_EQ(selectFileToOpen("C:\\DOCS", "*.*", "Open", name_), 27);
  expectScriptDone();
  EXPECT_EQ(dos::currentDrive(), kD);
  EXPECT_EQ(dos::currentFolder(kC), "DOCS") << "the folder passed in";
}

TEST_F(FileSelectorTest, MakesNamesForSaving) {
  std::string clearField;
  for (int i = 0; i < 20; ++i) clearField += "key Del\n";
  struct Case {
    const char* name;
    int kind;
    std::string script;
    const char* path;
  };
  const Case cases[] = {
      {"a plain name becomes a document", kSaveDocument, "type \"LETTER      \"\nkey Enter", "C:\\DOCS\\LETTER.IKD"},
      {"a name with Template chosen", kSaveDocument,
       "type \"MYNAME.TXT\"\nclick " + kTemplateChoice + "\nexpect-text 8 \"MYNAME.IKT\"\nkey Enter\nkey Enter",
       "C:\\DOCS\\MYNAME.IKT"},
      // Cut to eight characters it could name another file: refused, it stays in the field to be mended.
      {"a long name is refused by Enter and by a click", kSaveDocument,
       "type \"MYLONGNAME.TXT\"\nkey Enter\nexpect-text 12 \"MYLONGNAME.TXT: not a DOS name\"\nkey Enter\n"
       "click " + kTemplateChoice + "\nexpect-text 12 \"MYLONGNAME.TXT: not a DOS name\"\nkey Enter\n" + clearField +
       "type \"SHORT\"\nkey Enter",
       "C:\\DOCS\\SHORT.IKD"},
      {"a folder name enters it and keeps the name", kSaveDocument, "type \"SUB         \"\nkey Enter\nkey Enter",
       "C:\\DOCS\\SUB\\UNTITLED.IKD"},
      {"any file keeps the name as typed", kSaveAnyFile, "type \"PRINT.PRN   \"\nkey Enter", "C:\\DOCS\\PRINT.PRN"},
      {"a path typed is refused", kSaveAnyFile, "type \"..\\\\X.PRN   \"\nkey Enter\nkey Enter", "C:\\DOCS\\UNTITLED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(dos::setCurrentDrive(kC));
    ASSERT_EQ(dos::setCurrentFolder("C:\\"), dos::kNoError);
    script(c.script);
    EXPECT_EQ(selectFileToSave("C:\\DOCS", "UNTITLED", "Save As", name_, c.kind), 13);
    expectScriptDone();
    EXPECT_STREQ(name_, c.path);
    EXPECT_EQ(current(), "C:\\DOCS") << "save mode goes back to the folder passed in";
  }
}

TEST_F(FileSelectorTest, ADriveThatDoesNotAnswerClosesTheSelector) {
  const std::uint32_t beeps = bios::beepCount();
  script("key Shift+Tab\ntype \"E:   \"\nkey Enter\nexpect-text 12 \"Disk Drive not ready!\"\nkey Enter");
  EXPECT_EQ(selectFileToOpen("C:\\DOCS", "*.*", "Open", name_), 27);
  expectScriptDone();
  EXPECT_EQ(bios::beepCount() - beeps, 1u);
  EXPECT_EQ(current(), "C:\\DOCS") << "the start drive and folder";
  EXPECT_EQ(operationStatus, kStatusNone);

  script("expect-text 12 \"Disk Drive not ready!\"\nkey Enter");
  EXPECT_EQ(selectFileToOpen("E:\\", "*.*", "Open", name_), 27) << "a folder passed in on such a drive";
  expectScriptDone();
}

}  // namespace
