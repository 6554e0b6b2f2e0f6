// The help viewer over help files made by the compiler: the topic list and its letter jump, a topic with
// its bullets, picture and paging, a topic without text, and damaged files refused with the message.
#include "tests/support/ui_machine.h"
#include "foundation/help/help_format.h"
#include "foundation/help/help_viewer.h"
#include "tools/helpcomp/help_compiler.h"

namespace {

constexpr int kH = 7;
const char* const kNames[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf",
                              "Hotel", "India", "Juliet", "Kilo", "Lima", "Mike", "November",
                              "Oscar", "Papa", "Quebec", "Romeo", "Sierra", "Tango"};
constexpr int kGolf = 6, kHotel = 7, kKilo = 10, kLima = 11;

std::vector<helpcomp::HelpTopic> twentyTopics() {
  std::vector<helpcomp::HelpTopic> topics;
  for (const char* name : kNames) {
    helpcomp::HelpTopic topic;
    topic.name = name;
    topic.lines.push_back({helpcomp::HelpLine::Head, std::string(name) + " heading", {}});
    topic.lines.push_back({helpcomp::HelpLine::Text, "* Bullet item", {}});
    topics.push_back(std::move(topic));
  }
  topics[kGolf].noText = true;
  helpcomp::Picture ink{16, std::vector<std::string>(20, std::string(16, '#'))};
  topics[kHotel].lines.push_back({helpcomp::HelpLine::Image, "", ink});
  topics[kHotel].lines.push_back({helpcomp::HelpLine::Text, "Below the picture", {}});
  topics[kKilo].lines.clear();
  topics[kLima].lines.clear();
  for (int n = 1; n <= 14; ++n) topics[kKilo].lines.push_back({helpcomp::HelpLine::Text, "Kilo line " + std::to_string(n), {}});
  for (int n = 1; n <= 30; ++n) topics[kLima].lines.push_back({helpcomp::HelpLine::Text, "Lima line " + std::to_string(n), {}});
  return topics;
}

int workspaceRedraws = 0;

class HelpViewerTest : public UiMachineTest {
 protected:
  void SetUp() override {
    UiMachineTest::SetUp();
    folder_ = mapScratchDrive(kH, "h");
    ProgramServices services;
    services.programFolder = [] { return "H:\\"; };
    services.redrawWorkspace = [] { ++workspaceRedraws; };
    setProgramServices(services);
    setHelpFileName("TEST.HLP");
    workspaceRedraws = 0;
    write(helpcomp::buildHelpFile(twentyTopics()));
  }
  void TearDown() override {
    setHelpFileName(nullptr);
    UiMachineTest::TearDown();
  }
  void write(const std::vector<std::uint8_t>& bytes) {
    std::ofstream(folder_ + "/TEST.HLP", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string folder_;
};

// The window of a 640 x 480 screen: text lines from cell row 8, names from column 11, text from column 10.
TEST_F(HelpViewerTest, TopicListLetterJumpAndEnd) {
  script("expect-text 8 \"Alpha\"\nexpect-text 21 \"November\"\nexpect-text 24 \"<   OK   >\"\n"
         "key End\nexpect-text 8 \"Golf\"\nexpect-text 21 \"Tango\"\n"
         "key Home\ntype \"m\"\nkey Enter\nexpect-text 8 \"Mike heading\"\nexpect-text 9 \"\u2022 Bullet item\"\n"
         "expect-text 24 \"< Topics >\"\nkey Enter\nexpect-text 8 \"Alpha\"\nkey Esc");
  showHelp(kHelpTopicList);
  expectScriptDone();
  EXPECT_EQ(workspaceRedraws, 1) << "the screen under the window is redrawn";
}

TEST_F(HelpViewerTest, TopicsPageAndScroll) {
  script("key PgDn\nexpect-text 8 \"Kilo line 1\"\nkey Esc");
  showHelp(kKilo);
  expectScriptDone();
  script("key PgDn\nexpect-text 8 \"Lima line 15\"\nkey End\nexpect-text 8 \"Lima line 17\"\nkey Up\n"
         "expect-text 8 \"Lima line 16\"\nkey PgUp\nexpect-text 8 \"Lima line 2\"\nkey Home\nexpect-text 8 \"Lima line 1\"\n"
         "key Esc");
  showHelp(kLima);
  expectScriptDone();
  script("expect-text 8 \"Help is not available for this topic.\"\nkey Esc");
  showHelp(kGolf);
  expectScriptDone();
}

TEST_F(HelpViewerTest, PicturesAreDrawnWhereTheyStand) {
  script("expect-text 12 \"Below the picture\"\nkey Esc");
  showHelp(kHotel);
  expectScriptDone();
  // The text area starts at x 72, y 127; the picture stands on line 2 and is 16 x 20 pixels of ink.
  EXPECT_EQ(pixel(72, 127 + 32), 0);
  EXPECT_EQ(pixel(87, 127 + 32 + 19), 0);
  EXPECT_NE(pixel(88, 127 + 32 + 4), 0) << "paper right of the picture";
}

TEST_F(HelpViewerTest, DamagedFilesAreRefusedWithTheMessage) {
  const std::vector<std::uint8_t> good = helpcomp::buildHelpFile(twentyTopics());
  helpfile::Header header;
  ASSERT_EQ(helpfile::readHeader(good, header), helpfile::HeaderCheck::Ok);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int topic;
  };
  std::vector<Case> cases;
  cases.push_back({"version 3", helpcomp::buildHelpFile(twentyTopics(), 3), kHelpTopicList});
  std::vector<std::uint8_t> foreign = good;
  foreign[0] = 'X';
  cases.push_back({"another signature", foreign, kHelpTopicList});
  cases.push_back({"a cut header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), kHelpTopicList});
  cases.push_back({"an index cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 3), kHelpTopicList});
  std::vector<std::uint8_t> longText = good;
  helpfile::putU32(longText.data() + header.indexPosition + 4, 0x7FFFFFFF);
  cases.push_back({"a text past the end of the file", longText, kHelpTopicList});
  // Hotel's picture claims more rows than its bytes hold.
  std::vector<helpcomp::HelpTopic> topics = twentyTopics();
  std::vector<std::uint8_t> badPicture = helpcomp::buildHelpFile(topics);
  const std::vector<std::uint8_t> hotel = helpcomp::encodeTopicText(topics[kHotel]);
  const auto at = std::search(badPicture.begin(), badPicture.end(), hotel.begin(), hotel.end());
  ASSERT_NE(at, badPicture.end());
  const auto mark = std::find(at, at + static_cast<long>(hotel.size()), helpfile::kPictureMark);
  helpfile::putU16(&*mark + 5, 400);  // the picture's height
  cases.push_back({"a picture taller than its bytes", badPicture, kHotel});
  cases.push_back({"no file at all", {}, kHelpTopicList});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes.empty()) {
      std::filesystem::remove(folder_ + "/TEST.HLP");
    } else {
      write(c.bytes);
    }
    const std::uint32_t beeps = bios::beepCount();
    script("expect-text 12 \"Unable to load \\\"TEST.HLP\\\".  Help not available.\"\nkey Enter");
    showHelp(c.topic);
    expectScriptDone();
    EXPECT_EQ(bios::beepCount() - beeps, 1u);
  }
}

}  // namespace
