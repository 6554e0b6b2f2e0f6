// The message boxes: buttons and focus, the beep, the text-mode handlers, and the screen after closing.
#include <string>

#include "tests/support/ui_machine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/resources/resource_file.h"
#include "foundation/services/program_services.h"

namespace {

class MessageBoxTest : public UiMachineTest {};

std::string lastText, lastTitle;
int answerYes(const char* text, const char* title) {
  lastText = text;
  lastTitle = title;
  return 13;
}

struct BoxCase {
  const char* name;
  int (*show)();
  std::string script;
  int result;
  std::uint32_t beeps;
};

TEST_F(MessageBoxTest, ButtonsFocusAndBeepLeaveTheScreenAsItWas) {
  const BoxCase cases[] = {
      {"error box: Enter is OK", [] { return showErrorBox("Cannot read the file."); },
       "expect-text 12 \"Cannot read the file.\"\nexpect-text 14 \"< OK >\"\nkey Enter", 13, 0},
      {"error box: Esc", [] { return showErrorBox("Cannot read the file."); }, "key Esc", 27, 0},
      {"question box: Enter cancels", [] { return showQuestionBox("Replace it?", "Replace"); },
       "expect-text 10 \"Replace\"\nexpect-text 14 \"< OK > < Cancel >\"\nkey Enter", 27, 1},
      {"question box: OK clicked", [] { return showQuestionBox("Replace it?", "Replace"); },
       "click " + cellPoint(14, 46), 13, 1},
      {"warning box", [] { return showWarningBox("Delete the page?"); }, "expect-text 10 \"Warning\"\nkey Tab\nkey Enter",
       13, 1},
      {"yes/no box: Enter answers yes", [] { return showYesNoBox("Save first?", "Save"); },
       "expect-text 14 \"< Yes >  < No >\"\nkey Enter", 13, 1},
      {"yes/no box: No clicked", [] { return showYesNoBox("Save first?", "Save"); }, "click " + cellPoint(14, 57), 27, 1},
      {"a text too long for the box is cut at the frame",
       [] { return showErrorBox("0123456789012345678901234567890123456789012345678901234567TOO LONG"); },
       "expect-text 12 \"0123456789012345678901234567890123456789012345678901234567\"\nkey Enter", 13, 0},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> before = screen();
    const std::uint32_t beeps = bios::beepCount();
    script(c.script);
    EXPECT_EQ(c.show(), c.result);
    EXPECT_EQ(bios::beepCount() - beeps, c.beeps);
    EXPECT_TRUE(screen() == before);
  }
}

TEST_F(MessageBoxTest, WithoutAGraphicsScreenQuestionsGoToTheTextModeHandlers) {
  setVideoMode(0);
  const std::vector<std::uint8_t> before = screen();
  const std::uint32_t beeps = bios::beepCount();
  EXPECT_EQ(showQuestionBox("Replace it?", "Replace"), 27);
  EXPECT_EQ(showYesNoBox("Save first?", "Save"), 27);
  setTextModeBoxHandlers(&answerYes, &answerYes);
  EXPECT_EQ(showWarningBox("Delete the page?"), 13);
  EXPECT_EQ(lastTitle, "Warning");
  EXPECT_EQ(showYesNoBox("Save first?", "Save"), 13);
  EXPECT_EQ(lastText, "Save first?");
  setTextModeBoxHandlers(nullptr, nullptr);
  EXPECT_EQ(bios::beepCount(), beeps);
  EXPECT_TRUE(screen() == before);
}

TEST_F(MessageBoxTest, ResourceFailureShowsTheBoxThenExitsWithFour) {
  ProgramServices services;
  services.exitProgram = [](int code) { throw code; };
  setProgramServices(services);
  script("expect-text 12 \"An internal resource manager error has occurred.\"\nexpect-text 14 \"< OK >\"\nkey Enter");
  int code = 0;
  try {
    showResourceFailure(kResourceErrorText);
  } catch (int exitCode) {
    code = exitCode;
  }
  EXPECT_EQ(code, 4);
  setProgramServices({});
}

TEST_F(MessageBoxTest, ABoxThatCannotOpenAnswersCancel) {
  ASSERT_EQ(saveCellRect(1, 1, 10, 3), kSaveDone);  // the one background slot is taken
  const std::vector<std::uint8_t> before = screen();
  EXPECT_EQ(showErrorBox("Cannot read the file."), 27);
  EXPECT_EQ(showYesNoBox("Save first?", "Save"), 27);
  EXPECT_TRUE(screen() == before);
  discardCellRect();
}

}  // namespace
