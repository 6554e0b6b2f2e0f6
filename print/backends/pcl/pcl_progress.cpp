#include "print/backends/pcl/pcl_progress.h"

namespace {
PclProgress gProgress;
}

void setPclProgress(const PclProgress& progress) { gProgress = progress; }

void pclStepBusy() {
  if (gProgress.stepBusy != nullptr) gProgress.stepBusy();
}

void pclShowActivity(const char* text) {
  if (gProgress.showActivity != nullptr) gProgress.showActivity(text);
}

int pclStopRequested() { return gProgress.stopRequested != nullptr ? gProgress.stopRequested() : 0; }
