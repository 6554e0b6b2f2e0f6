// Character, line and paragraph spacing: one frame setting in whole points, changed with minus and plus
// buttons or typed, shown on a live sample, then applied to the frame, its story or every story.
#pragma once

#include "editor/stories/frame_attributes.h"
#include "foundation/resources/resource_use.h"

struct SpacingDialog {
  ResourceUse dialog;
  FrameAttribute attribute;
  int minimum, maximum;  // points
  bool horizontal;       // the sample runs across (character spacing) or down
  int valueItem;         // the "[%3d]" field
  int width, height;
};

// The value after a run of the dialog ended with `result` (1 minus, 2 plus, 13 OK) from `value`: out of
// the range it is clamped, and `beeped` says so.
struct SpacingStep {
  int value;
  bool beeped;
};
SpacingStep stepSpacingValue(const SpacingDialog& d, int value, int result);

int runCharSpacingDialog();
int runLineSpacingDialog();
int runParaSpacingDialog();
