#include "print/backends/pcl/pcl_text.h"

#include "document/printer/printer_driver.h"
#include "print/backends/pcl/pcl_job.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/soft_fonts.h"
#include "print/helpers/helpers.h"
#include "print/resources/prt_resources.h"
#include "print/status/status_box.h"

namespace {

constexpr int kDpi = 300;
constexpr int kUnderlineDrop = 18;  // twips below the baseline

PclTextState gText;

// With nobody to answer, the page prints (the answer OK) and standard error says so.
int askTooManyFonts() {
  if (consoleMode()) return prtAskOkCancelUnattended("You have used too many fonts.", "", 13);
  const int answer = prtRunDialog(prtres::kTooManyFonts);
  return answer < 0 ? 27 : answer;
}

PclTextServices withDefaults(PclTextServices s) {
  if (s.selectPrintFont == nullptr) {
    s.selectPrintFont = [](int font, int size, std::uint16_t style, FontMetrics* metrics) {
      return selectPrintFont(font, size, style, metrics);
    };
  }
  if (s.addLine == nullptr) s.addLine = addCropLine;
  if (s.residentSize == nullptr) s.residentSize = isResidentSize;
  if (s.warnTooManyFonts == nullptr) s.warnTooManyFonts = askTooManyFonts;
  if (s.glyphTooBig == nullptr) s.glyphTooBig = glyphTooBig;
  return s;
}

PclTextServices& services() {
  static PclTextServices filled = withDefaults({});
  return filled;
}

bool scalable(int font) { return font >= kFirstScalableId; }

int selectInFontLayer(int font, int size, std::uint16_t style, FontMetrics* metrics) {
  FontMetrics ignored{};
  return fontSelect(font, size, style, metrics != nullptr ? metrics : &ignored);
}

int selectForPrinting(int font, int size, std::uint16_t style, FontMetrics* metrics) {
  FontMetrics ignored{};
  return services().selectPrintFont(font, size, style, metrics != nullptr ? metrics : &ignored);
}

int addUnderline() {
  gText.collecting = false;
  return services().addLine(gText.underlineStart, gText.underlineY, gText.underlineEnd, gText.underlineY,
                           pclJob().settings.pageWidth);
}

// The page font table: the entry of the triple, or the first free one for a new triple.
void choosePageFont(int font, int size, std::uint16_t style) {
  int free = -1;
  for (int i = 0; i < kPageFontEntries; ++i) {
    const PageFontEntry& e = gText.pageFonts[i];
    if (e.inUse && e.font == font && e.size == size && e.style == style) {
      gText.pageFont = i;
      return;
    }
    if (!e.inUse && free < 0) free = i;
  }
  if (free < 0) return;
  gText.pageFonts[free] = {false, font, size, style};
  gText.pageFont = free;
}

// Pass 0 of a character: recorded, counted and underlined; nothing is written.
int collectChar(int x, int y, int c) {
  if (scalable(gText.font)) markCharUsedHP(c);
  PageFontEntry& entry = gText.pageFonts[gText.pageFont];
  if (!entry.inUse) {
    entry.inUse = true;
    if (pageFontsInUse() == kFontWarningCount && (pclJob().settings.driverFlags & kDriverNoFontWarning) == 0) {
      const int answer = services().warnTooManyFonts();
      if (answer != 13) return 1;
    }
  }
  // Underlines in page coordinates: the offsets taken off again.
  const PclJob& job = pclJob();
  const int ux = job.settings.landscape ? x + job.yOffsetTwips : x - job.xOffsetTwips;
  const int uy = (job.settings.landscape ? y - job.xOffsetTwips : y - job.yOffsetTwips) + kUnderlineDrop;
  if ((gText.style & kStyleUnderline) != 0) {
    if (!gText.collecting && c != ' ') {
      gText.underlineStart = ux;
      gText.underlineY = uy;
      gText.collecting = true;
    } else if (gText.collecting && c != ' ' && uy != gText.underlineY) {
      if (int rc = addUnderline()) return rc;
      gText.collecting = true;
      gText.underlineY = uy;
      gText.underlineStart = ux;
    }
    if (c != ' ') gText.underlineEnd = ux + charWidthHP(c);
  } else if (gText.collecting) {
    if (int rc = addUnderline()) return rc;
  }
  return 0;
}

int writeChar(int x, int y, int c) {
  const long em = static_cast<long>(gText.size) * 1440 * 3 / 72;
  if ((gText.style & kStyleSubscript) != 0) y += static_cast<int>(em / 16);
  if ((gText.style & kStyleSuperscript) != 0) y -= static_cast<int>(em / 8);
  if (c == ' ' && scalable(gText.font)) return 0;
  const int w = charWidthHP(c);
  const int xd = twipsToDots(x, kDpi);
  const int yd = twipsToDots(y, kDpi);
  if (xd < 0 || yd < 0) return 0;
  if (gText.previousX < 0) {
    if (int rc = writePclCommand2("*p", xd, 'x', yd, 'Y')) return rc;
  } else {
    if (gText.previousX + gText.previousWidth != x) {
      if (int rc = writePclCommand("*p", xd, 'X')) return rc;
    }
    if (y != gText.previousY) {
      if (int rc = writePclCommand("*p", yd, 'Y')) return rc;
    }
  }
  gText.previousX = x;
  gText.previousY = y;
  gText.previousWidth = w;
  return writePclByte(static_cast<std::uint8_t>(c));
}

}  // namespace

