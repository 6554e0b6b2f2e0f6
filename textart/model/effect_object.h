// Effect objects: one piece of text set along a shape (straight line, regular polygon, upper or lower
// elliptical arc, perspective band), with its box on the page, its rotation, its type attributes and, in
// a second block, one CharPlacement per character.
//
// An object is a memory block of 76, 78, 90 or 94 bytes (by shape type) holding the record byte for byte
// as the .IKI objects block stores it, little-endian, read and written through EffectObjectRef. Its
// characters field (offset 38) holds the handle of the placement array in memory and the number of
// characters in a file. Page coordinates are twips from the page's top-left corner, y down.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "foundation/memory/memory_manager.h"
#include "textart/math/fixed_point.h"

inline constexpr std::int16_t kShapeLine = 2;
inline constexpr std::int16_t kShapePolygon = 3;
inline constexpr std::int16_t kShapeUpperArc = 4;
inline constexpr std::int16_t kShapeLowerArc = 5;
inline constexpr std::int16_t kShapePerspective = 6;

inline constexpr int kLineObjectSize = 90;
inline constexpr int kPolygonObjectSize = 76;
inline constexpr int kArcObjectSize = 78;
inline constexpr int kPerspectiveObjectSize = 94;
inline constexpr int kObjectHeadSize = 74;     // fields shared by every shape
inline constexpr int kMaxObjectSize = 94;

// The record size of a shape type; 0 for a value that is no shape type.
int effectObjectSize(int shapeType);

// Flags.
inline constexpr std::uint16_t kObjectShadow = 0x4000;
inline constexpr std::uint16_t kObjectUpright = 0x8000;
// Pattern flags.
inline constexpr std::uint16_t kFillShape = 0x0001;
inline constexpr std::uint16_t kCharPatternChosen = 0x0010;
inline constexpr std::uint16_t kShadowPatternChosen = 0x0100;

inline constexpr std::uint8_t kKerningOff = 255;
inline constexpr std::int16_t kNotPlaced = static_cast<std::int16_t>(0x8300);

// Byte offsets of the record.
inline constexpr int kObjShapeType = 0;
inline constexpr int kObjFlags = 2;
inline constexpr int kObjOutlinePattern = 4;
inline constexpr int kObjOutlineColour = 6;
inline constexpr int kObjOutlineWidth = 7;
inline constexpr int kObjBox = 8;
inline constexpr int kObjBounds = 16;
inline constexpr int kObjAngle = 24;
inline constexpr int kObjShadowSpec = 26;
inline constexpr int kObjFont = 32;
inline constexpr int kObjTypeStyle = 36;
inline constexpr int kObjCharacters = 38;
inline constexpr int kObjSlant = 40;
inline constexpr int kObjPatternSet = 42;  // pattern flags, then the three patterns
inline constexpr int kObjPatternFlags = 42;
inline constexpr int kObjShapePattern = 44;
inline constexpr int kObjCharPattern = 52;
inline constexpr int kObjShadowPattern = 60;
inline constexpr int kObjCharWidth = 68;
inline constexpr int kObjCharSpacing = 70;
inline constexpr int kObjJustification = 72;
inline constexpr int kObjKerning = 73;
// Tails.
inline constexpr int kLineStart = 74;         // x1, y1
inline constexpr int kLineEnd = 78;           // x2, y2
inline constexpr int kPolygonSides = 74;
inline constexpr int kArcBandHeight = 74;
inline constexpr int kArcSweep = 76;
inline constexpr int kPerspectiveDirection = 74;
inline constexpr int kPerspectiveSize = 76;
inline constexpr int kPerspectiveCorners = 78;  // four (x, y) pairs

using Pattern8 = std::array<std::uint8_t, 8>;

// Bytes 26..31: size and offsets of the shadow copy, percent of the character size.
struct ShadowSpec {
  std::int16_t size = 100;
  std::int16_t offsetX = 10;
  std::int16_t offsetY = 10;
  friend bool operator==(const ShadowSpec&, const ShadowSpec&) = default;
};

// Bytes 42..67, copied whole by the renderers.
struct PatternSet {
  std::uint16_t flags = 0;
  Pattern8 shape{};
  Pattern8 character{};
  Pattern8 shadow{};
  friend bool operator==(const PatternSet&, const PatternSet&) = default;
};
inline constexpr int kPatternSetSize = 26;

// Little-endian access to the bytes of a locked object record. Tail accessors belong to their shape type.
class EffectObjectRef {
 public:
  explicit EffectObjectRef(void* bytes) : bytes_(static_cast<std::uint8_t*>(bytes)) {}
  std::uint8_t* bytes() const { return bytes_; }

