// Glyph placement and drawing of one effect object: the placements a layout wrote are turned with the
// object, each glyph's font is selected with its size, angle, slant and width, and an optional shadow
// glyph and then the glyph itself are drawn, each filled with its 8 x 8 pattern, wherever the video
// driver currently draws (the screen or an export band).
//
// What holds:
//  1. Entries are drawn in array order, the whole shadow pass first, so every glyph lies over every shadow.
//  2. Not-placed entries are never drawn, and an entry of 5 points or less is skipped; sizes above 144
//     are drawn at 144. A space takes its place but draws nothing.
//  3. The scaler is set up again only when one of a glyph's inputs differs from the last glyph's
//     (GlyphStyleCache); the cache's font is reset at the start of every object.
//  4. The object's own placements are never changed by drawing.
#pragma once

#include <cstdint>

#include "document/fonts/scalable_fonts.h"
#include "foundation/memory/memory_manager.h"
#include "textart/model/effect_object.h"

inline constexpr int kMaxCharSize = 144;
inline constexpr int kMinDrawnSize = 6;

// The inputs of the last font selection for drawing.
struct GlyphStyleCache {
  std::int32_t font = -1;
  int size = 0;
  std::uint16_t flags = 0;
  int angle = 0;
  int slant = 0;
  int widthPercent = 0;
  bool shadowPass = false;
  Pattern8 charPattern{};
  Pattern8 shadowPattern{};
  int shadowSize = 0;
};
GlyphStyleCache& glyphStyleCache();

int drawEffectObject(EffectObjectRef object);
int selectGlyphFont(std::int32_t font, int size, std::uint16_t flags, const ShadowSpec& shadow,
                    const PatternSet& patterns, int angle, int slant, int widthPercent, bool shadowPass);
void drawShadowGlyph(int x, int y, int character, const ShadowSpec& shadow, int angle);
void drawMainGlyph(int x, int y, int character);
void drawPreviewGlyph(int x, int y, int character, const ShadowSpec& shadow, const PatternSet& patterns);
void lfFontDrawChar(int x, int y, int character, IfImageCallback image, IfReleaseCallback release);
const void* fillGlyphWithPattern(const void* image);
void releasePatternGlyph(const void* image);

// The glyph rotation (counterclockwise degrees) and width percentage that the next ifSet hands the scaler.
void setGlyphRotation(int angle);
int getGlyphRotation();
void setGlyphWidthPercent(int percent);
// The current font's set size in twips.
int currentEmTwips(int character);
// Hands the scaler the shear of a slant (sine, cosine); a slant of a quarter turn or more, which the
// scaler cannot shear, is drawn upright.
void setGlyphSlant(int slant);
// A placement's size as the scaler takes it: 1..144 points.
int scalerSize(int size);

// Copies a placement array into another of the same size; the second form also turns every placed entry
// by the object angle about the centre of the object box and takes the angle off every entry's angle.
void copyPlacements(Handle target, Handle source);
void copyPlacementsRotated(EffectObjectRef object, Handle target);

// The pattern the next glyph images are filled with.
const Pattern8& glyphPatternBuffer();
