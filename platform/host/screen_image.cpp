#include "platform/host/screen_image.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/video/driver.h"

namespace host {
namespace {

// The 16 colours of text attributes (colour 7 is light grey here, unlike the graphics palette).
constexpr std::uint8_t kTextColours[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

// Unicode code point of each CP437 character, with the display forms of the control characters.
constexpr std::uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr int kTextCellWidth = 8;
constexpr int kTextCellHeight = 16;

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
  int left = a.x.load() - a.hotX;
  int top = a.y.load() - a.hotY;
  for (int row = 0; row < 16; ++row) {
    int y = top + row;
    if (y < 0 || y >= height) continue;
    for (int col = 0; col < 16; ++col) {
      int x = left + col;
      if (x < 0 || x >= width) continue;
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
  image.width = std::clamp<int>(m.video.screenWidth ? m.video.screenWidth : m.profile.width, 1, kMaxScreenWidth);
  image.height =
      std::clamp<int>(m.video.screenHeight ? m.video.screenHeight : m.profile.height, 1, kMaxScreenHeight);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    std::copy_n(&m.framebuffer[static_cast<std::size_t>(y) * image.width], image.width,
                &indices[static_cast<std::size_t>(y) * image.width]);
  compositePointer(m, image.width, image.height, indices);
  image.pixels.resize(indices.size() * 3);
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

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One dump line from `count` CP437 cells, 0 read as a blank, trailing blanks dropped.
std::string dumpLine(const char* cells, int count) {
  std::string line(cells, cells + count);
  std::replace(line.begin(), line.end(), '\0', ' ');
  line.erase(line.find_last_not_of(' ') + 1);
  return cp437ToUtf8(line) + "\n";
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
  if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) {
    error = "cannot encode " + path + ": " + png.message;
    return false;
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    error = "cannot encode " + path + ": " + png.message;
    return false;
  }

  return writeFileReplacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), size), error);
}

bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  fchmod(fd, 0644);  // mkstemp makes the file private; a screenshot or dump is an ordinary file
  bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  int failure = errno;
  if (close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written) failure = errno;
  unlink(temporary.c_str());
  error = "cannot write " + path + ": " + std::strerror(failure);
  return false;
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
  int rows = std::clamp(cellHeight ? height / cellHeight : kMaxCellRows, 1, kMaxCellRows);
  for (int row = 0; row < rows; ++row) out += dumpLine(m.shadowText[row], kTextColumns);
  return out;
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto ch = static_cast<std::uint8_t>(c);
    appendUtf8(out, ch >= 0x20 && ch < 0x7F ? ch : kCp437[ch]);
  }
  return out;
}

bool utf8ToCp437(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<std::uint8_t>(text[i]);
    std::uint32_t cp = 0;
    int extra = 0;
    if (lead < 0x80) cp = lead;
    else if ((lead & 0xE0) == 0xC0) cp = lead & 0x1F, extra = 1;
    else if ((lead & 0xF0) == 0xE0) cp = lead & 0x0F, extra = 2;
    else return false;
    if (extra && i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = cp << 6 | (next & 0x3F);
    }
    i += 1 + extra;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    // Graphic characters first, then the display forms of the control characters.
    int found = -1;
    for (int ch = 0x80; ch < 0x100 && found < 0; ++ch)
      if (kCp437[ch] == cp) found = ch;
    for (int ch = 1; ch < 0x20 && found < 0; ++ch)
      if (kCp437[ch] == cp) found = ch;
    if (found < 0 && kCp437[0x7F] == cp) found = 0x7F;
    if (found < 0) return false;
    out += static_cast<char>(found);
  }
  return true;
}

}  // namespace host
