/*
 * Turns a request for a font into 256 character widths and a scaler set to match, then measures
 * and draws from that state. fontSelect searches the cache, tries again with a substituted font on
 * a miss, has loadSlot fill a slot if needed, and makes the slot current. The single layer object
 * carries the result to the measuring and drawing calls, so their answers depend on the last
 * selection. With an empty cache widths are 0 and fontDrawChar draws nothing. A change between
 * screen and print empties the cache, so a font must be selected again afterwards.
 */
#include "document/fonts/font_layer.h"

#include <algorithm>
#include <cstring>

#include "document/printer/printer_driver.h"
#include "foundation/debug/debug.h"
#include "foundation/video/video_binding.h"

namespace {

// One past the last valid index, so a miss can never equal layer.current. loadSlot reports failure
// differently, with -1.
constexpr int kNoSlot = kWidthCacheSlots;

// The font fontClear saves for fontReselect. Clearing an already empty cache leaves it alone, so
// two clears in a row still restore the font.
struct Remembered {
  int id = 0;
  int size = 0;
  std::uint16_t flags = 0;
};

struct Layer {
  WidthCacheSlot slots[kWidthCacheSlots];
  int used = 0;
  // Also 0 when the cache is empty, so readers test used before trusting the slot.
  int current = 0;
  std::uint32_t fills = 0;
  std::uint16_t widths[256] = {};  // the current slot's widths, as fontCharWidth answers them
  bool print = false;
  FontResolution resolution{80, 80};
  Remembered remembered;
  bool scalerReduced = false;      // the scaler is set for the reduced letters of small capitals
  std::uint16_t lastDrawnFlags = 0;
  int lastBaseline = 0;
  int underlineEnd = 0;            // device x just past the last underline drawn
  bool textArt = false;            // the text-art editor's build
};

Layer layer;

bool ownDefaults() { return (getDriverFlags() & kDriverOwnDefaults) != 0; }
bool isLower(int c) { return c >= 'a' && c <= 'z'; }

int findSlot(int id, int size, std::uint16_t flags) {
  for (int i = 0; i < layer.used; ++i) {
    const WidthCacheSlot& s = layer.slots[i];
    if (s.fontId == id && s.size == size && s.flags == flags) return i;
  }
  return kNoSlot;
}

// The size the scaler is set to for a slot, and the size of the metrics.
int scalerSize(const WidthCacheSlot& s) { return ownDefaults() ? s.effectiveSize : s.size; }
int metricsSize(const WidthCacheSlot& s) { return ownDefaults() ? s.effectiveSize : s.size; }

// Expands a slot into layer.widths, so later measuring needs no handle. A fixed-pitch slot has no
// table: every character gets the pitch, and lower-case small capitals two thirds of it, 144
// becoming 96. If the table cannot be locked, the widths stay 0.
void makeCurrent(int index) {
  layer.current = index;
  const WidthCacheSlot& s = layer.slots[index];
  if (s.fixedWidth != 0) {
    const bool smallCaps = s.flags & kStyleSmallCapitals;
    for (int c = 0; c < 256; ++c) {
      layer.widths[c] = smallCaps && isLower(c) ? s.fixedWidth * 2 / 3 : s.fixedWidth;
    }
    return;
  }
  std::memset(layer.widths, 0, sizeof layer.widths);
  if (const auto* table = static_cast<const std::uint16_t*>(globalLock(s.widths))) {
    std::memcpy(layer.widths, table, sizeof layer.widths);
    globalUnlock(s.widths);
  }
}

// Reads the em width from layer.widths, so the slot must be made current first. At 12 points the
// line height is 240 and the ascent 180.
void fillMetrics(FontMetrics* metrics, int size) {
  metrics->lineHeight = static_cast<std::int16_t>(size * 20);
  metrics->emWidth = static_cast<std::int16_t>(layer.widths['M']);
  metrics->ascent = static_cast<std::int16_t>(size * 15);
  metrics->last = 255;
}

// Monospaced wins over small capitals because it returns first. Characters of width 0 stay 0
// rather than gaining the width of 'M'. For small capitals 'a' takes two thirds of 'A': 173 gives
// 115.
void adjustWidths(std::uint16_t* table, std::uint16_t flags) {
  if (flags & kStyleMonospaced) {
    const std::uint16_t em = table['M'];
    for (int c = 0; c < 256; ++c) {
      if (table[c] != 0) table[c] = em;
    }
    return;
  }
  if (flags & kStyleSmallCapitals) {
    for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint16_t>(table[c - 32] * 2 / 3);
  }
}

// Stretches or narrows the scaler's substitute until its widest character matches the driver
// font's. At 12 points the plain set size is 96; with a driver maximum of 240 against 200 it
// becomes 96 * 240 / 200 = 115. Scalable fonts and print mode keep the plain size, as does a
// result that would not fit the slot's 16 bits.
int computeSetSize(const WidthCacheSlot& s, const std::uint16_t* table) {
  const int plain = s.size * 8;
  if (s.fontId >= kFirstScalableId || layer.print) return plain;
  int widest = s.fixedWidth;
  if (table) widest = *std::max_element(table, table + 256);
  const int substitute = ifWidest(s.size);
  // A failed scaler reports 0, and a driver font without widths would give set size 0: keep the size.
  if (substitute <= 0 || widest <= 0) return plain;
  const std::int64_t set = std::int64_t{plain} * widest / substitute;
  return set > 0 && set <= 0xFFFF ? static_cast<int>(set) : plain;
}

// Fills a slot with the widths of a request; the slot's index, or -1 (cache unchanged) without memory.
int loadSlot(int id, int size, std::uint16_t flags) {
  // Allocated before any slot is touched, so running out of memory cannot cost an existing entry.
  const Handle table = globalAlloc(0, 512);
  if (!table) return -1;
  globalFill(table, 0);
  int index = layer.used;
  if (layer.used < kWidthCacheSlots) {
    ++layer.used;
  } else {
    index = 0;
    // The lowest tick is the oldest fill: ticks 5, 2, 3, 4 pick slot 1. This may be the current
    // slot, so the caller must make the returned index current before measuring again.
    for (int i = 1; i < kWidthCacheSlots; ++i) {
      if (layer.slots[i].loadTick < layer.slots[index].loadTick) index = i;
    }
    if (layer.slots[index].widths) globalFree(layer.slots[index].widths);
  }
  WidthCacheSlot& s = layer.slots[index];
  s = WidthCacheSlot{};
  s.fontId = static_cast<std::uint16_t>(id);
  s.size = s.effectiveSize = static_cast<std::uint16_t>(size);
  s.flags = flags;
  s.widths = table;
  s.loadTick = ++layer.fills;

  auto* widths = static_cast<std::uint16_t*>(globalLock(table));
  if (id >= kFirstScalableId) {
    if (widths) {
      getIFWidth(id, size, flags, widths);
      adjustWidths(widths, flags);
    }
  } else {
    // Small capitals are made here from the capitals' widths; the driver has no such variant to give.
    const auto driverFlags = static_cast<std::uint16_t>(flags & ~kStyleSmallCapitals);
    // The query locks the image for its own length and leaves a caller's lock (the print manager's)
    // alone.
    const int pitch = widths ? getDriverWidths(id, size * 2, driverFlags, widths) : -1;
    // A font the driver does not have keeps the size asked for, not the last match of another font.
    if (pitch >= 0) s.effectiveSize = static_cast<std::uint16_t>(getMatchedFontSize());
    // A positive result is the pitch of a fixed-pitch font, so the table is given back. Clearing
    // the local pointer matters too: it makes computeSetSize use fixedWidth and skips the unlock
    // at the end, which would otherwise act on a freed handle.
    if (pitch > 0) {
      globalUnlock(table);
      globalFree(table);
      widths = nullptr;
      s.widths = 0;
      s.fixedWidth = static_cast<std::uint16_t>(pitch);
    } else if (widths) {
      adjustWidths(widths, flags);
    }
  }
  // Comes after the pitch or the adjusted table is known, and while the table is still locked,
  // because the set size is derived from the widest entry.
  s.setSize = static_cast<std::uint16_t>(computeSetSize(s, widths));
  if (widths) globalUnlock(table);
  return index;
}

// Leaves the fill counter running, so ticks keep rising across clears. Fixed-pitch slots own no
// table and have nothing to free.
void emptyCache() {
  for (int i = 0; i < layer.used; ++i) {
    if (layer.slots[i].widths) globalFree(layer.slots[i].widths);
    layer.slots[i] = WidthCacheSlot{};
  }
  layer.used = 0;
  layer.current = 0;
  std::memset(layer.widths, 0, sizeof layer.widths);
}

// The request 1, 2, 3 just ends the current underline run and keeps the cache. Otherwise id 10
// with size 20 chooses print and anything else screen. The cache must go then, because a driver
// font's set size depends on the mode.
void controlCall(int id, int size, std::uint16_t flags) {
  if (id == 1 && size == 2 && flags == 3) {
    layer.lastDrawnFlags = 0;
    return;
  }
  emptyCache();
  layer.print = id == 10 && size == 20;
  layer.scalerReduced = false;
  layer.lastDrawnFlags = 0;
  if (!layer.print) {
    fontSetSpot(80, 66, 80, 66);
    if (const VideoState* video = videoGetState()) layer.resolution = {video->resolutionX, video->resolutionY};
  }
  ifSet(0, 0, 0, 0, layer.resolution, layer.print ? 1 : 0);
}

}  // namespace

