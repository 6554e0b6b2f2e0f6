#include "textart/layout/glyph_drawing.h"

#include <algorithm>
#include <cstring>

#include "document/fonts/font_layer.h"
#include "foundation/video/video_binding.h"
#include "textart/math/fixed_point.h"
#include "textart/math/program_hooks.h"
#include "textart/math/span_fill.h"
#include "textart/math/view_geometry.h"

namespace {

// Larger shadow copies than this are drawn at this size: the scaler takes point sizes up to 8191.
constexpr int kMaxShadowSize = 1000;

struct GlyphState {
  int angle = 0;
  GlyphStyleCache cache;
  Pattern8 pattern{};
  Handle patternGlyph = kNoHandle;
  // Underline of the character output: the flags of the previous character and the line under way.
  std::uint16_t previousFlags = 0;
  int underlineY = 0;
  int underlineEnd = 0;
  bool reduced = false;  // the scaler holds the small-capitals lower-case size
};
GlyphState g;

struct SineLock {
  const Fixed* table = lockSineTable();
  ~SineLock() { unlockSineTable(); }
};

void applyTextArtSettings(int angle, int widthPercent) {
  IfTextArtSettings settings = ifTextArt();
  settings.on = true;
  settings.rotate = {cosDegrees(angle), sinDegrees(angle)};
  settings.widthPercent = widthPercent;
  ifSetTextArt(settings);
}

PackedPoint toScreen(int x, int y) { return pageToScreenPoint(twipsToViewPoint(packPoint(x, y))); }


bool isDrawn(const CharPlacement& p) { return p.x != kNotPlaced && p.size >= kMinDrawnSize; }

bool isLowerCase(int c) { return c >= 'a' && c <= 'z'; }

void resetUnderline() { g.previousFlags = 0; }

}  // namespace

GlyphStyleCache& glyphStyleCache() { return g.cache; }
const Pattern8& glyphPatternBuffer() { return g.pattern; }

void setGlyphRotation(int angle) {
  g.angle = angle;
  applyTextArtSettings(angle, ifTextArt().on ? ifTextArt().widthPercent : 100);
}

int getGlyphRotation() { return g.angle; }

void setGlyphWidthPercent(int percent) {
  // A set width of 0 would stop the scaler; 1 % is the narrowest glyph.
  IfTextArtSettings settings = ifTextArt();
  if (!settings.on) {
    settings.on = true;
    settings.rotate = {cosDegrees(g.angle), sinDegrees(g.angle)};
  }
  settings.widthPercent = std::max(percent, 1);
  ifSetTextArt(settings);
}

int currentEmTwips(int) { return fontCurrentSetSize() / 8 * 20; }

void setGlyphSlant(int slant) {
  SineLock sine;
  const Fixed cosine = tableCos(slant, sine.table);
  if (cosine <= 0) {
    ifSetRotation(0, kFixedOne);
    return;
  }
  ifSetRotation(tableSin(slant, sine.table), cosine);
}

int scalerSize(int size) { return std::clamp(size, 1, kMaxCharSize); }

int selectGlyphFont(std::int32_t font, int size, std::uint16_t flags, const ShadowSpec& shadow,
                    const PatternSet& patterns, int angle, int slant, int widthPercent, bool shadowPass) {
  GlyphStyleCache& c = g.cache;
  if (c.font == font && c.size == size && c.flags == flags && c.angle == angle && c.slant == slant &&
      c.widthPercent == widthPercent && c.shadowPass == shadowPass && c.charPattern == patterns.character &&
      c.shadowPattern == patterns.shadow && c.shadowSize == shadow.size) {
    return 0;
  }
  setGlyphRotation(angle);
  setGlyphSlant(slant);
  setGlyphWidthPercent(widthPercent);
  int selected = size;
  if (shadowPass) {
    g.pattern = patterns.shadow;
    selected = std::clamp(size * shadow.size / 100, 1, kMaxShadowSize);
  } else {
    g.pattern = patterns.character;
  }
  // Every selection goes to the scaler, so that the new rotation, shear and width take effect.
  fontClear();
  FontMetrics metrics;
  fontSelect(static_cast<std::int16_t>(font), selected, flags, &metrics);
  g.reduced = false;
  c = {font, size, flags, angle, slant, widthPercent, shadowPass, patterns.character, patterns.shadow, shadow.size};
  return 0;
}

