#include "print/backends/raster/raster_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/fonts/scalable_fonts.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "foundation/debug/debug.h"
#include "platform/scaler/kit.h"
#include "print/backends/postscript/frame_lines.h"
#include "print/backends/raster/driver_pointers.h"
#include "print/backends/raster/rprint.h"
#include "print/dispatch/dispatch.h"
#include "print/helpers/helpers.h"
#include "print/loop/page_loop.h"
#include "print/ports/byte_sink.h"
#include "print/raster/raster.h"
#include "print/status/status_box.h"

using doc::i16At;
using doc::putU16;
using doc::u16At;
using doc::u32At;

namespace {

constexpr std::uint16_t kStyleBoldFlag = 0x80;
constexpr std::uint16_t kStyleDownloaded = 0x04;
constexpr int kUnderlineDrop = 18;  // twips below the baseline
constexpr int kLabelTypeface = 2244;
constexpr int kLabelSize = 12;
constexpr int kLabelMargin = 100;  // twips around a label's extent for the band test
constexpr std::uint8_t kCarriageReturn = 13;
constexpr int kGlyphMode = kBlitAnd | kBlitInvert;

struct FontState {
  int font = -1;
  int size = 0;
  int style = -1;
  int capitals = 1;
};
FontState fonts;

struct Underline {
  bool pending = false;
  int row = 0;
  int startX = 0;
  int endX = 0;
};
Underline underline;
int lastX = -1;
int lastAdvance = -1;

// The frame walk: 0 in band mode, else the page row being printed.
int walkRow = 0;
int walkDpi = 0;
int keptYOffset = 0;
FontMetrics walkMetrics{};
bool lastRunPrinter = false;

RasterBandState& band() { return rasterBandState(); }
bool isDriverFont(int font) { return font >= 0 && font < kFirstScalableFont; }
// Text that the printer prints with its own characters. A DCX page has no printer, and a printer that
// cannot turn its characters cannot print them on a landscape page: there the driver's fonts are drawn
// with their scalable substitutes, so that no text is lost.
bool isPrinterFont(int font) {
  return isDriverFont(font) && printerType() != kPrinterDcx && !rasterBandState().landscapeRotation;
}

int flushUnderline() {
  if (!underline.pending) return 0;
  underline.pending = false;
  const RasterBandState& s = band();
  if (!pageLoop().landscape && rowOfTwips(underline.row) < s.bandTop) return 0;
  return addCropLine(underline.startX, underline.row, underline.endX, underline.row, s.pageWidth);
}

int drawGlyph(int X, int Y, int c) {
  const std::uint8_t* glyph = nullptr;
  const int rc = scaler::CGIFchar(static_cast<std::uint16_t>(c), &glyph, 0);
  if (rc != 0 || glyph == nullptr) {
    debugPrintf("rFontDraw: EXCEPTION - CGIFchar(%d) failed, rc = %d", c, rc);
    _ifDumpFC(1);
    return 0;
  }
  const int xOrigin = i16At(glyph, 28);
  const int yOrigin = i16At(glyph, 30);
  const int x = (16 * X + xOrigin + 8) / 16;
  const int y = (16 * Y - yOrigin + 8) / 16 - band().bandTop;
  blitBitmapClipped(x, y, glyph + 34, kGlyphMode);
  return 0;
}

// The walk's callbacks.
int walkSelect(int font, int size, std::uint16_t style, FontMetrics* metrics) {
  const int rc = selectFontRASTER(font, size, style, metrics);
  if (metrics != nullptr) walkMetrics = *metrics;
  return rc;
}

int walkDraw(int x, int y, int c) {
  if (walkRow != 0) {
    const bool printer = isPrinterFont(fonts.font);
    if (printer) {
      const int row = twipsToDots(printerTextRow(y - 1, fonts.size, fonts.style, walkMetrics.ascent), walkDpi) + keptYOffset;
      if (row != walkRow) return 0;
      if (!lastRunPrinter) {
        if (const int rc = sendByte(kCarriageReturn); rc != 0) return rc;
        rFontDraw(-1, -1, 0, 0);
      }
    }
    lastRunPrinter = printer;
  }
  return rFontDraw(x, y, c, charWidthRASTER(c));
}

int textDraw(int x, int y, int c) { return rFontDraw(x, y, c, charWidthRASTER(c)); }

constexpr FrameTextCallbacks kWalk{walkSelect, walkDraw, charWidthRASTER, false};

// The frame, its story and its text, locked for a walk.
class LockedFrame {
 public:
  explicit LockedFrame(std::uint16_t frameId) {
    if (isFrameComposed(frameId) == 0) composeThroughFrame(frameId);
    frameHandle_ = getFrameRecord(frameId);
    if (frameHandle_ == 0) return;
    frame_ = static_cast<std::uint8_t*>(globalLock(frameHandle_));
    if (frame_ == nullptr) {
      fail();
      return;
    }
    storyHandle_ = getStoryRecord(u16At(frame_, kFrameStory));
    if (storyHandle_ == 0) return;
    story_ = static_cast<std::uint8_t*>(globalLock(storyHandle_));
    if (story_ == nullptr) {
      fail();
      return;
    }
    textHandle_ = u16At(story_, kStoryText);
    text_ = textHandle_ != 0 ? static_cast<std::uint8_t*>(globalLock(textHandle_)) : nullptr;
    if (text_ == nullptr && u32At(story_, kStoryLength) != 0) fail();
  }
  ~LockedFrame() {
    if (text_ != nullptr) globalUnlock(textHandle_);
    if (story_ != nullptr) globalUnlock(storyHandle_);
    if (frame_ != nullptr) globalUnlock(frameHandle_);
  }
  LockedFrame(const LockedFrame&) = delete;
  LockedFrame& operator=(const LockedFrame&) = delete;
  bool failed() const { return failed_; }
  bool ready() const { return frame_ != nullptr && story_ != nullptr && !failed_; }
  bool hasText() const { return ready() && text_ != nullptr && u32At(story_, kStoryLength) != 0; }
  std::uint8_t* frame() const { return frame_; }
  const std::uint8_t* story() const { return story_; }
  const std::uint8_t* text() const { return text_; }

