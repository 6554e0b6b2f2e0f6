#include "textart/math/span_fill.h"

#include <algorithm>
#include <array>

#include "textart/math/program_hooks.h"

namespace {

constexpr SpanEntry kEdgeEmpty{32767, -1};
constexpr SpanEntry kSpanEmpty{32767, -32768};

void fillSpan(int x1, int y, int x2, int writeMode) {
  if (textArtHooks().fillSpan == nullptr) return;
  textArtHooks().fillSpan(std::min(x1, x2), y, std::max(x1, x2), writeMode);
}

void collect(SpanEntry& entry, int x) {
  if (x < entry.minX) entry.minX = static_cast<std::int16_t>(x);
  if (x > entry.maxX) entry.maxX = static_cast<std::int16_t>(x);
}

// ---- Two-edge filler ------------------------------------------------------------------------------
//
// Rows are filled top to bottom in bands. A band never crosses a row where an edge begins or ends, so
// within one band the fill state is the same on every row: 1 only edge 0 has rows there, 2 both have,
// 3 only edge 1 has. An edge without rows in the band gets an empty band (first row after last row).

struct EdgeBand {
  int firstRow = 0;
  int lastRow = -1;
  int bandFirst = 0;
  int bandLast = -1;
  std::span<SpanEntry> buffer;
  bool firstBand = true;
};

std::array<EdgeBand, 2> edges;
int fillState = 2;
int bandFirstRow = 0;  // the rows of the current band, whichever edges take part
int bandLastRow = -1;

bool covers(const EdgeBand& edge, int row) { return row >= edge.firstRow && row <= edge.lastRow; }

int rowsPerBand(const EdgeBand& edge) { return std::max<int>(1, static_cast<int>(edge.buffer.size())); }

// Makes the band that starts at `row` current for both edges.
void placeBand(int row) {
  const EdgeBand& e0 = edges[0];
  const EdgeBand& e1 = edges[1];
  // Skip a gap where no edge has rows.
  if (!covers(e0, row) && !covers(e1, row)) {
    int next = 32767;
    if (e0.firstRow > row) next = std::min(next, e0.firstRow);
    if (e1.firstRow > row) next = std::min(next, e1.firstRow);
    if (next != 32767) row = next;
  }
  const bool in0 = covers(e0, row);
  const bool in1 = covers(e1, row);
  fillState = in0 && in1 ? 2 : in1 ? 3 : 1;
  int last = row + 32767;
  for (int i = 0; i < 2; ++i) {
    const EdgeBand& edge = edges[i];
    if (covers(edge, row)) {
      last = std::min({last, row + rowsPerBand(edge) - 1, edge.lastRow});
    } else if (edge.firstRow > row) {
      last = std::min(last, edge.firstRow - 1);
    }
  }
  if (!in0 && !in1) last = row;  // past both edges: an empty band
  bandFirstRow = row;
  bandLastRow = last;
  for (int i = 0; i < 2; ++i) {
    EdgeBand& edge = edges[i];
    std::fill(edge.buffer.begin(), edge.buffer.end(), kEdgeEmpty);
    if (covers(edge, row)) {
      edge.bandFirst = row;
      edge.bandLast = last;
    } else {
      edge.bandFirst = last + 1;
      edge.bandLast = last;
    }
  }
}

// Empty rows take the row above (the first row the row below), so that a row the outline skipped
// does not break the fill.
void patchEmptyRows(EdgeBand& edge) {
  int rows = std::min<int>(edge.bandLast - edge.bandFirst + 1, static_cast<int>(edge.buffer.size()));
  if (rows <= 0) return;
  if (rows > 1 && edge.buffer[0].minX == kEdgeEmpty.minX) edge.buffer[0] = edge.buffer[1];
  for (int i = 1; i < rows; ++i) {
    if (edge.buffer[i].minX == kEdgeEmpty.minX) edge.buffer[i] = edge.buffer[i - 1];
  }
}

bool isEmpty(const SpanEntry& entry) { return entry.minX == kEdgeEmpty.minX || entry.minX > entry.maxX; }

void edgeFillFlush() {
  patchEmptyRows(edges[0]);
  patchEmptyRows(edges[1]);
  for (int row = bandFirstRow; row <= bandLastRow; ++row) {
    const auto offset = static_cast<std::size_t>(row - bandFirstRow);
    if (offset >= edges[0].buffer.size() && offset >= edges[1].buffer.size()) break;
    if (fillState == 1 || fillState == 3) {
      const EdgeBand& edge = edges[fillState == 1 ? 0 : 1];
      if (edge.bandFirst > edge.bandLast || offset >= edge.buffer.size()) continue;
      const SpanEntry& e = edge.buffer[offset];
      if (!isEmpty(e)) fillSpan(e.minX, row, e.maxX, kCurrentWriteMode);
      continue;
    }
    if (offset >= edges[0].buffer.size() || offset >= edges[1].buffer.size()) continue;
    const SpanEntry& outer = edges[0].buffer[offset];
    const SpanEntry& inner = edges[1].buffer[offset];
    if (isEmpty(outer) || isEmpty(inner)) continue;
    fillSpan(outer.minX, row, outer.minX == inner.minX ? inner.maxX : inner.minX, kCurrentWriteMode);
    fillSpan(outer.maxX, row, outer.maxX == inner.maxX ? inner.minX : inner.maxX, kCurrentWriteMode);
  }
}

// ---- One-edge module ------------------------------------------------------------------------------

struct SpanModule {
  bool firstBand = true;
  int firstRow = 0;
  int lastRow = -1;
  std::span<SpanEntry> buffer;
  int bandFirst = -1;
  int bandLast = -1;
};
SpanModule span;

void spanFillFlush() {
  if (span.firstBand) return;
  for (int row = span.bandFirst; row <= span.bandLast; ++row) {
    const auto offset = static_cast<std::size_t>(row - span.bandFirst);
    if (offset >= span.buffer.size()) break;
    const SpanEntry& e = span.buffer[offset];
    if (e.minX == kSpanEmpty.minX) continue;
    fillSpan(e.minX, row, e.maxX, kWriteModeReplace);
  }
}

int spanRowsPerBand() { return std::max<int>(1, static_cast<int>(span.buffer.size())); }

}  // namespace

