// The host path end to end: iktext under the machine host, driven by a headless script whose text
// dumps show the window, the pop-up, the key codes and the break flag.
#include <gtest/gtest.h>

#include "tests/host/host_process.h"

namespace {

constexpr const char* kScript =
    "key F1\n"
    "textdump first.txt\n"
    "key F2\n"
    "textdump popup.txt\n"
    "key x\n"
    "key Ctrl+C\n"
    "key Up\n"
    "textdump second.txt\n"
    "key F3\n"
    "key Home\n"
    "type \"Q\"\n"
    "key Enter\n"
    "textdump edited.txt\n"
    "key Esc\n"
    "expect-exit 0\n";

TEST(TextHeadless, WindowsKeysAndBreakFlagThroughTheHost) {
  hosttest::TempFolder work;
  hosttest::writeFile(work.path / "script.txt", kScript);
  const hosttest::Result result =
      hosttest::host(work.path, {"--headless", "--script", "script.txt", "--program", "iktext"})();
  ASSERT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.code, 0) << result.err;

  const std::string first = hosttest::readFile(work.path / "first.txt");
  EXPECT_NE(first.find("█    ╔════"), std::string::npos) << first;
  EXPECT_NE(first.find("Text screen test"), std::string::npos);
  EXPECT_NE(first.find("key 003B"), std::string::npos);
  EXPECT_NE(first.find("break flag 0000"), std::string::npos);

  const std::string popup = hosttest::readFile(work.path / "popup.txt");
  EXPECT_NE(popup.find("│ Pop-up window"), std::string::npos) << popup;
  EXPECT_NE(popup.find("┌────"), std::string::npos);

  const std::string second = hosttest::readFile(work.path / "second.txt");
  EXPECT_EQ(second.find("Pop-up window"), std::string::npos) << second;
  EXPECT_NE(second.find("F2 pop-up   F3 edit"), std::string::npos);
  EXPECT_NE(second.find("key 0048"), std::string::npos);
  EXPECT_NE(second.find("break flag FFFF"), std::string::npos);

  EXPECT_NE(hosttest::readFile(work.path / "edited.txt").find("Text: [Qdit me] ended by 0D"), std::string::npos)
      << hosttest::readFile(work.path / "edited.txt");
}

}  // namespace
