// Stroked-font text: translation tables, registered fonts, text runs and their layout.
#include "cgmconv/converter/stroked_text.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <string>

#include "cgmconv/converter/config.h"
#include "cgmconv/converter/interpreter.h"
#include "cgmconv/converter/rasteriser.h"
#include "cgmconv/converter/state.h"

namespace mfconv {

namespace {

constexpr std::uint8_t kIsoUpper[128] = {
    0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0xAD, 0x9B, 0x9C, 0x24, 0x9D, 0x7C, 0x15, 0x22, 0xB1, 0xA6, 0xAE, 0xAA, 0x2D, 0xB2, 0x2D,
    0xF8, 0xF1, 0xFD, 0x33, 0x60, 0xE6, 0x14, 0xFA, 0x2C, 0x31, 0xA7, 0xAF, 0xAC, 0xAB, 0x2A, 0xA8,
    0x41, 0x41, 0x41, 0x41, 0x8E, 0x8F, 0x92, 0x80, 0x45, 0x90, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49,
    0x2A, 0xA5, 0x4F, 0x4F, 0x4F, 0x4F, 0x99, 0x78, 0xB0, 0x55, 0x55, 0x55, 0x9A, 0x59, 0x50, 0xE1,
    0x85, 0xA0, 0x83, 0x61, 0x84, 0x2A, 0x91, 0x87, 0x8A, 0x65, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x2A, 0xA4, 0x95, 0xA2, 0x93, 0x6F, 0x94, 0xF6, 0xED, 0x97, 0xA3, 0x96, 0x75, 0x79, 0x50, 0x98,
};

constexpr std::uint8_t kGemB0[19] = {0x61, 0x6F, 0x9D, 0x9B, 0x2A, 0x2A, 0x41, 0x41, 0x4F, 0x22,
                                     0x27, 0x2B, 0x2A, 0xB1, 0xB2, 0x54, 0x2A, 0x2A, 0xE8};

std::array<std::uint8_t, 128> gLower{};
std::array<std::uint8_t, 128> gUpper{};

std::array<RegisteredFont, kMaxRegisteredFonts> gFonts{};
int gFontCount = 0;

void setIdentity(std::array<std::uint8_t, 128>& table, int base) {
  for (int i = 0; i < 128; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(base + i);
}

void setIso(std::array<std::uint8_t, 128>& table) { std::copy(std::begin(kIsoUpper), std::end(kIsoUpper), table.begin()); }

void setIbmUpper() {
  setIdentity(gUpper, 128);
  gUpper[127] = 0x20;
}

void setGemUpper() {
  setIdentity(gUpper, 128);
  gUpper[0x9B - 128] = 0xED;
  gUpper[0x9D - 128] = 0xB0;
  for (int i = 0; i < 19; ++i) gUpper[static_cast<std::size_t>(0xB0 - 128 + i)] = kGemB0[i];
  gUpper[127] = 0x20;
}

// Designations are the final byte ("B"), also written in column/row notation ("4/2").
bool designates(const std::string& name, char final) {
  if (name.size() == 1) return name[0] == final;
  const std::string columnRow = std::to_string((final >> 4) & 0xF) + "/" + std::to_string(final & 0xF);
  return name == columnRow;
}

const CharsetListEntry* charsetEntry(int index) {
  if (index < 1 || static_cast<std::size_t>(index) > gMetafile.charsets.size()) return nullptr;
  return &gMetafile.charsets[static_cast<std::size_t>(index - 1)];
}

struct TextRun {
  std::int32_t expansion = 65536;  // 16.16
  std::int32_t spacing = 0;        // 16.16, of the character height
  int colour = 0;
  int weight = 100;
  int slant = 0;
  int font = 0;
  std::int32_t height = 0;
  std::string text;
  // Filled by the layout.
  std::int64_t em = 0;              // 16.16 VDC per font unit
  std::int64_t horizontalScale = 0;  // 16.16
  std::int64_t spacingVdc = 0;
};

struct PendingText {
  std::list<TextRun> runs;
  Point position;
  bool restricted = false;
  std::int32_t width = 0, height = 0;
};
PendingText gPending;

std::uint16_t u16At(std::span<const std::uint8_t> data, std::size_t offset) {
  return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}

std::size_t widthTable(const RegisteredFont& font) { return 144 + 2 * static_cast<std::size_t>(font.charCount); }
std::size_t strokeData(const RegisteredFont& font) { return 144 + 3 * static_cast<std::size_t>(font.charCount); }

int charWidth(const RegisteredFont& font, int index) { return font.data[widthTable(font) + static_cast<std::size_t>(index)]; }

// The advance width in font units of a code: the space for codes above the range, 0 below it.
int advanceOf(const RegisteredFont& font, int code) {
  if (code < font.firstChar) return 0;
  if (code >= font.firstChar + font.charCount) return ' ' >= font.firstChar ? charWidth(font, ' ' - font.firstChar) : 0;
  return charWidth(font, code - font.firstChar);
}

std::int64_t textRunWidth(const TextRun& run) {
  const RegisteredFont& font = gFonts[static_cast<std::size_t>(run.font)];
  std::int64_t units = 0;
  for (unsigned char c : run.text) units += advanceOf(font, c);
  std::int64_t width = ((units * run.em) >> 16) * run.horizontalScale >> 16;
  if (!run.text.empty()) width += static_cast<std::int64_t>(run.text.size() - 1) * run.spacingVdc;
  return width;
}

std::int32_t lengthOf(std::int32_t x, std::int32_t y) {
  rotateByTenths(x, y, -angleOfVector(y, x));
  return x;
}

int addTextRun(std::string_view text) {
  const FontListEntry& entry = gConfig.fonts[static_cast<std::size_t>(std::clamp(gAttr.textFont, 0, gConfig.fontCount - 1))];
  TextRun run;
  run.expansion = static_cast<std::int32_t>(std::int64_t{gAttr.expansion} * entry.width / 100);
  run.spacing = gAttr.spacing + entry.spacing * 256;
  run.colour = gAttr.textColour;
  run.weight = entry.weight;
  run.slant = entry.slant;
  run.font = static_cast<int>(entry.font);
  run.height = gAttr.charHeight;
  if (entry.slant != 0) {
    const std::int64_t c = std::max(std::abs(cosTenths((entry.slant % 3600 + 3600) % 3600)), 22166);
    run.height = static_cast<std::int32_t>(std::int64_t{gAttr.charHeight} * 32768 / c * entry.height / 100);
  }
  run.text.reserve(text.size());
  for (unsigned char c : text) run.text += static_cast<char>(translateChar(c));
  gPending.runs.push_back(std::move(run));
  return 0;
}

int finishElement(int finalFlag) {
  if (finalFlag == 1) {
    layoutAndDrawText();
    freeTextRuns();
  }
  return 0;
}

}  // namespace

int registerStrokedFont(std::span<const std::uint8_t> data, int topLineHeight) {
  if (gFontCount >= kMaxRegisteredFonts || topLineHeight <= 0) return -1;
  if (data.size() < 144 || data[0] != 'P' || data[1] != 'K') return -3;
  RegisteredFont font;
  font.topLine = topLineHeight;
  font.charCount = u16At(data, 129);
  font.firstChar = data[132];
  font.top = static_cast<std::int8_t>(data[136]);
  font.baseline = static_cast<std::int8_t>(data[137]);
  font.descender = static_cast<std::int8_t>(data[138]);
  font.data = data;
  if (font.charCount == 0 || font.top <= font.baseline || strokeData(font) > data.size()) return -3;
  for (int i = 0; i < font.charCount; ++i) {
    const std::size_t start = strokeData(font) + u16At(data, 144 + 2 * static_cast<std::size_t>(i));
    // Every character's strokes lie in the data and end with an end word.
    std::size_t at = start;
    for (;; at += 2) {
      if (at + 1 >= data.size()) return -3;
      if ((u16At(data, at) & 0x8080) != 0x8080 && (u16At(data, at) & 0x8080) != 0x0080) break;
    }
  }
  gFonts[static_cast<std::size_t>(gFontCount++)] = font;
  return 0;
}

void clearRegisteredFonts() { gFontCount = 0; }
int registeredFontCount() { return gFontCount; }
const RegisteredFont& registeredFont(int index) { return gFonts[static_cast<std::size_t>(index)]; }

Stroke decodeStroke(std::uint16_t word) {
  auto signed7 = [](int v) { return v & 0x40 ? v - 128 : v; };
  return {word & 0x8080, signed7(word & 0x7F), signed7((word >> 8) & 0x7F)};
}

void initCharTranslation() {
  setIdentity(gLower, 0);
  switch (gConfig.charset) {
    case CharsetChoice::Ibm: setIbmUpper(); break;
    case CharsetChoice::Gem: setGemUpper(); break;
    case CharsetChoice::Iso: setIso(gUpper); break;
  }
}

std::uint8_t translateChar(std::uint8_t code) { return code >= 128 ? gUpper[code - 128u] : gLower[code]; }

void selectCharacterSet(int index) {
  const CharsetListEntry* entry = charsetEntry(index);
  if (!entry) return;
  if (entry->type == 0 && designates(entry->name, 'B')) {
    setIdentity(gLower, 0);
  } else if (entry->type == 1 && designates(entry->name, 'A')) {
    setIso(gLower);
  } else if (entry->type == 4 && entry->name == "1") {
    setIdentity(gLower, 0);
    setIbmUpper();
  } else if (entry->type == 4 && entry->name == "2") {
    setIdentity(gLower, 0);
    setGemUpper();
  }
}

void selectAltCharacterSet(int index) {
  const CharsetListEntry* entry = charsetEntry(index);
  if (!entry) return;
  if (entry->type == 0 && designates(entry->name, 'B')) setIdentity(gUpper, 0);
  else if (entry->type == 1 && designates(entry->name, 'A')) setIso(gUpper);
}

bool textPending() { return !gPending.runs.empty(); }

int textElement(Point position, int finalFlag, std::string_view text) {
  if (textPending()) return 1;
  gPending.position = position;
  gPending.restricted = false;
  addTextRun(text);
  return finishElement(finalFlag);
}

int restrictedTextElement(std::int32_t width, std::int32_t height, Point position, int finalFlag, std::string_view text) {
  if (textPending()) return 1;
  gPending.position = position;
  gPending.restricted = true;
  gPending.width = width;
  gPending.height = height;
  addTextRun(text);
  return finishElement(finalFlag);
}

int appendTextElement(int finalFlag, std::string_view text) {
  if (!textPending()) return 1;
  addTextRun(text);
  return finishElement(finalFlag);
}

void freeTextRuns() { gPending.runs.clear(); }

void layoutAndDrawText() {
  if (gPending.runs.empty() || gFontCount == 0) return;
  const int baseAngle = angleOfVector(gAttr.baseY, gAttr.baseX);
  const int upAngle = angleOfVector(gAttr.upY, gAttr.upX);
  const std::int64_t baseLength = lengthOf(gAttr.baseX, gAttr.baseY);
  const std::int64_t upLength = lengthOf(gAttr.upX, gAttr.upY);
  if (upLength <= 0 || baseLength <= 0) {
    warn(kGeometryFailed);
    return;
  }
  int shear = upAngle - baseAngle - gPending.runs.front().slant;
  shear = (shear % 3600 + 3600) % 3600;
  const std::int64_t sa = sinTenths(shear);
  const std::int64_t ca = cosTenths(shear);

  std::int64_t width = 0, ascent = 0, descent = 0, capLine = 0;
  for (TextRun& run : gPending.runs) {
    run.font = std::max(run.font, 0) % gFontCount;
    const RegisteredFont& font = gFonts[static_cast<std::size_t>(run.font)];
    run.em = std::int64_t{run.height} * 65536 / (font.top - font.baseline);
    run.horizontalScale = std::int64_t{run.expansion} * baseLength / upLength;
    run.spacingVdc = baseLength * ((std::int64_t{run.spacing} * run.height) >> 16) / upLength;
    width += textRunWidth(run);
    ascent = std::max(ascent, (run.em * font.topLine) >> 16);
    descent = std::min(descent, (run.em * font.descender) >> 16);
    if (gAttr.alignV == 2) capLine = std::max(capLine, (run.em * font.top) >> 16);
    if (gAttr.alignV == 3) capLine = std::max<std::int64_t>(capLine, run.height / 2);
  }

  if (gPending.restricted) {
    auto scaleAll = [&](std::int64_t num, std::int64_t den) {
      width = width * num / den;
      ascent = ascent * num / den;
      descent = descent * num / den;
      capLine = capLine * num / den;
      for (TextRun& run : gPending.runs) {
        run.em = run.em * num / den;
        run.spacingVdc = run.spacingVdc * num / den;
      }
    };
    if (gPending.height < ascent - descent) {
      if (ascent - descent <= 0) {
        warn(kGeometryFailed);
        return;
      }
      scaleAll(std::max(gPending.height, 0), ascent - descent);
    }
    if (width > gPending.width) {
      if (width <= 0) {
        warn(kGeometryFailed);
        return;
      }
      scaleAll(std::max(gPending.width, 0), width);
      width = gPending.width;
    }
  }

  std::int64_t x0 = 0, y0 = 0;
  switch (gAttr.alignH) {
    case 2: x0 = -width / 2; break;
    case 3: x0 = -width; break;
    case 4: x0 = -((gAttr.continuousH * width) >> 16); break;
    default: break;
  }
  switch (gAttr.alignV) {
    case 1: y0 = -ascent; break;
    case 2:
    case 3: y0 = -capLine; break;
    case 5: y0 = -descent; break;
    case 6: y0 = -((gAttr.continuousV * (ascent - descent)) >> 16) - descent; break;
    default: break;
  }
  x0 += (y0 * ca) >> 15;
  y0 = (y0 * sa) >> 15;
  std::int32_t ox = static_cast<std::int32_t>(x0), oy = static_cast<std::int32_t>(y0);
  rotateByTenths(ox, oy, baseAngle);
  const Point origin{gPending.position.x + ox, gPending.position.y + oy};

  const RasterPaint saved = gPaint;
  std::int64_t advance = 0;
  for (const TextRun& run : gPending.runs) {
    const RegisteredFont& font = gFonts[static_cast<std::size_t>(run.font)];
    const std::int64_t emRounded = (run.em + 32768) >> 16;
    const std::int32_t pen = std::max<std::int32_t>(
        static_cast<std::int32_t>(((emRounded * run.weight / 100) * gTransform.xScaleAbs >> 16) + 1), 2);
    gPaint.foreground = run.colour;
    gPaint.pattern = -1;
    auto place = [&](int fx, int fy) {
      std::int64_t x = (run.horizontalScale * ((fx * run.em) >> 16)) >> 16;
      std::int64_t y = (fy * run.em) >> 16;
      x += (y * ca) >> 15;
      y = (y * sa) >> 15;
      x += advance;
      std::int32_t px = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, -(1 << 28), 1 << 28));
      std::int32_t py = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, -(1 << 28), 1 << 28));
      rotateByTenths(px, py, baseAngle);
      return vdcToDevice(origin.x + px, origin.y + py);
    };
    for (unsigned char code : run.text) {
      if (code < font.firstChar) continue;
      if (code < font.firstChar + font.charCount) {
        std::size_t at = strokeData(font) + u16At(font.data, 144 + 2 * static_cast<std::size_t>(code - font.firstChar));
        Point previous{};
        for (;; at += 2) {
          const Stroke stroke = decodeStroke(u16At(font.data, at));
          if (stroke.opcode != 0x8080 && stroke.opcode != 0x0080) break;
          const Point p = place(stroke.x, stroke.y);
          if (stroke.opcode == 0x8080) drawThickSegment(pen, previous, p);
          previous = p;
        }
      }
      advance += (run.horizontalScale * ((run.em * advanceOf(font, code)) >> 16)) >> 16;
      advance += run.spacingVdc;
    }
  }
  gPaint = saved;
}

}  // namespace mfconv
