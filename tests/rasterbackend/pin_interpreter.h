// A small interpreter of the column-mode (pin printer) escape codes that the shipped dot-matrix drivers
// and netpbm's pbmtoepson send, for the tests: it prints graphics onto pages of dots and records the
// characters printed as text.
//
// Understood: ESC @; ESC A n, ESC 3 n, ESC 0, ESC 2 (line spacing); ESC J n (advance now); ESC * m nL nH
// and ESC K / L / Y / Z nL nH (bit images, 8 or 24 dots high, top dot in the high bit, 1 = ink); ESC P,
// ESC M, ESC g, SI and DC2 (pitch); ESC x n, ESC k n, ESC E, ESC F, ESC 4, ESC 5 (accepted, no effect on
// dots); CR, LF (advance and return), FF (next page); anything from 32 up prints as a character of the
// current pitch. Anything else throws, and so does a bit image at another density than the pages'. A
// form feed with no page open is a blank sheet: it counts as a page.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace pintest {

struct PinSetup {
  int xdpi = 60;        // the pages' horizontal density: bit images must use it
  int ydpi = 72;        // dot rows per inch of the pages
  int fineUnit = 216;   // ESC 3 n and ESC J n move n / fineUnit inch (216 for 9-pin, 180 for 24-pin)
  int width = 0;        // page width in dots
};

struct PrintedChar {
  int x = 0;  // dots
  int y = 0;  // dot row of the print line
  std::uint8_t code = 0;
};

struct PinPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;  // width x height, 1 = ink
  std::vector<PrintedChar> text;
  int fed = -1;  // dot rows the paper moved on the page before its form feed (-1: none came)
  bool inkAt(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] != 0; }
};

struct PinError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The pages of a stream; a page still open at the end is the last one.
std::vector<PinPage> interpretPins(std::span<const std::uint8_t> stream, const PinSetup& setup);

}  // namespace pintest