  std::int16_t shapeType() const { return s16(kObjShapeType); }
  void setShapeType(int value) { put16(kObjShapeType, value); }
  std::uint16_t flags() const { return u16(kObjFlags); }
  void setFlags(std::uint16_t value) { put16(kObjFlags, value); }
  std::uint16_t outlinePattern() const { return u16(kObjOutlinePattern); }
  void setOutlinePattern(std::uint16_t value) { put16(kObjOutlinePattern, value); }
  std::uint8_t outlineColour() const { return bytes_[kObjOutlineColour]; }
  void setOutlineColour(std::uint8_t value) { bytes_[kObjOutlineColour] = value; }
  std::uint8_t outlineWidth() const { return bytes_[kObjOutlineWidth]; }
  void setOutlineWidth(std::uint8_t value) { bytes_[kObjOutlineWidth] = value; }
  BoxRect box() const { return rect(kObjBox); }
  void setBox(const BoxRect& value) { putRect(kObjBox, value); }
  BoxRect bounds() const { return rect(kObjBounds); }
  void setBounds(const BoxRect& value) { putRect(kObjBounds, value); }
  std::int16_t angle() const { return s16(kObjAngle); }
  void setAngle(int value) { put16(kObjAngle, value); }
  ShadowSpec shadowSpec() const { return {s16(kObjShadowSpec), s16(kObjShadowSpec + 2), s16(kObjShadowSpec + 4)}; }
  void setShadowSpec(const ShadowSpec& value);
  std::int32_t font() const;
  void setFont(std::int32_t value);
  std::int16_t typeStyle() const { return s16(kObjTypeStyle); }
  void setTypeStyle(int value) { put16(kObjTypeStyle, value); }
  // In memory the placement array's handle (0: no text); in a file the number of characters.
  std::uint16_t characters() const { return u16(kObjCharacters); }
  void setCharacters(std::uint16_t value) { put16(kObjCharacters, value); }
  std::int16_t slant() const { return s16(kObjSlant); }
  void setSlant(int value) { put16(kObjSlant, value); }
  std::uint16_t patternFlags() const { return u16(kObjPatternFlags); }
  void setPatternFlags(std::uint16_t value) { put16(kObjPatternFlags, value); }
  Pattern8 shapePattern() const { return pattern(kObjShapePattern); }
  void setShapePattern(const Pattern8& value) { putPattern(kObjShapePattern, value); }
  Pattern8 charPattern() const { return pattern(kObjCharPattern); }
  void setCharPattern(const Pattern8& value) { putPattern(kObjCharPattern, value); }
  Pattern8 shadowPattern() const { return pattern(kObjShadowPattern); }
  void setShadowPattern(const Pattern8& value) { putPattern(kObjShadowPattern, value); }
  PatternSet patternSet() const { return {patternFlags(), shapePattern(), charPattern(), shadowPattern()}; }
  void setPatternSet(const PatternSet& value);
  std::int16_t charWidth() const { return s16(kObjCharWidth); }
  void setCharWidth(int value) { put16(kObjCharWidth, value); }
  std::int16_t charSpacing() const { return s16(kObjCharSpacing); }
  void setCharSpacing(int value) { put16(kObjCharSpacing, value); }
  char justification() const { return static_cast<char>(bytes_[kObjJustification]); }
  void setJustification(char value) { bytes_[kObjJustification] = static_cast<std::uint8_t>(value); }
  std::uint8_t kerning() const { return bytes_[kObjKerning]; }
  void setKerning(std::uint8_t value) { bytes_[kObjKerning] = value; }

  // Straight line: the two ends of the baseline, stored rotated with the object.
  PointXY lineStart() const { return point(kLineStart); }
  void setLineStart(PointXY value) { putPoint(kLineStart, value); }
  PointXY lineEnd() const { return point(kLineEnd); }
  void setLineEnd(PointXY value) { putPoint(kLineEnd, value); }
  // Polygon: 3..30 sides.
  std::int16_t polygonSides() const { return s16(kPolygonSides); }
  void setPolygonSides(int value) { put16(kPolygonSides, value); }
  // Arcs: height of the text band (twips) and sweep (degrees, 15..360).
  std::int16_t arcBandHeight() const { return s16(kArcBandHeight); }
  void setArcBandHeight(int value) { put16(kArcBandHeight, value); }
  std::int16_t arcSweep() const { return s16(kArcSweep); }
  void setArcSweep(int value) { put16(kArcSweep, value); }
  // Perspective: direction 0 or 1, the object's point size and the four corners of the band.
  std::int16_t perspectiveDirection() const { return s16(kPerspectiveDirection); }
  void setPerspectiveDirection(int value) { put16(kPerspectiveDirection, value); }
  std::int16_t perspectiveSize() const { return s16(kPerspectiveSize); }
  void setPerspectiveSize(int value) { put16(kPerspectiveSize, value); }
  PointXY perspectiveCorner(int index) const { return point(kPerspectiveCorners + 4 * index); }
  void setPerspectiveCorner(int index, PointXY value) { putPoint(kPerspectiveCorners + 4 * index, value); }

