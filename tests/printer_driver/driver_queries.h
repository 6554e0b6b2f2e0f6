// The queries a fuzz run puts to a printer driver: every record of an image read through the views, as
// a reader of an unchecked image would, and every query of the loaded driver.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "document/printer/printer_driver.h"

namespace iktest {

// Reads every record through the views, as a reader of an unchecked image would.
inline unsigned walkViews(const std::vector<std::uint8_t>& bytes) {
  const PrinterDriver driver{bytes};
  unsigned sum = driver.fontCount() + driver.flags() + driver.modeCount();
  for (int f = 0; f < std::min<int>(driver.fontCount(), 80); ++f) {
    const DriverFontRecord record = driver.fontRecord(f);
    sum += static_cast<unsigned>(record.name().size());
    for (int s = 0; s < std::min<int>(record.sizeCount(), 40); ++s) {
      const DriverFontSize size = record.size(s);
      for (int v = 0; v < 4; ++v) {
        const auto variant = static_cast<DriverVariant>(v);
        const DriverWidthTable table = driver.widthTable(size.widthWord(variant));
        for (int c = 0; c < 256; ++c) sum += table.width(c);
        sum += static_cast<unsigned>(driver.codeBytes(size.beginCode(variant)).size());
        sum += static_cast<unsigned>(driver.codeBytes(size.endCode(variant)).size());
      }
    }
  }
  for (int m = 0; m < driver.modeCount(); ++m) sum += static_cast<unsigned>(driver.modeName(m).size());
  for (int r = 0; r < std::min(driver.resolutionCount(), 40); ++r) {
    const DriverResolution resolution = driver.resolution(r);
    sum += static_cast<unsigned>(driver.resolutionName(r).size()) + resolution.xDpi() + resolution.yDpi();
    sum += static_cast<unsigned>(driver.graphicsString(resolution.beforeCountString()).size());
  }
  const DriverControlCodes codes = driver.controlCodes();
  sum += static_cast<unsigned>(driver.codeBytes(codes.code(kCodeScalablePrefix)).size()) + codes.canEmbolden();
  return sum;
}

// Every query of the loaded driver, in two document settings; false when an answer lies outside its range.
inline bool askEverything() {
  std::array<std::uint16_t, 256> table{};
  std::vector<char> rows(64 * 200, ' ');
  for (const DriverDocument& document : {DriverDocument{"", 0, 0, false}, DriverDocument{"", 1, 1, true}}) {
    setDriverDocument(document);
    const int fonts = listDriverFonts(rows, 20, 0);
    if (fonts > 64) return false;
    for (int n = 0; n < fonts; ++n) {
      const int typeface = listDriverFonts({}, n, 1);
      if (typeface < 0) return false;
      const int sizes = listDriverSizes({}, n, 0);
      listDriverSizes(rows, n, 4);
      for (int k = 1; k <= std::min(sizes, 3); ++k) {
        const int halfPoints = listDriverSizes({}, n, k);
        getDriverSizeStyles(n, k);
        for (std::uint16_t style : {0, 0x40, 0x80, 0xC0}) {
          getDriverWidths(typeface, halfPoints, style, nullptr);
          getDriverWidths(typeface, halfPoints, style, table.data());
        }
        getMatchedFontSize();
      }
      int position = 0, sizeIndex = 0;
      findDriverFontIndex(typeface, 12, 0, position, sizeIndex);
      driverFontName(typeface);
      lockDriver();
      if (selectDriverSize(typeface, 12) == 0) walkViews(std::vector<std::uint8_t>(getSelectedSize().bytes.begin(), getSelectedSize().bytes.end()));
      isResidentSize();
      unlockDriver();
    }
    const int modes = listDriverModes(rows, 10, 200);
    for (int m = 0; m < modes; ++m) {
      getModeKind(m);
      listDriverResolutions(m, rows, 10);
      describeDriverMode(m, 0);
      int typeface = 0, size = 0;
      getModeDefaultFont(m, typeface, size);
    }
    int x = 0, y = 0, xs = 0, ys = 0;
    for (int r = 0; getDriverResolution(x, y, xs, ys, r) == 0 && r < 40; ++r) {
    }
    int typeface = 0, size = 0;
    getFirstDriverFont(typeface, size);
    getDriverFlags();
  }
  return true;
}

}  // namespace iktest
