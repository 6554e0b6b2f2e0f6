// Text in the cell font, the text buffer of text mode 0, and the shadow grid of the texts on screen.
//
// A text is its glyphs side by side as a 1-bit image (glyph pixels 1, 8 pixels per character), put with
// the image mode rules. Text mode 0 renders that image into this process's text buffer instead: an image
// block of at most 80 characters (longer texts are cut), which a 1-bit image put then places on screen.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/video/context.h"

namespace video {
namespace {

constexpr int kTextBufferCells = 80;
constexpr int kGlyphWidth = 8;
constexpr int kMaxGlyphHeight = 16;

std::uint8_t textBuffer[4 + kTextBufferCells * kMaxGlyphHeight];
std::string lastRendered;  // the text now in textBuffer

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int cellWidthOf(const host::VideoState& state) { return state.cellWidth ? state.cellWidth : kGlyphWidth; }
int cellHeightOf(const host::VideoState& state) { return state.cellHeight ? state.cellHeight : kMaxGlyphHeight; }

// Glyph rows of `text`, one byte per character and row.
void renderGlyphs(std::string_view text, int height, std::uint8_t* rows) {
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* glyph = cellGlyph(height, static_cast<std::uint8_t>(text[i]));
    for (int row = 0; row < height; ++row) rows[row * n + i] = glyph[row];
  }
}

void renderIntoTextBuffer(Context& context, const char* text) {
  const int height = glyphHeight(context.state);
  int n = 0;
  while (n < kTextBufferCells && text[n]) ++n;
  lastRendered.assign(text, static_cast<std::size_t>(n));
  putU16At(textBuffer, 0, n * kGlyphWidth);
  putU16At(textBuffer, 2, height);
  renderGlyphs(lastRendered, height, textBuffer + 4);
  context.state.textBuffer = textBuffer;
}

}  // namespace

std::uint8_t* processTextBuffer() { return textBuffer; }

int glyphHeight(const host::VideoState& state) { return state.cellHeight == 14 ? 14 : 16; }

bool isTextBuffer(const void* image, std::string_view& text) {
  if (image != textBuffer) return false;
  text = lastRendered;
  return true;
}

void recordShadowText(Context& context, int x, int y, std::string_view text) {
  if (!context.onScreen) return;
  const Rect area = drawableArea(context);
  if (y > area.y2 || y + glyphHeight(context.state) - 1 < area.y1) return;
  const int row = floorDiv(y, cellHeightOf(context.state));
  if (row < 0 || row >= host::kMaxCellRows) return;
  const int column = floorDiv(x, cellWidthOf(context.state));
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const int left = x + i * kGlyphWidth;
    if (left > area.x2 || left + kGlyphWidth - 1 < area.x1) continue;
    if (column + i < 0 || column + i >= host::kTextColumns) continue;
    context.machine.shadowText[row][column + i] = text[i];
  }
}

void forgetShadowText(Context& context, const Rect& rect) {
  if (!context.onScreen) return;
  const int cw = cellWidthOf(context.state), ch = cellHeightOf(context.state);
  const int firstColumn = std::max(floorDiv(rect.x1 + cw - 1, cw), 0);
  const int lastColumn = std::min(floorDiv(rect.x2 + 1, cw) - 1, host::kTextColumns - 1);
  const int firstRow = std::max(floorDiv(rect.y1 + ch - 1, ch), 0);
  const int lastRow = std::min(floorDiv(rect.y2 + 1, ch) - 1, host::kMaxCellRows - 1);
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = firstColumn; column <= lastColumn; ++column) context.machine.shadowText[row][column] = 0;
}

std::uintptr_t drawText(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  const char* text = static_cast<const char*>(p.pointer);
  if (!text) return 0;
  const auto mode = static_cast<std::uint16_t>(p.word[2]);
  if (mode == 0) {
    renderIntoTextBuffer(context, text);
    return 0;
  }
  const int x = p.word[0], y = p.word[1], height = glyphHeight(context.state);
  const Rect area = drawableArea(context);
  if (area.x1 > area.x2 || y > area.y2 || y + height - 1 < area.y1) return 0;
  // Only the characters that reach the drawable area are read and drawn.
  int first = -1, count = 0;
  for (int i = 0; text[i] && x + i * kGlyphWidth <= area.x2; ++i) {
    if (x + i * kGlyphWidth + kGlyphWidth - 1 < area.x1) continue;
    if (first < 0) first = i;
    ++count;
  }
  if (count == 0) return 0;
  const std::string_view shown(text + first, static_cast<std::size_t>(count));
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(count * height));
  renderGlyphs(shown, height, rows.data());
  const int left = x + first * kGlyphWidth;
  putOneBitImage(context, left, y, rows.data(), count * kGlyphWidth, height, count, mode);
  recordShadowText(context, left, y, shown);
  return 0;
}

}  // namespace video
