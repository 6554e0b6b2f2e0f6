// Pixel and row writes on the two kinds of drawing surface: the screen's framebuffer (one colour index per
// byte) and a 1-bit DrawTarget bitmap (leftmost pixel in the high bit, 1 = white). Every function here
// takes coordinates that the caller has already clipped to the surface.
#pragma once

#include <cstdint>

namespace video {

// The operation of a write, image or text mode word (its low byte): 0 OR, 1 AND, 4 exclusive-or, and
// anything else (3) replaces.
enum class WriteMode : std::uint8_t { Or, And, Replace, Xor };
WriteMode writeModeOf(std::uint16_t mode);

inline constexpr std::uint16_t kInvertSource = 0x8000;  // image and text modes: invert the source first
inline constexpr std::uint16_t kPaperImage = 0x4000;    // a one-plane image comes back as paper (1 -> 7)
inline constexpr std::uint8_t kPaper = 7;
inline constexpr std::uint8_t kWhite = 15;

struct Surface {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;        // bytes per row
  bool oneBit = false;  // a DrawTarget: a pixel is 1 when its colour is not 0
  bool mono = false;    // a class-2 screen: every colour but 0 is stored as white
};

// The index that a colour stores on this surface: masked to 0..15, white for any non-zero colour on a
// mono screen.
std::uint8_t inkOf(const Surface& surface, int colour);

// What a fill writes: the solid colour, or an 8 x 8 pattern whose 1 bits take the colour and whose 0 bits
// are black when the colour is not 0 and paper when it is 0.
struct Paint {
  std::uint8_t ink = 0;
  std::uint8_t back = 0;
  const std::uint8_t* pattern = nullptr;  // 8 rows, one byte each, aligned to the surface's origin
};
Paint paintOf(const Surface& surface, int colour, const std::uint8_t* pattern);

std::uint8_t readPixel(const Surface& surface, int x, int y);
void writePixel(const Surface& surface, int x, int y, std::uint8_t colour, WriteMode mode);

// Pixels x1..x2 of row y.
void fillRow(const Surface& surface, int y, int x1, int x2, const Paint& paint, WriteMode mode);

// Pixels x1..x2 of row y whose bit in the 16-bit mask is set (bit 15 for x = 0, 16, 32, ...) take the colour;
// the others are left alone.
void maskRow(const Surface& surface, int y, int x1, int x2, std::uint8_t colour, std::uint16_t mask);

// `count` pixels from (x, y) rightwards out of a 1-bit source row, starting at bit `sourceBit` (high bit
// first): a 1 bit writes `one`, a 0 bit `zero`.
void putBitRow(const Surface& surface, int x, int y, const std::uint8_t* source, int sourceBit, int count,
               std::uint8_t one, std::uint8_t zero, WriteMode mode);

// Copies `count` pixels of row sourceY from sourceX to row targetY at targetX; the two runs may overlap.
void copyRow(const Surface& surface, int sourceY, int sourceX, int targetY, int targetX, int count);

}  // namespace video
