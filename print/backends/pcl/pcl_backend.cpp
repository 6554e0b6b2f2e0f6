/*
 * Prints page objects as PCL 5, or as HP-GL/2 vector shapes when the printer type allows it. The
 * page loop reaches the hooks through one table of function pointers; a job runs from initHP to
 * endHP, and between them lie the work bitmap and the redirected image service that the band
 * drawing needs. Each page starts at pass 0, and bandendHP sends the soft fonts after it, so text
 * goes through the hooks again in pass 1. Without HP-GL/2, shapes are drawn into the work bitmap a
 * band at a time and sent as raster blocks. A hook marks its object done once nothing more is to
 * be drawn.
 */
#include "print/backends/pcl/pcl_backend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/fonts/font_layer.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/scaler.h"
#include "document/pictures/tiff_reader.h"
#include "document/printer/printer_driver.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "foundation/debug/debug.h"
#include "foundation/services/program_services.h"
#include "print/backends/hpgl/gl2_graphics.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/pcl_progress.h"
#include "print/backends/pcl/pcl_raster.h"
#include "print/backends/pcl/pcl_text.h"
#include "print/backends/pcl/soft_fonts.h"
#include "print/backends/postscript/frame_lines.h"
#include "print/helpers/helpers.h"
#include "print/loop/page_loop.h"
#include "print/ports/byte_sink.h"
#include "print/status/status_box.h"
#include "print/raster/raster.h"
#include "print/raster/shapes.h"

using doc::i16At;
using doc::u16At;