void setPclTextServices(const PclTextServices& replacement) { services() = withDefaults(replacement); }

PclTextState& pclText() { return gText; }

void resetPclTextPage() {
  gText = PclTextState{};
  softFontTable().current = 0;
}

void forgetPclFont() {
  gText.font = -1;
  gText.size = -1;
  gText.style = -1;
}

int pageFontsInUse() {
  int count = 0;
  for (const auto& e : gText.pageFonts) count += e.inUse ? 1 : 0;
  return count;
}

int selectFontHP(int font, int size, std::uint16_t style, FontMetrics* metrics) {
  fontCheckStyled(font, size, style);
  if (scalable(font) && (style & kStyleBoldFace) != 0 && services().glyphTooBig(kDpi, style, size, size)) {
    style = static_cast<std::uint16_t>(style & ~kStyleBoldFace);
  }
  if (font == gText.font && size == gText.size && style == gText.style) return selectInFontLayer(font, size, style, metrics);
  setSmallCapsCapitals();
  const int pass = pclJob().pass;
  if (pass == 1 && scalable(gText.font)) writePclText("\033(8U\033(s3t12vpsb10H");
  gText.font = font;
  gText.size = size;
  gText.style = style;
  if (pass == 0) {
    if (scalable(font)) assignFontEntryHP(font, size, style);
    selectInFontLayer(font, size, style, metrics);
    choosePageFont(font, size, style);
    return 0;
  }
  if (int rc = selectForPrinting(font, size, style, metrics)) return rc;
  const int entry = findFontEntryHP(font, size, style);
  if (entry == kNoSoftFont) return 0;
  return writePclCommand("(", entry, 'X');
}

int drawCharHP(int x, int y, int c) {
  if (x == -1 && y == -1) {
    if (c == 0) {
      gText.previousX = -1;
      gText.collecting = false;
      return 0;
    }
    return gText.collecting ? addUnderline() : 0;
  }
  const PclJob& job = pclJob();
  if (job.settings.landscape) {
    const int turned = x - job.yOffsetTwips;
    y += job.xOffsetTwips;
    x = turned;
  } else {
    x += job.xOffsetTwips;
    y += job.yOffsetTwips;
  }
  const bool resident = services().residentSize();
  if ((gText.style & kStyleMonospaced) != 0 && !resident && gText.previousX >= 0) gText.previousX = 0;
  if (job.pass == 0) return collectChar(x, y, c);
  return writeChar(x, y, c);
}

int charWidthHP(int c) { return fontCharWidth(c); }
