// Glyph sizes, character sets, white fills, and text drawn and measured through callbacks.
#include <cstring>

#include "document/fonts/scalable_fonts.h"
#include "print/helpers/helpers.h"

void fillWhite(std::uint8_t* address, std::size_t count) { std::memset(address, 0xFF, count); }

bool glyphTooBig(int dpi, std::uint16_t style, int widthPoints, int heightPoints) {
  const std::int64_t width = std::int64_t{dpi} * widthPoints / 72;
  const std::int64_t height = std::int64_t{dpi} * heightPoints / 72;
  std::int64_t bytes = (width + 7) / 8 * height;
  if (style & kStyleBoldFace) bytes *= 3;
  return bytes > static_cast<std::int64_t>(ifGetCacheSize()) - 2048;
}

void completeSpaceOnlySet(std::span<std::uint8_t, 32> set) {
  for (std::size_t i = 0; i < set.size(); ++i)
    if (i != 4 && set[i] != 0) return;
  if (set[4] == 0x80) set[5] |= 0x02;
}

int ssTextDraw(int font, int size, std::uint16_t style, const char* text, int x, int y, TextSelectFont select,
               TextDrawChar draw, TextCharWidth width) {
  if (size != 0) {
    FontMetrics metrics{};
    if (const int rc = select(font, size, style, &metrics); rc != 0) return rc;
  }
  for (const char* p = text; *p != 0; ++p) {
    const int c = static_cast<unsigned char>(*p);
    if (const int rc = draw(x, y, c); rc != 0) return rc;
    x += width(c);
  }
  return 0;
}

int ssTextMeasure(int font, int size, std::uint16_t style, const char* text, TextSelectFont select,
                  TextCharWidth width, int* widthOut, int* heightOut) {
  *widthOut = 0;
  *heightOut = 0;
  FontMetrics metrics{};
  select(font, size, style, &metrics);
  for (const char* p = text; *p != 0; ++p) *widthOut += width(static_cast<unsigned char>(*p));
  *heightOut = metrics.lineHeight;
  return 0;
}