namespace {

constexpr std::uint16_t kFlagOpaque = 0x0001;
constexpr std::uint16_t kFlagInverse = 0x0004;
constexpr std::uint8_t kObjCropped = 0x40;
// Two words, the x and y distance in twips from the uncropped picture's corner to the object's
// corner; four words from kObjUncroppedBox give the uncropped box, of which only the size is used.
constexpr std::size_t kObjCropOffsets = 128;
constexpr std::size_t kObjUncroppedBox = 136;
constexpr std::uint16_t kPictureKindBitmap = 8;
constexpr int kLetterWidth = 12240;
constexpr int kLetterHeight = 15840;
constexpr int kRoundRadiusTwips = 150;

// Sized by initHP and emptied by endHP, so drawInBands may run only between the two. A set bit is
// white, which is why a fresh band is filled with 0xFF.
std::vector<std::uint8_t> gWork;  // the work bitmap
// The services as they were before initHP put its own image routine in; endHP puts them back.
ProgramServices gSavedServices;
bool gServicesSaved = false;

// Holds an object locked for the life of the scope. A failed lock leaves bytes null, and the
// accessors read through it unchecked, so callers test bytes before using any of them. Copying is
// deleted because a second copy would unlock the same handle twice.
struct LockedObject {
  Handle handle;
  std::uint8_t* bytes;
  explicit LockedObject(Handle h) : handle(h), bytes(static_cast<std::uint8_t*>(globalLock(h))) {}
  ~LockedObject() {
    if (bytes != nullptr) globalUnlock(handle);
  }
  LockedObject(const LockedObject&) = delete;
  LockedObject& operator=(const LockedObject&) = delete;
  int word(std::size_t at) const { return i16At(bytes, at); }
  int x1() const { return word(kObjBox); }
  int y1() const { return word(kObjBox + 2); }
  int x2() const { return word(kObjBox + 4); }
  int y2() const { return word(kObjBox + 6); }
  std::uint16_t flags() const { return u16At(bytes, kObjFlags); }
  std::uint16_t outline() const { return u16At(bytes, kObjLineStyle); }
  int colour() const { return bytes[kObjColour]; }
  int lineWidth() const { return bytes[kObjLineWidth]; }
  bool filled() const { return bytes[kObjFill] != 0; }
  // A null result means no fill, which is the form the gl2Draw functions expect, so it can be
  // passed on directly.
  const std::uint8_t* pattern() const { return filled() ? bytes + kObjPattern : nullptr; }
};

const PclJob& job() { return pclJob(); }
bool gl2() { return job().settings.printerType == kPclGl2Printer; }
int resolution() { return job().settings.resolution; }
int dots(int twips) { return twipsToDots(twips, resolution()); }

void markDone(Handle object) { markObjectDone(object); }

// A box of twips on the page in dots at R, with the page offsets.
struct DotBox {
  int x1, y1, x2, y2;
};
// Each corner is converted by itself, not as a position plus a size, so two objects sharing an
// edge in twips also share it in dots. At 300 dots per inch x = 1440 becomes 300 plus the page
// offset.
DotBox objectDots(int x1, int y1, int x2, int y2) {
  const PclJob& j = job();
  return {dots(x1) + j.xOffsetDots, dots(y1) + j.yOffsetDots, dots(x2) + j.xOffsetDots, dots(y2) + j.yOffsetDots};
}

// ---- bands ----

// Draws a shape of width x height dots whose top-left dot is (left, top), band by band: each band is
// cleared to white, drawn by draw(bandTop) in coordinates relative to the band (the shape's rows shifted
// up by bandTop), and sent as a raster block.
template <typename Draw>
int drawInBands(int left, int top, int width, int height, bool opaque, Draw draw, int maxRows = 0) {
  // An empty shape counts as success, so the caller goes on to mark its object done. The row test
  // below stops a row longer than the whole work bitmap from being written into it.
  if (width <= 0 || height <= 0) return 0;
  const int rowBytes = (width + 7) / 8;
  if (rowBytes > kWorkBitmapBytes) return 0;
  // The fill below writes rowBytes * rows bytes with no check of its own, so the row count chosen
  // here has to fit the work bitmap. A width of 1001 dots takes 126 bytes a row.
  int bandRows = rowsPerBandHP(width);
  if (maxRows > 0) bandRows = std::min(bandRows, maxRows);
  for (int bandTop = 0; bandTop < height; bandTop += bandRows) {
    const int rows = std::min(bandRows, height - bandTop);
    std::fill_n(gWork.begin(), static_cast<std::size_t>(rowBytes) * rows, std::uint8_t{0xFF});
    // Sets the drawing area to this band. The draw functions read its last row back through
    // rasterGetClip, since the final band is usually shorter than the others.
    rasterInit(width, rows, gWork.data());
    draw(bandTop);
    if (int rc = sendRasterBlockHP(left, top + bandTop, resolution(), width, rows, gWork.data(), opaque)) return rc;
    // Asked after each band so that a long shape can be abandoned; the non-zero result keeps the
    // caller from marking the object done.
    if (pclStopRequested()) return 1;
  }
  return 0;
}

// A width unit is 18 twips, 1/80 inch, so a width byte of 4 is 72 twips or 15 dots at 300 dots per
// inch. The minimum of 1 keeps a width of 0 visible.
int penThickness(int widthByte) { return std::max(1, dots(18 * widthByte)); }

// Fill patterns: a document pattern dot is 1/80 inch.
void usePattern(const std::uint8_t* pattern) {
  // Whole dots only: 300 dots per inch gives 3 and 600 gives 7. Below 80 the division gives 0,
  // which the minimum raises to 1.
  const int factor = std::max(1, resolution() / 80);
  expandFillPattern(pattern, factor, factor);
}

// A solid box in the colour (band coordinates, clipped by the band).
void solidBox(int x1, int y1, int x2, int y2, int colour) {
  // Drops any pattern left by an earlier fill, which would otherwise show through the solid lines.
  // Rows above or below the band are skipped by the loop, so callers may pass a box that reaches
  // far outside it.
  expandFillPattern(nullptr, 0, 0);
  rasterSetColour(colour);
  for (int y = std::max(0, y1); y <= y2 && y < rasterGetClip().y2 + 1; ++y) rasterLine(x1, y, x2, y);
}

// A box filled with the stretched pattern in ink; `phaseTop` is added to a band row for the pattern's
// row phase (the box's own top for a rectangle, the band's page row where it must meet ellipse spans).
void patternBox(int x1, int y1, int x2, int y2, const std::uint8_t* pattern, int phaseTop) {
  usePattern(pattern);
  rasterSetColour(0);
  const RasterClip clip = rasterGetClip();
  for (int y = std::max(clip.y1, y1); y <= std::min(clip.y2, y2); ++y) {
    // The phase is set for each row from its position in the whole shape, so the pattern runs on
    // across band edges. With phaseTop 100, band row 0 takes pattern row 100, not row 0. The
    // pattern is cleared on leaving, so a caller that still needs it must set it again.
    rasterSetPatternPhase(x1, y + phaseTop);
    rasterLine(x1, y, x2, y);
  }
  expandFillPattern(nullptr, 0, 0);
}

// Orders the corners first, because an object may be stored with its second corner left of or
// above the first and the band code needs positive sizes. drawLineHP uses objectDots instead, as a
// sloping line must keep its direction.
DotBox shapeBox(const LockedObject& o) {
  return objectDots(std::min(o.x1(), o.x2()), std::min(o.y1(), o.y2()), std::max(o.x1(), o.x2()),
                    std::max(o.y1(), o.y2()));
}

// ---- text ----

constexpr FrameTextCallbacks kFrameCallbacks{selectFontHP, drawCharHP, charWidthHP, true};

// Reads at most 48 characters and stops at a zero byte, so an unterminated field cannot run on. If
// the header cannot be locked the result is empty.
std::string headerText(std::size_t at) {
  std::string text;
  if (const auto* header = static_cast<const std::uint8_t*>(globalLock(getDocHeader()))) {
    const char* t = reinterpret_cast<const char*>(header + at);
    text.assign(t, strnlen(t, 48));
    globalUnlock(getDocHeader());
  }
  return text;
}

// ---- pictures ----

// The band's rows of a stretched picture land in the work bitmap.
void putImageIntoBand(int x, int y, const void* image, std::uint16_t mode, std::uint16_t colour) {
  blitBitmapClipped(x, y, static_cast<const std::uint8_t*>(image), mode, colour);
}

int drawScaledBitmapHP(const DotBox& box, Handle bitmap, std::uint16_t flags) {
  const bool opaque = (flags & kFlagOpaque) != 0;
  const int width = box.x2 - box.x1 + 1;
  const int height = box.y2 - box.y1 + 1;
  return drawInBands(box.x1, box.y1, width, height, opaque, [&](int bandTop) {
    const int rows = rasterGetClip().y2 + 1;
    // The picture is placed bandTop rows above the band, and only the rows that fall inside it are
    // asked for. With height 500 and a band of 244 rows at 256, rows 256 to 499 land on band rows
    // 0 to 243. The scaler delivers them through the image service that initHP replaced.
    scaleBitmapHandle(bitmap, width, height, 0, -bandTop, 0, opaque ? kScaleReplaceMode : 0, bandTop,
                      std::min(height - 1, bandTop + rows - 1));
  });
}

// Narrows the row reader's result to the type scaleBitmap's row callback returns.
std::uint16_t nextPictureRow(int row, std::uint8_t* buffer) { return static_cast<std::uint16_t>(nextTiffRow(row, buffer)); }

int drawTiffPicture(const LockedObject& o, const DotBox& box) {
  const std::string path(reinterpret_cast<const char*>(o.bytes + kObjPicturePath),
                         strnlen(reinterpret_cast<const char*>(o.bytes + kObjPicturePath), 80));
  // Bits 10 and 11 count quarter turns and bits 8 and 9 hold the mirroring: 0x0C00 is 270 degrees
  // with no mirroring.
  const int angle = ((o.flags() >> 10) & 3) * 90;
  int mirror = (o.flags() >> 8) & 3;
  const Handle preloaded = u16At(o.bytes, kObjData);
  TiffContext context;
  if (tiffOpen(path, &context) != 0) return reportTiffFailure(path, nullptr);
  tiffClose();
  // The target: the box, or for a cropped picture its uncropped size shifted by the crop offsets.
  DotBox target = box;
  if ((o.bytes[kObjFlagsByte] & kObjCropped) != 0) {
    // Moves back from the visible corner to where the whole picture would begin. With x1 = 1440
    // and an offset of 288 twips the picture starts at 1152, so at 300 dots per inch dx below is
    // -60 and the first 60 columns fall outside the box.
    const int fx1 = o.x1() - o.word(kObjCropOffsets);
    const int fy1 = o.y1() - o.word(kObjCropOffsets + 2);
    const int fx2 = fx1 + (o.word(kObjUncroppedBox + 4) - o.word(kObjUncroppedBox));
    const int fy2 = fy1 + (o.word(kObjUncroppedBox + 6) - o.word(kObjUncroppedBox + 2));
    target = objectDots(fx1, fy1, fx2, fy2);
  }
  if (tiffOpen(path, &context) != 0) return reportTiffFailure(path, nullptr);
  if (job().settings.landscape) {
    // Swaps the two mirror bits, as the page axes change places in landscape: 1 becomes 2, 2
    // becomes 1, and 0 and 3 stay as they are.
    mirror = ((mirror & 1) << 1) | ((mirror >> 1) & 1);
    if (preloaded != 0) std::swap(context.full.width, context.full.height);
  }
  const int imageWidth = static_cast<int>(context.full.width);
  const int imageHeight = static_cast<int>(context.full.height);
  // A quarter turn exchanges the sides: an 800 by 600 image at 90 degrees is read as 800 rows of
  // 600 pixels.
  const bool quarter = angle == 90 || angle == 270;
  const int sourceWidth = quarter ? imageHeight : imageWidth;   // W: output pixels per source row
  const int sourceHeight = quarter ? imageWidth : imageHeight;  // L
  beginTiffRows(angle, mirror, context, (sourceWidth + 7) / 8, sourceHeight, sourceWidth,
                (o.flags() & kFlagInverse) != 0 ? 1 : 0, preloaded);
  const bool opaque = (o.flags() & kFlagOpaque) != 0;
  const int targetWidth = target.x2 - target.x1 + 1;
  const int targetHeight = target.y2 - target.y1 + 1;
  const int width = box.x2 - box.x1 + 1;
  const int height = box.y2 - box.y1 + 1;
  const int dx = target.x1 - box.x1;
  const int dy = target.y1 - box.y1;
  bool readFailed = false;
  int rc = drawInBands(box.x1, box.y1, width, height, opaque, [&](int bandTop) {
    const int rows = rasterGetClip().y2 + 1;
    // The target rows that meet this band. With dy = -50, bandTop = 100 and 64 rows these are rows
    // 150 to 213, and the origin dy - bandTop = -150 puts row 150 on band row 0. A band the
    // picture does not reach stays white.
    const int first = std::max(0, bandTop - dy);
    const int last = std::min(targetHeight - 1, bandTop - dy + rows - 1);
    if (first > last || readFailed) return;
    // Cleared before each band, because the test after scaleBitmap would take an old status for a
    // stopped read. After a real one the remaining bands are sent without picture rows and the
    // failure is reported at the end.
    operationStatus = 0;
    scaleBitmap(sourceWidth, sourceHeight, targetWidth, targetHeight, dx, dy - bandTop, 0,
                opaque ? kScaleReplaceMode : 0, first, last, nextPictureRow);
    if (operationStatus == kStatusRowSourceStopped) readFailed = true;
  });
  tiffClose();
  endTiffRows();
  if (preloaded != 0) {
    // The preloaded data serves one drawing only. Zeroing the handle in the record keeps a later
    // user from reading or freeing it again.
    globalFree(preloaded);
    doc::putU16(o.bytes, kObjData, 0);
  }
  if (readFailed && rc == 0) rc = reportTiffFailure(path, &context);
  return rc;
}

// ---- the job's settings: the document, the driver and its resolution ----

PclJobSettings documentSettings() {
  PclJobSettings s;
  s.printerType = printerType();
  s.driverFlags = getDriverFlags();
  int resolutionIndex = 0;
  if (const auto* header = static_cast<const std::uint8_t*>(globalLock(getDocHeader()))) {
    s.pageWidth = i16At(header, kHdrPageWidth);
    s.pageHeight = i16At(header, kHdrPageHeight);
    s.cropMarks = (header[kHdrCropMarks] & 1) != 0;
    s.landscape = i16At(header, kHdrOrientation) != 0;
    resolutionIndex = i16At(header, kHdrResolutionChoice);
    globalUnlock(getDocHeader());
  }
  int xres = 0, yres = 0, xspot = 0, yspot = 0;
  // The resolution keeps its default when the driver call fails or reports no positive value.
  // Without a readable header, index 0 is asked for.
  if (getDriverResolution(xres, yres, xspot, yspot, resolutionIndex) == 0 && xres > 0) s.resolution = xres;
  return s;
}

}  // namespace