const void* fillGlyphWithPattern(const void* image) {
  const auto* src = static_cast<const std::uint8_t*>(image);
  const int width = src[0] | src[1] << 8;
  const int height = src[2] | src[3] << 8;
  const int bytesPerRow = (width + 7) / 8;
  const std::uint32_t bytes = static_cast<std::uint32_t>(bytesPerRow) * static_cast<std::uint32_t>(height);
  const Handle copy = globalAlloc(0, bytes + 4);
  if (!copy) return nullptr;
  auto* dst = static_cast<std::uint8_t*>(globalLock(copy));
  if (!dst) {
    globalFree(copy);
    return nullptr;
  }
  std::memcpy(dst, src, bytes + 4);
  andPatternRows(dst + 4, g.pattern.data(), static_cast<int>(bytes), bytesPerRow);
  g.patternGlyph = copy;
  return dst;
}

void releasePatternGlyph(const void*) {
  if (!g.patternGlyph) return;
  globalUnlockFree(g.patternGlyph);
  g.patternGlyph = kNoHandle;
}

void lfFontDrawChar(int x, int y, int c, IfImageCallback image, IfReleaseCallback release) {
  const std::uint16_t flags = fontCurrentFlags();
  const FontResolution resolution = fontResolution();

  if (flags & kStyleSmallCapitals) {
    const bool reduce = isLowerCase(c);
    if (reduce != g.reduced) {
      ifSet(fontCurrentId(), fontCurrentSize(), flags, fontCurrentSetSize(), resolution, reduce ? 0 : 1);
      g.reduced = reduce;
    }
    if (reduce) c -= 32;
  }

  const TextArtHooks& hooks = textArtHooks();
  if (flags & kStyleUnderline) {
    videoSetColor(0);
    videoSetLineStyle(0xFFFF);
    const int end = x + lfTwipsToViewX(fontCharWidth(c));
    if (!(g.previousFlags & kStyleUnderline)) {
      if (hooks.moveTo) hooks.moveTo(x, y);
      if (hooks.lineTo) hooks.lineTo(end, y);
      g.underlineY = y;
    } else if (y == g.underlineY) {
      if (hooks.lineTo) hooks.lineTo(end, y);
    } else {
      if (hooks.moveTo) hooks.moveTo(x, y);
      g.underlineY = y;
    }
    g.underlineEnd = end;
  } else if (g.previousFlags & kStyleUnderline) {
    if (hooks.lineTo) hooks.lineTo(g.underlineEnd, g.underlineY);
  }

  if (flags & (kStyleSubscript | kStyleSuperscript)) {
    const std::int32_t base = std::int32_t{fontCurrentSize()} * resolution.y * 3 / 72;
    const std::int32_t d = (flags & kStyleSubscript) ? base / 16 : base / 8;
    SineLock sine;
    const int r = getGlyphRotation() + 90;
    const int dx = static_cast<int>(std::int64_t{tableCos(r, sine.table)} * d / 65536);
    const int dy = static_cast<int>(std::int64_t{tableSin(r, sine.table)} * d / 65536);
    if (flags & kStyleSubscript) {
      x -= dx;
      y += dy;
    } else {
      x += dx;
      y -= dy;
    }
  }

  ifDrawChar(c, x, y, videoGetColor(), image, release);
  g.previousFlags = flags;
}

void drawShadowGlyph(int x, int y, int character, const ShadowSpec& shadow, int angle) {
  const int s = fontCurrentSize();
  const int dx = shadow.offsetX * s / 100 * 20;
  const int dy = shadow.offsetY * s / 100 * 20;
  PackedPoint offset;
  {
    SineLock sine;
    offset = rotatePointAbout(dx, dy, angle, 0, 0, sine.table);
  }
  offset = twipsToViewPoint(offset);
  if (character == ' ') return;
  lfFontDrawChar(x + pointX(offset), y + pointY(offset), character, fillGlyphWithPattern, releasePatternGlyph);
}

void drawMainGlyph(int x, int y, int character) {
  if (character == ' ') return;
  lfFontDrawChar(x, y, character, fillGlyphWithPattern, releasePatternGlyph);
}

