#include "foundation/textmode/console.h"

#include "platform/textscreen/textscreen.h"

namespace {

BreakFlag* breakFlag = nullptr;
textscreen::BreakHandler savedCtrlC = nullptr;
textscreen::BreakHandler savedCtrlBreak = nullptr;

static_assert(BreakFlag::is_always_lock_free, "the break handler may run from a signal handler");

}  // namespace

void breakHandler() {
  if (BreakFlag* flag = breakFlag) flag->store(0xFFFF);
}

void installBreakHandler(BreakFlag* flag) {
  breakFlag = flag;
  savedCtrlC = textscreen::breakVector(textscreen::BreakVector::CtrlC);
  savedCtrlBreak = textscreen::breakVector(textscreen::BreakVector::CtrlBreak);
  textscreen::setBreakVector(textscreen::BreakVector::CtrlC, breakHandler);
  textscreen::setBreakVector(textscreen::BreakVector::CtrlBreak, breakHandler);
}

void removeBreakHandler() {
  textscreen::setBreakVector(textscreen::BreakVector::CtrlBreak, savedCtrlBreak);
  textscreen::setBreakVector(textscreen::BreakVector::CtrlC, savedCtrlC);
}

int readKeyNoEcho() { return textscreen::dosReadKey(); }

void hideTextCursor() { textscreen::setCursorPosition(25, 0); }
