// Element handlers by class: delimiters, descriptors, control, primitives, attributes, escapes.
#include "cgmconv/converter/interpreter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cgmconv/converter/cgm_reader.h"
#include "cgmconv/converter/config.h"
#include "cgmconv/converter/converter.h"
#include "cgmconv/converter/grey.h"
#include "cgmconv/converter/rasteriser.h"
#include "cgmconv/converter/state.h"
#include "cgmconv/converter/stroked_text.h"

namespace mfconv {

// Carries out metafile elements: each handler switches on the element id, reads the parameters
// from the current element, and then either changes the shared descriptor, picture or attribute
// state or draws with it. Drawing goes from VDC points in gData, through an in-place conversion to
// device coordinates, to the rasteriser, which paints with gPaint. The picture body is gone
// through once per band, so the start of the body puts attributes back to their defaults and
// clears the band window. Elements are expected in the order metafile, descriptor, picture
// descriptor, body. Bad or misplaced elements mostly just add a warning, while gRun.fatal marks
// what ends the conversion.
MetafileDescriptor gMetafile;
PictureDescriptor gPicture;
AttributeState gAttr;
// The drawing functions set this before they call the rasteriser. A pattern of -1 means no hatch.
RasterPaint gPaint;
// Grey level by colour index. It is allocated for indexed colour selection, and readers treat an
// empty table as a case of its own.
std::vector<std::uint8_t> gColourTable;
// Shared point buffer whose size limits how many points an element may have. Drawing overwrites
// its VDC points with device coordinates, so nothing may rely on the contents after a draw call.
std::vector<Point> gData;

namespace {

// Arc angles run to 3600, so a full circle takes 72 steps.
constexpr int kArcStep = 50;  // tenths of a degree between generated points

// This only warns: the caller goes on and carries out the misplaced element.
void needState(int state) {
  if (gRun.parseState != state) warn(kOutOfSequence);
}

// True when the element has at least `bytes` parameter bytes left; else the short warning.
bool has(int bytes) {
  if (gElement.remaining >= bytes) return true;
  warn(kShortParameters);
  return false;
}

// Raw words of the element being read, kept between calls so that the storage is reused.
std::vector<std::int16_t> gWords;

// Reads the element's coordinates (pairs of 16-bit VDC) into gData; the number of points, cut to the
// data buffer (keeping `spare` points free for closing).
int readPoints(std::size_t spare = 0) {
  // The sizes are unsigned, so a plain subtraction would wrap round when the buffer is smaller
  // than the spare count.
  const std::size_t capacity = gData.size() > spare ? gData.size() - spare : 0;
  gWords.resize(capacity * 2);
  const int words = readWords(static_cast<int>(gWords.size()), gWords.data());
  // An odd word at the end is dropped: 7 words give 3 points.
  const int count = words / 2;
  for (int i = 0; i < count; ++i) gData[static_cast<std::size_t>(i)] = {gWords[2 * static_cast<std::size_t>(i)], gWords[2 * static_cast<std::size_t>(i) + 1]};
  return count;
}

// Uses up 4 bytes without checking. Callers ask has() for the whole element first.
Point readPoint() {
  const std::int32_t x = readInt16();
  const std::int32_t y = readInt16();
  return {x, y};
}

// Appends the first point when the last differs and there is room; the new count.
int closeOutline(int count) {
  // A single point equals itself and is not doubled. When the buffer is full the outline stays
  // open, which is why polygons are read with one spare point.
  if (count > 0 && !(gData[static_cast<std::size_t>(count - 1)] == gData[0]) && static_cast<std::size_t>(count) < gData.size())
    gData[static_cast<std::size_t>(count++)] = gData[0];
  return count;
}

// This is a view, not a copy: drawing through it changes gData.
std::span<Point> dataSpan(int count) { return std::span<Point>(gData.data(), static_cast<std::size_t>(count)); }

// The longer side of the VDC extent. Corners may come in either order, hence the absolute values,
// and the widening lets -32768..32767 give 65535 without overflow.
std::int32_t extentSize() {
  const auto& e = gPicture.vdcExtent;
  return std::max(std::abs(std::int32_t{e[2]} - e[0]), std::abs(std::int32_t{e[3]} - e[1]));
}

// Types count from 1 and wrap round the map, so kLineMapSize + 1 gives entry 0 again. Zero and
// negative types share entry 5.
int lineStyleOf(int t) { return t >= 1 ? gConfig.lineMap[static_cast<std::size_t>((t - 1) % kLineMapSize)] : gConfig.lineMap[5]; }

int markerStyleOf(int t) {
  // Zero and negative types wrap within entries 5 to 13: 0 gives 5, -3 gives 8 and -9 gives 5
  // again.
  return t >= 1 ? gConfig.markerMap[static_cast<std::size_t>((t - 1) % kMarkerMapSize)]
                : gConfig.markerMap[static_cast<std::size_t>((-t) % 9 + 5)];
}

int hatchOf(int h) {
  // Zero and negative indices wrap within entries 6 to 18: 0 gives 6, -1 gives 7 and -13 gives 6
  // again.
  return h >= 1 ? gConfig.hatchMap[static_cast<std::size_t>((h - 1) % kHatchMapSize)]
                : gConfig.hatchMap[static_cast<std::size_t>((-h) % 13 + 6)];
}

std::int32_t penOf(std::int32_t width) {
  // Scales a VDC width by a 16.16 factor: width 32 at scale 65536 gives 33. Width 0 would give 1
  // and is raised to 2. The product is formed in 64 bits because it can pass 32.
  return std::max<std::int32_t>(2, static_cast<std::int32_t>((std::int64_t{width} * gTransform.xScaleAbs) / 65536 + 1));
}

// The paint of a polyline.
RasterPaint linePaint() { return RasterPaint{gAttr.lineColour, gPicture.backgroundGrey, -1, gAttr.transparent}; }

// Plotted data is mostly long solid polylines, each within a band or two. The first band notes where
// runs of them lie along the band axis (VDC y, or x when turned), and each later band skips a noted
// polyline drawn solid whose reach misses all of its rows, without reading its points: every segment
// of it would be culled there. A note holds the points' VDC extent alone, so it stays true whatever
// the attributes; polylines whose reading warned, and those past the last of a fixed number of notes,
// are read in every band.
struct PolylineReach {
  std::uint32_t from = 0, to = 0;  // source positions of the parameters of the run's first and last polyline
  std::int16_t low = 0, high = 0;  // VDC extent of their points along the band axis
};
constexpr std::size_t kMaxReaches = 4096;
// Sorted by source position without overlaps, because a note is added or extended only for a
// position beyond the last one. The forward-moving cursor relies on that.
std::vector<PolylineReach> gReaches;
std::size_t gReachCursor = 0;  // the first note a later band may still meet
bool gReachOpen = false;       // the last polyline read was noted: its note may take the next one

// The first band: the polyline at `position` gave `points` (VDC), `clean` when reading them warned of nothing.
void notePolylineReach(long position, std::span<const Point> points, bool clean) {
  // With a single band there is no later pass to save work for.
  if (gBand.currentBand != 0 || gBand.bandCount < 2) return;
  if (!clean || points.empty() || position < 0 || position > INT32_MAX ||
      (!gReaches.empty() && position <= gReaches.back().to)) {
    // Closing the run matters. If the next good polyline joined the old note, this one's position
    // would fall inside its range, and later bands would skip it although its reach is unknown.
    gReachOpen = false;
    return;
  }
  std::int16_t low = INT16_MAX, high = INT16_MIN;
  for (const Point& p : points) {
    const std::int16_t v = static_cast<std::int16_t>(gBand.rotated ? p.x : p.y);  // read as 16 bits
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // A run of notes spans at most half a band, so that it still misses most bands.
  const std::int64_t scale = gBand.rotated ? gTransform.xScaleAbs : gTransform.yScaleAbs;
  // Half a band of rows turned back into VDC units: 256 rows at scale 65536 give 128. The lower
  // limit of 1 avoids a division by zero.
  const std::int64_t span = std::int64_t{gBand.rowsPerBand} * 32768 / std::max<std::int64_t>(scale, 1);
  if (gReachOpen) {
    PolylineReach& run = gReaches.back();
    const std::int16_t runLow = std::min(run.low, low), runHigh = std::max(run.high, high);
    // The note grows only while the joint extent stays within the limit; otherwise a new note is
    // started below.
    if (std::int64_t{runHigh} - runLow <= span) {
      run = {run.from, static_cast<std::uint32_t>(position), runLow, runHigh};
      return;
    }
  }
  // Once the notes are used up the run stays closed, so later polylines remain unnoted and are
  // read in each band.
  gReachOpen = gReaches.size() < kMaxReaches;
  if (gReaches.empty()) gReaches.reserve(kMaxReaches);  // one block, its pages taken as notes fill them
  if (gReachOpen) gReaches.push_back({static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(position), low, high});
}

// A later band: true when the polyline at `position` is noted, is drawn solid, and reaches none of
// the band window.
bool polylineMissesBand(long position) {
  // The first band is the one that makes the notes, so it has to read its polylines.
  if (gBand.currentBand == 0 || gAttr.lineType != 0) return false;
  if (position < 0 || position > INT32_MAX) return false;
  while (gReachCursor < gReaches.size() && gReaches[gReachCursor].to < position) ++gReachCursor;
  // A position in the gap between two notes belongs to a polyline that was not noted and must be
  // read. The cursor stays on a matching note, since further polylines may share it.
  if (gReachCursor == gReaches.size() || gReaches[gReachCursor].from > position) return false;
  const PolylineReach& run = gReaches[gReachCursor];
  const std::int64_t pen = penOf(gAttr.lineWidth);
  if (pen > (1 << 20)) return false;
  // Half the pen on either side, plus one for rounding.
  const std::int64_t grow = pen / 2 + 1;
  if (gBand.rotated) {
    // Both ends are mapped and then ordered, because the transform may reverse the axis.
    const std::int64_t a = vdcToDevice(run.low, 0).x, b = vdcToDevice(run.high, 0).x;
    return std::max(a, b) + grow < gWindow.left || std::min(a, b) - grow >= gWindow.right;
  }
  const std::int64_t a = vdcToDevice(0, run.low).y, b = vdcToDevice(0, run.high).y;
  // The top row belongs to the window and the bottom row does not. If the ends map to rows 100 and
  // 40 with pen 5, the reach is 37..103, which misses a window whose top is 104 or whose bottom is
  // 37.
  return std::max(a, b) + grow < gWindow.top || std::min(a, b) - grow >= gWindow.bottom;
}

void polylineElement() {
  // Taken before any parameter is read, so the same polyline has the same key in each band.
  const long position = std::ftell(source());
  if (polylineMissesBand(position)) {
    // Leaves gPaint as drawPolyline would have left it.
    gPaint = linePaint();
    return;
  }
  // Comparing the count before and after shows whether reading the points warned.
  const std::int16_t warnings = gRun.warningCount;
  if (!has(8)) {
    notePolylineReach(position, {}, false);
    return;
  }
  const std::span<Point> points = dataSpan(readPoints());
  // This has to come before drawPolyline, which replaces the VDC points with device coordinates.
  notePolylineReach(position, points, gRun.warningCount == warnings && !gRun.fatal);
  drawPolyline(points);
}

void pictureDescriptorDefaults() {
  gPicture = PictureDescriptor{};
  // Follows the reset, which would otherwise wipe it.
  gPicture.backgroundGrey = gConfig.backgroundGrey;
}

// Paints the whole band window in the background grey. It needs the window set up, and it replaces
// gPaint.
void fillBandWithBackground() {
  gPaint = RasterPaint{};
  gPaint.foreground = gPicture.backgroundGrey;
  const Point box[4] = {{gWindow.left, gWindow.top}, {gWindow.right, gWindow.top}, {gWindow.right, gWindow.bottom}, {gWindow.left, gWindow.bottom}};
  fillPolygon(box);
}

void beginPictureBody() {
  needState(kInPictureDescriptor);
  gRun.parseState = kInPictureBody;
  // These steps run for the first band only. Geometry waits until here because the picture
  // descriptor elements have by then settled the VDC extent.
  if (gRun.firstBody) {
    gRun.firstBody = false;
    markPictureBody();
    setupPictureGeometry();
    // Direct colour needs no table, and leaving it empty is what makes readColourTable ignore its
    // elements.
    if (gPicture.selectionMode == 0 && !allocColourTable(gMetafile.maxColourIndex)) {
      warn(kOutOfMemory);
      gRun.fatal = true;
      return;
    }
  }
  freeTextRuns();
  // Attributes changed during the previous band must not leak into this one, or the bands would
  // not match.
  setAttributeDefaults();
  // The body starts again from its first polyline, so the search through the notes does too.
  gReachCursor = 0;
  fillBandWithBackground();
}

// Reads one 16-bit value in [low, high]; out-of-range values give the bad-value bit and `fallback`.
int enumerated(int low, int high, int fallback) {
  // Reads without a length check; callers use has(2) first.
  const int v = readInt16();
  if (v >= low && v <= high) return v;
  warn(kBadValue);
  return fallback;
}

void expectValue(int wanted) {
  if (!has(2)) return;
  // A different value brings a warning and nothing else: reading goes on as if the wanted value
  // had been given.
  if (readInt16() != wanted) warn(kBadValue);
}

int precision(int current) {
  // A missing parameter means 16 without a warning. 8 and 16 are taken as they are, while 24, for
  // example, warns and gives 16.
  if (gElement.remaining < 2) return 16;
  const int v = readInt16();
  if (v == 8 || v == 16) return v;
  warn(kBadValue);
  (void)current;
  return 16;
}

void readColourValueExtent() {
  const bool wide = gMetafile.colourPrecision == 16;
  if (!has(wide ? 12 : 6)) return;
  std::array<std::int32_t, 6> v{};
  // Three minima come first, then three maxima, in the width set by the colour precision, so that
  // element has to come earlier.
  for (auto& c : v) c = wide ? static_cast<std::uint16_t>(readInt16()) : readByte();
  for (int k = 0; k < 3; ++k)
    if (v[static_cast<std::size_t>(3 + k)] <= v[static_cast<std::size_t>(k)]) {
      warn(kBadValue);
      return;
    }
  gMetafile.extentMin = {v[0], v[1], v[2]};
  gMetafile.extentMax = {v[3], v[4], v[5]};
}

void readCharsetList() {
  gMetafile.charsets.clear();
  // An entry needs two bytes for the type and at least two more for the name. Entries beyond eight
  // are ignored.
  while (gMetafile.charsets.size() < 8 && gElement.remaining > 3) {
    CharsetListEntry entry;
    entry.type = readInt16();
    const int length = readCgmString();
    // The name is copied because gString is the shared buffer that the next string is read
    // through.
    entry.name.assign(gString.data(), static_cast<std::size_t>(length));
    gMetafile.charsets.push_back(std::move(entry));
  }
}

// A 16.16 real times a base (scaled mode), or a whole VDC value (absolute mode), as the size mode says.
std::int32_t readSize(int mode, std::int32_t base, bool halveAbsolute) {
  // In scaled mode a factor of 1.5 is 98304, so a base of 32 gives 48. A short element returns -1,
  // and since callers ignore negative results the old size stays.
  if (mode == 1) {
    if (!has(4)) return -1;
    return static_cast<std::int32_t>((std::int64_t{readFixedReal()} * base) >> 16);
  }
  if (!has(2)) return -1;
  std::int32_t v = readInt16();
  // Callers ask for the halving for line and edge widths but not for marker sizes.
  if (halveAbsolute && gConfig.applauseFill != 0) v /= 2;
  return v;
}

void setColour(int& attribute) {
  const int grey = readColour();
  // A short element gives -1 and leaves the attribute unchanged.
  if (grey >= 0) attribute = grey;
}

void readColourTable() {
  if (gColourTable.empty()) return;
  int index = 0;
  if (gMetafile.colourIndexPrecision == 16) {
    if (!has(2)) return;
    index = readInt16();
  } else {
    if (!has(1)) return;
    index = readByte();
  }
  if (index < 0) {
    warn(kBadValue);
    return;
  }
  const int colourBytes = gMetafile.colourPrecision == 16 ? 6 : 3;
  // Stops at the highest index, at the end of the table or when no whole colour is left. With
  // 8-bit colours, start index 5 and 7 bytes remaining, entries 5 and 6 are set and one byte is
  // left over.
  while (index <= gMetafile.maxColourIndex && static_cast<std::size_t>(index) < gColourTable.size() &&
         gElement.remaining >= colourBytes) {
    // Table entries are RGB, so they are read directly whatever the selection mode.
    const int grey = readDirectColour();
    if (grey >= 0) gColourTable[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(grey);
    ++index;
  }
}

// The final flag of a text element: 0 or 1; others count as 1.
int finalFlag() {
  const int flag = readInt16();
  if (flag == 0 || flag == 1) return flag;
  warn(kGeometryFailed);
  return 1;
}

int closeType() {
  const int type = readInt16();
  if (type == 0 || type == 1) return type;
  warn(kGeometryFailed);
  // A value other than 0 or 1 still gives a closed figure, drawn as a pie.
  return kClosePie;
}

// True when angle `a` lies on the counter-clockwise way from `from` to `to`.
bool betweenCcw(int from, int a, int to) {
  auto norm = [](int v) { return (v % 3600 + 3600) % 3600; };
  // Both angles are measured from the start and brought into 0..3599, so passing zero does no
  // harm: from 3500 to 300, angle 100 lies at 200 of 400 and is on the way.
  return norm(a - from) <= norm(to - from);
}

// Draws or fills a generated arc; the geometry bit when nothing came of it.
void finishArc(int count, bool closed) {
  if (count < 2) {
    warn(kGeometryFailed);
    return;
  }
  // A closed figure uses the fill and edge attributes, an open arc the line attributes.
  if (closed) fillAndOutlinePolygon(dataSpan(closeOutline(count)));
  else drawPolyline(dataSpan(count));
}

void threePointArc(bool closed) {
  // Three points take 12 bytes and the close type 2 more.
  if (!has(closed ? 14 : 12)) return;
  const Point p1 = readPoint(), p2 = readPoint(), p3 = readPoint();
  const int close = closed ? closeType() : kCloseOpen;
  Point centre;
  std::int32_t radius = 0;
  if (!arcCentreFromThreePoints(p1, p2, p3, centre, radius)) {
    warn(kGeometryFailed);
    return;
  }
  // angleOfVector takes the y component first.
  int start = angleOfVector(p1.y - centre.y, p1.x - centre.x);
  int end = angleOfVector(p3.y - centre.y, p3.x - centre.x);
  // The arc passes through the middle point: go the other way round when it lies clockwise.
  if (!betweenCcw(start, angleOfVector(p2.y - centre.y, p2.x - centre.x), end)) std::swap(start, end);
  finishArc(arcToPolyline(centre, radius, radius, 0, start, end, close, kArcStep, gData), closed);
}

void centreArc(bool closed) {
  // Three pairs and the radius take 14 bytes, the close type 2 more.
  if (!has(closed ? 16 : 14)) return;
  const Point centre = readPoint(), v1 = readPoint(), v2 = readPoint();
  const std::int32_t radius = readInt16();
  const int close = closed ? closeType() : kCloseOpen;
  if (radius <= 0) {
    warn(kGeometryFailed);
    return;
  }
  // The two vectors already start at the centre, so unlike the three-point arc nothing is
  // subtracted.
  const int start = angleOfVector(v1.y, v1.x);
  const int end = angleOfVector(v2.y, v2.x);
  finishArc(arcToPolyline(centre, radius, radius, 0, start, end, close, kArcStep, gData), closed);
}

void ellipse(int kind) {  // 0 full, 1 arc, 2 arc close
  // Three points take 12 bytes, the start and end vectors 8 more and the close type another 2.
  const int needs = kind == 0 ? 12 : (kind == 1 ? 20 : 22);
  if (!has(needs)) return;
  const Point centre = readPoint(), d1 = readPoint(), d2 = readPoint();
  int start = 0, end = 0, close = kCloseFull;
  if (kind > 0) {
    const Point v1 = readPoint(), v2 = readPoint();
    start = angleOfVector(v1.y, v1.x);
    end = angleOfVector(v2.y, v2.x);
    close = kind == 2 ? closeType() : kCloseOpen;
  }
  std::int32_t rx = 0, ry = 0;
  int rotation = 0;
  // The end points of the conjugate diameters are absolute positions and must become offsets from
  // the centre first.
  if (!ellipseAxesFromConjugates({d1.x - centre.x, d1.y - centre.y}, {d2.x - centre.x, d2.y - centre.y}, rx, ry, rotation)) {
    warn(kGeometryFailed);
    return;
  }
  finishArc(arcToPolyline(centre, rx, ry, rotation, start, end, close, kArcStep, gData), kind != 1);
}

void polygonSet() {
  // The smallest set is one triangle: three vertices of x, y and flag at 6 bytes each.
  if (!has(18)) return;
  gWords.resize(gData.size() * 2);
  const int words = readWords(static_cast<int>(gWords.size()), gWords.data());
  // Three words make a vertex, and an incomplete one at the end is dropped. As the word buffer
  // holds two words per gData point, 3000 points of capacity allow 2000 vertices.
  const int count = words / 3;
  std::vector<FlaggedPoint> points(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::size_t w = 3 * static_cast<std::size_t>(i);
    points[static_cast<std::size_t>(i)] = {{gWords[w], gWords[w + 1]}, gWords[w + 2]};
  }
  drawPolygonSet(points);
}

}  // namespace

// Notes are keyed by source position and hold good for one picture in one source. Old notes kept
// for different data could make a polyline be skipped wrongly.
void forgetPolylineReach() {
  gReaches.clear();
  gReachCursor = 0;
  gReachOpen = false;
}

bool allocColourTable(int maxIndex) {
  // Holds indices 0 to maxIndex, but at least 0 and 1, since readIndexedColour falls back to index
  // 1.
  gColourTable.assign(static_cast<std::size_t>(std::max(maxIndex, 1)) + 1, 0);
  resetColourTable();
  return true;
}

void resetColourTable() {
  if (gColourTable.empty()) return;
  // Index 0 is the background; the rest start as the drawing grey until a colour table element
  // changes them.
  gColourTable[0] = static_cast<std::uint8_t>(gPicture.backgroundGrey);
  std::fill(gColourTable.begin() + 1, gColourTable.end(), static_cast<std::uint8_t>(gConfig.drawingGrey));
}

void setAttributeDefaults() {
  const std::int32_t e = extentSize();
  AttributeState a;
  // Default sizes follow the longer side of the extent: 32767 gives widths of 32 and text and
  // marker sizes of 327. The base values are kept apart because scaled sizes multiply them, not
  // the current size.
  a.lineWidth = a.edgeWidth = a.lineWidthBase = a.edgeWidthBase = e / 1000;
  a.markerSize = a.markerSizeBase = a.charHeight = e / 100;
  a.upX = 0;
  a.upY = gConfig.skipJunk ? -e / 100 : e / 100;
  a.baseX = e / 100;
  a.baseY = 0;
  a.auxColour = gPicture.backgroundGrey;
  a.transparent = gConfig.enableTransparency;
  a.clipRect = gPicture.vdcExtent;
  a.clipOn = true;
  a.lineType = a.edgeType = gConfig.lineMap[0];
  a.markerType = gConfig.markerMap[2];
  a.interiorStyle = kHollow;
  a.hatch = gConfig.hatchMap[0];
  a.textFont = 0;
  a.lineColour = a.edgeColour = a.markerColour = a.textColour = a.fillColour = gConfig.drawingGrey;
  // The set is built in a local and assigned whole, so attributes not named above return to their
  // initial values too.
  gAttr = a;
  // Colour table elements in the body are met again in each band, so the table has to start from
  // the same contents.
  if (gPicture.selectionMode == 0 && !gConfig.skipJunk) resetColourTable();
}

void doDelimiterElement() {
  switch (gElement.id) {
    case 0: return;
    case 1:
      needState(kOutsideMetafile);
      gRun.parseState = kInDescriptor;
      // Precisions, extents and character sets of an earlier metafile are dropped.
      gMetafile = MetafileDescriptor{};
      return;
    case 2:
      needState(kAfterPicture);
      gRun.parseState = kOutsideMetafile;
      gRun.done = true;
      return;
    case 3:
      if (gConfig.skipPicture && !gRun.skipPictureTried) {
        // Set before the skip, so that it is tried once only.
        gRun.skipPictureTried = true;
        skipToNextPicture();
      }
      // Two states are allowed here, the first picture after the descriptor or a further one after
      // a picture, so needState does not fit.
      if (gRun.parseState != kInDescriptor && gRun.parseState != kAfterPicture) warn(kOutOfSequence);
      gRun.parseState = kInPictureDescriptor;
      // Must come before the prescan, since it overwrites the whole of gPicture.
      pictureDescriptorDefaults();
      if (gConfig.skipJunk) prescanPicture();
      return;
    case 4: beginPictureBody(); return;
    case 5:
      needState(kInPictureBody);
      endPictureBand();
      return;
    default: warn(kUnknownElement); return;
  }
}

void doMetafileDescriptorElement() {
  needState(kInDescriptor);
  switch (gElement.id) {
    case 1: expectValue(1); return;
    // Accepted without reading their parameters.
    case 2: case 11: case 13: case 15: return;
    case 3:
      // Only integer coordinates are converted. Read as integers, real ones give a picture of nothing
      // but noise, so the conversion ends here with the unsupported-element status and no TIFF.
      if (has(2) && readInt16() != 0) {
        warn(kUnsupportedElement);
        gRun.fatal = true;
      }
      return;
    case 4: expectValue(16); return;
    case 5: {
      if (gElement.remaining < 6) {
        warn(kShortParameters);
        return;
      }
      // Declarators in one declaration are evaluated from left to right, so the values are read in
      // file order.
      const int form = readInt16(), whole = readInt16(), fraction = readInt16();
      if (form != 1 || whole != 16 || fraction != 16) warn(kBadValue);
      return;
    }
    case 6: expectValue(16); return;
    case 7: gMetafile.colourPrecision = precision(gMetafile.colourPrecision); return;
    case 8: gMetafile.colourIndexPrecision = precision(gMetafile.colourIndexPrecision); return;
    case 9:
      // The width of this value depends on the colour index precision, so a precision element has
      // to come before it.
      if (!has(gMetafile.colourIndexPrecision == 16 ? 2 : 1)) return;
      gMetafile.maxColourIndex = gMetafile.colourIndexPrecision == 16 ? static_cast<std::uint16_t>(readInt16()) : readByte();
      return;
    case 10: readColourValueExtent(); return;
    case 12: warn(kUnsupportedElement); return;
    case 14: readCharsetList(); return;
    default: warn(kUnknownElement); return;
  }
}

void doPictureDescriptorElement() {
  // Control elements are passed on before the state check, so the check inside doControlElement
  // applies to them instead.
  if (gElement.elementClass == 3) {
    doControlElement();
    return;
  }
  needState(kInPictureDescriptor);
  switch (gElement.id) {
    case 1: return;
    case 2: if (has(2)) gPicture.selectionMode = enumerated(0, 1, 0); return;
    case 3: if (has(2)) gPicture.lineWidthMode = enumerated(0, 1, 0); return;
    case 4: if (has(2)) gPicture.markerSizeMode = enumerated(0, 1, 0); return;
    case 5: if (has(2)) gPicture.edgeWidthMode = enumerated(0, 1, 0); return;
    case 6:
      if (!has(8)) {
        // A short element puts back the default extent and does not keep an earlier one.
        gPicture.vdcExtent = PictureDescriptor{}.vdcExtent;
        return;
      }
      for (auto& v : gPicture.vdcExtent) v = readInt16();
      return;
    case 7: {
      // The background is given as RGB even when the picture selects colours by index.
      const int grey = readDirectColour();
      gPicture.backgroundGrey = grey >= 0 ? grey : gConfig.backgroundGrey;
      return;
    }
    default: warn(kUnknownElement); return;
  }
}

void doControlElement() {
  needState(kInPictureBody);
  switch (gElement.id) {
    case 1: expectValue(16); return;
    case 2: warn(kUnsupportedElement); return;
    case 3: setColour(gAttr.auxColour); return;
    case 4:
      // With transparency switched off in the configuration, the element is ignored and the
      // default stays.
      if (!gConfig.enableTransparency) return;
      if (has(2)) gAttr.transparent = enumerated(0, 1, gAttr.transparent ? 1 : 0) == 1;
      return;
    case 5:
      if (!has(8)) {
        // With too few bytes the clip rectangle becomes the full VDC extent.
        gAttr.clipRect = gPicture.vdcExtent;
        return;
      }
      for (auto& v : gAttr.clipRect) v = readInt16();
      return;
    case 6: if (has(2)) gAttr.clipOn = enumerated(0, 1, gAttr.clipOn ? 1 : 0) == 1; return;
    default: warn(kUnknownElement); return;
  }
}

void drawPolyline(std::span<Point> points) {
  // Converts the caller's points in place, so the same span must not be drawn twice.
  vdcListToDevice(points);
  gPaint = linePaint();
  if (gAttr.lineType == 0) {
    const std::int32_t pen = penOf(gAttr.lineWidth);
    // Starts at 1, so an empty list or a single point draws nothing.
    for (std::size_t i = 1; i < points.size(); ++i) drawThickSegment(pen, points[i - 1], points[i]);
    return;
  }
  // Called once before the loop, so the vertices of one polyline do not start the dashes afresh.
  beginDashing(gAttr.lineType, gAttr.lineWidth);
  for (std::size_t i = 1; i < points.size(); ++i) drawDashedSegment(points[i - 1], points[i]);
}

namespace {

void drawEdges(std::span<const Point> points) {
  // Takes points already in device coordinates. With invisible edges it is reached for hollow
  // figures, whose outline then takes the fill colour.
  gPaint = RasterPaint{gAttr.edgeVisible ? gAttr.edgeColour : gAttr.fillColour, gPicture.backgroundGrey, -1, gAttr.transparent};
  if (gAttr.edgeType == 0) {
    const std::int32_t pen = penOf(gAttr.edgeWidth);
    for (std::size_t i = 1; i < points.size(); ++i) drawThickSegment(pen, points[i - 1], points[i]);
    return;
  }
  beginDashing(gAttr.edgeType, gAttr.edgeWidth);
  for (std::size_t i = 1; i < points.size(); ++i) drawDashedSegment(points[i - 1], points[i]);
}

}  // namespace

void fillAndOutlinePolygon(std::span<Point> points) {
  const int style = gAttr.interiorStyle;
  // Returns before the conversion, as there is neither interior nor edge to paint.
  if (style == kEmpty && !gAttr.edgeVisible) return;
  vdcListToDevice(points);
  if (style >= kSolid && style <= kHatch) {
    RasterPaint paint{gAttr.fillColour, gPicture.backgroundGrey, -1, gAttr.transparent};
    if (gConfig.applauseFill != 0 && style == kPattern) {
      paint.background = gAttr.fillColour;
      paint.transparent = false;
      paint.pattern = gAttr.hatch;
      // The hatch is painted over the fill colour in black when the fill is lighter than the
      // threshold and in white otherwise: with a threshold of 32, fill 40 gets 0 and fill 20 gets
      // 64.
      paint.foreground = gAttr.fillColour > gConfig.applauseFill ? 0 : 64;
      if (paint.pattern < 0) {
        // A negative hatch is no table index, so the area is painted solid in its own grey.
        paint.pattern = -1;
        paint.foreground = gAttr.fillColour;
      }
    } else if (style == kHatch && gAttr.hatch >= 0) {
      paint.pattern = gAttr.hatch;
      paint.background = gAttr.auxColour;
    } else if (style == kHatch) {
      // Negative hatch values stand for solid greys: -1 gives level 0 and -65 gives level 64.
      paint.foreground = -gAttr.hatch - 1;
    }
    gPaint = paint;
    fillPolygon(points);
  }
  // Edges come after the fill so that they lie on top, and they reuse the device points converted
  // above.
  if (gAttr.edgeVisible || style == kHollow) drawEdges(points);
}

void drawPolygonSet(std::span<FlaggedPoint> points) {
  const int style = gAttr.interiorStyle;
  if (style == kEmpty && !gAttr.edgeVisible) return;
  // Converted once here, for both the fill and the edges.
  for (FlaggedPoint& fp : points) fp.p = vdcToDevice(fp.p.x, fp.p.y);
  if (style != kEmpty && style != kHollow) {
    RasterPaint paint{gAttr.fillColour, gPicture.backgroundGrey, -1, gAttr.transparent};
    if (style == kHatch) {
      paint.pattern = gAttr.hatch >= 0 ? gAttr.hatch : -1;
      paint.background = gAttr.auxColour;
    }
    gPaint = paint;
    fillPolygonSet(points);
  }
  if (!gAttr.edgeVisible && style != kHollow) return;
  gPaint = RasterPaint{gAttr.edgeVisible ? gAttr.edgeColour : gAttr.fillColour, gPicture.backgroundGrey, -1, gAttr.transparent};
  beginDashing(gAttr.edgeType, gAttr.edgeWidth);
  // Index of the first vertex of the current polygon, the target of its closing edge.
  std::size_t first = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int flag = points[i].flag;
    // Flag 1 draws the edge to the next vertex and flag 3 the edge back to the first. Flags of 2
    // or more end the polygon, 2 without drawing the closing edge. Flags 1, 1, 3 on vertices 0 to
    // 2 draw 0-1, 1-2 and 2-0, and the next polygon starts at 3.
    if (flag == 1 && i + 1 < points.size()) drawDashedSegment(points[i].p, points[i + 1].p);
    if (flag == 3) drawDashedSegment(points[i].p, points[first].p);
    if (flag >= 2) {
      // Fewer than three vertices left cannot form another polygon.
      if (points.size() - (i + 1) < 3) break;
      first = i + 1;
    }
  }
}

void doPrimitiveElement() {
  needState(kInPictureBody);
  switch (gElement.id) {
    case 1: polylineElement(); return;
    case 2: {
      if (!has(8)) return;
      // Clearing the low bit drops a point without a partner: 5 points become 4. Each pair is
      // drawn as its own polyline, so dashes start anew.
      const int count = readPoints() & ~1;
      for (int i = 0; i < count; i += 2) drawPolyline(std::span<Point>(gData.data() + i, 2));
      return;
    }
    case 3: {
      if (!has(4)) return;
      drawMarkers(dataSpan(readPoints()));
      return;
    }
    case 4: {
      // A point, the flag and at least the string's length byte.
      if (!has(7)) return;
      const Point at = readPoint();
      // Parameters are read into locals in file order, because the order in which function
      // arguments are evaluated is not fixed.
      const int flag = finalFlag();
      const int length = readCgmString();
      // The view points into gString and holds good only until the next string is read.
      textElement(at, flag, std::string_view(gString.data(), static_cast<std::size_t>(length)));
      return;
    }
    case 5: {
      if (!has(11)) return;
      const std::int32_t width = readInt16(), height = readInt16();
      const Point at = readPoint();
      const int flag = finalFlag();
      const int length = readCgmString();
      restrictedTextElement(width, height, at, flag, std::string_view(gString.data(), static_cast<std::size_t>(length)));
      return;
    }
    case 6: {
      if (!has(3)) return;
      const int flag = finalFlag();
      const int length = readCgmString();
      appendTextElement(flag, std::string_view(gString.data(), static_cast<std::size_t>(length)));
      return;
    }
    case 7: {
      if (!has(12)) return;
      // The spare point leaves room for closeOutline to repeat the first one.
      fillAndOutlinePolygon(dataSpan(closeOutline(readPoints(1))));
      return;
    }
    case 8: polygonSet(); return;
    case 9: case 10: warn(kUnsupportedElement); return;
    case 11: {
      if (!has(8)) return;
      const Point a = readPoint(), b = readPoint();
      // The two given points are opposite corners in either order. The outline goes round through
      // the other two and repeats the first to close, so gData needs room for five.
      gData[0] = a;
      gData[1] = {b.x, a.y};
      gData[2] = b;
      gData[3] = {a.x, b.y};
      gData[4] = a;
      fillAndOutlinePolygon(dataSpan(5));
      return;
    }
    case 12: {
      if (!has(6)) return;
      const Point centre = readPoint();
      const std::int32_t radius = readInt16();
      if (radius <= 0) {
        warn(kGeometryFailed);
        return;
      }
      // Start and end are both 0 here; kCloseFull asks for the whole circle.
      finishArc(arcToPolyline(centre, radius, radius, 0, 0, 0, kCloseFull, kArcStep, gData), true);
      return;
    }
    case 13: threePointArc(false); return;
    case 14: threePointArc(true); return;
    case 15: centreArc(false); return;
    case 16: centreArc(true); return;
    case 17: ellipse(0); return;
    case 18: ellipse(1); return;
    case 19: ellipse(2); return;
    default: warn(kUnknownElement); return;
  }
}

void doAttributeElement() {
  needState(kInPictureBody);
  AttributeState& a = gAttr;
  switch (gElement.id) {
    case 1: case 5: case 9: case 21: case 26: warn(kUnsupportedElement); return;
    // The attribute holds the mapped style, not the number in the file; style 0 is drawn solid.
    case 2: if (has(2)) a.lineType = lineStyleOf(readInt16()); return;
    case 3: {
      const std::int32_t w = readSize(gPicture.lineWidthMode, a.lineWidthBase, true);
      // Negative means a short element or a negative size, and the old width stays in both cases.
      if (w >= 0) a.lineWidth = w;
      return;
    }
    case 4: setColour(a.lineColour); return;
    case 6: if (has(2)) a.markerType = markerStyleOf(readInt16()); return;
    case 7: {
      const std::int32_t s = readSize(gPicture.markerSizeMode, a.markerSizeBase, false);
      if (s >= 0) a.markerSize = s;
      return;
    }
    case 8: setColour(a.markerColour); return;
    case 10: {
      if (!has(2)) return;
      // Indices below 1 count as 1, and larger ones wrap over the fonts present: with 4 fonts,
      // index 6 gives font 1.
      const int k = std::max<int>(readInt16(), 1);
      a.textFont = (k - 1) % gConfig.fontCount;
      return;
    }
    case 11: case 25: return;
    case 12: if (has(4)) a.expansion = readFixedReal(); return;
    case 13: if (has(4)) a.spacing = readFixedReal(); return;
    case 14: setColour(a.textColour); return;
    case 15: if (has(2)) a.charHeight = readInt16(); return;
    case 16:
      // Up vector and base vector come together, so a short element changes neither.
      if (!has(8)) return;
      a.upX = readInt16();
      a.upY = readInt16();
      a.baseX = readInt16();
      a.baseY = readInt16();
      return;
    // An out-of-range path warns and keeps the current one.
    case 17: if (has(2)) a.textPath = enumerated(0, 3, a.textPath); return;
    case 18: {
      if (!has(12)) return;
      const int h = readInt16(), v = readInt16();
      const std::int32_t ch = readFixedReal(), cv = readFixedReal();
      // Checked after all four values are read and before any is stored, so one bad value leaves
      // the whole alignment as it was.
      if (h < 0 || h > 4 || v < 0 || v > 6) {
        warn(kBadValue);
        return;
      }
      a.alignH = h;
      a.alignV = v;
      a.continuousH = ch;
      a.continuousV = cv;
      return;
    }
    case 19: if (has(2)) selectCharacterSet(readInt16()); return;
    case 20: if (has(2)) selectAltCharacterSet(readInt16()); return;
    // An unknown interior style warns and becomes solid, not the previous style.
    case 22: if (has(2)) a.interiorStyle = enumerated(0, 5, kSolid); return;
    case 23: setColour(a.fillColour); return;
    case 24: if (has(2)) a.hatch = hatchOf(readInt16()); return;
    case 27: if (has(2)) a.edgeType = lineStyleOf(readInt16()); return;
    case 28: {
      const std::int32_t w = readSize(gPicture.edgeWidthMode, a.edgeWidthBase, true);
      if (w >= 0) a.edgeWidth = w;
      return;
    }
    case 29: setColour(a.edgeColour); return;
    case 30: if (has(2)) a.edgeVisible = enumerated(0, 1, a.edgeVisible ? 1 : 0) == 1; return;
    case 31: case 32: case 33: case 35: warn(kUnsupportedElement); return;
    case 34: readColourTable(); return;
    default: warn(kUnknownElement); return;
  }
}

void doEscapeElement() {
  if (gElement.elementClass == 6 && gElement.id == 1) {
    warn(kUnsupportedElement);
    return;
  }
  // These two are passed over without a warning.
  if (gElement.elementClass == 7 && (gElement.id == 1 || gElement.id == 2)) return;
  warn(kUnknownElement);
}

}  // namespace mfconv