void drawPreviewGlyph(int x, int y, int character, const ShadowSpec& shadow, const PatternSet& patterns) {
  const int s = fontCurrentSize();
  const int id = fontCurrentId();
  const std::uint16_t flags = fontCurrentFlags();
  const int dx = lfTwipsToViewX(shadow.offsetX * s / 100 * 20);
  const int dy = lfTwipsToViewY(shadow.offsetY * s / 100 * 20);
  FontMetrics metrics;
  resetUnderline();
  g.pattern = patterns.shadow;
  fontClear();
  fontSelect(id, std::clamp(s * shadow.size / 100, 1, kMaxShadowSize), flags, &metrics);
  g.reduced = false;
  drawMainGlyph(x + dx, y + dy, character);
  resetUnderline();
  g.pattern = patterns.character;
  fontClear();
  fontSelect(id, s, flags, &metrics);
  g.reduced = false;
  drawMainGlyph(x, y, character);
  g.cache.font = -1;
}

void copyPlacements(Handle target, Handle source) {
  const void* from = globalLock(source);
  void* to = globalLock(target);
  if (from && to) std::memcpy(to, from, std::min(globalSize(source), globalSize(target)));
  globalUnlock(target);
  globalUnlock(source);
}

void copyPlacementsRotated(EffectObjectRef object, Handle target) {
  copyPlacements(target, object.characters());
  LockedPlacements entries(target);
  if (!entries) return;
  const BoxRect box = object.box();
  const int angle = object.angle();
  SineLock sine;
  for (int i = 0; i < entries.count(); ++i) {
    CharPlacement p = entries.get(i);
    // A not-placed entry keeps its marker: turned, it could land on the page and be drawn.
    if (p.x != kNotPlaced) {
      const PackedPoint turned = rotatePointInBox(p.x, p.y, angle, box, sine.table);
      p.x = pointX(turned);
      p.y = pointY(turned);
    }
    p.angle = static_cast<std::int16_t>(p.angle - angle);
    entries.set(i, p);
  }
}

int drawEffectObject(EffectObjectRef object) {
  const Handle characters = object.characters();
  if (!characters) return 0;
  const int count = static_cast<int>(globalSize(characters) / kCharPlacementSize);
  if (count == 0) return 0;
  const Handle copy = globalAlloc(0, static_cast<std::uint32_t>(count) * kCharPlacementSize);
  if (!copy) return 0;
  copyPlacementsRotated(object, copy);

  const std::int32_t font = object.font();
  const std::uint16_t flags = static_cast<std::uint16_t>(object.typeStyle());
  const ShadowSpec shadow = object.shadowSpec();
  const PatternSet patterns = object.patternSet();
  const int slant = object.slant();
  const int width = object.charWidth();
  g.cache.font = -1;
  {
    LockedPlacements entries(copy);
    if (entries) {
      const int type = object.shapeType();
      if (type == kShapeUpperArc || type == kShapeLowerArc) {
        // Arc placements are character centres: move each to the left end of its baseline.
        const CharPlacement first = entries.get(0);
        selectGlyphFont(font, scalerSize(first.size), flags, shadow, patterns, first.angle, slant, width, false);
        SineLock sine;
        for (int i = 0; i < count; ++i) {
          CharPlacement p = entries.get(i);
          if (p.x == kNotPlaced) continue;
          const int h = currentEmTwips(p.character) * 3 / 4 / 2;
          const int w = fontCharWidth(p.character) / 2;
          const int x = p.x - w;
          const int y = p.y + h;
          const BoxRect cell{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y - 2 * h),
                             static_cast<std::int16_t>(x + 2 * w), static_cast<std::int16_t>(y)};
          const PackedPoint origin = rotatePointInBox(x, y, -p.angle, cell, sine.table);
          p.x = pointX(origin);
          p.y = pointY(origin);
          entries.set(i, p);
        }
      }
      for (const bool shadowPass : {true, false}) {
        if (shadowPass && !(object.flags() & kObjectShadow)) continue;
        resetUnderline();
        for (int i = 0; i < count; ++i) {
          const CharPlacement p = entries.get(i);
          if (!isDrawn(p)) continue;
          selectGlyphFont(font, scalerSize(p.size), flags, shadow, patterns, p.angle, slant, width, shadowPass);
          const PackedPoint at = toScreen(p.x, p.y);
          if (shadowPass) {
            drawShadowGlyph(pointX(at), pointY(at), p.character, shadow, -p.angle);
          } else {
            drawMainGlyph(pointX(at), pointY(at), p.character);
          }
        }
      }
    }
  }
  globalFree(copy);
  return 0;
}
