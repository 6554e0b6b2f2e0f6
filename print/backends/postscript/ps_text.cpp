// Text of the PostScript back end: characters as strings placed with moveto and painted with show,
// the page's font table, underlines collected as line objects, page numbers, headers and footers.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "document/fonts/scalable_fonts.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "document/printer/printer_driver.h"
#include "foundation/debug/debug.h"
#include "print/backends/postscript/ps_backend.h"
#include "print/backends/postscript/ps_format.h"
#include "print/backends/postscript/ps_state.h"
#include "print/helpers/helpers.h"
#include "print/ports/byte_sink.h"
#include "print/status/status_box.h"

using doc::i16At;
using doc::putU16;
using doc::u16At;

namespace {

struct TextState {
  // Text position: previous x of -1 means no string is open.
  int previousX = -1, previousY = -1, previousWidth = -1;
  // Underline collection.
  bool collecting = false;
  int underlineY = 0, startX = 0, endX = 0;
  // Current font.
  int font = -1, size = 0;
  std::uint16_t style = 0;
  // Font table.
  FontUploadEntry table[kFontTableEntries];
  int current = kFontTableEntries;
};
TextState gText;

void forgetPosition() { gText.previousX = gText.previousY = gText.previousWidth = -1; }

int addUnderline() {
  gText.collecting = false;
  return addCropLine(gText.startX, gText.underlineY, gText.endX, gText.underlineY, ps::page().pageWidth);
}

}  // namespace

namespace ps {

void resetPageText() {
  gText = TextState{};
}

int openTextObject() { return drawCharPS(-1, -1, 1); }
int closeTextObject() { return drawCharPS(-1, -1, 2); }

void completeFontTable() {
  for (FontUploadEntry& entry : gText.table) {
    if (!entry.inUse) continue;
    showPrintStatus(4, "Uploading font");
    completeSpaceOnlySet(entry.characters);
  }
}

}  // namespace ps

int findFontEntryPS(int font, int size, std::uint16_t style) {
  for (int i = 0; i < kFontTableEntries; ++i) {
    const FontUploadEntry& e = gText.table[i];
    if (e.inUse && e.font == font && e.size == size && e.style == style) return i;
  }
  return kFontTableEntries;
}

void assignFontEntryPS(int font, int size, std::uint16_t style) {
  if (gText.current < kFontTableEntries) {
    const FontUploadEntry& e = gText.table[gText.current];
    if (e.font == font && e.size == size && e.style == style) return;
  }
  if (const int found = findFontEntryPS(font, size, style); found < kFontTableEntries) {
    gText.current = found;
    return;
  }
  gText.current = kFontTableEntries;
  for (int i = 0; i < kFontTableEntries; ++i) {
    FontUploadEntry& e = gText.table[i];
    if (e.inUse) continue;
    e = FontUploadEntry{};
    e.font = static_cast<std::uint16_t>(font);
    e.size = static_cast<std::uint16_t>(size);
    e.style = style;
    gText.current = i;
    return;
  }
}

