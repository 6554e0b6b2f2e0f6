// The console status lines: after any sequence of texts a line shows exactly its last text followed by
// blanks, also when a shorter text follows a longer one and after the box was closed and opened again.
#include <gtest/gtest.h>

#include <string>

#include "platform/textscreen/textscreen.h"
#include "print/status/status_box.h"

namespace {

// Status line `line` as the screen shows it: the window starts at column 2, row 11, and its text at
// column 2 of row line + 1 inside it; the window is 77 columns wide.
std::string shownLine(int line) {
  std::string text;
  for (int column = 4; column <= 78; ++column)
    text += static_cast<char>(textscreen::readCell(textscreen::kColourSegment,
                                                   static_cast<std::uint16_t>((12 + line) * 160 + column * 2)) &
                              0xFF);
  return text;
}

std::string padded(const std::string& text) { return text + std::string(75 - text.size(), ' '); }

TEST(StatusLines, ShowTheLastTextOfEachLine) {
  textscreen::useMemoryScreen();
  setDisplayMode(0);
  ASSERT_EQ(openStatusBox(), 0);
  struct Step {
    int line;
    const char* text;
    const char* expected;  // on that line afterwards
  };
  const Step steps[] = {
      {4, "Processing Object", "Processing Object"},
      {4, "Sending information to printer", "Sending information to printer"},
      {4, "Processing Object", "Processing Object"},
      {4, "Processing Object", "Processing Object"},
      {2, "  1 of   7 objects have been printed.", "  1 of   7 objects have been printed."},
      {2, "  2 of   7 objects have been printed.", "  2 of   7 objects have been printed."},
      {2, nullptr, ""},
      {0, "Processing page #9", "Processing page #9"},
      {0, "Processing page #10", "Processing page #10"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.line) + " " + (step.text != nullptr ? step.text : "(none)"));
    showPrintStatus(step.line, step.text);
    EXPECT_EQ(shownLine(step.line), padded(step.expected));
  }
  EXPECT_EQ(shownLine(4), padded("Processing Object"));

  // Closing clears the window; the same text shown again must be written again.
  closeStatusBox();
  EXPECT_EQ(shownLine(0), padded(""));
  ASSERT_EQ(openStatusBox(), 0);
  showPrintStatus(0, "Processing page #10");
  EXPECT_EQ(shownLine(0), padded("Processing page #10"));
  closeStatusBox();
}

}  // namespace