 private:
  void fail() {
    failed_ = true;
    prtShowMessage("Out of memory");
  }
  Handle frameHandle_ = 0, storyHandle_ = 0, textHandle_ = 0;
  std::uint8_t* frame_ = nullptr;
  std::uint8_t* story_ = nullptr;
  std::uint8_t* text_ = nullptr;
  bool failed_ = false;
};

// Page number, header or footer, or a COPYRIGHT / TITLE label, printed now or drawn into the band.
int drawPageInfo(Handle handle, bool now) {
  auto* object = static_cast<std::uint8_t*>(globalLock(handle));
  if (object == nullptr) return 1;
  char name[kObjNameSize + 1] = {};
  std::memcpy(name, object + kObjName, kObjNameSize);
  debugPrintf("drawPageInfoRASTER: \"%s\"", name);
  const bool copyright = strcasecmp(name, "COPYRIGHT") == 0;
  const bool label = copyright || strcasecmp(name, "TITLE") == 0;
  RasterBandState& s = band();
  if (label && s.bandCounter == 0 && !now) {
    globalUnlock(handle);
    return 0;
  }

  const int left = i16At(object, kObjBox);
  const int top = i16At(object, kObjBox + 2);
  int font = 0, size = 0;
  std::uint16_t style = 0;
  std::string text;
  int x = left, baseline = 0, extentTop = top, textHeight = 0, textWidth = 0;
  if (label) {
    font = kLabelTypeface;
    size = kLabelSize;
    putU16(object, kObjFill, static_cast<std::uint16_t>(font));
    putU16(object, kObjFill + 2, static_cast<std::uint16_t>(size));
    putU16(object, kObjFill + 4, 0);
    if (const auto* header = static_cast<const std::uint8_t*>(globalLock(getDocHeader()))) {
      const std::size_t at = copyright ? kHdrCropText2 : kHdrCropText1;
      text.assign(reinterpret_cast<const char*>(header + at), strnlen(reinterpret_cast<const char*>(header + at), 48));
      globalUnlock(getDocHeader());
    }
    ssTextMeasure(font, size, style, text.c_str(), selectFontRASTER, charWidthRASTER, &textWidth, &textHeight);
    x = left - textWidth / 2;
    baseline = copyright ? top - 5 * size : top;
    extentTop = copyright ? top - textHeight : top;
  } else {
    std::int16_t box[4] = {};
    if (object[kObjType] == static_cast<std::uint8_t>(ObjectType::PageNumber)) {
      if (const auto* header = static_cast<const std::uint8_t*>(globalLock(getDocHeader()))) {
        font = u16At(header, kHdrPageNumberFont);
        style = u16At(header, kHdrPageNumberFlags);
        size = pageNumberPointSize(header);
        globalUnlock(getDocHeader());
      }
      fontCheckStyled(font, size, style);
      putU16(object, kObjFill, static_cast<std::uint16_t>(font));
      putU16(object, kObjFill + 2, static_cast<std::uint16_t>(size));
      const DocumentState& document = documentState();
      text = measurePageNumber(box, document.firstPageNumber + document.currentPage - 1);
      const int boxWidth = i16At(object, kObjBox + 4) - left + 1;
      if (boxWidth > box[2] - box[0] + 1) x += (boxWidth - (box[2] - box[0] + 1)) / 2;
    } else {
      text = measureHeaderFooter(box, handle);
      if (const std::uint8_t* entry = getHeaderFooterText(handle)) {
        font = i16At(entry, kEntryFont);
        size = i16At(entry, kEntryPointSize);
        style = u16At(entry, kEntryFlags);
      }
      // The font the text is drawn in decides whether the printer prints it or the band holds it.
      fontCheckStyled(font, size, style);
    }
    textHeight = box[3] - box[1] + 1;
    textWidth = box[2] - box[0] + 1;
    baseline = top + 15 * size;
  }
  globalUnlock(handle);

  const auto draw = [&]() {
    if (const int rc = rFontDraw(-1, -1, 1, 0); rc != 0) return rc;
    debugPrintf("drawPageInfoRASTER: drawing \"%s\"", text.c_str());
    if (const int rc = ssTextDraw(font, size, style, text.c_str(), x, baseline, selectFontRASTER, textDraw, charWidthRASTER); rc != 0)
      return rc;
    return rFontDraw(-1, -1, 1, 0);
  };

  if (now) {
    if (const int rc = sendByte(kCarriageReturn); rc != 0) return rc;
    rFontDraw(-1, -1, 0, 0);
    const int rc = draw();
    markObjectDone(handle);
    return rc;
  }
  if (s.bandCounter == 0) {
    if (!isPrinterFont(font)) return 0;
    const int row = printerTextRow(top + dotsToTwips(s.yOffset, s.ydpi) + 15 * size, size, style, 15 * size);
    registerLine(static_cast<int>(handle), 1, twipsToDots(row, s.ydpi), handle);
    markObjectDone(handle);
    return 0;
  }
  // The page rows the text covers; a landscape page turns its columns into rows (x becomes the page
  // width minus x, as the characters are turned).
  int firstRow = rowOfTwips(extentTop - kLabelMargin);
  int lastRow = rowOfTwips(baseline + textHeight - 1 + kLabelMargin);
  if (pageLoop().landscape) {
    firstRow = rowOfTwips(s.pageWidth - (x + textWidth) - kLabelMargin);
    lastRow = rowOfTwips(s.pageWidth - x + kLabelMargin);
  }
  if (lastRow < s.bandTop) {
    markObjectDone(handle);
    return 0;
  }
  if (firstRow > s.bandBottom) return 0;
  s.frameText = true;
  holdDeviceFont();
  const int rc = draw();
  s.frameText = false;
  releaseDeviceFont();
  if (lastRow <= s.bandBottom) markObjectDone(handle);
  return rc;
}

}  // namespace