// ---- hooks ----

int initHP() {
  buildDocumentCharacterSet();
  const PclJobSettings settings = documentSettings();
  // Has to come before the rest of the job: the hooks read the printer type, resolution and page
  // offsets through job().
  setPclPageOffsets(settings);
  gWork.assign(kWorkBitmapBytes, 0xFF);
  ProgramServices services = programServices();
  // Saved once only. A second initHP without an endHP would otherwise save the already replaced
  // routine as the original, and endHP could not restore the real one.
  if (!gServicesSaved) {
    gSavedServices = services;
    gServicesSaved = true;
  }
  services.putMonoImage = putImageIntoBand;
  setProgramServices(services);
  setSoftFontLandscape(settings.landscape);
  ifSetRotation(settings.landscape ? 0 : 0x10000, settings.landscape ? 0x10000 : 0);
  fontSetSpot(300, 300, 300, 300);
  fontSetResolution(300, 300);
  fontSelect(10, 20, 0, nullptr);
  return writeJobStartHP();
}

int endHP() {
  gWork.clear();
  gWork.shrink_to_fit();
  if (gServicesSaved) {
    setProgramServices(gSavedServices);
    gServicesSaved = false;
  }
  return writeJobEndHP();
}

int pagebeginHP() {
  resetPclTextPage();
  pclJob().pass = 0;
  selectPrintFont(-1, 0, -1, nullptr);
  if (!job().cropPage) return 0;
  // Crop marks and labels: added line objects and two labels around the page.
  const int w = job().settings.pageWidth;
  const int h = job().settings.pageHeight;
  // Eight marks, two at each corner, 360 twips long and ending 360 twips from the page edge. The
  // last twip on the page is w - 1, hence w + 359 on the right: for a width of 12240 the mark runs
  // from 12599 to 12959.
  struct Line {
    int x1, y1, x2, y2;
  } const lines[] = {{-720, 0, -360, 0},         {0, -720, 0, -360},         {w + 359, 0, w + 719, 0},
                     {w - 1, -720, w - 1, -360}, {-720, h - 1, -360, h - 1}, {0, h + 359, 0, h + 719},
                     {w + 359, h - 1, w + 719, h - 1}, {w - 1, h + 359, w - 1, h + 719}};
  for (const Line& l : lines) {
    if (addCropLine(l.x1, l.y1, l.x2, l.y2, w) != 0) return 1;
  }
  // Labels are added as page objects with their centre in x; drawPageTextHP knows them by these
  // names and takes the text from the document header.
  if (addLabelObject(w / 2, -60, "COPYRIGHT") != 0) return 1;
  return addLabelObject(w / 2, h + 240, "TITLE");
}

