#include "print/backends/pcl/soft_fonts.h"

#include <algorithm>
#include <vector>

#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "document/stories/story_records.h"
#include "foundation/debug/debug.h"
#include "foundation/tables/id_table.h"
#include "platform/scaler/kit.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/pcl_progress.h"
#include "print/helpers/helpers.h"

namespace {

constexpr int kDpi = 300;
// PC-8: every code prints except 0, 7 to 15 and 27, so the accented letters of the PC character set
// (128 to 159) print too.
constexpr std::uint8_t kFontTypePc8 = 2;
constexpr int kSymbolSet = 2;
constexpr std::uint8_t kTypeface = 5;
constexpr int kSplitSize = 16000;      // character data from this size on goes in more than one block
constexpr int kMaxBlockData = 32767;   // what one command can carry

SoftFontTable gTable;
CharacterSet gDocumentSet{};
bool gLandscape = false;
bool gCapitals = true;  // the kit is set for capitals (full size)

void putWord(std::uint8_t* at, int value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value);
}

int dots(int twips) { return twips * kDpi / 1440; }

bool sameTriple(const SoftFontEntry& e, int font, int size, std::uint16_t style) {
  return e.assigned && e.font == font && e.size == size && e.style == style;
}

// The glyph of character c of the font selected in the font layer, from the kit; false when it fails.
bool makeGlyph(int c, GlyphImage& glyph) {
  const std::uint8_t* record = nullptr;
  const int rc = scaler::CGIFchar(static_cast<std::uint16_t>(c), &record, 0);
  if (rc != 0 || record == nullptr) {
    debugPrintf("hpGenChar: EXCEPTION - CGIFchar(%d) failed, rc = %d", c, rc);
    _ifDumpFC(1);
    return false;
  }
  glyph.bytesPerRow = scaler::glyphWord(record, scaler::kGlyphBytesPerRow);
  glyph.rows = scaler::glyphWord(record, scaler::kGlyphRowCount);
  glyph.originX = static_cast<std::int16_t>(scaler::glyphWord(record, scaler::kGlyphOriginX));
  glyph.originY = static_cast<std::int16_t>(scaler::glyphWord(record, scaler::kGlyphOriginY));
  glyph.bits = record + scaler::kGlyphRows;
  return true;
}

// Small capitals: a lower-case letter is its capital at the reduced size; the kit is set again only
// when the case needed differs from the one it is set for. Returns the code to render.
int setCaseFor(int c) {
  const int font = fontCurrentId();
  const std::uint16_t style = fontCurrentFlags();
  if ((style & kStyleSmallCapitals) == 0) return c;
  const bool lower = c >= 'a' && c <= 'z';
  const bool capitals = !lower;
  if (capitals != gCapitals) {
    const int size = fontCurrentSize();
    ifSet(font, size, style, size * 8, {kDpi, kDpi}, capitals ? 1 : 0);
    gCapitals = capitals;
  }
  return lower ? c - 32 : c;
}

}  // namespace

SoftFontTable& softFontTable() { return gTable; }

void clearSoftFontTable() { gTable = SoftFontTable{}; }

void assignFontEntryHP(int font, int size, std::uint16_t style) {
  if (gTable.current != kNoSoftFont && sameTriple(gTable.entries[gTable.current], font, size, style)) return;
  for (int i = 0; i < kSoftFontEntries; ++i) {
    if (gTable.entries[i].inUse && sameTriple(gTable.entries[i], font, size, style)) {
      gTable.current = i;
      return;
    }
  }
  for (int i = 0; i < kSoftFontEntries; ++i) {
    SoftFontEntry& entry = gTable.entries[i];
    if (entry.inUse) continue;
    entry = SoftFontEntry{};
    entry.assigned = true;
    entry.font = font;
    entry.size = size;
    entry.style = style;
    gTable.current = i;
    return;
  }
  gTable.current = kNoSoftFont;
}

void markCharUsedHP(int c) {
  if (gTable.current == kNoSoftFont || c < 0 || c > 255) return;
  SoftFontEntry& entry = gTable.entries[gTable.current];
  entry.inUse = true;
  setCharacter(entry.characters, c);
}

int findFontEntryHP(int font, int size, std::uint16_t style) {
  for (int i = 0; i < kSoftFontEntries; ++i) {
    if (gTable.entries[i].inUse && sameTriple(gTable.entries[i], font, size, style)) return i;
  }
  return kNoSoftFont;
}

CharacterSet& documentCharacterSet() { return gDocumentSet; }

