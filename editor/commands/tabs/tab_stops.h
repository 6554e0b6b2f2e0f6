// The 16 tab stops of a text frame as the tab ruler edits them: positions in twips from the frame's left
// edge, each with its kind ('L' left, 'D' decimal); a position of the frame width + 1 or more marks an
// unused stop. The ruler shows one pixel per 18 twips (80 pixels per inch).
//
// What the editing keeps true:
//  1. A stop placed by a click keeps its exact 18-twip grid value; a dragged stop lands on a multiple
//     of 144 twips (a tenth of an inch), or leaves the ruler and is removed.
//  2. Written back, the stops are sorted ascending with the unused ones (width + 1, 'L') at the end.
#pragma once

#include <cstdint>

inline constexpr int kTwipsPerRulerPixel = 18;
inline constexpr int kDragGrid = 144;

struct TabStops {
  std::uint16_t positions[16];
  std::uint8_t letters[16];
  int width;  // the frame width W in twips

  int unused() const { return width + 1; }
  // The first unused stop, or 16.
  int firstFree() const;
  // A new stop of `letter` at ruler pixel `pixel`; false (a beep) when all 16 are in use.
  bool add(int pixel, std::uint8_t letter);
  // Stop i dropped at ruler pixel `pixel`: on the ruler (0 .. length - 1) it lands on the 144-twip grid
  // below; off the ruler it is removed.
  void drop(int i, int pixel, int rulerLength);
  // The first stop whose marker (drawn at its pixel, half the marker height either side) spans `pixel`;
  // 16 when none.
  int find(int pixel, int markerHeight) const;
  bool anyUsed() const;
  // The stops sorted ascending, the unused ones at the end.
  void sortOut(std::uint16_t* positionsOut, std::uint8_t* lettersOut) const;
};