void resetRasterFonts() {
  fonts = FontState{};
  underline = Underline{};
  lastX = lastAdvance = -1;
}

void getFontStateRASTER(int& font, int& size, int& style) {
  font = fonts.font;
  size = fonts.size;
  style = fonts.style;
}

int charWidthRASTER(int c) { return fontCharWidth(c); }

int selectFontRASTER(int font, int size, std::uint16_t style, FontMetrics* metrics) {
  FontMetrics local{};
  if (metrics == nullptr) metrics = &local;
  if (font == -1 && style == 0xFFFF) {
    fonts.font = fonts.style = -1;
    return selectPrintFont(font, size, -1, metrics);
  }
  fontCheckStyled(font, size, style);
  const RasterBandState& s = band();
  if (!isPrinterFont(font) && (style & kStyleBoldFlag) != 0 && glyphTooBig(std::max(s.xdpi, s.ydpi), style, size, size))
    style &= static_cast<std::uint16_t>(~kStyleBoldFlag);
  const int rc = selectPrintFont(font, size, style, metrics);
  if (isDriverFont(font) && !isPrinterFont(font)) ifSet(font, size, style, size * 8, fontResolution(), 1);
  if (font != fonts.font || size != fonts.size || style != fonts.style) fonts.capitals = 1;
  fonts.font = font;
  fonts.size = size;
  fonts.style = style;
  return rc;
}

