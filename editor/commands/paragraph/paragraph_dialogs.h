// The Text menu's paragraph commands on the selected text frame: Justify Text (horizontal and vertical
// alignment chosen by icons), Kerning, Text Frame Margins and Hyphenation, each applied to the frame, its
// story or every story.
#pragma once

int runJustifyDialog();
int runKerningDialog();
int runFrameMarginsDialog();
int runHyphenationDialog();

// The margins of a frame W x H twips, checked in order: the indent not beyond the width; margins and
// insets not negative; both pairs within the box; the first line's start (indent + left margin) inside
// the text width. True when they fit.
struct FrameMargins {
  double top, bottom, left, right, indent;  // twips
};
bool marginsFit(const FrameMargins& m, int width, int height);
