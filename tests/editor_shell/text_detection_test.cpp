// Import Text's tests of a file of no known format, over hand-made files.
#include <gtest/gtest.h>

#include <string>

#include "editor/commands/import_command/text_detection.h"
#include "platform/dos/paths.h"
#include "tests/import/import_fixture.h"

namespace {

class TextDetection : public importtest::ImportTest {};

TEST_F(TextDetection, PlainTextAndTheWordStar2000Marker) {
  struct Case {
    const char* name;
    std::string content;
    std::uint32_t plainBytes;
    int wordStar2000;
  } cases[] = {
      {"plain", "two\r\nlines\t.\r\n", 14, 0},
      {"Ctrl-Z ends it", std::string("ab\x1A\x01\xFF", 5), 2, 0},
      {"a byte above 128", "caf\xC3\xA9\r\n", 0, 0},  // UTF-8: no plain text, the format question decides
      {"a control byte", "a\x01z", 0, 0},
      {"the marker", "xWS2000 \x01", 0, 136},
      {"a broken marker restarts without its byte", "WWS200\x01", 0, 0},
      {"empty", "", 0, 0},
  };
  for (const Case& c : cases) {
    const std::string path = put("T.TXT", c.content);
    EXPECT_EQ(countPlainTextBytes(path), c.plainBytes) << c.name;
    EXPECT_EQ(scanForWordStar2000(path), c.wordStar2000) << c.name;
  }
  EXPECT_EQ(countPlainTextBytes("C:\\NO\\SUCH.TXT"), 0u);
  EXPECT_EQ(scanForWordStar2000("C:\\NO\\SUCH.TXT"), 0);
}

}  // namespace
