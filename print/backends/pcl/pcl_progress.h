// What the PCL back end tells the user and asks of them while it works: the busy indicator, the
// activity line of the status box, and the stop request (a waiting Esc that the user confirms). The
// print manager installs its status box and page loop here; without them nothing is shown and
// nothing stops.
#pragma once

struct PclProgress {
  void (*stepBusy)() = nullptr;
  void (*showActivity)(const char* text) = nullptr;
  int (*stopRequested)() = nullptr;  // 1 when a key was waiting and the user confirmed the stop
};

void setPclProgress(const PclProgress& progress);
void pclStepBusy();
void pclShowActivity(const char* text);
int pclStopRequested();
