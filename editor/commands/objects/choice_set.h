// The choices of a dialog drawn by the editor (line widths, fill patterns, flip and turn icons), each a
// dialog region: a press moves the mark to another choice, a second press on the marked one within a
// double click's time ends the dialog as OK; Left and Right step through the choices, wrapping. The editor
// runs one such dialog at a time: its set is activeChoices(), and the handlers below are what its custom
// items and steps take.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/listbox/list_box.h"

struct ChoiceSet {
  std::array<int, 32> region{};
  int count = 0;
  int current = 0;  // 0-based
  int drawn = 0;
  std::uint32_t lastPress = 0;
  void (*mark)(int choice) = nullptr;  // draws or removes the mark, by exclusive-or

  void moveTo(int k) {
    if (k == current) return;
    hideMouse();
    mark(current);
    current = k;
    mark(current);
    showMouse();
    lastPress = 0;
  }
  void press() {
    DialogState& d = dialogState();
    int k = -1;
    for (int n = 0; n < count; ++n)
      if (region[static_cast<std::size_t>(n)] == d.exchange) k = n;
    if (k < 0) return;
    std::uint32_t now = 0;
    getTicks(&now);
    if (k != current) {
      moveTo(k);
      lastPress = now;
      return;
    }
    if (lastPress != 0 && isDoubleClick(lastPress, lastPress, now) != 0) {
      d.exchange = -13;  // OK
      return;
    }
    lastPress = now;
  }
  void previous() { moveTo(current > 0 ? current - 1 : count - 1); }
  void next() { moveTo(current + 1 < count ? current + 1 : 0); }
  // Choice k's region as the engine draws it, marked when it is the current one.
  void place(int k, int x1, int y1, int x2, int y2) {
    region[static_cast<std::size_t>(k)] = addDialogRegion(x1, y1, x2, y2);
    if (k == current) mark(k);
  }
};

inline ChoiceSet& activeChoices() {
  static ChoiceSet set;
  return set;
}
inline void startChoices(int count, int current, void (*mark)(int choice)) {
  ChoiceSet& c = activeChoices();
  c = {};
  c.count = count;
  c.current = current;
  c.mark = mark;
}
inline void pressChoice() { activeChoices().press(); }
inline void previousChoice() { activeChoices().previous(); }
inline void nextChoice() { activeChoices().next(); }
// The usual mark: the choice's region inverted.
inline void invertChoice(int k) { invertDialogRegion(activeChoices().region[static_cast<std::size_t>(k)]); }