void markCharUsedPS(int c) {
  if (gText.current >= kFontTableEntries) return;
  FontUploadEntry& e = gText.table[gText.current];
  e.inUse = 1;
  e.characters[(c & 0xFF) / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
}

const FontUploadEntry* fontTablePS() { return gText.table; }
int currentFontEntryPS() { return gText.current; }

int charWidthPS(int c) { return fontCharWidth(c); }

int selectFontPS(int font, int size, std::uint16_t style, FontMetrics* metrics) {
  fontCheckStyled(font, size, style);
  if ((style & kStyleBoldFace) && font >= kFirstScalableId && glyphTooBig(300, style, size, size))
    style &= static_cast<std::uint16_t>(~kStyleBoldFace);
  gText.font = font;
  gText.size = size;
  gText.style = style;
  if (font >= kFirstScalableId && ps::page().pass == 0) assignFontEntryPS(font, size, style);
  if (ps::page().pass == 0) {
    fontSelect(font, size, style, metrics);
    return 0;
  }
  if (const int rc = ps::closeTextObject(); rc != 0) return rc;
  if (font < kFirstScalableId) return selectPrintFont(font, size, style, metrics);
  // A scalable font reaches the table only when it was already substituted for this printer; the
  // printer has no such font, so its text is measured but nothing selects it.
  if (findFontEntryPS(font, size, style) < kFontTableEntries)
    debugPrintf("selectFontPS: font %d size %d style %d has no printer font", font, size, style);
  return 0;
}

int drawCharPS(int x, int y, int c) {
  if (x == -1 && y == -1) {
    if (c == 1) {
      gText.collecting = false;
      forgetPosition();
      return 0;
    }
    if (c == 2) {
      if (gText.collecting)
        if (const int rc = addUnderline(); rc != 0) return rc;
      int rc = 0;
      if (gText.previousX != -1) rc = ps::sendText(") show\r\n");
      forgetPosition();
      return rc;
    }
  }
  if ((gText.style & kStyleMonospaced) && gText.previousX != -1 && !isResidentSize()) gText.previousX = 0;

  if (ps::page().pass == 0) {
    if (gText.font >= kFirstScalableId) markCharUsedPS(c);
    if (gText.style & kStyleUnderline) {
      if (!gText.collecting && c != ' ') {
        gText.startX = x;
        gText.underlineY = y + 18;
        gText.collecting = true;
      } else if (gText.collecting && c != ' ' && y + 18 != gText.underlineY) {
        if (const int rc = addUnderline(); rc != 0) return rc;
        gText.underlineY = y + 18;
        gText.startX = x;
        gText.collecting = true;
      }
      if (c != ' ') gText.endX = x + charWidthPS(c);
    } else if (gText.collecting) {
      if (const int rc = addUnderline(); rc != 0) return rc;
    }
    return 0;
  }

  if (gText.style & kStyleSubscript) y += static_cast<int>(static_cast<long>(gText.size) * 1440 * 3 / 72 / 16);
  if (gText.style & kStyleSuperscript) y -= static_cast<int>(static_cast<long>(gText.size) * 1440 * 3 / 72 / 8);
  const int width = charWidthPS(c);
  // A character that follows the previous one on its line joins the open string; any other shows the
  // open string and starts one of its own at its place. Built in place: this runs for every character.
  char out[64];
  char* end = out;
  const auto put = [&end](std::string_view text) { end = std::copy(text.begin(), text.end(), end); };
  if (gText.previousX == -1 || gText.previousX + gText.previousWidth != x || y != gText.previousY) {
    if (gText.previousX != -1) put(") show\r\n");
    end = std::to_chars(end, out + 24, x).ptr;
    *end++ = ' ';
    end = std::to_chars(end, out + 48, -y).ptr;
    put(" moveto (");
  }
  const char ch = static_cast<char>(c);
  if (psStringEscapes(ch)) *end++ = '\\';
  *end++ = ch;
  gText.previousX = x;
  gText.previousY = y;
  gText.previousWidth = width;
  return sendBytes(static_cast<std::size_t>(end - out), reinterpret_cast<const std::uint8_t*>(out));
}

int drawPageTextPS(Handle object) {
  auto* record = static_cast<std::uint8_t*>(globalLock(object));
  if (record == nullptr) return 1;
  const bool writing = ps::page().pass >= 1;
  int rc = ps::openTextObject();
  if (rc == 0 && writing) rc = ps::sendText("cfix\r\n");

  std::int16_t box[4] = {};
  const char* text = "";
  int font = 0, size = 0;
  std::uint16_t style = 0;
  int x = i16At(record, kObjBox), y = i16At(record, kObjBox + 2);
  FontMetrics metrics{};
  if (rc == 0 && record[kObjType] == static_cast<std::uint8_t>(ObjectType::PageNumber)) {
    const PageNumberFont number = pageNumberFont();
    font = number.font;
    size = number.size;
    style = number.style;
    putU16(record, kObjFill, static_cast<std::uint16_t>(font));
    putU16(record, kObjFill + 2, static_cast<std::uint16_t>(size));
    putU16(record, kObjFill + 4, style);
    text = measureCentredPageNumber(record, box, x, y);
    rc = selectFontPS(font, size, style, &metrics);
  } else if (rc == 0) {
    text = measureHeaderFooter(box, object);
    if (const std::uint8_t* entry = getHeaderFooterText(object)) {
      font = i16At(entry, kEntryFont);
      size = i16At(entry, kEntryPointSize);
      style = u16At(entry, kEntryFlags);
    }
    fontGetMetrics(&metrics);
  }
  globalUnlock(object);
  if (rc == 0) rc = ssTextDraw(font, size, style, text, x, y + metrics.ascent, selectFontPS, drawCharPS, charWidthPS);
  if (const int closed = ps::closeTextObject(); rc == 0) rc = closed;
  if (writing) {
    if (rc == 0) rc = ps::sendText("cfix\r\n");
    ps::finishObject(object);
  }
  return rc;
}