int printerTextRow(int y, int size, int style, int ascent) {
  const PrinterDriver& driver = driverPointers().driver;
  int row = y - ascent;
  if ((driver.flags() & kDriverOwnDefaults) != 0) row = y - 192;
  else if (const int type = driver.driverType(); type == 0 || type == 3 || type == 5) row = y;
  if ((style & kStyleSubscript) != 0) row += 60 * size / 16;
  if ((style & kStyleSuperscript) != 0) row -= 60 * size / 8;
  return row;
}

int rFontDraw(int x, int y, int c, int w) {
  RasterBandState& s = band();
  if (x == -1 && y == -1) {
    if (c != 0) return flushUnderline();
    moveHeadTo(0, true);
    lastX = lastAdvance = -1;
    underline.pending = false;
    return 0;
  }
  const bool printer = isPrinterFont(fonts.font);
  if (printer && !isResidentSize() && (fonts.style & kStyleDownloaded) != 0 && lastX >= 0) {
    if ((getDriverFlags() & kDriverOwnDefaults) != 0) moveHeadTo(columnOfTwips(x) + 1, true);
    lastX = 0;
  }
  if (fonts.font == -1 || (printer && x < 0)) return 0;

  if (s.frameText && (fonts.style & kStyleUnderline) != 0) {
    if (c != ' ') {
      if (!underline.pending) {
        underline = {true, y + kUnderlineDrop, x, x};
      } else if (underline.row != y + kUnderlineDrop) {
        if (const int rc = flushUnderline(); rc != 0) return rc;
        underline = {true, y + kUnderlineDrop, x, x};
      }
      underline.endX = x + charWidthRASTER(c);
    }
  } else if (underline.pending) {
    if (const int rc = flushUnderline(); rc != 0) return rc;
  }
  if (printer && s.frameText) return 0;

  if (pageLoop().landscape) {
    const int turned = s.pageWidth - x;
    x = y;
    y = turned;
  }
  const int X = columnOfTwips(x);
  int Y = rowOfTwips(y);
  if (printer) {
    if (lastX < 0 || x != lastX + lastAdvance)
      if (const int rc = moveHeadTo(X, false); rc != 0) return rc;
    lastX = x;
    lastAdvance = w;
    moveHeadTo(columnOfTwips(x + w), true);
    // Imported text may hold control bytes; they would be printer commands here.
    return sendByte(static_cast<std::uint8_t>(c < 32 ? ' ' : c));
  }
  lastX = x;
  lastAdvance = w;
  if ((fonts.style & kStyleSmallCaps) != 0) {
    const int upper = (c >= 'a' && c <= 'z') ? 0 : 1;
    if (upper != fonts.capitals) {
      ifSet(fonts.font, fonts.size, static_cast<std::uint16_t>(fonts.style), fonts.size * 8, fontResolution(), upper);
      fonts.capitals = upper;
    }
    if (upper == 0) c -= 32;
  }
  if ((fonts.style & (kStyleSubscript | kStyleSuperscript)) != 0) {
    const int shift = fonts.size * s.ydpi * 3 / 72 / 16;
    if ((fonts.style & kStyleSubscript) != 0) Y += shift;
    if ((fonts.style & kStyleSuperscript) != 0) Y -= shift;
  }
  if (c == ' ') return 0;
  return drawGlyph(X, Y, c);
}

