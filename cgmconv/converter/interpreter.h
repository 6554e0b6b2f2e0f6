// The meaning of CGM elements: the descriptor values of the metafile and the picture, the attributes in
// force, and primitives turned into point lists that are transformed and drawn into the current band.
// Everything outside the accepted subset is a warning bit and is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cgmconv/converter/geometry.h"
#include "cgmconv/converter/rasteriser.h"

namespace mfconv {

struct CharsetListEntry {
  int type = 0;  // 0 94-character set, 1 96-character set, 2 94 multibyte, 3 96 multibyte, 4 complete code
  std::string name;
};

struct MetafileDescriptor {
  int maxColourIndex = 63;
  std::array<std::int32_t, 3> extentMin{0, 0, 0};
  std::array<std::int32_t, 3> extentMax{255, 255, 255};
  int colourPrecision = 8;
  int colourIndexPrecision = 8;
  std::vector<CharsetListEntry> charsets;  // at most 8
};

struct PictureDescriptor {
  int selectionMode = 0;  // 0 indexed, 1 direct
  int lineWidthMode = 1;  // 0 absolute, 1 scaled
  int markerSizeMode = 1;
  int edgeWidthMode = 1;
  std::array<std::int16_t, 4> vdcExtent{0, 0, 32767, 32767};
  int backgroundGrey = 64;
};

struct AttributeState {
  std::int32_t lineWidth = 0, edgeWidth = 0, markerSize = 0;        // VDC
  std::int32_t lineWidthBase = 0, edgeWidthBase = 0, markerSizeBase = 0;
  std::int32_t charHeight = 0;
  std::int32_t upX = 0, upY = 0, baseX = 0, baseY = 0;
  int auxColour = 64;
  bool transparent = false;
  std::array<std::int16_t, 4> clipRect{};
  bool clipOn = true;
  int lineType = 0, edgeType = 0, markerType = 0;  // values of the configured maps
  int interiorStyle = 0;
  int hatch = 0;
  bool edgeVisible = false;
  int alignH = 0, alignV = 0;
  std::int32_t continuousH = 0, continuousV = 0;  // 16.16
  int textFont = 0;                               // font list entry
  std::int32_t expansion = 65536, spacing = 0;    // 16.16
  int textPath = 0;
  int lineColour = 0, edgeColour = 0, markerColour = 0, textColour = 0, fillColour = 0;
};

// The paint of the next fill: grey levels, pattern (-1 solid, else a hatch style) and transparency.
struct RasterPaint {
  int foreground = 0;
  int background = 64;
  int pattern = -1;
  bool transparent = false;
};

// Interior styles.
inline constexpr int kHollow = 0;
inline constexpr int kSolid = 1;
inline constexpr int kPattern = 2;
inline constexpr int kHatch = 3;
inline constexpr int kEmpty = 4;

extern MetafileDescriptor gMetafile;
extern PictureDescriptor gPicture;
extern AttributeState gAttr;
extern RasterPaint gPaint;
extern std::vector<std::uint8_t> gColourTable;  // empty: no table
extern std::vector<Point> gData;               // the data buffer (its size is the configured limit)

void doDelimiterElement();
void doMetafileDescriptorElement();
void doPictureDescriptorElement();
void doControlElement();
void doPrimitiveElement();
void doAttributeElement();
void doEscapeElement();

// Sets the attribute defaults (and, without SKIPJUNK, resets the colour table); every picture body.
void setAttributeDefaults();
// Creates the colour table of maxColourIndex + 1 entries (at least 2); false when refused.
bool allocColourTable(int maxIndex);
void resetColourTable();
// Forgets the notes of where the picture's polylines lie (a new run).
void forgetPolylineReach();

void drawPolyline(std::span<Point> points);
void fillAndOutlinePolygon(std::span<Point> points);
void drawPolygonSet(std::span<FlaggedPoint> points);

}  // namespace mfconv
