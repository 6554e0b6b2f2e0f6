#include "print/backends/pcl/pcl_raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "print/backends/hpgl/gl2_graphics.h"
#include "print/backends/pcl/pcl_job.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/pcl_progress.h"
#include "print/packbits/packbits.h"

namespace {

constexpr int kDotsPerInch = 300;

// Encoded rows are gathered here and written in one piece. A PackBits row of n bytes takes at most
// n + n / 128 + 1 bytes; a band row is never wider than the work bitmap.
std::array<std::uint8_t, kWorkBitmapBytes + kWorkBitmapBytes / 128 + 16> gRowBuffer;
std::size_t gRowLength = 0;

std::uint16_t collectByte(std::uint16_t value) {
  gRowBuffer[gRowLength++] = static_cast<std::uint8_t>(value);
  return 0;
}

int writeRow(const std::uint8_t* data, std::size_t count) {
  if (int rc = writePclCommand("*b", static_cast<long>(count), 'W')) return rc;
  return writePclBytes(data, count);
}

}  // namespace

int sendRowHP(std::uint8_t* row, int n) {
  if (n <= 0) return 0;
  n = std::min(n, kWorkBitmapBytes);
  if (pclJob().settings.printerType == kPclGl2Printer) {
    for (int i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    gRowLength = 0;
    std::uint16_t length = 0;
    packBitsRow(row, static_cast<std::int16_t>(n), length, collectByte);
    return writeRow(gRowBuffer.data(), gRowLength);
  }
  int count = n;
  while (count > 1 && row[count - 1] == 0xFF) --count;
  for (int i = 0; i < count; ++i) gRowBuffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(~row[i]);
  return writeRow(gRowBuffer.data(), static_cast<std::size_t>(count));
}

int rowsPerBandHP(int width) { return kWorkBitmapBytes / std::max(1, (width + 7) / 8); }

int sendRasterBlockHP(int x, int y, int r, int width, int rows, std::uint8_t* bits, bool opaque) {
  const PclJob& job = pclJob();
  if (job.settings.landscape) {
    const int turnedX = twipsToDots(job.settings.pageWidth, r) - y;
    y = x;
    x = turnedX;
  }
  if (job.settings.printerType == kPclGl2Printer && opaque) {
    if (int rc = setSourceTransparency(1)) return rc;
    // The block's page twips: in landscape its rows run against the page's x. The offsets are taken
    // off as they were put on: a landscape block's x carries the y offset (negated) and its y the x
    // offset, since its corner was turned after they were added.
    const int left = job.settings.landscape ? x - rows : x;
    const int right = job.settings.landscape ? x : x + width;
    const int bottom = job.settings.landscape ? y + width : y + rows;
    const int dx = job.settings.landscape ? -job.yOffsetDots : job.xOffsetDots;
    const int dy = job.settings.landscape ? job.xOffsetDots : job.yOffsetDots;
    if (int rc = gl2FillWhite(dotsToTwips(left - dx, r), dotsToTwips(y - dy, r), dotsToTwips(right - dx, r),
                              dotsToTwips(bottom - dy, r))) {
      return rc;
    }
  }
  if (job.settings.printerType == kPclGl2Printer) {
    if (int rc = setSourceTransparency(0)) return rc;
  }
  pclStepBusy();
  pclShowActivity("Sending information to printer");

  const int rowBytes = (width + 7) / 8;
  int skipBytes = 0;
  int skipRows = 0;
  if (x < 0) {
    skipBytes = (std::abs(x) + 4) / 8;
    width -= 8 * skipBytes;
    if (width <= 0) return 0;
    x = 0;
  } else {
    x = x * kDotsPerInch / r;
  }
  if (y < 0) {
    skipRows = -y;
    if (skipRows >= rows) return 0;
    y = 0;
  } else {
    y = y * kDotsPerInch / r;
  }
  if (int rc = writePclCommand2("*p", x, 'x', y, 'Y')) return rc;
  if (int rc = writePclCommand("*p", x, 'X')) return rc;
  if (int rc = writePclCommand("*t", r, 'R')) return rc;
  if (int rc = writePclText("\033*r1A")) return rc;
  const int sendBytes = (width + 7) / 8;
  for (int row = skipRows; row < rows; ++row) {
    std::uint8_t* start = bits + static_cast<std::size_t>(row) * rowBytes + skipBytes;
    if (int rc = sendRowHP(start, sendBytes)) return rc;
  }
  return writePclText("\033*rB");
}

bool rulesFit(int x1, int y1) {
  return x1 + pclJob().xOffsetTwips >= 0 && y1 + pclJob().yOffsetTwips >= 0;
}

int sendRectangleRulesHP(int x1, int y1, int x2, int y2, int widthByte) {
  const int t = widthByte == 0 ? 1 : 9 * widthByte;
  const int dx = pclJob().xOffsetTwips;
  const int dy = pclJob().yOffsetTwips;
  const int left = (x1 + dx) / 2, top = (y1 + dy) / 2, right = (x2 + dx) / 2, bottom = (y2 + dy) / 2;
  const int across = (x2 - x1 + 1) / 2;
  const int down = (y2 - y1 + 1) / 2;
  struct Rule {
    int h, v, width, height;
  } const rules[] = {
      {left, top, across, t},
      {left, top, t, down},
      {left, bottom, across + t, t},
      {right, top, t, down},
  };
  for (const Rule& rule : rules) {
    if (int rc = writePclCommand2("&a", rule.h, 'h', rule.v, 'V')) return rc;
    if (int rc = writePclCommand2("*c", rule.width, 'h', rule.height, 'v')) return rc;
    if (int rc = writePclText("P")) return rc;
  }
  return 0;
}
