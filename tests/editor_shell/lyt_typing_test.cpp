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

// A whole story selected on page 1 stays selected on page 2: Del there asks to delete the entire story.
TEST(LytTyping, AWholeStorySelectionSurvivesAPageStep) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\npage\n  frame 2 box=1440,1440,10799,7199\n"
                    "story 1 frames=1,2\n  paragraph \"Across two pages.\"\n"),
            0);
  const auto r = s.run(textToolClick(300, 200) + lyt::menu('E', 'e') + "key F4\nidle 5\nkey Del\nidle 5\ntextdump asked.txt\n" +
                           "key Esc\nidle 5\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("asked.txt").find("Delete Entire Story?"), std::string::npos) << s.text("asked.txt");
  EXPECT_NE(s.text("asked.txt").find("Page  2"), std::string::npos) << s.text("asked.txt");
}

// Search/Replace ends a text selection first: after Go To of the match, typing inserts there and the
// characters selected before stay.
TEST(LytTyping, SearchEndsTheTextSelectionBeforeItMovesTheCursor) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\nstory 1 frames=1\n  paragraph \"abc def ghi\"\n"), 0);
  const auto r = s.run(textToolClick(300, 200) + "key Ctrl+Home\nkey F8\nkey Right\nkey Right\nidle 2\nkey F7\nidle 5\n" +
                           "type \"ghi\"\nkey Enter\nidle 5\nkey Tab\nkey Tab\nkey Enter\nidle 5\ntype \"X\"\nidle 5\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(storyOf(s.dump("DOC.IKD")), "story 1 frames=1\n  paragraph \"abc def Xghi\"\n");
}

// Characters 80h to FFh come from Shift+F10 before a key: typed straight from the keyboard they beep
// and are not stored.
TEST(LytTyping, HighCharactersFromTheKeyboardBeep) {
  Session s;
  const auto r = s.run(textToolClick(300, 300) + "type \"a\u00e9b\"\nidle 5\n" + saveAs("DOC.IKD") + kExit +
                       "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(storyOf(s.dump("DOC.IKD")), "story 1 frames=1\n  paragraph \"ab\"\n  paragraph \"\"\n");
}

// Esc after Select Entire Story ends editing and the text tool with it: the next click on the frame
// selects it as the pointer does, and a typed key is refused with the page view's message.
TEST(LytTyping, EndingTheEditingOfAWholeStoryReturnsToThePointer) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\nstory 1 frames=1\n  paragraph \"Kept.\"\n"), 0);
  const auto r = s.run(textToolClick(300, 200) + lyt::menu('E', 'e') + "key Esc\nidle 3\ntextdump status.txt\n" +
                           "click 300 200\nidle 3\ntype \"x\"\nidle 3\ntextdump typed.txt\nkey Enter\nidle 3\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("status.txt").find("Press ALT to choose commands."), std::string::npos) << s.text("status.txt");
  EXPECT_NE(s.text("typed.txt").find("A text frame must first be created"), std::string::npos) << s.text("typed.txt");
  EXPECT_EQ(storyOf(s.dump("DOC.IKD")), "story 1 frames=1\n  paragraph \"Kept.\"\n");
}

// Shift held at the release keeps the text-frame tool for another frame; the frame drawn without Shift
// takes the typing.
TEST(LytTyping, ShiftKeepsTheTextFrameToolForTheNextFrame) {
  Session s;
  ASSERT_EQ(s.build("page\n"), 0);
  const auto r = s.run("idle 3\nclick 116 35\nidle 2\nhold Shift\ndrag 100 150 300 250\nidle 2\nrelease Shift\n"
                       "drag 100 300 300 400\nidle 3\ntype \"two\"\nidle 5\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The first frame, drawn with Shift, is outlined as a frame and waits; the second types.
  const std::string objects = lyt::pageLines(s.dump("DOC.IKD"));
  EXPECT_EQ(objects.rfind("rectangle box=2088,1458,5688,3258 line-style=43690\nframe 1 box=2088,4158,5688,5958 ", 0), 0u)
      << objects;
  EXPECT_NE(s.dump("DOC.IKD").find("paragraph \"two\""), std::string::npos) << s.dump("DOC.IKD");
}

}  // namespace
