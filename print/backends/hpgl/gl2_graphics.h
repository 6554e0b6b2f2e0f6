// HP-GL/2 graphics inside the PCL stream: the switch between the printer's PCL and HP-GL/2 modes, the
// source transparency, the initialisation that makes one user unit a twip, the conversion of page
// points, and the shapes (lines, rectangles, rounded rectangles, ellipses, the white fill under opaque
// pictures). Commands follow one another with no separators; numbers are locale-independent.
//
// Page point (x, y) in twips from the page's top-left corner to user units (y up):
//   x' = x + x adjustment - 360 (portrait) or - 270 (landscape)
//   y' = page length + y adjustment - y - 720, page length 15840 (or the legal height) in portrait
//        and 12240 in landscape.
//
// What this module keeps true:
//  1. The printer is in HP-GL/2 mode only between enterGl2Mode and the next enterPclMode; a mode or a
//     transparency that is already in force is never sent again.
//  2. Every shape starts with enterGl2Mode, so a shape can follow PCL output directly.
//  3. No number written is ever non-finite or written with a locale's decimal comma.
#pragma once

#include <cstdint>

struct Gl2Settings {
  int pageLength = 15840;  // portrait page length in twips
  int xAdjust = 0;
  int yAdjust = 0;
  bool landscape = false;
};

inline constexpr int kLandscapePageLength = 12240;
inline constexpr int kRoundCornerRadius = 100;  // user units (twips)
inline constexpr std::uint16_t kNoOutline = 0xAAAA;

void gl2SetPageLength(int length);
void gl2SetXAdjust(int adjust);
void gl2SetYAdjust(int adjust);
void gl2SetLandscape(bool landscape);
const Gl2Settings& gl2Settings();

// Mode state: PCL (after initGl2 and before any shape) or HP-GL/2.
bool gl2ModeActive();
int enterGl2Mode();
int enterPclMode();
// Sends "\033*v%dN" when v differs from the last value sent (returning to PCL mode first).
int setSourceTransparency(int v);
int currentSourceTransparency();

// The picture frame over the whole logical page, then BP IN TR0 SP0 IPIW, P1 half an inch above the
// page's foot, the standard scale and PU; the printer is then in HP-GL/2 mode.
int initGl2();

struct Gl2Point {
  int x;
  int y;
};
Gl2Point gl2Convert(int x, int y);

// The shapes; `pattern` is 8 bytes (a set bit white) or null for no fill; `width` the line width byte
// (1/80 inch); `colour` 0 black, any other value white.
int gl2DrawLine(int width, int colour, int x1, int y1, int x2, int y2);
int gl2DrawRect(const std::uint8_t* pattern, int width, int colour, int x1, int y1, int x2, int y2,
                std::uint16_t outline);
int gl2DrawRoundRect(const std::uint8_t* pattern, int width, int colour, int x1, int y1, int x2, int y2,
                     std::uint16_t outline);
int gl2DrawEllipse(const std::uint8_t* pattern, int width, int colour, int x1, int y1, int x2, int y2);
int gl2FillWhite(int x1, int y1, int x2, int y2);