int fontSelect(int id, int size, std::uint16_t flags, FontMetrics* metrics) {
  if (!metrics) {
    controlCall(id, size, flags);
    return 0;
  }
  if (layer.textArt) emptyCache();
  int index = findSlot(id, size, flags);
  if (index != kNoSlot && index == layer.current) {
    fillMetrics(metrics, metricsSize(layer.slots[index]));
    return 0;
  }
  if (index == kNoSlot) {
    // Works on this function's own copies, so the caller learns of a substitution through
    // fontCurrentId and its companions. Slots are stored under the substituted font, which is why
    // the search is repeated.
    fontCheckStyled(id, size, flags);
    index = findSlot(id, size, flags);
    if (index != kNoSlot && index == layer.current) {
      fillMetrics(metrics, metricsSize(layer.slots[index]));
      return 0;
    }
  }
  // Prepares the scaler at the plain set size before loadSlot measures with it. The real set size
  // is known only once the slot is filled, hence the second ifSet below.
  if (id >= kFirstScalableId || !layer.print) ifSet(id, size, flags, size * 8, layer.resolution, 1);
  if (index == kNoSlot) index = loadSlot(id, size, flags);
  if (index < 0) {
    // No memory for a table: the cache and the current font stay as they were.
    if (layer.used > 0) fillMetrics(metrics, metricsSize(layer.slots[layer.current]));
    return 0;
  }
  makeCurrent(index);
  const WidthCacheSlot& s = layer.slots[index];
  fillMetrics(metrics, metricsSize(s));
  ifSet(s.fontId, scalerSize(s), s.flags, s.setSize, layer.resolution, 1);
  layer.scalerReduced = false;
  return 0;
}

