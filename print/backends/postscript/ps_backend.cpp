// Job, pages, shapes and pictures of the PostScript back end.
#include "print/backends/postscript/ps_backend.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/tiff_reader.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "foundation/debug/debug.h"
#include "foundation/resources/resource_file.h"
#include "platform/dos/files.h"
#include "print/backends/postscript/frame_lines.h"
#include "print/backends/postscript/ps_format.h"
#include "print/backends/postscript/ps_state.h"
#include "print/dispatch/dispatch.h"
#include "print/helpers/helpers.h"
#include "print/loop/page_loop.h"
#include "print/ports/byte_sink.h"
#include "print/resources/prt_resources.h"
#include "print/status/status_box.h"

using doc::i16At;
using doc::u16At;

namespace {

constexpr int kLetterWidth = 12240;
constexpr int kLetterHeight = 15840;
constexpr const char* kPrologFile = "POSTSCRP.INI";
constexpr std::uint16_t kNoOutline = 0xAAAA;
constexpr std::size_t kObjCropOffsets = 128;  // type 11: x and y crop offsets
constexpr std::size_t kObjUncroppedBox = 136;  // type 11: the box before cropping
constexpr std::size_t kObjArcPoints = 46;      // type 6: start x, y and end x, y
constexpr std::uint8_t kObjCropped = 0x40;
constexpr std::uint16_t kFlagOpaque = 0x0001;
constexpr std::uint16_t kFlagInverse = 0x0004;
constexpr std::uint16_t kPictureKindEps = 7;
constexpr std::uint16_t kPictureKindBitmap = 8;

ps::PageState gPage;
// The font layer was prepared for 300-dpi output in this job: later pages find it as the first left it
// (the page end clears the width cache), so the scaler is not started again for each page.
bool gFontLayerReady = false;

const FrameTextCallbacks kTextCallbacks{selectFontPS, drawCharPS, charWidthPS, false};

// Reads a page object's fields while it is locked; every operation locks and unlocks its object.
struct LockedObject {
  Handle handle;
  std::uint8_t* bytes;
  explicit LockedObject(Handle h) : handle(h), bytes(static_cast<std::uint8_t*>(globalLock(h))) {}
  ~LockedObject() {
    if (bytes) globalUnlock(handle);
  }
  LockedObject(const LockedObject&) = delete;
  LockedObject& operator=(const LockedObject&) = delete;
  int word(std::size_t at) const { return i16At(bytes, at); }
  int signedByte(std::size_t at) const { return static_cast<std::int8_t>(bytes[at]); }
  int x1() const { return word(kObjBox); }
  int y1() const { return word(kObjBox + 2); }
  int x2() const { return word(kObjBox + 4); }
  int y2() const { return word(kObjBox + 6); }
  std::string box() const {
    return std::to_string(x1()) + " " + std::to_string(y1()) + " " + std::to_string(x2()) + " " +
           std::to_string(y2());
  }
  bool filled() const { return bytes[kObjFill] != 0; }
  int outlineFlag() const { return u16At(bytes, kObjLineStyle) != kNoOutline ? 1 : 0; }
  // The fill pattern and a blank when the object is filled.
  std::string pattern() const {
    std::string out;
    if (filled()) appendPsPattern(out, bytes + kObjPattern);
    return out;
  }
  // The turn code of a picture: 90, 180, 270 by the quarter turns, else 450 / 540 for the mirrors.
  int turnCode() const {
    const std::uint16_t flags = u16At(bytes, kObjFlags);
    if (const int quarters = (flags >> 10) & 3; quarters != 0) return quarters * 90;
    if ((flags >> 8) & 3) return (flags & 0x0100) ? 450 : 540;
    return 0;
  }
  int opaque() const { return (u16At(bytes, kObjFlags) & kFlagOpaque) ? 1 : 0; }
};

int fail(Handle object, int code) {
  ps::finishObject(object);
  return code;
}

// Copies POSTSCRP.INI from the program folder to the sink.
int sendPrologFile() {
  char path[kPathSize];
  makeProgramFilePath(path, kPrologFile);
  int file = -1;
  if (dos::openFile(path, dos::OpenMode::Read, file) != dos::kNoError) {
    prtShowMessage("Unable to read file POSTSCRP.INI");
    return 1;
  }
  std::vector<std::uint8_t> buffer(16384);
  std::size_t sinceStep = 0;
  for (;;) {
    std::size_t count = 0;
    if (dos::readFile(file, buffer, count) != dos::kNoError) {
      prtShowMessage("Unable to read file POSTSCRP.INI");
      dos::closeFile(file);
      return 1;
    }
    if (count == 0) break;
    if (const int rc = sendBytes(count, buffer.data()); rc != 0) {
      dos::closeFile(file);
      return rc;
    }
    for (sinceStep += count; sinceStep >= 1000; sinceStep -= 1000) stepBusyIndicator();
  }
  dos::closeFile(file);
  return 0;
}

// The body of resource 201 without its 2-byte head and closing NUL.
int sendPrologResource() {
  std::uint16_t length = 0;
  int error = 0;
  const Handle resource = getResource(prtres::kPostScriptProlog.id, nullptr, &length, &error);
  if (resource == 0) return 1;
  int rc = 1;
  if (const auto* body = static_cast<const std::uint8_t*>(globalLock(resource))) {
    rc = length > 3 ? sendBytes(length - 3u, body + 2) : 0;
    globalUnlock(resource);
  }
  globalFree(resource);
  return rc;
}

// Writes the rows of a picture in hexadecimal; `rows` yields row n into the buffer, false on failure.
template <typename RowSource>
int sendPictureRows(int height, std::span<std::uint8_t> row, RowSource rows) {
  std::string out;
  int column = 0;
  for (int n = 0; n < height; ++n) {
    const bool ok = rows(n, row);
    if (!ok && n != height - 1) {
      if (!out.empty()) sendBytes(out.size(), reinterpret_cast<const std::uint8_t*>(out.data()));
      return 1;
    }
    appendHexData(out, row, column);
    if (out.size() >= 32768) {
      if (const int rc = ps::send(out); rc != 0) return rc;
      out.clear();
    }
  }
  out += "\r\n";
  return ps::send(out);
}

// A bitmap in a handle: the putimage line with the object's box as both boxes, then its rows.
int sendBitmap(const LockedObject& o, Handle bitmap) {
  const auto* bits = static_cast<const std::uint8_t*>(globalLock(bitmap));
  if (bits == nullptr) return 1;
  const int w = bitmapWidth(bits), h = bitmapHeight(bits), r = bitmapRowBytes(w);
  // A header that claims more rows than the block holds is refused rather than read past its end.
  if (w <= 0 || h <= 0 || kBitmapHeaderSize + static_cast<std::uint32_t>(r) * h > globalSize(bitmap)) {
    globalUnlock(bitmap);
    return w == 0 || h == 0 ? 0 : 1;
  }
  int rc = ps::send(o.box() + " " + o.box() + " " + std::to_string(w) + " " + std::to_string(h) + " " +
                    std::to_string(r) + " " + std::to_string(o.opaque()) + " 0 putimage\r\n");
  if (rc == 0) {
    std::vector<std::uint8_t> row(r);
    rc = sendPictureRows(h, row, [&](int n, std::span<std::uint8_t> out) {
      std::memcpy(out.data(), bits + kBitmapHeaderSize + static_cast<std::size_t>(n) * r, r);
      return true;
    });
  }
  globalUnlock(bitmap);
  return rc;
}

// A TIFF or text-art picture: the putimage line with the full box (before cropping) and the object's
// box, then the file's rows as they are, inverted where the photometric reading or the inverse bit
// asks; the prolog turns and mirrors them.
int sendTiffPicture(const LockedObject& o) {
  const std::string path(reinterpret_cast<const char*>(o.bytes + kObjPicturePath),
                         strnlen(reinterpret_cast<const char*>(o.bytes + kObjPicturePath), 80));
  TiffContext context;
  if (tiffOpen(path, &context) != 0) return 1;
  const std::int32_t width = context.full.width, height = context.full.height;
  if (width <= 0) {
    tiffClose();
    return 0;
  }
  const int r = static_cast<int>((width + 7) / 8);

  int fx1 = o.x1(), fy1 = o.y1(), fx2 = o.x2(), fy2 = o.y2();
  if (o.bytes[kObjFlagsByte] & kObjCropped) {
    fx1 = o.x1() - o.word(kObjCropOffsets);
    fy1 = o.y1() - o.word(kObjCropOffsets + 2);
    fx2 = fx1 + (o.word(kObjUncroppedBox + 4) - o.word(kObjUncroppedBox));
    fy2 = fy1 + (o.word(kObjUncroppedBox + 6) - o.word(kObjUncroppedBox + 2));
  }
  int rc = ps::send(std::to_string(fx1) + " " + std::to_string(fy1) + " " + std::to_string(fx2) + " " +
                    std::to_string(fy2) + " " + o.box() + " " + std::to_string(width) + " " + std::to_string(height) +
                    " " + std::to_string(r) + " " + std::to_string(o.opaque()) + " " + std::to_string(o.turnCode()) +
                    " putimage\r\n");
  if (rc == 0) {
    const int invertToggle = (u16At(o.bytes, kObjFlags) & kFlagInverse) ? 1 : 0;
    beginTiffRows(0, 0, context, r, height, width, invertToggle, 0);
    std::vector<std::uint8_t> row(kBitmapHeaderSize + static_cast<std::size_t>(r));
    bool rowsFailed = false;
    rc = sendPictureRows(height, std::span(row).subspan(kBitmapHeaderSize), [&](int n, std::span<std::uint8_t>) {
      rowsFailed = nextTiffRow(n, row.data()) != 0;
      return !rowsFailed;
    });
    endTiffRows();
    // A picture whose rows cannot be had fails with the reason, as on the other printers.
    if (rc != 0 && rowsFailed) prtShowMessage("Out of memory reading TIFF file.");
  }
  tiffClose();
  return rc;
}

// Where the PostScript section of an EPS file lies: after a DOS binary header, the part it names; else
// the whole file. False when the file is not EPS: its section must begin with "%!" (after any control or
// high bytes, which are never sent), so that a picture path naming any other file copies nothing of it.
bool findEpsSection(int file, std::uint32_t& offset, std::uint32_t& length) {
  std::uint8_t head[12] = {};
  std::size_t got = 0;
  offset = 0;
  length = 0xFFFFFFFF;
  if (dos::readFile(file, head, got) != dos::kNoError) return false;
  if (got == sizeof head && head[0] == 0xC5 && head[1] == 0xD0 && head[2] == 0xD3 && head[3] == 0xC6) {
    offset = doc::u32At(head, 4);
    length = doc::u32At(head, 8);
  }
  std::uint32_t position = 0;
  std::uint8_t start[64] = {};
  if (dos::seekFile(file, static_cast<std::int32_t>(offset), dos::SeekOrigin::Start, position) != dos::kNoError ||
      dos::readFile(file, start, got) != dos::kNoError)
    return false;
  std::size_t at = 0;
  while (at < got && (start[at] < 0x20 || start[at] > 0x7E)) ++at;
  if (at + 2 > got || start[at] != '%' || start[at + 1] != '!') return false;
  return dos::seekFile(file, static_cast<std::int32_t>(offset), dos::SeekOrigin::Start, position) == dos::kNoError;
}

// An EPS picture: the epsdraw line, the PostScript section with only its text bytes, epsend.
int sendEpsPicture(const LockedObject& o) {
  const char* path = reinterpret_cast<const char*>(o.bytes + kObjPicturePath);
  int file = -1;
  if (dos::openFile(std::string_view(path, strnlen(path, 80)), dos::OpenMode::Read, file) != dos::kNoError) return 1;
  std::uint32_t offset = 0, length = 0;
  if (!findEpsSection(file, offset, length)) {
    debugPrintf("sendEpsPicture: EXCEPTION - \"%.80s\" is not an EPS file", path);
    dos::closeFile(file);
    return 1;
  }
  // An unclipped picture fills its own box; the stored uncropped box is only meaningful for a cropped
  // one (it may be empty or out of date otherwise).
  std::string full = o.box();
  if (o.bytes[kObjFlagsByte] & kObjCropped)
    full = std::to_string(o.word(kObjUncroppedBox)) + " " + std::to_string(o.word(kObjUncroppedBox + 2)) + " " +
           std::to_string(o.word(kObjUncroppedBox + 4)) + " " + std::to_string(o.word(kObjUncroppedBox + 6));
  if (const int rc = ps::send(o.box() + " " + full + " " + std::to_string(o.turnCode()) + " epsdraw\r\n"); rc != 0) {
    dos::closeFile(file);
    return rc;
  }
  std::vector<std::uint8_t> buffer(16384), kept;
  kept.reserve(buffer.size());
  int rc = 0;
  // A section that ends early (the file is shorter than its header says) ends where the file ends.
  while (length > 0) {
    std::size_t count = 0;
    const std::size_t want = length < buffer.size() ? length : buffer.size();
    if (dos::readFile(file, std::span(buffer.data(), want), count) != dos::kNoError) {
      rc = 1;
      break;
    }
    if (count == 0) break;
    length -= static_cast<std::uint32_t>(count);
    kept.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t b = buffer[i];
      if ((b >= 0x20 && b <= 0x7E) || (b >= 9 && b <= 13)) kept.push_back(b);
    }
    if (!kept.empty() && (rc = sendBytes(kept.size(), kept.data())) != 0) break;
  }
  dos::closeFile(file);
  if (rc != 0) return rc;
  return ps::sendText("epsend\r\n");
}

}  // namespace

