// A document built from a description, dumped and built again is byte for byte the same file; opened
// as a working copy and committed unchanged it is the same file again; and what it reads back is what
// the description said.
#include <gtest/gtest.h>

#include "docfile_fixture.h"
#include "document/file/working_copy.h"
#include "document/composition/frame_records.h"
#include "document/model/page_objects.h"
#include "document/stories/story_records.h"

namespace doctest {
namespace {

class RoundTrip : public DocFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoundTrip, BuildDumpBuildAndCommitGiveTheSameBytes) {
  const std::string name = GetParam();
  const std::string extension = name.find("template") != std::string::npos ? ".IKT" : ".IKD";
  const std::string first = build(fixture(name), "FIRST" + extension);
  ASSERT_GT(first.size(), 1024u);
  const std::string description = dump("FIRST" + extension);
  const std::string second = build(description, "SECOND" + extension);
  EXPECT_EQ(first, second) << description;
  EXPECT_EQ(dump("SECOND" + extension), description);

  // Read back as a working copy and written again by a commit.
  ASSERT_EQ(openKARDODocument(("C:\\SECOND" + extension).c_str(), WorkingKind::Copy), 0);
  ASSERT_EQ(commitDocument(), 0);
  EXPECT_EQ(readHost(host("SECOND" + extension)), first);
  EXPECT_EQ(workingFiles(), 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, ::testing::Values("newsletter.txt", "letter-template.txt"));

TEST_F(DocFileTest, DescriptionComesBackWithItsStoryChainAndObjects) {
  build(fixture("newsletter.txt"), "NEWS.IKD");
  const std::string d = dump("NEWS.IKD");
  EXPECT_NE(d.find("story 1 frames=1,2,3 name=\"NEWS.TXT\""), std::string::npos) << d;
  EXPECT_NE(d.find("paragraph \"Our first issue brings news of the print\\-room and the garden.\""), std::string::npos);
  EXPECT_NE(d.find("run at=27 flags=128 font=256 size=14"), std::string::npos);
  EXPECT_NE(d.find("frame 3 valign='B'"), std::string::npos);
  EXPECT_NE(d.find("footer-field right flags=64 text=\"Page # of &N\""), std::string::npos);
  EXPECT_NE(d.find("bitmap box=1440,9360,1599,9519 data=1000080000FF"), std::string::npos);

  // The print manager's way in: in place, page 2 in twips.
  ASSERT_EQ(openKARDODocument("C:\\NEWS.IKD", WorkingKind::InPlace), 0);
  ASSERT_EQ(readKARDOPage(1, 2), 0);
  EXPECT_EQ(countofKARDOObject(), 6);
  EXPECT_EQ(documentState().pageCount, 2);
  EXPECT_EQ(documentState().firstPageNumber, 3);
}

// Fuzzing found these: a tab type that is not a letter, or an alignment letter '=', made the dump print
// a description its own parser refused (an uncaught exception in ikdoc dump), and a story with no
// paragraph made the build copy from a null pointer. Each comes back byte for byte.
TEST_F(DocFileTest, DamagedLettersAndAnEmptyStoryComeBackWhole) {
  const std::size_t tabType = kFrameAttrs + kAttrTabTypes + 1, align = kFrameAttrs + kAttrAlignment;
  const struct {
    std::size_t at;
    const char* byte;
  } cases[] = {{tabType, "2C"}, {tabType, "3D"}, {tabType, "20"}, {tabType, "22"}, {tabType, "35"},
               {tabType, "01"}, {tabType, "FF"}, {tabType, "40"}, {tabType, "2D"}, {tabType, "52"},
               {align, "3D"},   {align, "27"},   {align, "22"},   {align, "23"},   {align, "00"}};
  for (const auto& c : cases) {
    const std::string description = "page\n  frame 1 box=0,0,2880,2880\nstory 1 frames=1\n  paragraph \"a\ttab\"\n"
                                    "  frame 1 @" + std::to_string(c.at) + "=" + c.byte + "\n";
    const std::string first = build(description, "TABS.IKD");
    const std::string dumped = dump("TABS.IKD");
    EXPECT_EQ(build(dumped, "AGAIN.IKD"), first) << c.at << " " << c.byte << "\n" << dumped;
  }
  const std::string empty = build("page\n  frame 1 box=0,0,2880,2880\nstory 1 frames=1\n", "EMPTY.IKD");
  EXPECT_EQ(build(dump("EMPTY.IKD"), "AGAIN.IKD"), empty);
}

TEST_F(DocFileTest, BadDescriptionsNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"page\n  frame box=1,2,3,4\n", "line 2: frame takes its frame id: frame 1 box=..."},
      {"page\n  rectangle box=1,2,3\n", "line 2: a box is left,top,right,bottom"},
      {"page\n  line colour=300\n", "line 2: value out of range: 300"},
      {"story 1\n  paragraph \"open\n", "line 2: a text is not closed"},
      {"bogus\n", "line 1: unknown statement: bogus"},
      {"page\n  ellipse @50=00\n", "line 2: raw bytes outside the record: @50"},
  };
  for (const auto& c : cases) {
    try {
      ikdoc::parseDescription(c.text, styles);
      ADD_FAILURE() << c.text;
    } catch (const ikdoc::DescriptionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace doctest
