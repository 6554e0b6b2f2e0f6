#include "foundation/dialogs/message_boxes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/resources/resource_file.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"

namespace {

constexpr int kBoxRow = 10, kBoxColumn = 5, kBoxWidth = 60, kBoxHeight = 5;
constexpr std::size_t kTextCells = 58;  // from column 7 to the frame
constexpr int kMaxLines = 6;            // a longer text makes the box that many rows taller

int cancelSilently(const char*, const char*) { return 27; }

TextModeBoxHandler questionHandler = &cancelSilently;
TextModeBoxHandler yesNoHandler = &cancelSilently;

// The text broken at spaces into lines of at most kTextCells (a longer word is broken at the frame),
// at most kMaxLines of them; what is left past the last line is cut at the frame.
int wrapMessage(const char* text, char (&lines)[kMaxLines][kTextCells + 1]) {
  int count = 0;
  const char* at = text ? text : "";
  do {
    std::size_t length = std::strlen(at);
    if (length > kTextCells && count + 1 < kMaxLines) {
      std::size_t cut = kTextCells;
      while (cut > 0 && at[cut] != ' ') --cut;
      length = cut > 0 ? cut : kTextCells;
    }
    length = std::min(length, kTextCells);
    std::memcpy(lines[count], at, length);
    lines[count][length] = '\0';
    ++count;
    at += length;
    while (*at == ' ') ++at;
  } while (*at != '\0' && count < kMaxLines);
  return count;
}

// Left and Right move the focus to the button on that side, if there is one (list indexes 3 and 4).
constexpr int kFirstButton = 3, kSecondButton = 4;
void focusPreviousButton() {
  if (dialogState().focus == kSecondButton) stepDialogFocus(-1);
}
void focusNextButton() {
  if (dialogState().focus == kFirstButton) stepDialogFocus(1);
}

}  // namespace

int runMessageBox(const char* text, const char* title, MessageButton first, MessageButton second, int focus) {
  char shown[kMaxLines][kTextCells + 1] = {};
  const int lines = wrapMessage(text, shown);
  const std::int16_t below = static_cast<std::int16_t>(lines - 1);  // rows the box grows by
  const std::int16_t height = static_cast<std::int16_t>(kBoxHeight + below);
  DialogItem box{.type = kItemBox, .column2 = kBoxWidth, .row2 = height, .fill = 1, .text = title};
  DialogItem message[kMaxLines];
  for (int i = 0; i < lines; ++i) {
    message[i] = {.type = kItemStaticText, .column = 2, .row = static_cast<std::int16_t>(2 + i), .textMode = 1,
                  .text = shown[i]};
  }
  DialogItem line{.type = kItemLine, .column = 0, .row = static_cast<std::int16_t>(3 + below), .column2 = kBoxWidth,
                  .row2 = static_cast<std::int16_t>(3 + below)};
  const std::int16_t buttonRow = static_cast<std::int16_t>(4 + below);
  DialogItem button1{.type = kItemPushButton, .column = static_cast<std::int16_t>(first.column), .row = buttonRow,
                     .reserved = 1, .result = static_cast<std::uint16_t>(first.result), .text = first.label};
  DialogItem button2{.type = kItemPushButton, .column = static_cast<std::int16_t>(second.column), .row = buttonRow,
                     .reserved = 1, .result = static_cast<std::uint16_t>(second.result), .text = second.label};
  // The buttons keep items 4 and 5 whatever the number of lines: the text's further lines come last.
  DialogItem* list[kMaxLines + 6] = {&box, &message[0], &line, &button1};
  int count = 4;
  if (second.label) list[count++] = &button2;
  for (int i = 1; i < lines; ++i) list[count++] = &message[i];
  list[count] = nullptr;
  if (const int refused = openDialog(kBoxRow, kBoxColumn, kBoxWidth, height, list)) return refused;
  const int result = runDialogStepping(list, focus, &focusPreviousButton, &focusNextButton);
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