int bandstartHP() { return 0; }

int bandendHP() {
  // Fonts go out once a page, when the first pass ends. In HP-GL/2 mode the printer would not read
  // them as PCL, so that mode is left first.
  ++pclJob().pass;
  if (pclJob().pass == 1) {
    if (gl2()) {
      if (int rc = enterPclMode()) return rc;
    }
    if (int rc = downloadSoftFontsHP(isLastPage() != 0)) return rc;
  }
  forgetPclFont();
  return 0;
}

int pageendHP() {
  fontClear();
  int copies = getCopyCount();
  // A copy count of 0 (a byte that wrapped) would ask the printer for no page at all.
  if (copies < 1) copies = 1;
  // The result is held back so that the text state is reset even when writing the page end fails.
  const int rc = writePageEndHP(copies);
  resetPclTextPage();
  return rc;
}

// ---- objects ----

int drawPageTextHP(Handle object) {
  const bool writing = job().pass >= 1;
  if (gl2() && writing) {
    // Shapes set the value 1, so going back to 0 here also returns the printer to PCL mode, which
    // the text needs.
    if (int rc = setSourceTransparency(0)) return rc;
  }
  std::string name;
  int x = 0, y = 0;
  {
    const LockedObject o(object);
    if (o.bytes == nullptr) return 1;
    name.assign(reinterpret_cast<const char*>(o.bytes + kObjName), strnlen(reinterpret_cast<const char*>(o.bytes + kObjName), kObjNameSize));
    x = o.x1();
    y = o.y1();
  }
  if (name == "COPYRIGHT" || name == "TITLE") {
    // Crop labels: the title above the page, the copyright below it, centred on the label's x.
    drawCharHP(-1, -1, 0);
    const std::string text = headerText(name == "COPYRIGHT" ? kHdrCropText2 : kHdrCropText1);
    FontMetrics metrics{};
    int rc = selectFontHP(kDefaultTypeface, 12, 0, &metrics);
    int width = 0;
    for (unsigned char c : text) width += charWidthHP(c);
    // Half the measured width is taken off the centre: a label 1000 wide around x = 6120 starts at
    // 5620. The font must already be selected when the widths are added up.
    if (rc == 0) rc = ssTextDraw(kDefaultTypeface, 0, 0, text.c_str(), x - width / 2, y, selectFontHP, drawCharHP, charWidthHP);
    if (const int closed = drawCharHP(-1, -1, 1); rc == 0) rc = closed;
    if (writing) markDone(object);
    return rc;
  }
  auto* record = static_cast<std::uint8_t*>(globalLock(object));
  if (record == nullptr) return 1;
  drawCharHP(-1, -1, 0);
  std::int16_t box[4] = {};
  const char* text = "";
  int font = 0, size = 0;
  std::uint16_t style = 0;
  FontMetrics metrics{};
  int rc = 0;
  if (record[kObjType] == static_cast<std::uint8_t>(ObjectType::PageNumber)) {
    const PageNumberFont number = pageNumberFont();
    font = number.font;
    size = number.size;
    style = number.style;
    text = measureCentredPageNumber(record, box, x, y);
    rc = selectFontHP(font, size, style, &metrics);
  } else {
    text = measureHeaderFooter(box, object);
    if (const std::uint8_t* entry = getHeaderFooterText(object)) {
      font = i16At(entry, kEntryFont);
      size = i16At(entry, kEntryPointSize);
      style = u16At(entry, kEntryFlags);
    }
    rc = selectFontHP(font, size, style, &metrics);
  }
  globalUnlock(object);
  const std::string copy = text;
  // The object's y is the top of the text, so the ascent is added to reach the baseline.
  if (rc == 0) rc = ssTextDraw(font, 0, style, copy.c_str(), x, y + metrics.ascent, selectFontHP, drawCharHP, charWidthHP);
  if (const int closed = drawCharHP(-1, -1, 1); rc == 0) rc = closed;
  // In pass 0 the object stays open, so that it can be drawn again in pass 1, after the fonts have
  // been sent.
  if (writing) markDone(object);
  return rc;
}