// The current font is saved before the slots are wiped. Its flags include the substitution mark,
// so fontReselect gets the same font back without fontCheck replacing it again.
void fontClear() {
  if (layer.used > 0) {
    const WidthCacheSlot& s = layer.slots[layer.current];
    layer.remembered = {s.fontId, s.size, s.flags};
  }
  for (int i = 0; i < layer.used; ++i) {
    if (!layer.slots[i].widths && layer.slots[i].fixedWidth == 0) {
      debugPrintf("fontClear: EXCEPTION - zero handle in width list");
    }
  }
  emptyCache();
}

void fontReselect() {
  // The metrics are discarded, but a null pointer would turn the selection into a control call.
  FontMetrics metrics;
  fontSelect(layer.remembered.id, layer.remembered.size, layer.remembered.flags, &metrics);
}

int fontCurrentId() { return layer.used ? layer.slots[layer.current].fontId : 0; }
int fontCurrentSize() { return layer.used ? layer.slots[layer.current].size : 0; }
std::uint16_t fontCurrentFlags() { return layer.used ? layer.slots[layer.current].flags : 0; }
int fontCurrentSetSize() { return layer.used ? layer.slots[layer.current].setSize : 0; }

void fontGetMetrics(FontMetrics* metrics) {
  fillMetrics(metrics, layer.used ? layer.slots[layer.current].size : 0);
}

// The mask lets a character passed as a negative signed char work: -23 reads entry 233.
int fontCharWidth(int c) { return layer.widths[c & 0xFF]; }

void fontGetWidths(std::uint16_t* out) { std::memcpy(out, layer.widths, sizeof layer.widths); }

// A fixed-pitch font reports character 0 without a search, and its full pitch even when small
// capitals narrow the lower-case letters.
int fontWidestChar(int* character) {
  if (layer.used && layer.slots[layer.current].fixedWidth) {
    if (character) *character = 0;
    return layer.slots[layer.current].fixedWidth;
  }
  const std::uint16_t* widest = std::max_element(layer.widths, layer.widths + 256);
  if (character) *character = static_cast<int>(widest - layer.widths);
  return *widest;
}

