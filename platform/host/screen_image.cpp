/*
 * Makes a picture, a PNG file or a text dump from the machine segment, which is only read. The
 * graphicsOn flag picks the source in both renderScreen and textDump, so a screenshot and a dump
 * of the same moment describe the same mode. Graphics go from the framebuffer to a private copy of
 * colour indices, then under the pointer, then through the palette; text cells are drawn straight
 * into RGB.
 */
#include "platform/host/screen_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/charset/cp437.h"
#include "platform/dos/user_files.h"
#include "platform/video/driver.h"

namespace host {
namespace {

// The 16 colours of text attributes (colour 7 is light grey here, unlike the graphics palette).
constexpr std::uint8_t kTextColours[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

constexpr int kTextCellWidth = 8;
constexpr int kTextCellHeight = 16;

// Does no range check: callers keep x and y inside the picture and size pixels first. In a picture
// 640 wide, pixel (3, 2) starts at byte (2 * 640 + 3) * 3 = 3849.
void putRgb(RgbImage& image, int x, int y, const std::uint8_t rgb[3]) {
  std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
  p[0] = rgb[0];
  p[1] = rgb[1];
  p[2] = rgb[2];
}

// The pointer over a copy of the framebuffer: each of its 16 x 16 pixels is (pixel AND screen mask)
// XOR cursor mask, a mask bit standing for all four colour bits.
void compositePointer(const MachineSegment& m, int width, int height, std::vector<std::uint8_t>& pixels) {
  const MouseArea& a = m.mouse;
  if (!a.present || a.hideLevel != 0) return;
  // The hot spot is the point that lies at the mouse position, so near the left or top edge the
  // shape starts at a negative coordinate; the range tests below clip it pixel by pixel.
  int left = a.x.load() - a.hotX;
  int top = a.y.load() - a.hotY;
  for (int row = 0; row < 16; ++row) {
    int y = top + row;
    if (y < 0 || y >= height) continue;
    for (int col = 0; col < 16; ++col) {
      int x = left + col;
      if (x < 0 || x >= width) continue;
      // The highest bit of a mask word is the leftmost pixel. For a pixel of colour 5, screen and
      // cursor bits 1, 0 keep 5; 0, 0 give 0; 0, 1 give 15; and 1, 1 invert it to 10.
      std::uint16_t bit = static_cast<std::uint16_t>(0x8000 >> col);
      std::uint8_t screenMask = (a.shape[row] & bit) ? 0x0F : 0x00;
      std::uint8_t cursorMask = (a.shape[16 + row] & bit) ? 0x0F : 0x00;
      std::uint8_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
      pixel = static_cast<std::uint8_t>((pixel & screenMask) ^ cursorMask);
    }
  }
}

RgbImage renderGraphics(const MachineSegment& m) {
  RgbImage image;
  // A size of 0 in the video state falls back to the profile's size. The clamp keeps at least one
  // pixel and bounds the buffers made from it.
  image.width = std::clamp<int>(m.video.screenWidth ? m.video.screenWidth : m.profile.width, 1, kMaxScreenWidth);
  image.height =
      std::clamp<int>(m.video.screenHeight ? m.video.screenHeight : m.profile.height, 1, kMaxScreenHeight);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width) * image.height);
  // Framebuffer rows lie one after another with the screen width as their pitch, so the width
  // chosen above also decides where each row starts.
  for (int y = 0; y < image.height; ++y)
    std::copy_n(&m.framebuffer[static_cast<std::size_t>(y) * image.width], image.width,
                &indices[static_cast<std::size_t>(y) * image.width]);
  compositePointer(m, image.width, image.height, indices);
  image.pixels.resize(indices.size() * 3);
  // The pointer is already in the indices, so it takes its colours from the palette like the rest.
  // The mask keeps each index within 0 to 15.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      putRgb(image, x, y, m.palette[indices[static_cast<std::size_t>(y) * image.width + x] & 0x0F]);
  return image;
}

RgbImage renderText(const MachineSegment& m) {
  RgbImage image;
  image.width = kTextColumns * kTextCellWidth;
  image.height = kTextRows * kTextCellHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      // The low byte is the character and the high byte its attribute: 0x1F41 is character 0x41 in
      // ink 15 on paper 1. Paper uses three bits, so the top bit of the cell changes nothing.
      std::uint16_t cell = m.textScreen[row][col];
      const std::uint8_t* glyph = video::cellGlyph(kTextCellHeight, static_cast<std::uint8_t>(cell & 0xFF));
      const std::uint8_t* ink = kTextColours[(cell >> 8) & 0x0F];
      const std::uint8_t* paper = kTextColours[(cell >> 12) & 0x07];
      for (int gy = 0; gy < kTextCellHeight; ++gy)
        for (int gx = 0; gx < kTextCellWidth; ++gx)
          putRgb(image, col * kTextCellWidth + gx, row * kTextCellHeight + gy,
                 (glyph[gy] & (0x80 >> gx)) ? ink : paper);
    }
  }
  return image;
}

// One dump line from `count` CP437 cells, 0 read as a blank, trailing blanks dropped.
std::string dumpLine(const char* cells, int count) {
  std::string line(cells, cells + count);
  std::replace(line.begin(), line.end(), '\0', ' ');
  // For a line of blanks alone the search returns npos, and npos + 1 wraps to 0, so the whole line
  // is erased. Zeros must become blanks before this step, or trailing ones would stay.
  line.erase(line.find_last_not_of(' ') + 1);
  return charset::cp437ToUtf8(line) + "\n";
}

}  // namespace

RgbImage renderScreen(const MachineSegment& m) { return m.video.graphicsOn ? renderGraphics(m) : renderText(m); }

bool writePng(const std::string& path, const RgbImage& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first pass only asks for the size of the encoded file; the second writes into a buffer of
  // that size. A row stride of 0 tells libpng that the rows are packed without padding.
  if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) {
    error = "cannot encode " + path + ": " + png.message;
    return false;
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    error = "cannot encode " + path + ": " + png.message;
    return false;
  }

  return dos::writeHostFileWhole(path, std::span(bytes.data(), size), error);
}

std::string textDump(const MachineSegment& m) {
  std::string out;
  if (!m.video.graphicsOn) {
    for (int row = 0; row < kTextRows; ++row) {
      char cells[kTextColumns];
      for (int col = 0; col < kTextColumns; ++col) cells[col] = static_cast<char>(m.textScreen[row][col] & 0xFF);
      out += dumpLine(cells, kTextColumns);
    }
    return out;
  }
  int cellHeight = m.video.cellHeight ? m.video.cellHeight : m.profile.cellHeight;
  int height = m.video.screenHeight ? m.video.screenHeight : m.profile.height;
  // Only whole rows count: 350 lines with cells 14 high give 25 rows. A cell height of 0 would
  // divide by zero, so it selects the largest row count instead.
  int rows = std::clamp(cellHeight ? height / cellHeight : kMaxCellRows, 1, kMaxCellRows);
  for (int row = 0; row < rows; ++row) out += dumpLine(m.shadowText[row], kTextColumns);
  return out;
}

}  // namespace host