int drawLineHP(Handle object) {
  const LockedObject o(object);
  if (o.bytes == nullptr) return 1;
  int rc = 0;
  if (gl2()) {
    rc = setSourceTransparency(1);
    // A line with no outline pattern draws nothing but is still marked done below. On the raster
    // path the same holds for a line that is not black.
    if (rc == 0 && o.outline() != kNoOutline) rc = gl2DrawLine(o.lineWidth(), o.colour(), o.x1(), o.y1(), o.x2(), o.y2());
  } else if (o.colour() == 0 && o.outline() != kNoOutline) {
    const DotBox a = objectDots(o.x1(), o.y1(), o.x2(), o.y2());
    const int t = penThickness(o.lineWidth());
    int width = std::abs(a.x2 - a.x1) + 1;
    int height = std::abs(a.y2 - a.y1) + 1;
    const bool horizontal = a.y1 == a.y2;
    const bool vertical = a.x1 == a.x2;
    // Thickness is added below a horizontal line and to the right of a vertical one. At 300 dots
    // per inch a 720 twip horizontal line of width 4 takes an area of 151 by 16 dots. When both
    // ends meet, the horizontal case wins.
    if (horizontal) height += t;
    if (vertical && !horizontal) width += t;
    const int left = std::min(a.x1, a.x2);
    const int top = std::min(a.y1, a.y2);
    rc = drawInBands(left, top, width, height, false, [&](int bandTop) {
      rasterSetColour(0);
      if (horizontal) {
        solidBox(0, -bandTop, width - 1, t - 1 - bandTop, 0);
      } else if (vertical) {
        solidBox(0, -bandTop, t - 1, height - 1 - bandTop, 0);
      } else {
        rasterSetPen(t, t);
        rasterLine(a.x1 - left, a.y1 - top - bandTop, a.x2 - left, a.y2 - top - bandTop);
        rasterSetPen(1, 1);
      }
    }, height);
  }
  if (rc == 0) markDone(object);
  return rc;
}