namespace ps {

PageState& page() { return gPage; }

int send(const std::string& text) {
  return sendBytes(text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
}
int sendText(const char* text) { return sendString(text); }

void finishObject(Handle object) {
  markObjectDone(object);
  setObjectPercent(100, 100);
}

}  // namespace ps

int initPS() {
  gFontLayerReady = false;
  if (const int rc = sendByte(4); rc != 0) return rc;
  showPrintStatus(3, "Uploading POSTSCRP.INI");
  if (const int rc = sendPrologFile(); rc != 0) return rc;
  if (const int rc = sendPrologResource(); rc != 0) return rc;
  showPrintStatus(3, nullptr);
  return ps::sendText("PSp\r\n");
}

int endPS() { return ps::sendText("PSe\r\n"); }

int pagebeginPS() {
  int width = 0, height = 0, landscape = 0, cropFlag = 0;
  std::string copyright, title;
  if (const auto* header = static_cast<const std::uint8_t*>(globalLock(getDocHeader()))) {
    width = i16At(header, kHdrPageWidth);
    height = i16At(header, kHdrPageHeight);
    cropFlag = header[kHdrCropMarks];
    landscape = i16At(header, kHdrOrientation);
    const auto text = [&](std::size_t at) {
      const char* t = reinterpret_cast<const char*>(header + at);
      std::string out;
      appendPsStringBody(out, std::string_view(t, strnlen(t, 48)));
      return out;
    };
    copyright = text(kHdrCropText1);
    title = text(kHdrCropText2);
    globalUnlock(getDocHeader());
  }
  gPage = {};
  gPage.cropPage = width < kLetterWidth && height < kLetterHeight && cropFlag != 0;
  gPage.pageWidth = width;
  const int sheetWidth = gPage.cropPage ? kLetterWidth : width;
  const int sheetHeight = gPage.cropPage ? kLetterHeight : height;
  int rc = sendPrintf("%d %d %d %d %d initKardo\r\n", width, height, sheetWidth, sheetHeight, landscape);
  if (rc == 0 && gPage.cropPage) {
    const std::string date = dateText(psNow());
    rc = sendPrintf("%d %d drawCrops\r\n", width, height);
    if (rc == 0) rc = ps::send("(" + date + ") (" + copyright + ") " + std::to_string(width) + " " +
                               std::to_string(height) + " drawCR\r\n");
    if (rc == 0) rc = ps::send("(" + date + ") (" + title + ") " + std::to_string(width) + " drawTitle\r\n");
  }
  if (rc != 0) return rc;
  ps::resetPageText();
  if (!gFontLayerReady || !fontPrintMode()) {
    fontSetSpot(300, 300, 300, 300);
    fontSelect(10, 20, 0, nullptr);
    fontSetResolution(300, 300);
    gFontLayerReady = true;
  }
  return selectPrintFont(-1, 0, -1, nullptr);
}

int pageendPS() {
  fontClear();
  // A copy count of 0 (a byte that wrapped) would print nothing and still report the page printed.
  const int copies = getCopyCount() > 0 ? getCopyCount() : 1;
  debugPrintf("pageendPS: dispNumCopies = %d", copies);
  return sendPrintf("/#copies %d def\r\nshowpage\r\n", copies);
}

int bandstartPS() { return 0; }

int bandendPS() {
  ++gPage.pass;
  if (gPage.pass != 1) return 0;
  ps::completeFontTable();
  return 0;
}

int drawLinePS(Handle object) {
  if (gPage.pass == 0) return 0;
  const LockedObject o(object);
  if (!o.bytes) return 1;
  const int rc = sendPrintf("%d %d %d %d %d %d line\r\n", o.signedByte(kObjLineWidth), o.signedByte(kObjColour),
                            o.x1(), o.y1(), o.x2(), o.y2());
  ps::finishObject(object);
  return rc;
}

int drawRectPS(Handle object) {
  const LockedObject o(object);
  if (!o.bytes) return 1;
  int rc = 0;
  if (gPage.pass >= 1 && !(o.outlineFlag() == 0 && !o.filled())) {
    rc = ps::send(std::to_string(o.outlineFlag()) + " " + o.pattern() + " " + std::to_string(o.filled() ? 1 : 0) + " " +
                  std::to_string(o.signedByte(kObjLineWidth)) + " " + std::to_string(o.signedByte(kObjColour)) + " " +
                  o.box() + " rect\r\n");
  }
  const std::uint16_t frameId = u16At(o.bytes, kObjFrameId);
  if (rc == 0 && frameId != 0 && frameHasText(frameId) != 0) {
    composeThroughFrame(frameId);
    if (gPage.pass >= 1) rc = ps::sendText("cfix\r\n");
    if (rc == 0) rc = ps::openTextObject();
    if (rc == 0) rc = drawFrameText(frameId, kTextCallbacks);
    if (const int closed = ps::closeTextObject(); rc == 0) rc = closed;
    if (rc == 0 && gPage.pass >= 1) rc = ps::sendText("cfix\r\n");
  }
  if (gPage.pass >= 1) ps::finishObject(object);
  return rc;
}

int drawRRectPS(Handle object) {
  if (gPage.pass == 0) return 0;
  const LockedObject o(object);
  if (!o.bytes) return 1;
  const int rc = ps::send(std::to_string(o.outlineFlag()) + " " + o.pattern() + " " +
                          std::to_string(o.signedByte(kObjFill)) + " " + std::to_string(o.signedByte(kObjColour)) +
                          " " + o.box() + " rrect\r\n");
  ps::finishObject(object);
  return rc;
}

int drawEllipsePS(Handle object) {
  if (gPage.pass == 0) return 0;
  const LockedObject o(object);
  if (!o.bytes) return 1;
  const int rc = ps::send(o.pattern() + " " + std::to_string(o.signedByte(kObjFill)) + " " +
                          std::to_string(o.signedByte(kObjColour)) + " " + o.box() + " ellipse\r\n");
  ps::finishObject(object);
  return rc;
}

int drawArcPS(Handle object) {
  const LockedObject o(object);
  if (!o.bytes) return 1;
  const int rc = ps::send(o.pattern() + " " + std::to_string(o.signedByte(kObjFill)) + " " +
                          std::to_string(o.signedByte(kObjColour)) + " " + o.box() + " " +
                          std::to_string(o.word(kObjArcPoints)) + " " + std::to_string(o.word(kObjArcPoints + 2)) + " " +
                          std::to_string(o.word(kObjArcPoints + 4)) + " " + std::to_string(o.word(kObjArcPoints + 6)) +
                          " kardoarc\r\n");
  ps::finishObject(object);
  return rc;
}

int drawBitmapPS(Handle object) {
  if (gPage.pass == 0) return 0;
  int rc = 1;
  {
    const LockedObject o(object);
    if (o.bytes) rc = sendBitmap(o, u16At(o.bytes, kObjData));
  }
  ps::finishObject(object);
  return rc;
}

int drawBMFPS(Handle object) {
  if (gPage.pass == 0) return 0;
  int rc = 1;
  {
    const LockedObject o(object);
    if (o.bytes) {
      switch (u16At(o.bytes, kObjPictureKind)) {
        case kPictureKindTiff:
        case kPictureKindTextArt: rc = sendTiffPicture(o); break;
        case kPictureKindEps: rc = sendEpsPicture(o); break;
        case kPictureKindBitmap: rc = sendBitmap(o, u16At(o.bytes, kObjData)); break;
        default: rc = 0;
      }
    }
  }
  return fail(object, rc);
}

const PrintBackend& postScriptBackend() {
  static constexpr PrintBackend backend{drawPageTextPS, drawLinePS,  drawRectPS,  drawRRectPS, drawEllipsePS,
                                        drawArcPS,      drawBitmapPS, drawBMFPS,  initPS,      endPS,
                                        pagebeginPS,    pageendPS,    bandendPS,  bandstartPS};
  return backend;
}

void registerPostScriptBackend() { registerPrintBackend(BackendFamily::PostScript, &postScriptBackend()); }

int psPass() { return gPage.pass; }
bool psCropPage() { return gPage.cropPage; }
