#include "foundation/dialogs/message_boxes.h"

#include <cstdio>
#include <cstring>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/resources/resource_file.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"

namespace {

constexpr int kBoxRow = 10, kBoxColumn = 5, kBoxWidth = 60, kBoxHeight = 5;
constexpr std::size_t kTextCells = 58;  // from column 7 to the frame

int cancelSilently(const char*, const char*) { return 27; }

TextModeBoxHandler questionHandler = &cancelSilently;
TextModeBoxHandler yesNoHandler = &cancelSilently;

}  // namespace

int runMessageBox(const char* text, const char* title, MessageButton first, MessageButton second, int focus) {
  char shown[kTextCells + 1] = {};
  if (text) std::strncpy(shown, text, kTextCells);
  DialogItem box{.type = kItemBox, .column2 = kBoxWidth, .row2 = kBoxHeight, .fill = 1, .text = title};
  DialogItem message{.type = kItemStaticText, .column = 2, .row = 2, .textMode = 1, .text = shown};
  DialogItem line{.type = kItemLine, .column = 0, .row = 3, .column2 = kBoxWidth, .row2 = 3};
  DialogItem button1{.type = kItemPushButton, .column = static_cast<std::int16_t>(first.column), .row = 4,
                     .reserved = 1, .result = static_cast<std::uint16_t>(first.result), .text = first.label};
  DialogItem button2{.type = kItemPushButton, .column = static_cast<std::int16_t>(second.column), .row = 4,
                     .reserved = 1, .result = static_cast<std::uint16_t>(second.result), .text = second.label};
  DialogItem* list[] = {&box, &message, &line, &button1, second.label ? &button2 : nullptr, nullptr};
  if (const int refused = openDialog(kBoxRow, kBoxColumn, kBoxWidth, kBoxHeight, list)) return refused;
  const int result = runDialog(list, focus);
  closeDialog();
  return result;
}

int showErrorBox(const char* text) { return runMessageBox(text, nullptr, {50, "< OK >", 13}, {0, nullptr, 0}, 4); }

void showResourceFailure(const char* message) {
  if (videoMode() == 0) {
    std::fprintf(stderr, "%s\n", message);
  } else {
    showErrorBox(message);
  }
  programServices().exitProgram(kResourceErrorExitCode);
}

int showQuestionBox(const char* text, const char* title) {
  if (videoMode() == 0) return questionHandler(text, title);
  beep();
  return runMessageBox(text, title, {40, "< OK >", 13}, {47, "< Cancel >", 27}, 5);
}

int showWarningBox(const char* text) { return showQuestionBox(text, "Warning"); }

int showYesNoBox(const char* text, const char* title) {
  if (videoMode() == 0) return yesNoHandler(text, title);
  beep();
  return runMessageBox(text, title, {42, "< Yes >", 13}, {51, "< No >", 27}, 4);
}

void setTextModeBoxHandlers(TextModeBoxHandler question, TextModeBoxHandler yesNo) {
  questionHandler = question ? question : &cancelSilently;
  yesNoHandler = yesNo ? yesNo : &cancelSilently;
}