int drawRectHP(Handle object) {
  const LockedObject o(object);
  if (o.bytes == nullptr) return 1;
  const int pass = job().pass;
  int rc = 0;
  // The vector box is drawn in pass 0 only, while its text is drawn in both passes. The object
  // therefore stays open until pass 1 even when it has no text.
  if (gl2() && pass == 0) {
    rc = setSourceTransparency(1);
    if (rc == 0 && !(o.outline() == kNoOutline && !o.filled())) {
      rc = gl2DrawRect(o.pattern(), o.lineWidth(), o.colour(), o.x1(), o.y1(), o.x2(), o.y2(), o.outline());
    }
    if (rc != 0) return rc;
  }
  const std::uint16_t frameId = u16At(o.bytes, kObjFrameId);
  const bool hasText = frameId != 0 && frameHasText(frameId) != 0;
  if (hasText) {
    if (gl2()) {
      if (int rc2 = setSourceTransparency(0)) return rc2;
    }
    composeThroughFrame(frameId);
    drawCharHP(-1, -1, 0);
    rc = drawFrameText(frameId, kFrameCallbacks);
    if (const int closed = drawCharHP(-1, -1, 1); rc == 0) rc = closed;
    // The raster box waits for pass 1 when there is text, since it is drawn after the text;
    // returning here without marking keeps the object open for that.
    if (pass == 0) return rc;
  }
  if (gl2()) {
    if (pass >= 1 && rc == 0) markDone(object);
    return rc;
  }
  // Here the box is drawn: in pass 0 without text, in pass 1 after its text.
  if (!o.filled() && (o.colour() != 0 || o.outline() == kNoOutline)) {
    markDone(object);
    return 0;
  }
  // Rules can stand in only for a plain black frame on a portrait page, when the driver allows it
  // and the position fits; other boxes go out as raster.
  const bool useRules = !o.filled() && o.colour() == 0 && (job().settings.driverFlags & kDriverDrawsRules) != 0 &&
                        !job().settings.landscape && rulesFit(o.x1(), o.y1());
  if (useRules) {
    rc = sendRectangleRulesHP(o.x1(), o.y1(), o.x2(), o.y2(), o.lineWidth());
  } else {
    const DotBox a = shapeBox(o);
    debugPrintf("drawRectHP: %d %d %d %d %d %d %d %d", o.x1(), o.y1(), o.x2(), o.y2(), a.x1, a.y1, a.x2, a.y2);
    const int width = a.x2 - a.x1 + 1;
    const int height = a.y2 - a.y1 + 1;
    const int t = penThickness(o.lineWidth());
    const int colour = o.colour() == 0 ? 0 : 1;
    rc = drawInBands(a.x1, a.y1, width, height, false, [&](int bandTop) {
      // The fill goes first so that the four edges cover its border. Edges are given for the whole
      // box and cut to the band: with height 300, thickness 15 and a band at 256, the bottom edge
      // falls on band rows 29 to 43.
      if (o.filled()) patternBox(0, -bandTop, width - 1, height - 1 - bandTop, o.pattern(), bandTop);
      if (o.outline() == kNoOutline) return;
      solidBox(0, -bandTop, width - 1, t - 1 - bandTop, colour);
      solidBox(0, height - t - bandTop, width - 1, height - 1 - bandTop, colour);
      solidBox(0, -bandTop, t - 1, height - 1 - bandTop, colour);
      solidBox(width - t, -bandTop, width - 1, height - 1 - bandTop, colour);
    });
  }
  if (rc == 0) markDone(object);
  return rc;
}

