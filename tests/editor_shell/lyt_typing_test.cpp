// Typing in IK.LYT as a user types: under the machine host, headless, driven by scripts; the documents
// it saves read back with `ikdoc dump`.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::kExit;
using lyt::saveAs;
using lyt::Session;

// The text tool (toolbox cell 2), then a click at (x, y).
std::string textToolClick(int x, int y) {
  return "click 82 35\nidle 2\nclick " + std::to_string(x) + " " + std::to_string(y) + "\nidle 3\n";
}

std::string storyOf(const std::string& dumped) {
  const auto at = dumped.find("story 1");
  return at == std::string::npos ? "" : dumped.substr(at, dumped.find("  run", at) - at);
}

TEST(LytTyping, TextToolClickTypeAndSaveStoresTheStory) {
  Session s;
  const auto r = s.run(textToolClick(300, 300) + "type \"ab\"\nkey Shift+F10\ntype \"a\"\nkey Enter\nkey Enter\nkey Tab\n" +
                       "type \"x\"\nidle 40\n" + saveAs("DOC.IKD") + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(storyOf(s.dump("DOC.IKD")),
            "story 1 frames=1\n  paragraph \"ab\\xE1\"\n  paragraph \"\"\n  paragraph \"\\tx\"\n  paragraph \"\"\n");
}

// Two rectangles on two pages linked with the Link Frames tool (toolbox cell 10): typing past the first
// goes on in the second, on its page, and the saved story runs through both.
TEST(LytTyping, FramesLinkedAcrossPagesTakeTheTextTypedPastTheFirst) {
  Session s;
  ASSERT_EQ(s.build("page\n  rectangle box=1440,1440,4319,2159\npage\n  rectangle box=1440,1440,10799,7199\n"), 0);
  std::string words;
  for (int n = 0; n < 16; ++n) words += "word" + std::to_string(n) + " ";
  const auto r = s.run("click 353 35\nidle 2\nclick 150 165\nidle 3\nkey F4\nidle 3\nclick 150 165\nidle 3\nkey F3\nidle 3\n" +
                           textToolClick(150, 165) + "type \"" + words + "\"\nidle 40\ntextdump typed.txt\nkey F10\nidle 5\n" +
                           kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("typed.txt").find("Page  2"), std::string::npos) << s.text("typed.txt");
  const std::string dumped = s.dump("DOC.IKD");
  EXPECT_NE(storyOf(dumped).find("story 1 frames=1,2\n  paragraph \"" + words + "\""), std::string::npos) << dumped;
}

// F8, Right, Right, F8 selects from the anchor to the cursor's character; Edit Cut takes those four,
// Ctrl+PgDn and Edit Paste put them back before the frame's last character.
TEST(LytTyping, SelectCutAndPasteMoveTheSelectedCharacters) {
  Session s;
  const auto r = s.run(textToolClick(300, 300) + "type \"abcdefgh\"\nkey Home\nkey Right\nkey F8\nkey Right\nkey Right\n" +
                       "key F8\nidle 3\n" + lyt::menu('E', 'o') + "key Ctrl+PgDn\nidle 2\n" + lyt::menu('E', 'l') + "idle 3\n" +
                       saveAs("DOC.IKD") + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(storyOf(s.dump("DOC.IKD")), "story 1 frames=1\n  paragraph \"afgh\"\n  paragraph \"bcde\"\n");
}

// Past the last frame of a chain: the message, and the story keeps every character typed.
TEST(LytTyping, TypingPastTheLastFrameIsRefusedWithTheStoryKept) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,4319,2039\nstory 1 frames=1\n  paragraph \"\"\n"), 0);
  const auto r = s.run(textToolClick(150, 155) + "type \"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp\"\nidle 5\ntextdump full.txt\n" +
                           "key Enter\nidle 3\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("full.txt").find("The frame is full and no frame follows it"), std::string::npos) << s.text("full.txt");
  EXPECT_NE(storyOf(s.dump("DOC.IKD")).find("aaaa bbbb cccc"), std::string::npos);
}

}  // namespace