void fontDrawChar(int x, int y, int c) {
  if (layer.used == 0) return;
  const WidthCacheSlot& s = layer.slots[layer.current];
  const std::uint16_t flags = s.flags;
  const std::uint16_t colour = videoGetColor();

  // The scaler is switched only when the reduction changes, so a run of lower-case letters costs
  // one ifSet rather than one per character.
  const bool reduce = (flags & kStyleSmallCapitals) && isLower(c);
  if (reduce != layer.scalerReduced) {
    ifSet(s.fontId, scalerSize(s), flags, s.setSize, layer.resolution, reduce ? 0 : 1);
    layer.scalerReduced = reduce;
  }

  if (flags & kStyleUnderline) {
    // Each character adds its piece from where the last one ended, so a run draws one unbroken line.
    const int end = x + fontCharWidth(c) * layer.resolution.x / 1440;
    const bool continues = (layer.lastDrawnFlags & kStyleUnderline) && layer.lastBaseline == y;
    const int start = continues ? layer.underlineEnd : x;
    if (end > start) {
      videoSetColor(0);
      videoLine(start, y, end - 1, y);
      videoSetColor(colour);
    }
    layer.underlineEnd = end;
  }

  const int size = ownDefaults() ? s.size : s.effectiveSize;
  // Shifts by 3/16 of the size for subscript and 3/8 for superscript: 12 points at 80 dpi move 2
  // pixels down or 5 up. The underline and lastBaseline use the unshifted y, so an underline runs
  // on unbroken through raised or lowered text.
  int baseline = y;
  if (flags & kStyleSubscript) baseline += size * layer.resolution.y * 3 / 72 / 16;
  if (flags & kStyleSuperscript) baseline -= size * layer.resolution.y * 3 / 72 / 8;
  ifDrawChar(reduce ? c - 32 : c, x, baseline, colour);
  layer.lastDrawnFlags = flags;
  layer.lastBaseline = y;
}

void getDefaultFont(int& id, int& size, std::uint16_t& flags) {
  flags = 0;
  if (!layer.textArt && ownDefaults()) {
    getModeDefaultFont(0, id, size);
    return;
  }
  id = kDefaultTypeface;
  size = 12;
}

bool fontIsAvailable(int id, int size, std::uint16_t flags) {
  if (id >= kFirstScalableId) return ifFindTypeface(id) >= 0;
  return getDriverWidths(id, size * 2, flags, nullptr) == 0;
}

int fontCheck(int& id, int& size, std::uint16_t& flags, int mode) {
  // An already substituted font is left as it is, which keeps repeated checks from replacing it
  // again.
  if (flags & kStyleSubstituted) return 0;
  bool replaced = false;
  if (!fontIsAvailable(id, size, flags)) replaced = ifFontRemap(1, id, size, flags) != 0;
  if (!layer.textArt && noScalableFonts() && id >= kFirstScalableId) {
    // Decided on the typeface asked for, and before any style face is taken: the printer's own font 8,
    // 1 or 24 carries bold and italic itself, so a bold sans stays a bold sans. The fixed-pitch typeface
    // becomes the printer's fixed-pitch font 1 where the driver has it.
    if (id == kSansTypeface) id = kPrinterSansFont;
    else if (id == kAltTypeface && fontIsAvailable(kPrinterFixedFont, size, flags)) id = kPrinterFixedFont;
    else id = kPrinterSerifFont;
    flags = static_cast<std::uint16_t>(flags & ~kStyleSmallCapitals);
    replaced = true;
  } else if (mode == 1 && id >= kFirstScalableId && (flags & (kStyleBoldFace | kStyleItalicFace))) {
    // The remap stands first in the condition so that it runs even when an earlier step has
    // already set replaced.
    replaced = ifFontRemap(2, id, size, flags) != 0 || replaced;
  }
  if (!replaced) return 0;
  flags |= kStyleSubstituted;
  return 1;
}

int fontCheckStyled(int& id, int& size, std::uint16_t& flags) { return fontCheck(id, size, flags, 1); }

const char* fontName(int id) { return id < kFirstScalableId ? driverFontName(id) : ifFontName(id); }

void fontSetTextArtBuild(bool on) { layer.textArt = on; }
bool fontTextArtBuild() { return layer.textArt; }

// Underlines and shifts use the new value at once, but the scaler gets it at the next ifSet;
// selecting the font that is already current does not send it. A control call for the screen
// overwrites it when a video state exists.
void fontSetResolution(int xdpi, int ydpi) { layer.resolution = {xdpi, ydpi}; }
void fontSetSpot(int xnum, int xden, int ynum, int yden) { ifSetSpot(xnum, xden, ynum, yden); }

// A view of the live slots, not a copy: a later selection or clear changes what it shows, while
// its length stays as it was.
std::span<const WidthCacheSlot> widthCacheSlots() { return {layer.slots, static_cast<std::size_t>(layer.used)}; }
int widthCacheCurrent() { return layer.current; }
bool fontPrintMode() { return layer.print; }
FontResolution fontResolution() { return layer.resolution; }