int drawRRectHP(Handle object) {
  const LockedObject o(object);
  if (o.bytes == nullptr) return 1;
  int rc = 0;
  if (gl2()) {
    rc = setSourceTransparency(1);
    if (rc == 0 && !(o.outline() == kNoOutline && !o.filled())) {
      rc = gl2DrawRoundRect(o.pattern(), o.lineWidth(), o.colour(), o.x1(), o.y1(), o.x2(), o.y2(), o.outline());
    }
  } else if (o.filled() || o.colour() == 0) {
    const DotBox a = shapeBox(o);
    const int width = a.x2 - a.x1 + 1;
    const int height = a.y2 - a.y1 + 1;
    // The radius is 150 twips, 31 dots at 300 dots per inch, cut to half the shorter side so that
    // opposite corners do not overlap. A box 41 dots wide gets at most 20.
    const int r = std::max(1, std::min({dots(kRoundRadiusTwips), (width - 1) / 2, (height - 1) / 2}));
    const int colour = o.colour() == 0 ? 0 : 1;
    rc = drawInBands(a.x1, a.y1, width, height, false, [&](int bandTop) {
      const int x1 = 0, y1 = -bandTop, x2 = width - 1, y2 = height - 1 - bandTop;
      const int pageTop = a.y1 + bandTop;
      // The corners: boxes of 2r with start and end points on their axes.
      struct Corner {
        int bx1, by1, bx2, by2, sx, sy, ex, ey;
      } const corners[] = {
          {x1, y1, x1 + 2 * r, y1 + 2 * r, x1 + r, y1, x1, y1 + r},
          {x2 - 2 * r, y1, x2, y1 + 2 * r, x2, y1 + r, x2 - r, y1},
          {x2 - 2 * r, y2 - 2 * r, x2, y2, x2 - r, y2, x2, y2 - r},
          {x1, y2 - 2 * r, x1 + 2 * r, y2, x1, y2 - r, x1 + r, y2},
      };
      if (o.filled()) {
        // The corners must be filled before the boxes, because patternBox clears the pattern on
        // leaving. All the pieces take their phase from pageTop, so the pattern meets without a
        // seam.
        usePattern(o.pattern());
        rasterSetColour(0);
        for (const Corner& c : corners) rasterArc(kRasterFill, c.bx1, c.by1, c.bx2, c.by2, c.sx, c.sy, c.ex, c.ey, pageTop);
        patternBox(x1 + r, y1, x2 - r, y2, o.pattern(), pageTop);
        patternBox(x1, y1 + r, x1 + r, y2 - r, o.pattern(), pageTop);
        patternBox(x2 - r, y1 + r, x2, y2 - r, o.pattern(), pageTop);
      }
      // Needed when there is no fill too, as nothing above has then cleared a pattern left by
      // another shape.
      expandFillPattern(nullptr, 0, 0);
      rasterSetColour(colour);
      for (const Corner& c : corners) rasterArc(2, c.bx1, c.by1, c.bx2, c.by2, c.sx, c.sy, c.ex, c.ey, pageTop);
      rasterLine(x1 + r, y1, x2 - r, y1);
      rasterLine(x1 + r, y2, x2 - r, y2);
      rasterLine(x1, y1 + r, x1, y2 - r);
      rasterLine(x2, y1 + r, x2, y2 - r);
    });
  }
  if (rc == 0) markDone(object);
  return rc;
}