  std::uint16_t u16(int offset) const { return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8); }
  std::int16_t s16(int offset) const { return static_cast<std::int16_t>(u16(offset)); }
  void put16(int offset, int value) {
    bytes_[offset] = static_cast<std::uint8_t>(value);
    bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }

 private:
  BoxRect rect(int offset) const { return {s16(offset), s16(offset + 2), s16(offset + 4), s16(offset + 6)}; }
  void putRect(int offset, const BoxRect& value);
  PointXY point(int offset) const { return {s16(offset), s16(offset + 2)}; }
  void putPoint(int offset, PointXY value) { put16(offset, value.x); put16(offset + 2, value.y); }
  Pattern8 pattern(int offset) const;
  void putPattern(int offset, const Pattern8& value);

  std::uint8_t* bytes_;
};

// One character of an object's text and where the layout put it.
struct CharPlacement {
  std::uint8_t character = 0;
  std::uint8_t reserved = 0;
  std::int16_t x = kNotPlaced;  // origin, twips
  std::int16_t y = kNotPlaced;
  std::int16_t size = 0;        // points, 1..144
  std::int16_t angle = 0;       // degrees, counterclockwise from the baseline to the right
  friend bool operator==(const CharPlacement&, const CharPlacement&) = default;
};
inline constexpr int kCharPlacementSize = 10;

CharPlacement loadPlacement(const std::uint8_t* array, int index);
void storePlacement(std::uint8_t* array, int index, const CharPlacement& placement);

// A locked object record; unlocks on destruction. Valid only while the handle names a record.
class LockedObject {
 public:
  explicit LockedObject(Handle handle);
  ~LockedObject();
  LockedObject(const LockedObject&) = delete;
  LockedObject& operator=(const LockedObject&) = delete;
  explicit operator bool() const { return bytes_ != nullptr; }
  EffectObjectRef record() const { return EffectObjectRef(bytes_); }
  EffectObjectRef* operator->() { return &ref_; }

 private:
  Handle handle_;
  void* bytes_;
  EffectObjectRef ref_;
};

// A locked placement array; unlocks on destruction. count() is the block size / 10.
class LockedPlacements {
 public:
  explicit LockedPlacements(Handle handle);
  ~LockedPlacements();
  LockedPlacements(const LockedPlacements&) = delete;
  LockedPlacements& operator=(const LockedPlacements&) = delete;
  explicit operator bool() const { return bytes_ != nullptr; }
  int count() const { return count_; }
  CharPlacement get(int index) const { return loadPlacement(bytes_, index); }
  void set(int index, const CharPlacement& placement) { storePlacement(bytes_, index, placement); }
  std::uint8_t* bytes() const { return bytes_; }

 private:
  Handle handle_;
  std::uint8_t* bytes_;
  int count_;
};

// The attributes a new object takes, changed by the Text menu while nothing is selected.
struct ObjectDefaults {
  std::int16_t font = 2500;
  std::int16_t size = 30;
  std::int16_t typeStyle = 0;
  std::uint16_t outlinePattern = 0xFFFF;
  std::uint8_t outlineColour = 0;
  std::uint8_t lineOutlineWidth = 1;
};
ObjectDefaults& objectDefaults();

// The last value of a shape option dialog chosen with nothing selected (initially 4).
std::int16_t shapeOptionValue();
void setShapeOptionValue(int value);
// 1: new objects are appended and selected; 0: the creators only return the handle.
void setAutoSelectNew(int flag);

inline constexpr const char* kObjectAllocationMessage = "Out of Memory for object Allocation";

// A zero-filled record of `size` bytes with the default attributes; marks the image changed. 0 when
// memory is short, after the message box.
Handle newEffectObject(int size);
// Objects of each shape from a rectangle in view units. While auto-select is on: appended, selected,
// result 0; otherwise the new handle (0 when memory is short).
Handle createPolygonObject(const BoxRect& viewBox);
Handle createArcObject(int shapeType, const BoxRect& viewBox);
Handle createUpperArcObject(const BoxRect& viewBox);
Handle createLowerArcObject(const BoxRect& viewBox);
// The baseline runs from (left, top) to (right, bottom) of `viewBox` as given, not normalised.
Handle createLineObject(const BoxRect& viewBox);
Handle createPerspectiveObject(const BoxRect& viewBox);
// The one of the above for shape type 2..6; 0 for any other type.
Handle createObjectOfType(int shapeType, const BoxRect& viewBox);
// Box and bounds from a view rectangle, converted to twips and normalised.
void setObjectBoxFromView(Handle object, const BoxRect& viewBox);
BoxRect normalizeRect(const BoxRect& rect);

// One placement per character of `text` (zero-terminated) at `size`; 0 for an empty text or no memory.
Handle makeCharArray(const char* text, int size);
// Copies at most 79 characters into `buffer` (80 bytes, cleared first; may be null) and returns the
// size of the first placement, or the default size without an array.
int getObjectText(char* buffer, Handle characters);
// Writes `size` into every placement; 10 when `characters` is 0, else 0.
int setCharSizes(Handle characters, int size);
// Makes the last object of the list the selection and shows it.
void selectNewestObject();

// The bounding rectangle of the box turned about its centre by `angle`.
BoxRect rotatedBoundingBox(const BoxRect& box, int angle);
