// Tab stops as the ruler edits them.
#include "editor/commands/tabs/tab_stops.h"

// Works on sixteen fixed slots in no particular order: a slot is free when its position lies
// beyond the frame width, so removing a stop only overwrites its position, and sorting waits until
// the stops are copied out.
int TabStops::firstFree() const {
  for (int n = 0; n < 16; ++n)
    if (positions[n] >= unused()) return n;
  return 16;
}

bool TabStops::add(int pixel, std::uint8_t letter) {
  const int n = firstFree();
  if (n == 16) return false;
  letters[n] = letter;
  positions[n] = static_cast<std::uint16_t>(pixel * kTwipsPerRulerPixel);
  return true;
}

void TabStops::drop(int i, int pixel, int rulerLength) {
  if (pixel < 0 || pixel >= rulerLength) {
    positions[i] = static_cast<std::uint16_t>(unused());
    return;
  }
  // Integer division rounds down to the grid: pixel 20 is 360 twips, 360 / 144 gives 2, and 288 is
  // stored.
  positions[i] = static_cast<std::uint16_t>(pixel * kTwipsPerRulerPixel / kDragGrid * kDragGrid);
}

int TabStops::find(int pixel, int markerHeight) const {
  for (int n = 0; n < 16; ++n) {
    if (positions[n] >= unused()) continue;
    const int at = positions[n] / kTwipsPerRulerPixel;
    if (pixel >= at - markerHeight / 2 && pixel <= at + markerHeight / 2) return n;
  }
  return 16;
}

bool TabStops::anyUsed() const {
  for (int n = 0; n < 16; ++n)
    if (positions[n] < unused()) return true;
  return false;
}

void TabStops::sortOut(std::uint16_t* positionsOut, std::uint8_t* lettersOut) const {
  bool taken[16] = {};
  // Presetting every slot to unused lets the selection below stop early and still leave a valid
  // tail.
  for (int slot = 0; slot < 16; ++slot) {
    positionsOut[slot] = static_cast<std::uint16_t>(unused());
    lettersOut[slot] = 'L';
  }
  for (int slot = 0; slot < 16; ++slot) {
    int best = -1;
    for (int n = 0; n < 16; ++n)
      if (!taken[n] && positions[n] < unused() && (best < 0 || positions[n] < positions[best])) best = n;
    if (best < 0) return;
    taken[best] = true;
    positionsOut[slot] = positions[best];
    lettersOut[slot] = letters[best];
  }
}
