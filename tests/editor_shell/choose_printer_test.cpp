// File Choose Printer through the editor under the machine host: another driver recomposes the frames
// with its widths and is kept in the document and in IK.INI; OK without a change keeps everything.
#include <gtest/gtest.h>

#include <string>

#include "editor/commands/printer_setup/choose_printer.h"
#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::Session;
using lyt::kExit;

std::string lines(const std::string& dump) {
  std::string out;
  for (std::size_t at = dump.find("    line "); at != std::string::npos; at = dump.find("    line ", at + 1))
    out += dump.substr(at, dump.find('\n', at) - at) + "\n";
  return out;
}

TEST(ChoosePrinter, AnotherDriverRecomposesTheFramesAndIsSaved) {
  Session s;
  hosttest::writeFile(s.work.path / "doc.txt",
                      "document driver=\"POSTSCRP.PRD\"\npage\n  frame 1 box=1440,1440,6000,14399\nstory 1 frames=1\n"
                      "  paragraph \"The quick brown fox jumps over the lazy dog, and the lines of this paragraph "
                      "break where the widths of the printer put them.\"\n"
                      "  run at=0 font=24 size=12\n");  // the printers' serif faces differ
  ASSERT_EQ(s.ikdoc({"build", "doc.txt", "DOC.IKD"}), 0);
  const std::string iniBefore = hosttest::readFile(s.program / "IK.INI");
  const std::string choosePrinter = "idle 3\nalt\nkey F\nidle 5\nkey h\nidle 5\ntextdump dialog.txt\n";
  // OK without a change: nothing changes, and Exit asks nothing.
  auto r = s.run(choosePrinter + "key Enter\nidle 3\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n", {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"FAX", "HPLASER", "MATRIX24", "MATRIX9", "POSTSCRP"})
    EXPECT_NE(s.text("dialog.txt").find(name), std::string::npos) << name;
  EXPECT_EQ(hosttest::readFile(s.program / "IK.INI"), iniBefore);
  const std::string postscript = s.dump();
  ASSERT_NE(lines(postscript), "") << postscript;

  // The second printer of the list (HPLASER), chosen in the printer list.
  r = s.run(choosePrinter + "key Tab\nkey Tab\nkey Home\nkey Down\nkey Enter\nidle 3\nkey F10\nidle 5\n" + kExit +
                "expect-exit 0\n",
            {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string laser = s.dump();
  EXPECT_NE(laser.find("driver=\"HPLASER.PRD\""), std::string::npos) << laser;
  EXPECT_NE(lines(laser), lines(postscript)) << laser;
  const std::string ini = hosttest::readFile(s.program / "IK.INI");
  EXPECT_EQ(ini.substr(31, 12), std::string("HPLASER.PRD\0", 12));
}

TEST(ChoosePrinter, NamesSortAsEightBlankPaddedCharacters) {
  EXPECT_TRUE(driverNameBefore("MATRIX24", "MATRIX9"));
  EXPECT_TRUE(driverNameBefore("AB", "ABC"));
  EXPECT_TRUE(driverNameBefore("HPLASER", "HPLASPCL"));
  EXPECT_FALSE(driverNameBefore("POSTSCRP", "POSTSCRP"));
}

}  // namespace