void edgeFillBegin(int edge, int firstRow, int lastRow, std::span<SpanEntry> buffer, int /*shapeType*/) {
  EdgeBand& band = edges[edge & 1];
  band.firstRow = firstRow;
  band.lastRow = lastRow;
  band.buffer = buffer;
  band.firstBand = true;
  band.bandFirst = firstRow;
  band.bandLast = std::min(lastRow, firstRow + rowsPerBand(band) - 1);
  std::fill(buffer.begin(), buffer.end(), kEdgeEmpty);
  if ((edge & 1) == 1) placeBand(std::min(edges[0].firstRow, edges[1].firstRow));
}

void edgeFillNextBand(int edge, int& bandFirst, int& bandLast) {
  EdgeBand& band = edges[edge & 1];
  if ((edge & 1) == 0 && !band.firstBand) {
    edgeFillFlush();
    placeBand(bandLastRow + 1);
  }
  band.firstBand = false;
  bandFirst = band.bandFirst;
  bandLast = band.bandLast;
}

void edgeFillAddPoint(int edge, int x, int y) {
  EdgeBand& band = edges[edge & 1];
  if (y < band.bandFirst || y > band.bandLast) return;
  const auto offset = static_cast<std::size_t>(y - band.bandFirst);
  if (offset < band.buffer.size()) collect(band.buffer[offset], x);
}

void edgeFillAddPoint0(int x, int y) { edgeFillAddPoint(0, x, y); }
void edgeFillAddPoint1(int x, int y) { edgeFillAddPoint(1, x, y); }

void edgeFillEnd(int flag) {
  if (flag == 0) edgeFillFlush();
}

void spanFillBegin(int firstRow, int lastRow, std::span<SpanEntry> buffer) {
  span.firstBand = true;
  span.firstRow = firstRow;
  span.lastRow = lastRow;
  span.buffer = buffer;
  span.bandFirst = -1;
  span.bandLast = -1;
  std::fill(buffer.begin(), buffer.end(), kSpanEmpty);
}

void spanFillNextBand(int& bandFirst, int& bandLast) {
  if (span.firstBand) {
    span.firstBand = false;
    span.bandFirst = span.firstRow;
    span.bandLast = std::min(span.firstRow + spanRowsPerBand() - 1, span.lastRow);
  } else {
    spanFillFlush();
    std::fill(span.buffer.begin(), span.buffer.end(), kSpanEmpty);
    if (span.bandLast < span.lastRow) {
      span.bandFirst = span.bandLast + 1;
      span.bandLast = std::min(span.bandFirst + spanRowsPerBand() - 1, span.lastRow);
    }
  }
  bandFirst = span.bandFirst;
  bandLast = span.bandLast;
}

// Rows above the target are negative in an export band, so "no band yet" is the flag, not a negative row.
void spanFillAddPoint(int x, int y) {
  if (span.firstBand || y < span.bandFirst || y > span.bandLast) return;
  const auto offset = static_cast<std::size_t>(y - span.bandFirst);
  if (offset >= span.buffer.size()) return;
  SpanEntry& e = span.buffer[offset];
  if (x <= e.minX) e.minX = static_cast<std::int16_t>(x);
  if (x >= e.maxX) e.maxX = static_cast<std::int16_t>(x);
}

void spanFillEnd() { spanFillFlush(); }

int andPatternRows(std::uint8_t* rows, const std::uint8_t* pattern, int byteCount, int bytesPerRow) {
  if (bytesPerRow <= 0) bytesPerRow = byteCount;
  int k = 0;
  for (int i = 0; i < byteCount; ++i) {
    rows[i] &= pattern[k];
    if ((i + 1) % bytesPerRow == 0) k = (k + 1) % 8;
  }
  return 0;
}