void buildDocumentCharacterSet() {
  gDocumentSet = {};
  const Handle stories = documentState().storyTable;
  if (stories == 0) return;
  for (Handle story = firstIdEntry(stories); story != 0; story = nextIdEntry(stories)) {
    const auto* record = static_cast<const std::uint8_t*>(globalLock(story));
    if (record == nullptr) continue;
    const Handle text = static_cast<Handle>(record[kStoryText] | record[kStoryText + 1] << 8);
    const std::uint32_t length = static_cast<std::uint32_t>(record[kStoryLength] | record[kStoryLength + 1] << 8 |
                                                            record[kStoryLength + 2] << 16 |
                                                            record[kStoryLength + 3] << 24);
    globalUnlock(story);
    if (text == 0 || length == 0) continue;
    const auto* bytes = static_cast<const std::uint8_t*>(globalLock(text));
    if (bytes == nullptr) continue;
    for (std::uint32_t i = 0; i < length; ++i) {
      if (bytes[i] >= 32) setCharacter(gDocumentSet, bytes[i]);
    }
    globalUnlock(text);
  }
}

void hpModifyPermanent(int entry, bool lastPage) {
  SoftFontEntry& e = gTable.entries[entry];
  if (e.size < 10 || e.size > 14 || e.style != 0 || lastPage) return;
  e.permanent = true;
  // Every character of the stories, and what this page needs beyond them (headers, footers, page
  // numbers).
  for (std::size_t i = 0; i < e.characters.size(); ++i) e.characters[i] |= gDocumentSet[i];
  debugWrite("hpModifyPermanent: got one");
}

int paddedGlyphWidth(int b) {
  if (b >= 30 && (b - 30) % 16 <= 1) return 8 * b + 16 - 8 * ((b - 30) % 16);
  return 8 * b;
}

FontExtent glyphExtent(const GlyphImage& glyph, bool landscape) {
  if (landscape) {
    const int top = (-glyph.originX - 8) / 16;
    return {top, 8 * glyph.bytesPerRow - top, glyph.rows};
  }
  const int top = (glyph.originY + 8) / 16;
  return {top, glyph.rows - top, paddedGlyphWidth(glyph.bytesPerRow)};
}

std::string softFontName(int font, int size, std::uint16_t style) {
  std::string name = std::to_string(font) + "CG" + std::to_string(size);
  for (int bit = 2; bit <= 15; ++bit) {
    if ((style & (1u << bit)) == 0) continue;
    if (name.size() > 14) break;
    static constexpr char kLetters[] = "MUsSIBC";
    name += bit <= 8 ? kLetters[bit - 2] : bit == 15 ? 'R' : 'X';
  }
  return name;
}

std::array<std::uint8_t, 64> fontDescriptor(const FontExtent& extent, bool landscape, int spaceDots, int size,
                                            const std::string& name) {
  std::array<std::uint8_t, 64> d{};
  const int height = extent.ascent + extent.descent;
  putWord(&d[0], 64);
  d[2] = 0;
  d[3] = kFontTypePc8;
  putWord(&d[6], extent.ascent);
  putWord(&d[8], extent.width);
  putWord(&d[10], height);
  d[12] = landscape ? 1 : 0;
  d[13] = 1;
  putWord(&d[14], kSymbolSet);
  putWord(&d[16], 4 * spaceDots);
  // The font's height in quarter dots is its point size, as readers of soft fonts take it.
  putWord(&d[18], 4 * size * kDpi / 72);
  putWord(&d[20], size * kDpi / 144);
  d[25] = kTypeface;
  d[31] = 3;
  putWord(&d[32], 4 * height);
  putWord(&d[34], 4 * spaceDots);
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 16), d.begin() + 48);
  return d;
}

std::array<std::uint8_t, 16> characterDescriptor(const GlyphImage& glyph, bool landscape, int advanceDots) {
  std::array<std::uint8_t, 16> d{};
  d[0] = 4;
  d[1] = 0;
  d[2] = 14;
  d[3] = 1;
  d[4] = landscape ? 1 : 0;
  putWord(&d[6], (glyph.originX + 8) / 16);
  putWord(&d[8], (glyph.originY + 8) / 16);
  putWord(&d[10], paddedGlyphWidth(glyph.bytesPerRow));
  putWord(&d[12], glyph.rows);
  putWord(&d[14], 4 * advanceDots);
  return d;
}

int sendGlyphHP(int c, const GlyphImage& glyph, bool landscape, int advanceDots) {
  const int b = glyph.bytesPerRow;
  const int pad = (paddedGlyphWidth(b) - 8 * b + 7) / 8;
  const int rowBytes = b + pad;
  const int size = rowBytes * glyph.rows;
  if (int rc = writePclCommand("*c", c, 'E')) return rc;
  const auto descriptor = characterDescriptor(glyph, landscape, advanceDots);
  // Blocks of whole rows: one when the data is small; else two halves, or as many as the size of one
  // command needs.
  int blocks = 1;
  if (size >= kSplitSize) {
    blocks = 2;
    while (((glyph.rows + blocks - 1) / blocks) * rowBytes + 16 > kMaxBlockData) ++blocks;
  }
  std::vector<std::uint8_t> data;
  int row = 0;
  for (int block = 0; block < blocks; ++block) {
    const int count = block == blocks - 1 ? glyph.rows - row : glyph.rows / blocks;
    data.clear();
    if (block == 0) {
      data.assign(descriptor.begin(), descriptor.end());
    } else {
      data = {4, 1};
    }
    for (int r = row; r < row + count; ++r) {
      const std::uint8_t* bits = glyph.bits + static_cast<std::size_t>(r) * b;
      data.insert(data.end(), bits, bits + b);
      data.insert(data.end(), static_cast<std::size_t>(pad), 0);
    }
    row += count;
    if (int rc = writePclCommand("(s", static_cast<long>(data.size()), 'W')) return rc;
    if (int rc = writePclBytes(data.data(), data.size())) return rc;
  }
  return 0;
}

