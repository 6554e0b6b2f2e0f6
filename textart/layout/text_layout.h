// Text layout inside effect objects: the entry point that every edit of an object's text, attributes,
// shape or box runs, the measuring and placing steps that the shape layouts share, and the layout of the
// straight line (shape type 2).
//
// What holds after a layout:
//  1. Every entry is either placed (its origin, or for arcs its centre, in twips of the object's unturned
//     frame, and its angle counterclockwise) or not placed, with 0x8300 in x and y.
//  2. Text that cannot fit is reported (message 2301) and nothing of it is placed.
//  3. The object's justification letter, its baseline ends and the tool cursor are as they were.
//  4. A layout reads at most 79 characters, up to the first zero byte.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/memory/memory_manager.h"
#include "textart/math/fixed_point.h"
#include "textart/model/effect_object.h"

inline constexpr int kMaxLayoutText = 79;
inline constexpr int kBusyCursor = 6;

// An object's characters as a zero-terminated text.
struct PlacementText {
  std::array<char, kMaxLayoutText + 1> chars{};
  int length = 0;
  int at(int i) const { return i >= 0 && i < length ? static_cast<std::uint8_t>(chars[i]) : 0; }
};

int layoutEffectObject(Handle object);
void layoutBaselineText(EffectObjectRef object);
void selectMeasuringFont(const CharPlacement& entry, std::int32_t font, int slant, std::uint16_t flags,
                         int widthPercent);
int measureText(const PlacementText& text, int kern, int spacing, bool upright, const DirectionVector& v);
// What the pair at `position` takes off the advance of its first character, in twips.
int kernPairAt(const PlacementText& text, int position);
PackedPoint advanceChar(PackedPoint p, const DirectionVector& v, int spacing, int kern, bool upright,
                        const PlacementText& text, int position);
PackedPoint addSpaceExtra(PackedPoint p, const DirectionVector& v, int extra);
int fullJustifyExtra(int& spacing, char justification, int width, int length, const PlacementText& text);
PackedPoint justifiedStart(EffectObjectRef object, int width, const DirectionVector& v);
void placeText(PackedPoint start, EffectObjectRef object, const DirectionVector& v, int kern, int spacing,
               int extra);
void setBaselineAngle(EffectObjectRef object, int length);
int placementCount(Handle characters);
PlacementText placementText(Handle characters);
void remapPlacements(Handle object, const BoxRect& newBox, const BoxRect& oldBox);
void fitBaselineToBox(EffectObjectRef object, const BoxRect& box);

// Marks every entry of an array not placed.
void unplaceAll(Handle characters);