int registerFrameLines(std::uint16_t frameId, int dpi, int yOffset) {
  keptYOffset = yOffset;
  const LockedFrame locked(frameId);
  if (locked.failed()) return 1;
  if (!locked.ready()) return 0;
  const std::uint8_t* frame = locked.frame();
  const std::uint8_t* story = locked.story();
  const std::uint32_t length = u32At(story, kStoryLength);
  const int top = i16At(frame, kFrameBox + 2);
  for (int n = 1; n <= i16At(frame, kFrameLineCount); ++n) {
    const std::uint8_t* line = frame + frameLineOffset(n);
    const std::uint32_t start = u32At(line, kLineStart);
    const std::uint32_t end = start + line[kLineCount];
    const int baseline = top + i16At(line, kLineTop) + i16At(line, kLineAscent);
    for (std::uint32_t offset = start; offset < end && offset < length;) {
      std::uint8_t attrs[kWorkingAttrsSize] = {};
      const std::uint32_t next = getAttrsAtOffset(story, frame, attrs, static_cast<std::int32_t>(offset));
      int font = i16At(attrs, kAttrFont), size = i16At(attrs, kAttrSize);
      std::uint16_t style = u16At(attrs, kAttrFlags);
      fontCheckStyled(font, size, style);
      if (isPrinterFont(font)) {
        FontMetrics metrics{};
        fontSelect(font, size, style, &metrics);
        registerLine(frameId, n, twipsToDots(printerTextRow(baseline, size, style, metrics.ascent), dpi) + yOffset, 0);
      }
      if (next <= offset) break;
      offset = next;
    }
  }
  return 0;
}

int drawFrameTextRASTER(std::uint16_t frameId, int top, int bottom, int dpi) {
  const LockedFrame locked(frameId);
  if (locked.failed()) return 1;
  if (!locked.hasText()) return 0;
  std::uint8_t* frame = locked.frame();
  const int lineCount = i16At(frame, kFrameLineCount);
  int first = 1, last = lineCount;
  if (!pageLoop().landscape) {
    first = 0;
    const int frameTop = i16At(frame, kFrameBox + 2);
    for (int n = 1; n <= lineCount; ++n) {
      const std::uint8_t* line = frame + frameLineOffset(n);
      const int v = frameTop + i16At(line, kLineTop);
      const int h = i16At(line, kLineHeight);
      if (twipsToDots(v + h + 3 * h / 16, dpi) < top || twipsToDots(v - 3 * h / 8, dpi) > bottom) continue;
      if (first == 0) first = n;
      last = n;
    }
    if (first == 0) return 0;
  }
  walkRow = 0;
  walkDpi = dpi;
  return drawFrameLines(frame, locked.story(), locked.text(), first, last, kWalk);
}

int drawFrameBandRASTER(std::uint16_t frameId) {
  RasterBandState& s = band();
  rFontDraw(-1, -1, 0, 0);
  s.frameText = true;
  holdDeviceFont();
  int rc = drawFrameTextRASTER(frameId, s.bandTop - s.yOffset, s.bandBottom - s.yOffset, s.ydpi);
  if (const int ended = rFontDraw(-1, -1, 1, 0); rc == 0) rc = ended;
  s.frameText = false;
  releaseDeviceFont();
  return rc;
}

int printFrameLineRASTER(std::uint16_t frameId, int line, int row, int dpi) {
  if (const int rc = sendByte(kCarriageReturn); rc != 0) return rc;
  rFontDraw(-1, -1, 0, 0);
  const LockedFrame locked(frameId);
  if (locked.failed()) return 1;
  if (!locked.hasText()) return 0;
  walkRow = row;
  walkDpi = dpi;
  lastRunPrinter = true;
  int rc = drawFrameLines(locked.frame(), locked.story(), locked.text(), line, line, kWalk);
  if (const int ended = rFontDraw(-1, -1, 1, 0); rc == 0) rc = ended;
  walkRow = 0;
  return rc;
}

int printRegisteredLine(const RegisteredLine& line) {
  if (line.info != 0) return drawPageInfo(line.info, true);
  return printFrameLineRASTER(static_cast<std::uint16_t>(line.id), line.line, line.row, band().ydpi);
}

int drawPageInfoRASTER(Handle object) { return drawPageInfo(object, false); }

namespace {

int selectForHead(int font, int size, int style) {
  FontMetrics metrics{};
  return selectFontRASTER(font, size, static_cast<std::uint16_t>(style), &metrics);
}
int spaceWidth() { return charWidthRASTER(' '); }
int stopRequested() { return prtKeyWaiting() && checkStopRequest() != 0 ? 1 : 0; }

}  // namespace

PassCalls rasterPassCalls() { return {selectForHead, spaceWidth, getFontStateRASTER, stopRequested}; }