int drawEllipseHP(Handle object) {
  const LockedObject o(object);
  if (o.bytes == nullptr) return 1;
  int rc = 0;
  if (gl2()) {
    rc = setSourceTransparency(1);
    if (rc == 0 && !(o.outline() == kNoOutline && !o.filled())) {
      rc = gl2DrawEllipse(o.pattern(), o.lineWidth(), o.colour(), o.x1(), o.y1(), o.x2(), o.y2());
    }
  } else if (o.filled() || o.colour() == 0) {
    const DotBox a = shapeBox(o);
    const int width = a.x2 - a.x1 + 1;
    const int height = a.y2 - a.y1 + 1;
    const int colour = o.colour() == 0 ? 0 : 1;
    rc = drawInBands(a.x1, a.y1, width, height, false, [&](int bandTop) {
      const int pageTop = a.y1 + bandTop;
      if (o.filled()) {
        usePattern(o.pattern());
        rasterSetColour(0);
        // The ellipse is given whole, shifted up by bandTop, and the page row keeps the pattern in
        // step from one band to the next.
        rasterEllipse(kRasterFill, 0, -bandTop, width - 1, height - 1 - bandTop, pageTop);
        expandFillPattern(nullptr, 0, 0);
      }
      // The outline is drawn whatever the line pattern, as the vector path draws it.
      rasterSetColour(colour);
      rasterEllipse(2, 0, -bandTop, width - 1, height - 1 - bandTop, pageTop);
    });
  }
  if (rc == 0) markDone(object);
  return rc;
}

int drawArcHP(Handle object) {
  markDone(object);
  return 0;
}

int drawBitmapHP(Handle object) {
  int rc = 0;
  {
    const LockedObject o(object);
    if (o.bytes == nullptr) return 1;
    // Pictures are sent in pass 0 alone; in a later pass the object is simply marked done. The
    // inner scope ends the lock before that.
    if (job().pass == 0) rc = drawScaledBitmapHP(shapeBox(o), u16At(o.bytes, kObjData), o.flags());
  }
  if (rc == 0) markDone(object);
  return rc;
}

int drawPictureHP(Handle object) {
  int rc = 0;
  {
    const LockedObject o(object);
    if (o.bytes == nullptr) return 1;
    if (job().pass == 0) {
      const DotBox box = shapeBox(o);
      int tolerance[2];
      getScaleTolerance(&tolerance[0], &tolerance[1]);
      // The tolerance is shared with other users of the scaler, so it is changed for this picture
      // only and restored before the result is looked at, whether or not drawing failed.
      setScaleTolerance(5, 5);
      switch (u16At(o.bytes, kObjPictureKind)) {
        case kPictureKindTiff:
        case kPictureKindTextArt: rc = drawTiffPicture(o, box); break;
        case kPictureKindBitmap: rc = drawScaledBitmapHP(box, u16At(o.bytes, kObjData), o.flags()); break;
        default: break;  // an EPS picture cannot be printed here
      }
      setScaleTolerance(tolerance[0], tolerance[1]);
    }
  }
  if (rc == 0) markDone(object);
  return rc;
}

const PrintBackend& pclBackend() {
  // The entries are matched to PrintBackend by position. The drawing hooks share one signature, so
  // two of them in the wrong order would still compile.
  static constexpr PrintBackend backend{drawPageTextHP, drawLineHP,   drawRectHP,    drawRRectHP, drawEllipseHP,
                                        drawArcHP,      drawBitmapHP, drawPictureHP, initHP,      endHP,
                                        pagebeginHP,    pageendHP,    bandendHP,     bandstartHP};
  return backend;
}

namespace {

void showActivity(const char* text) { showPrintStatus(4, text); }
// The second call is made only when a key is waiting, so an idle keyboard costs one test per band.
int stopRequested() { return prtKeyWaiting() && checkStopRequest() != 0 ? 1 : 0; }

}  // namespace

void registerPclBackend() {
  // Only the argument order differs: the PCL writer passes data then size, and sendBytes takes
  // size then data.
  setPclWriter([](const std::uint8_t* data, std::size_t size) { return sendBytes(size, data); });
  setPclProgress({stepBusyIndicator, showActivity, stopRequested});
  registerPrintBackend(BackendFamily::Pcl, &pclBackend());
}
