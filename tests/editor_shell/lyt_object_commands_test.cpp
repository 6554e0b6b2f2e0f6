// The Objects menu's commands on the selected object, as a user runs them in IK.LYT under the machine
// host: Scale Object. Each case ends with F10 and Alt F x; `ikdoc dump` of the saved file shows the boxes.
//
// The document is a Letter page at the normal view: 18 twips a pixel, page point (0, 0) at screen
// (-16, 69), so twips t on x lie at screen t / 18 - 16 and on y at t / 18 + 69.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::kExit;
using lyt::Session;

const std::string kSaveAndExit = "key F10\nidle 5\n" + kExit + "expect-exit 0\n";

// The page's object lines of the saved document's dump, in order.
std::string savedObjects(Session& s) {
  std::string dump;
  s.ikdoc({"dump", "DOC.IKD"}, &dump);
  std::string out;
  std::size_t at = dump.find("page\n");
  if (at == std::string::npos) return out;
  at += 5;
  while (at < dump.size() && dump.compare(at, 2, "  ") == 0) {
    const std::size_t end = dump.find('\n', at);
    out += dump.substr(at + 2, end - at - 2) + "\n";
    at = end + 1;
  }
  return out;
}

void build(Session& s, const std::string& objects) {
  hosttest::writeFile(s.work.path / "doc.txt", "page\n" + objects);
  ASSERT_EQ(s.ikdoc({"build", "doc.txt", "DOC.IKD"}), 0);
}

// F9 on the object under (x, y) with `percent` typed; the screen after it is kept in msg.txt and an
// error box, when one is expected, closed.
std::string scaleScript(int x, int y, const std::string& percent, bool refused) {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\nidle 2\nkey F9\nidle 5\ntype \"" + percent +
         "\"\nkey Enter\nidle 5\ntextdump msg.txt\n" + (refused ? "key Enter\nidle 2\n" : "") + kSaveAndExit;
}

TEST(LytObjectCommands, ScaleObjectByPercent) {
  struct Case {
    const char* object;
    int x, y;
    const char* percent;
    const char* saved;    // the object line after the command
    const char* message;  // in the error box, or "" for none
  } cases[] = {
      // 161 view units wide and 81 high: 50 % gives 80 and 40, truncated; 99.9 is taken as 99.
      {"rectangle box=1440,1440,4320,2880", 100, 170, "50", "rectangle box=1440,1440,2862,2142", ""},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "150", "rectangle box=1440,1440,5760,3600", ""},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "99.9", "rectangle box=1440,1440,4284,2862", ""},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "0", "rectangle box=1440,1440,4320,2880",
       "cannot be scaled by that amount"},
      {"rectangle box=1440,1440,4320,2880", 100, 170, "-50", "rectangle box=1440,1440,4320,2880",
       "cannot be scaled by that amount"},
      // At the right edge 150 % would pass the page.
      {"rectangle box=8640,1440,11520,2880", 600, 170, "150", "rectangle box=8640,1440,11520,2880",
       "cannot be scaled by that amount"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, std::string("  ") + c.object + "\n");
    const auto r = s.run(scaleScript(c.x, c.y, c.percent, *c.message != 0), {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.percent << ": " << r.err;
    EXPECT_EQ(savedObjects(s), std::string(c.saved) + "\n") << c.object << " " << c.percent;
    const std::string shown = s.text("msg.txt");
    if (*c.message != 0) EXPECT_NE(shown.find(c.message), std::string::npos) << c.percent << ": " << shown;
    else EXPECT_EQ(shown.find("scaled"), std::string::npos) << c.percent << ": " << shown;
  }
  // A line is refused before the dialog.
  Session s;
  build(s, "  line box=1440,5760,4320,5760\n");
  const auto r = s.run("click 100 389\nidle 2\nkey F9\nidle 5\ntextdump msg.txt\nkey Enter\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("msg.txt").find("Lines cannot be scaled."), std::string::npos) << s.text("msg.txt");
  EXPECT_EQ(savedObjects(s), "line box=1440,5760,4320,5760\n");
}

}  // namespace
