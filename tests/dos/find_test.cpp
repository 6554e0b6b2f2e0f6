// Listings: only DOS-fit names, upper-cased; DOS pattern matching; attributes.
#include <vector>

#include "platform/dos/find.h"
#include "tests/dos/dos_fixture.h"

namespace {

std::vector<std::string> listing(const char* pattern, std::uint8_t attributes) {
  std::vector<std::string> names;
  dos::FindData found;
  for (dos::DosError e = dos::findFirst(pattern, attributes, found); e == dos::kNoError; e = dos::findNext(found))
    names.push_back(found.entry.name);
  return names;
}

class Listing : public DosTree {
 protected:
  void SetUp() override {
    DosTree::SetUp();
    std::filesystem::create_directories(host("d/Sub"));
    for (const char* name : {"readme.txt", "Mixed.Txt", "longfilename.txt", "a.text", "sp ace.txt", "\xc3\x84" "B.TXT",
                             "noext", "name.", ".hidden", "Sub/inner.doc"})
      writeHost(std::string("d/") + name, name);
    writeHost("d/dup.txt", "lower");  // two spellings of DUP.TXT, neither of them upper case
    writeHost("d/Dup.Txt", "mixed case");
    std::filesystem::create_directory_symlink(root + "/outside", host("d/out"));
  }
};

TEST_F(Listing, ShowsOnlyDosNames) {
  struct Case {
    const char* pattern;
    std::uint8_t attributes;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"D:\\*.*", 0, {"DUP.TXT", "MIXED.TXT", "NOEXT", "README.TXT"}},
      {"D:\\*.*", dos::kAttrDirectory, {"DUP.TXT", "MIXED.TXT", "NOEXT", "README.TXT", "SUB"}},  // "OUT" leads out
      {"D:\\SUB\\*.*", dos::kAttrDirectory, {".", "..", "INNER.DOC"}},
      {"D:\\SUB\\*.*", 0, {"INNER.DOC"}},
      {"D:\\*", dos::kAttrDirectory, {"NOEXT", "SUB"}},  // no extension only
      {"d:/*.txt", 0, {"DUP.TXT", "MIXED.TXT", "README.TXT"}},
      {"D:\\R?ADM?.*", 0, {"README.TXT"}},
      {"D:\\READM???.TXT", 0, {"README.TXT"}},  // "?" also matches no character
      {"D:\\M*.T", 0, {}},
      {"D:\\MIXEDLONGER.TXTX", 0, {}},  // truncated to MIXEDLON.TXT
      {"D:\\readme.txt", 0, {"README.TXT"}},
      {"D:\\LONGFILE.TXT", 0, {}},
      {"D:\\*.*", dos::kAttrVolume, {"DUP.TXT", "MIXED.TXT", "NOEXT", "README.TXT"}},  // no volume labels here
  };
  for (const Case& c : cases) EXPECT_EQ(listing(c.pattern, c.attributes), c.names) << c.pattern;
}

TEST_F(Listing, ErrorsAndDetails) {
  dos::FindData found;
  EXPECT_EQ(dos::findFirst("D:\\*.XYZ", 0, found), dos::kNoMoreFiles);
  EXPECT_EQ(dos::findFirst("D:\\NONE\\*.*", 0, found), dos::kPathNotFound);
  EXPECT_EQ(dos::findFirst("D:\\A|B.*", 0, found), dos::kPathNotFound);
  EXPECT_EQ(dos::findNext(found), dos::kNoMoreFiles);

  ASSERT_EQ(dos::setCurrentDrive(kD), true);
  ASSERT_EQ(dos::findFirst("MIXED.TXT", 0, found), dos::kNoError);  // current drive and folder
  EXPECT_EQ(found.entry.size, std::string("Mixed.Txt").size());
  EXPECT_EQ(found.entry.attribute, dos::kAttrArchive);
  EXPECT_NE(found.entry.stamp.date, 0);

  // Of two host names that differ only in case, the one listed is the one that opens.
  ASSERT_EQ(dos::findFirst("D:\\DUP.TXT", 0, found), dos::kNoError);
  EXPECT_EQ(dos::findNext(found), dos::kNoMoreFiles);
  EXPECT_EQ(found.entry.size, std::string("mixed case").size());
  EXPECT_EQ(dos::hostPathOf("D:\\dup.txt"), host("d/Dup.Txt"));
  writeHost("d/DUP.TXT", "upper");
  ASSERT_EQ(dos::findFirst("D:\\DUP.TXT", 0, found), dos::kNoError);
  EXPECT_EQ(found.entry.size, std::string("upper").size());
  EXPECT_EQ(dos::hostPathOf("D:\\dup.txt"), host("d/DUP.TXT"));
}

}  // namespace
