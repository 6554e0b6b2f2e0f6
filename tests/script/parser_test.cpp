#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/script.h"

namespace {

using host::PartKind;

std::vector<PartKind> kindsOf(const host::ScriptStep& step) {
  std::vector<PartKind> kinds;
  for (const host::ScriptPart& p : step.parts) kinds.push_back(p.kind);
  return kinds;
}

host::Script parsed(const std::string& text) {
  host::Script script;
  std::string error;
  EXPECT_TRUE(host::parseScript(text, script, error)) << error;
  return script;
}

TEST(ScriptParser, EveryVerbBecomesItsParts) {
  host::Script script = parsed(
      "# a comment\n"
      "\n"
      "key Shift+F1\n"
      "alt\n"
      "type \"aB\"   # typed\n"
      "move 10 20\n"
      "down\n"
      "up\n"
      "click 1 2\n"
      "dblclick 3 4\n"
      "drag 0 0 100 50\n"
      "ticks 5\n"
      "idle 7\n"
      "shot out/a.png\n"
      "textdump \"b c.txt\"\r\n"
      "expect-exit 128\n"
      "expect-text 30 \"Press \\\"ALT\\\"\"\n"
      "beeps 2");
  ASSERT_EQ(script.steps.size(), 16u);
  const auto& s = script.steps;
  EXPECT_EQ(s[0].line, 3);
  EXPECT_EQ(kindsOf(s[0]), (std::vector{PartKind::PressKey, PartKind::SetShift}));
  EXPECT_EQ(s[0].parts[0].key, 0x5400);
  EXPECT_EQ(s[0].parts[0].shift, 2);
  EXPECT_EQ(s[0].parts[1].shift, 0);
  EXPECT_EQ(kindsOf(s[1]), (std::vector{PartKind::SetShift, PartKind::SetShift}));
  EXPECT_EQ(s[1].parts[0].shift, 8);
  EXPECT_EQ(kindsOf(s[2]), (std::vector{PartKind::PressKey, PartKind::PressKey, PartKind::SetShift}));
  EXPECT_EQ(s[2].parts[1].key, 0x3042);
  EXPECT_EQ(kindsOf(s[3]), (std::vector{PartKind::Move}));
  EXPECT_EQ(s[3].parts[0].x, 10);
  EXPECT_EQ(s[3].parts[0].y, 20);
  EXPECT_EQ(kindsOf(s[4]), (std::vector{PartKind::ButtonDown}));
  EXPECT_EQ(kindsOf(s[5]), (std::vector{PartKind::ButtonUp}));
  EXPECT_EQ(kindsOf(s[6]), (std::vector{PartKind::Time, PartKind::Move, PartKind::ButtonDown, PartKind::ButtonUp}));
  EXPECT_EQ(kindsOf(s[7]), (std::vector{PartKind::Time, PartKind::Move, PartKind::ButtonDown, PartKind::ButtonUp,
                                        PartKind::Time, PartKind::ButtonDown, PartKind::ButtonUp}));
  ASSERT_EQ(s[8].parts.size(), 14u);  // lead, move, down, ten moves, up
  EXPECT_EQ(s[8].parts[12].kind, PartKind::Move);
  EXPECT_EQ(s[8].parts[12].x, 100);
  EXPECT_EQ(s[8].parts[12].y, 50);
  EXPECT_EQ(s[8].parts[7].x, 50);
  EXPECT_EQ(s[9].parts[0].value, 5);
  EXPECT_EQ(kindsOf(s[10]), (std::vector{PartKind::Idle}));
  EXPECT_EQ(s[11].parts[0].text, "out/a.png");
  EXPECT_EQ(s[12].parts[0].text, "b c.txt");
  EXPECT_EQ(s[13].parts[0].value, 128);
  EXPECT_EQ(s[14].parts[0].value, 30);
  EXPECT_EQ(s[14].parts[0].text, "Press \"ALT\"");
  EXPECT_EQ(s[15].parts[0].value, 2);
}

// A held modifier stays down across pointer steps and under every key until its release.
TEST(ScriptParser, HeldModifiersStayDownThroughKeysUntilReleased) {
  host::Script script = parsed("hold Shift\nclick 1 2\nhold Ctrl\nkey F1\nrelease Shift\nkey a\nrelease Ctrl\nkey a\n");
  const auto& s = script.steps;
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(kindsOf(s[0]), (std::vector{PartKind::SetShift}));
  EXPECT_EQ(s[0].parts[0].shift, 2);
  EXPECT_EQ(s[2].parts[0].shift, 2 | 4);
  EXPECT_EQ(s[3].parts[0].shift, 2 | 4);  // F1 pressed with both held
  EXPECT_EQ(s[4].parts[0].shift, 4);
  EXPECT_EQ(s[5].parts[0].shift, 4);
  EXPECT_EQ(s[6].parts[0].shift, 0);
  EXPECT_EQ(s[7].parts[0].shift, 0);
}

TEST(ScriptParser, BadLinesAreReportedWithTheirNumber) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"key F1\n\npress F1\n", "line 3: unknown verb 'press'"},
      {"key F13", "line 1: key: unknown key 'F13'"},
      {"key", "line 1: key: expected: key NAME"},
      {"alt now", "line 1: alt: expected: alt"},
      {"type abc", "line 1: type: expected: type \"TEXT\""},
      {"type \"abc", "line 1: unterminated quoted text"},
      {"type \"a\"b", "line 1: a quoted text must be followed by a blank"},
      {"type \"\"", "line 1: type: nothing to type"},
      {"type \"\xe2\x82\xac\"", "line 1: type: the text has a character outside the PC character set"},
      {"move 10", "line 1: move: expected: move X Y"},
      {"move 10 y", "line 1: move: expected: move X Y"},
      {"move -1 5", "line 1: move: expected: move X Y"},
      {"click 1 2 3", "line 1: click: expected: click X Y"},
      {"drag 1 2 3", "line 1: drag: expected: drag X1 Y1 X2 Y2"},
      {"ticks", "line 1: ticks: expected: ticks N"},
      {"idle 1.5", "line 1: idle: expected: idle N"},
      {"shot", "line 1: shot: expected: shot FILE.png"},
      {"textdump \"\"", "line 1: textdump: expected: textdump FILE"},
      {"expect-exit 256", "line 1: expect-exit: expected: expect-exit CODE"},
      {"expect-text 0 \"x\"", "line 1: expect-text: expected: expect-text ROW \"TEXT\""},
      {"expect-text 2 x", "line 1: expect-text: expected: expect-text ROW \"TEXT\""},
      {"beeps many", "line 1: beeps: expected: beeps N"},
      {"\"key\" F1", "line 1: unknown verb 'key'"},
      {"hold Meta", "line 1: hold: expected: hold Shift|Ctrl|Alt"},
      {"release", "line 1: release: expected: release Shift|Ctrl|Alt"},
  };
  for (const Case& c : cases) {
    host::Script script;
    std::string error;
    EXPECT_FALSE(host::parseScript(c.script, script, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

TEST(ScriptParser, LoadNamesTheFile) {
  host::Script script;
  std::string error;
  EXPECT_FALSE(host::loadScript("/nonexistent/s.txt", script, error));
  EXPECT_NE(error.find("/nonexistent/s.txt"), std::string::npos) << error;
}

}  // namespace