void setSoftFontLandscape(bool landscape) { gLandscape = landscape; }
void setSmallCapsCapitals() { gCapitals = true; }

int hpGenChar(int c) {
  if (pclStopRequested()) return 1;
  const int code = setCaseFor(c);
  if (c == ' ') return 0;
  const int advance = dots(fontCharWidth(c));
  GlyphImage glyph;
  if (!makeGlyph(code, glyph)) return 0;
  pclStepBusy();
  return sendGlyphHP(c, glyph, gLandscape, advance);
}

int downloadFontHP(int font, int size, std::uint16_t style, const CharacterSet& set) {
  FontMetrics metrics{};
  fontSelect(font, size, style, &metrics);
  gCapitals = true;
  FontExtent extent;
  int used = 0;
  for (int c = 0; c < 256; ++c) {
    if (!hasCharacter(set, c)) continue;
    if (++used % 10 != 0) pclStepBusy();
    GlyphImage glyph;
    if (c == ' ' || !makeGlyph(setCaseFor(c), glyph)) continue;
    const FontExtent one = glyphExtent(glyph, gLandscape);
    extent.ascent = std::max(extent.ascent, one.ascent);
    extent.descent = std::max(extent.descent, one.descent);
    extent.width = std::max(extent.width, one.width);
  }
  const auto descriptor = fontDescriptor(extent, gLandscape, dots(fontCharWidth(' ')), size, softFontName(font, size, style));
  if (int rc = writePclText("\033)s64W")) return rc;
  if (int rc = writePclBytes(descriptor.data(), descriptor.size())) return rc;
  for (int c = 0; c < 256; ++c) {
    if (!hasCharacter(set, c)) continue;
    if (int rc = hpGenChar(c)) return rc;
  }
  return 0;
}

// A kept font that a later page needs more characters of gets them added: the font is chosen again and
// only the characters it lacks are sent.
int addCharactersHP(int id, SoftFontEntry& entry) {
  CharacterSet missing{};
  for (std::size_t i = 0; i < missing.size(); ++i)
    missing[i] = static_cast<std::uint8_t>(entry.characters[i] & ~entry.sent[i]);
  missing[' ' / 8] &= static_cast<std::uint8_t>(~(0x80 >> (' ' % 8)));  // the space is never sent
  if (missing == CharacterSet{}) return 0;
  if (int rc = writePclCommand("*c", id, 'D')) return rc;
  pclShowActivity("Downloading font");
  FontMetrics metrics{};
  fontSelect(entry.font, entry.size, entry.style, &metrics);
  gCapitals = true;
  for (int c = 0; c < 256; ++c) {
    if (!hasCharacter(missing, c)) continue;
    if (int rc = hpGenChar(c)) return rc;
  }
  entry.sent = entry.characters;
  return 0;
}

int downloadSoftFontsHP(bool lastPage) {
  for (int i = 0; i < kSoftFontEntries; ++i) {
    SoftFontEntry& entry = gTable.entries[i];
    if (entry.inUse && entry.downloaded) {
      if (int rc = addCharactersHP(i, entry)) return rc;
      continue;
    }
    if (!entry.inUse) continue;
    hpModifyPermanent(i, lastPage);
    if (int rc = writePclCommand("*c", i, 'D')) return rc;
    pclShowActivity("Downloading font");
    completeSpaceOnlySet(entry.characters);
    if (int rc = downloadFontHP(entry.font, entry.size, entry.style, entry.characters)) return rc;
    if (int rc = writePclCommand2("*c", i, 'd', 4, 'F')) return rc;
    entry.downloaded = true;
    entry.sent = entry.characters;
  }
  return 0;
}

int deleteTemporaryFontsHP() {
  for (int i = 0; i < kSoftFontEntries; ++i) {
    SoftFontEntry& entry = gTable.entries[i];
    if (!entry.inUse || entry.permanent) continue;
    // A font the printer never received is not deleted.
    if (entry.downloaded)
      if (int rc = writePclCommand2("*c", i, 'd', 2, 'F')) return rc;
    entry = SoftFontEntry{};
  }
  return 0;
}
