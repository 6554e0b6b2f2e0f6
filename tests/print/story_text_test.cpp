// Output port 7: the document's story texts as a CR LF text file in the PC character set, read back
// through iconv.
#include <cstdio>

#include "tests/print/prt_fixture.h"

namespace {

class StoryText : public PrintFolder {};

std::string iconvUtf8(const std::string& file) {
  std::string out;
  FILE* pipe = popen(("iconv -f CP437 -t UTF-8 " + file).c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST_F(StoryText, StoriesBecomeHeadedTextWithoutHyphens) {
  makeDocument("DOC.IKD",
               "document\npage\n  frame 1 box=1440,1440,5000,5000\n  frame 3 box=1440,6000,5000,9000\n"
               "story 1 name=\"LETTER.TXT\" frames=1\n  paragraph \"Caf\\x82 au hy\\-phen\"\n  paragraph \"two\"\n"
               "story 2 frames=3\n  paragraph \"\\xC9t\\x82\"\n");
  job::JobSpec spec;
  spec.records = {record("DOC.IKD", job::kPortStoryText, "STORIES.TXT")};
  writeFile("JOB.T$$", job::buildJobImage(spec));
  ASSERT_EQ(runPrintManager("JOB.T$$"), 0);
  EXPECT_EQ(readText("STORIES.TXT"),
            "\r\nStory #1 -- \"LETTER.TXT\"\r\nCaf\x82 au hyphen\r\ntwo\r\n\r\nStory #2\r\n\xC9t\x82\r\n");
  EXPECT_EQ(iconvUtf8(path("STORIES.TXT")),
            "\r\nStory #1 -- \"LETTER.TXT\"\r\nCafé au hyphen\r\ntwo\r\n\r\nStory #2\r\n╔té\r\n");
}

TEST_F(StoryText, UnwritableFileFailsTheRecord) {
  makeDocument("DOC.IKD", "document\npage\n  frame 1 box=1440,1440,5000,5000\nstory 1 frames=1\n  paragraph \"x\"\n");
  job::JobSpec spec;
  spec.deleteWhenDone = false;
  spec.records = {record("DOC.IKD", job::kPortStoryText, "NOFOLDER\\STORIES.TXT")};
  writeFile("JOB.T$$", job::buildJobImage(spec));
  EXPECT_EQ(runPrintManager("JOB.T$$"), 1);
  EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Failed));
  EXPECT_TRUE(exists("DOC.IKD"));
}

}  // namespace
