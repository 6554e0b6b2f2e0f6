// The message boxes: buttons and focus, the beep, the text-mode handlers, and the screen after closing.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/ui_machine.h"
#include "foundation/dialogs/message_boxes.h"
#include "editor/resources/lyt_resources.h"
#include "foundation/resources/resource_file.h"
#include "foundation/resources/resource_format.h"
#include "textart/resources/qvp_resources.h"
#include "foundation/services/program_services.h"

namespace {

class MessageBoxTest : public UiMachineTest {};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A message's printf conversions filled with the longest values its callers give: a full path for %s.
std::string filledFormat(std::string_view format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    ++i;
    while (i < format.size() && std::string_view("-+ #0123456789.lh").find(format[i]) != std::string_view::npos) ++i;
    if (i >= format.size()) break;
    switch (format[i]) {
      case '%': out += '%'; break;
      case 's': out += "C:\\LETTERS\\NEWSLETR.IKD"; break;
      case 'c': out += 'X'; break;
      default: out += "32767"; break;
    }
  }
  return out;
}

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
      {"a long text goes on below, the buttons under it",
       [] { return showWarningBox("This is the story's only frame: its text will be lost. Delete it?"); },
       "expect-text 12 \"This is the story's only frame: its text will be lost.\"\nexpect-text 13 \"Delete it?\"\n"
       "expect-text 15 \"< OK > < Cancel >\"\nkey Tab\nkey Enter", 13, 1},
      {"a word longer than a line is broken at the frame",
       [] { return showErrorBox("0123456789012345678901234567890123456789012345678901234567TOO LONG"); },
       "expect-text 12 \"0123456789012345678901234567890123456789012345678901234567\"\n"
       "expect-text 13 \"TOO LONG\"\nkey Enter", 13, 0},
      {"question box: Left moves to OK, and stays there", [] { return showQuestionBox("Replace it?", "Replace"); },
       "key Left\nkey Left\nkey Enter", 13, 1},
      {"question box: Right on Cancel stays", [] { return showQuestionBox("Replace it?", "Replace"); },
       "key Right\nkey Enter", 27, 1},
      {"yes/no box: Right moves to No, Left back to Yes", [] { return showYesNoBox("Save first?", "Save"); },
       "key Right\nkey Left\nkey Right\nkey Enter", 27, 1},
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

// Every string of the editors' resource files, its conversions filled with long values, shown whole in
// the box: the words the box shows, read back from the screen, are the words of the text.
TEST_F(MessageBoxTest, EveryShippedMessageIsShownWhole) {
  const auto words = [](const std::string& text) {
    std::istringstream in(text);
    std::string all, word;
    while (in >> word) all += word + " ";
    return all;
  };
  for (const ProgramResourceFile& table : {kLayoutEditorResourceFiles[0], kTextArtEditorResourceFiles[0]}) {
    std::ifstream in(std::string(IK_PROGRAM_DIR) + "/" + table.file, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto index = readResourceIndex(file);
    ASSERT_TRUE(index) << table.file;
    for (const ResourceGroup group : table.groups) {
      for (const ResourceUse& use : group) {
        if (use.kind != ResourceKind::String) continue;
        const ResourceIndexEntry* entry = findResource(*index, use.id);
        ASSERT_NE(entry, nullptr) << use.id;
        const auto text = stringResourceText(*resourceBody(file, *entry));
        ASSERT_TRUE(text) << use.id;
        const std::string message = filledFormat({reinterpret_cast<const char*>(text->data()), text->size()});
        SCOPED_TRACE(std::string(table.file) + " " + std::to_string(use.id) + ": " + message);
        script("textdump box.txt\nkey Enter");
        showErrorBox(message.c_str());
        std::istringstream dump(readFile(dir_ + "/box.txt"));
        std::string row, shown;
        for (int r = 1; std::getline(dump, row); ++r) {
          if (r >= 12 && row.size() > 6) shown += row.substr(6, 58) + " ";
        }
        shown = words(shown);
        EXPECT_EQ(shown.substr(0, std::min(shown.size(), words(message).size())), words(message));
      }
    }
  }
}

}  // namespace
