#include "tests/pcl/pcl_decoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace pcltest {

long PageImage::countBlack(int x1, int y1, int x2, int y2) const {
  long count = 0;
  for (int y = std::max(0, y1); y <= std::min(height - 1, y2); ++y) {
    for (int x = std::max(0, x1); x <= std::min(width - 1, x2); ++x) count += black(x, y) ? 1 : 0;
  }
  return count;
}

bool PageImage::inkBox(int& x1, int& y1, int& x2, int& y2) const {
  x1 = width;
  y1 = height;
  x2 = -1;
  y2 = -1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = ink.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (row[x] == 0) continue;
      x1 = std::min(x1, x);
      x2 = std::max(x2, x);
      y1 = std::min(y1, y);
      y2 = std::max(y2, y);
    }
  }
  return x2 >= 0;
}

std::string PageImage::pbm() const {
  std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  const int rowBytes = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    std::string row(static_cast<std::size_t>(rowBytes), '\0');
    for (int x = 0; x < width; ++x) {
      if (black(x, y)) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    out += row;
  }
  return out;
}

namespace {

constexpr int kDpi = 300;
constexpr int kLetterWidth = 2550;
constexpr int kLetterHeight = 3300;
constexpr int kLegalHeight = 4200;
constexpr int kPortraitLeft = 75;   // the logical page's left edge in portrait, from the sheet's left
constexpr int kLandscapeLeft = 60;  // in landscape, from the sheet's bottom (the logical left)

// A value field: its number, whether it carried a sign, and whether any digit was given.
struct Value {
  double number = 0;
  bool sign = false;
};

int readWord(const std::string& data, std::size_t at) {
  if (at + 1 >= data.size()) return 0;
  return static_cast<std::uint8_t>(data[at]) << 8 | static_cast<std::uint8_t>(data[at + 1]);
}
int readSignedWord(const std::string& data, std::size_t at) {
  const int v = readWord(data, at);
  return v >= 0x8000 ? v - 0x10000 : v;
}

// The printable codes of a bitmap font by its font type.
bool printable(int fontType, int code) {
  switch (fontType) {
    case 0: return code >= 32 && code <= 127;
    case 1: return (code >= 32 && code <= 127) || code >= 160;
    default: return code != 0 && !(code >= 7 && code <= 15) && code != 27;
  }
}

struct VectorPoint {
  double x;  // plotter units, y up
  double y;
};

class Decoder {
 public:
  explicit Decoder(const std::string& stream) : in_(stream) { newPage(); }

  DecodeResult run() {
    while (pos_ < in_.size()) {
      if (vectorMode_) {
        vectorCommand();
      } else {
        pclByte();
      }
    }
    if (marked_) ejectPage();
    result_.fonts = fonts_;
    return std::move(result_);
  }

 private:
  // ---- page ----
  void newPage() {
    page_ = PageImage{};
    page_.width = kLetterWidth;
    page_.height = legal_ ? kLegalHeight : kLetterHeight;
    page_.ink.assign(static_cast<std::size_t>(page_.width) * page_.height, 0);
    page_.landscape = landscape_;
    text_.clear();
    marked_ = false;
  }

  void ejectPage() {
    std::map<int, std::string> present;
    for (const auto& [id, font] : fonts_) {
      for (const auto& glyph : font.glyphs) present[id] += static_cast<char>(glyph.first);
    }
    result_.pageFonts.push_back(std::move(present));
    page_.copies = copies_;
    result_.pages.push_back(std::move(page_));
    result_.text.push_back(std::move(text_));
    cursorX_ = 0;
    cursorY_ = 0;
    newPage();
  }

  // Logical dot to physical dot. A landscape logical page is the sheet turned a quarter: its top lies
  // along the sheet's left edge and its x runs up the sheet.
  bool toPhysical(int x, int y, int& px, int& py) const {
    double fx, fy;
    toPhysical(static_cast<double>(x), static_cast<double>(y), fx, fy);
    px = static_cast<int>(std::lround(fx));
    py = static_cast<int>(std::lround(fy));
    return true;
  }
  void toPhysical(double x, double y, double& px, double& py) const {
    if (landscape_) {
      px = y;
      py = page_.height - 1 - kLandscapeLeft - x;
    } else {
      px = x + kPortraitLeft;
      py = y;
    }
  }

  void setDot(int px, int py, bool black) {
    if (px < 0 || py < 0 || px >= page_.width || py >= page_.height) return;
    page_.ink[static_cast<std::size_t>(py) * page_.width + px] = black ? 1 : 0;
    marked_ = true;
  }

  // ---- PCL ----
  void pclByte() {
    const auto c = static_cast<std::uint8_t>(in_[pos_++]);
    switch (c) {
      case 27: escape(); return;
      case 12: ejectPage(); return;
      case 13: cursorX_ = 0; return;
      case 10: cursorY_ += 50; return;
      case 8: return;
      default: printChar(c);
    }
  }

  void escape() {
    if (pos_ >= in_.size()) {
      result_.errors.push_back("escape at the end of the stream");
      return;
    }
    const char x = in_[pos_++];
    if (x < 33 || x > 47) {
      twoCharacter(x);
      return;
    }
    char group = 0;
    if (pos_ < in_.size() && in_[pos_] >= 96 && in_[pos_] <= 126) group = in_[pos_++];
    while (pos_ < in_.size()) {
      Value value = readValue();
      if (pos_ >= in_.size()) {
        result_.errors.push_back("sequence cut off");
        return;
      }
      const char parameter = in_[pos_++];
      const bool last = parameter >= 64 && parameter <= 94;
      if (!last && !(parameter >= 96 && parameter <= 126)) {
        result_.errors.push_back(std::string("bad parameter character in sequence ") + x + group);
        return;
      }
      command(x, group, static_cast<char>(std::toupper(static_cast<unsigned char>(parameter))), value);
      if (last) return;
    }
  }

  Value readValue() {
    Value value;
    bool negative = false;
    if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) {
      value.sign = true;
      negative = in_[pos_] == '-';
      ++pos_;
    }
    double number = 0;
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) number = number * 10 + (in_[pos_++] - '0');
    if (pos_ < in_.size() && in_[pos_] == '.') {
      ++pos_;
      double scale = 0.1;
      while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
        number += (in_[pos_++] - '0') * scale;
        scale /= 10;
      }
    }
    value.number = negative ? -number : number;
    return value;
  }

  // Binary data that follows a sequence.
  std::optional<std::string> takeData(long count) {
    if (count < 0 || pos_ + static_cast<std::size_t>(count) > in_.size()) {
      result_.errors.push_back("data block runs past the end of the stream");
      pos_ = in_.size();
      return std::nullopt;
    }
    std::string data = in_.substr(pos_, static_cast<std::size_t>(count));
    pos_ += static_cast<std::size_t>(count);
    return data;
  }

  void twoCharacter(char c) {
    if (c == 'E') {
      reset();
      return;
    }
    result_.log.push_back(std::string("two-character sequence ESC ") + c);
  }

  void reset() {
    if (marked_) ejectPage();
    for (auto it = fonts_.begin(); it != fonts_.end();) it = it->second.permanent ? std::next(it) : fonts_.erase(it);
    landscape_ = false;
    legal_ = false;
    frameHeight_ = -1;
    copies_ = 1;
    cursorX_ = cursorY_ = 0;
    selectedFont_ = -1;
    compression_ = 0;
    rasterResolution_ = 75;
    transparent_ = true;
    newPage();
  }

  void moveCursor(int& axis, const Value& v, double dotsPerUnit) {
    const int dots = static_cast<int>(std::lround(v.number * dotsPerUnit));
    axis = v.sign ? axis + dots : dots;
  }

  void command(char x, char group, char parameter, const Value& v) {
    const long n = std::lround(v.number);
    const std::string key = std::string(1, x) + (group ? std::string(1, group) : std::string()) + parameter;
    // A change of page, orientation or margin sets the picture frame back to its default.
    if (key == "&lO" || key == "&lA" || key == "&lE") frameHeight_ = -1;
    if (key == "&lO") {
      landscape_ = n == 1;
      page_.landscape = landscape_;
    } else if (key == "&lA") {
      legal_ = n == 3;
      if (!marked_) newPage();
    } else if (key == "&lX") {
      copies_ = static_cast<int>(n);
    } else if (key == "&lE") {
    } else if (key == "*pX") {
      moveCursor(cursorX_, v, 1.0);
    } else if (key == "*pY") {
      moveCursor(cursorY_, v, 1.0);
    } else if (key == "&aH") {
      moveCursor(cursorX_, v, kDpi / 720.0);
    } else if (key == "&aV") {
      moveCursor(cursorY_, v, kDpi / 720.0);
    } else if (key == "*tR") {
      rasterResolution_ = static_cast<int>(n);
    } else if (key == "*rA") {
      startRaster(n == 1);
    } else if (key == "*rB" || key == "*rC") {
      rasterOn_ = false;
    } else if (key == "*bM") {
      compression_ = static_cast<int>(n);
    } else if (key == "*bW") {
      rasterRow(n);
    } else if (key == "*vN") {
      transparent_ = n == 0;
    } else if (key == "*cY") {
      frameHeight_ = v.number * kDpi / 720.0;
    } else if (key == "*cA") {
      ruleWidth_ = static_cast<int>(n);
    } else if (key == "*cB") {
      ruleHeight_ = static_cast<int>(n);
    } else if (key == "*cH") {
      ruleWidth_ = static_cast<int>(std::lround(v.number * kDpi / 720.0));
    } else if (key == "*cV") {
      ruleHeight_ = static_cast<int>(std::lround(v.number * kDpi / 720.0));
    } else if (key == "*cP") {
      rule(static_cast<int>(n));
    } else if (key == "*cD") {
      fontId_ = static_cast<int>(n);
    } else if (key == "*cE") {
      charCode_ = static_cast<int>(n);
    } else if (key == "*cF") {
      fontControl(static_cast<int>(n));
    } else if (key == ")sW") {
      if (auto data = takeData(n)) fontHeader(*data);
    } else if (key == "(sW") {
      if (auto data = takeData(n)) character(*data);
    } else if (key == "(X") {
      selectedFont_ = fonts_.count(static_cast<int>(n)) ? static_cast<int>(n) : -1;
    } else if (x == '(' && (group == 's' || group == 0)) {
      // Selection by attributes (symbol set, spacing, pitch, height, style, weight, typeface): a
      // resident font.
      selectedFont_ = -1;
      if (group == 's' && parameter == 'H') residentPitch_ = v.number;
      if (group == 's' && parameter == 'V') residentHeight_ = v.number;
      if (group == 's' && parameter == 'P') residentProportional_ = n == 1;
    } else if (key == "%B") {
      vectorMode_ = true;
    } else if (key == "%A") {
      vectorMode_ = false;
    } else {
      result_.log.push_back("sequence ESC " + key + " " + std::to_string(n));
    }
  }

  // ---- raster ----
  // Rows print along the sheet's width from the cursor's place on the sheet, whatever the orientation.
  void startRaster(bool atCursor) {
    rasterOn_ = true;
    toPhysical(atCursor ? cursorX_ : 0, cursorY_, rasterLeft_, rasterTop_);
  }

  void rasterRow(long count) {
    auto data = takeData(count);
    if (!data) return;
    if (!rasterOn_) startRaster(false);
    std::vector<std::uint8_t> row;
    if (compression_ == 0) {
      row.assign(data->begin(), data->end());
    } else if (compression_ == 2) {
      row = unpackBits(*data);
    } else {
      result_.errors.push_back("raster compression mode " + std::to_string(compression_) + " not read");
      return;
    }
    ++result_.rasterRows;
    const int scale = rasterResolution_ > 0 ? kDpi / rasterResolution_ : 1;
    for (std::size_t i = 0; i < row.size() * 8; ++i) {
      const bool black = (row[i / 8] & (0x80 >> (i % 8))) != 0;
      if (!black && transparent_) continue;
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          setDot(rasterLeft_ + static_cast<int>(i) * scale + dx, rasterTop_ + dy, black);
        }
      }
    }
    rasterTop_ += scale;
    if (!landscape_) cursorY_ += scale;
    marked_ = true;
  }

  std::vector<std::uint8_t> unpackBits(const std::string& data) {
    std::vector<std::uint8_t> row;
    std::size_t i = 0;
    while (i < data.size()) {
      const int count = static_cast<std::int8_t>(data[i++]);
      if (count >= 0) {
        const std::size_t n = static_cast<std::size_t>(count) + 1;
        if (i + n > data.size()) {
          result_.errors.push_back("compressed row: literal run cut off");
          return row;
        }
        row.insert(row.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
        i += n;
      } else if (count != -128) {
        if (i >= data.size()) {
          result_.errors.push_back("compressed row: repeat run cut off");
          return row;
        }
        row.insert(row.end(), static_cast<std::size_t>(1 - count), static_cast<std::uint8_t>(data[i++]));
      }
    }
    return row;
  }

  void rule(int fill) {
    ++result_.rules;
    for (int y = 0; y < ruleHeight_; ++y) {
      for (int x = 0; x < ruleWidth_; ++x) {
        int px, py;
        if (toPhysical(cursorX_ + x, cursorY_ + y, px, py)) setDot(px, py, fill != 1);
      }
    }
    marked_ = true;
  }

  // ---- soft fonts ----
  void fontHeader(const std::string& data) {
    ++result_.fontHeaders;
    if (data.size() < 64 || readWord(data, 0) < 64 || data[2] != 0) {
      result_.errors.push_back("font header: not a bitmap descriptor");
      return;
    }
    SoftFont font;
    font.header.assign(data.begin(), data.end());
    font.fontType = static_cast<std::uint8_t>(data[3]);
    font.baseline = readWord(data, 6);
    font.cellWidth = readWord(data, 8);
    font.cellHeight = readWord(data, 10);
    font.orientation = static_cast<std::uint8_t>(data[12]);
    font.symbolSet = readWord(data, 14);
    font.pitch = readWord(data, 16);
    for (std::size_t i = 48; i < 64 && data[i] != 0; ++i) font.name += data[i];
    fonts_[fontId_] = font;
    result_.log.push_back("font " + std::to_string(fontId_) + " " + font.name);
  }

  void character(const std::string& data) {
    auto found = fonts_.find(fontId_);
    if (found == fonts_.end()) {
      result_.errors.push_back("character for font " + std::to_string(fontId_) + " without a header");
      return;
    }
    if (data.size() < 2 || data[0] != 4) {
      result_.errors.push_back("character: not format 4");
      return;
    }
    SoftGlyph& glyph = found->second.glyphs[charCode_];
    if (data[1] != 0) {  // continuation: more rows of the last character
      glyph.rows.insert(glyph.rows.end(), data.begin() + 2, data.end());
      return;
    }
    if (data.size() < 16 || data[2] != 14 || data[3] != 1) {
      result_.errors.push_back("character: bad descriptor");
      return;
    }
    glyph = SoftGlyph{};
    glyph.leftOffset = readSignedWord(data, 6);
    glyph.topOffset = readSignedWord(data, 8);
    glyph.width = readWord(data, 10);
    glyph.height = readWord(data, 12);
    glyph.deltaX = readSignedWord(data, 14);
    glyph.rows.assign(data.begin() + 16, data.end());
  }

  void fontControl(int action) {
    switch (action) {
      case 0: fonts_.clear(); break;
      case 1:
        for (auto it = fonts_.begin(); it != fonts_.end();) it = it->second.permanent ? std::next(it) : fonts_.erase(it);
        break;
      case 2:
        ++result_.fontDeletions;
        fonts_.erase(fontId_);
        break;
      case 3:
        if (fonts_.count(fontId_)) fonts_[fontId_].glyphs.erase(charCode_);
        break;
      case 4:
      case 5:
        if (fonts_.count(fontId_)) fonts_[fontId_].permanent = action == 5;
        break;
      default: result_.log.push_back("font control " + std::to_string(action));
    }
    if (selectedFont_ >= 0 && !fonts_.count(selectedFont_)) selectedFont_ = -1;
  }

  void printChar(int code) {
    if (selectedFont_ < 0) {
      printResident(code);
      return;
    }
    const SoftFont& font = fonts_.at(selectedFont_);
    if (!printable(font.fontType, code)) return;
    text_.push_back({code, cursorX_, cursorY_, selectedFont_});
    const auto found = font.glyphs.find(code);
    if (found == font.glyphs.end()) return;
    const SoftGlyph& glyph = found->second;
    if (landscape_) {  // landscape glyph bitmaps are not drawn
      cursorX_ += (glyph.deltaX + 2) / 4;
      return;
    }
    const int rowBytes = (glyph.width + 7) / 8;
    for (int r = 0; r < glyph.height; ++r) {
      for (int c = 0; c < glyph.width; ++c) {
        const std::size_t at = static_cast<std::size_t>(r) * rowBytes + static_cast<std::size_t>(c / 8);
        if (at >= glyph.rows.size() || (glyph.rows[at] & (0x80 >> (c % 8))) == 0) continue;
        int px, py;
        if (toPhysical(cursorX_ + glyph.leftOffset + c, cursorY_ - glyph.topOffset + r, px, py)) setDot(px, py, true);
      }
    }
    cursorX_ += (glyph.deltaX + 2) / 4;
  }

  // A resident character: a box from the baseline up to half the font height, the advance wide.
  void printResident(int code) {
    text_.push_back({code, cursorX_, cursorY_, -1});
    const int advance = residentPitch_ > 0 ? static_cast<int>(kDpi / residentPitch_) : 30;
    const int height = static_cast<int>(residentHeight_ * kDpi / 72.0 / 2);
    if (code != ' ') {
      for (int y = 0; y < height; ++y) {
        for (int x = 1; x < advance - 1; ++x) {
          int px, py;
          if (toPhysical(cursorX_ + x, cursorY_ - y, px, py)) setDot(px, py, true);
        }
      }
    }
    cursorX_ += advance;
  }

  // ---- vector graphics ----
  void vectorCommand() {
    const char c = in_[pos_];
    if (c == 27) {
      ++pos_;
      escape();
      return;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      return;
    }
    if (pos_ + 1 >= in_.size()) {
      result_.errors.push_back("vector command cut off");
      pos_ = in_.size();
      return;
    }
    std::string name = {static_cast<char>(std::toupper(static_cast<unsigned char>(in_[pos_]))),
                        static_cast<char>(std::toupper(static_cast<unsigned char>(in_[pos_ + 1])))};
    pos_ += 2;
    std::vector<double> args;
    while (pos_ < in_.size()) {
      const char d = in_[pos_];
      if (d == ',' || d == ' ') {
        ++pos_;
        continue;
      }
      if (d == ';') {
        ++pos_;
        break;
      }
      if (!(std::isdigit(static_cast<unsigned char>(d)) || d == '-' || d == '+' || d == '.')) break;
      args.push_back(readValue().number);
    }
    ++result_.vectorCommands;
    vector(name, args);
  }

  VectorPoint userToPlotter(double x, double y) const {
    return {(x - scaleX0_) * scaleFactorX_, (y - scaleY0_) * scaleFactorY_};
  }

  // Plotter point (y up, from P1) to a physical dot. The picture frame hangs from the logical page's top
  // left corner (top margin 0); by default it ends half an inch above the page's bottom (text length =
  // page length less half an inch), and P1 lies at its lower-left corner unless IP moved it.
  void plotterToDot(VectorPoint p, double& dx, double& dy) const {
    toPhysical((p.x + p1x_) * kDpi / 1016.0, frameBottom() - (p.y + p1y_) * kDpi / 1016.0, dx, dy);
  }
  double frameBottom() const {
    if (frameHeight_ >= 0) return frameHeight_;
    const double length = landscape_ ? 8.5 : legal_ ? 14.0 : 11.0;
    return length * kDpi - kDpi / 2.0;
  }
  // A dot of a vector shape: the printer clips shapes to the picture frame.
  void setVectorDot(int px, int py, bool black) {
    const int logicalY = landscape_ ? px : py;
    if (logicalY >= frameBottom()) return;
    setDot(px, py, black);
  }

  void vector(const std::string& name, const std::vector<double>& a) {
    if (name == "IN") {
      p1x_ = p1y_ = 0;
      scaleFactorX_ = scaleFactorY_ = 1;
      scaleX0_ = scaleY0_ = 0;
      penDown_ = false;
      pen_ = {0, 0};
      penNumber_ = 1;
      penWidthMm_ = 0.35;
      fillType_ = 1;
      polygon_.clear();
      polygonMode_ = false;
    } else if (name == "IP") {
      p1x_ = a.size() >= 2 ? a[0] : 0;
      p1y_ = a.size() >= 2 ? a[1] : 0;
    } else if (name == "BP" || name == "IW" || name == "TR" || name == "LT") {
    } else if (name == "SC") {
      if (a.size() >= 5 && std::lround(a[4]) == 2) {
        scaleX0_ = a[0];
        scaleFactorX_ = a[1];
        scaleY0_ = a[2];
        scaleFactorY_ = a[3];
      } else if (a.empty()) {
        scaleFactorX_ = scaleFactorY_ = 1;
        scaleX0_ = scaleY0_ = 0;
      } else {
        result_.log.push_back("vector SC form not read");
      }
    } else if (name == "SP") {
      penNumber_ = a.empty() ? 0 : static_cast<int>(a[0]);
    } else if (name == "PW") {
      penWidthMm_ = a.empty() ? 0.35 : a[0];
    } else if (name == "PU" || name == "PD" || name == "PA") {
      if (name != "PA") penDown_ = name == "PD";
      for (std::size_t i = 0; i + 1 < a.size(); i += 2) lineTo(userToPlotter(a[i], a[i + 1]));
    } else if (name == "EA") {
      if (a.size() < 2) return;
      const VectorPoint q = userToPlotter(a[0], a[1]);
      const VectorPoint p = pen_;
      const std::vector<VectorPoint> box = {p, {q.x, p.y}, q, {p.x, q.y}, p};
      strokePath(box, true);
    } else if (name == "RA") {
      if (a.size() < 2) return;
      const VectorPoint q = userToPlotter(a[0], a[1]);
      fillPolygon({pen_, {q.x, pen_.y}, q, {pen_.x, q.y}});
    } else if (name == "RF") {
      userPattern(a);
    } else if (name == "FT") {
      fillType_ = a.empty() ? 1 : static_cast<int>(a[0]);
      fillLevel_ = a.size() > 1 ? a[1] : 0;
    } else if (name == "PM") {
      const int mode = a.empty() ? 0 : static_cast<int>(a[0]);
      if (mode == 0) {
        polygonMode_ = true;
        polygon_.clear();
        polygon_.push_back({pen_});
      } else if (mode == 2) {
        polygonMode_ = false;
      }
    } else if (name == "EP") {
      for (const auto& path : polygon_) strokePath(closed(path), true);
    } else if (name == "FP") {
      std::vector<VectorPoint> all;
      for (const auto& path : polygon_) all.insert(all.end(), path.begin(), path.end());
      fillPolygon(all);
    } else if (name == "AR") {
      if (a.size() < 3) return;
      const VectorPoint centre = {pen_.x + a[0] * scaleFactorX_, pen_.y + a[1] * scaleFactorY_};
      arcTo(centre, a[2]);
    } else if (name == "CI") {
      if (a.empty()) return;
      strokePath(circle(a[0], 0, 360, true), true);
    } else if (name == "WG") {
      if (a.size() < 3) return;
      std::vector<VectorPoint> wedge = circle(a[0], a[1], a[2], false);
      if (std::fabs(a[2]) < 360) wedge.push_back(pen_);
      fillPolygon(wedge);
    } else {
      result_.log.push_back("vector " + name + " not read");
    }
  }

  static std::vector<VectorPoint> closed(std::vector<VectorPoint> path) {
    if (!path.empty()) path.push_back(path.front());
    return path;
  }

  void lineTo(VectorPoint to) {
    if (polygonMode_) {
      if (penDown_) {
        polygon_.back().push_back(to);
      } else {
        polygon_.push_back({to});
      }
    } else if (penDown_) {
      strokePath({pen_, to});
    }
    pen_ = to;
  }

  // An arc around `centre` from the pen, `sweep` degrees counter-clockwise (negative: clockwise).
  void arcTo(VectorPoint centre, double sweep) {
    const double rx = pen_.x - centre.x;
    const double ry = pen_.y - centre.y;
    const double radius = std::hypot(rx, ry);
    const double start = std::atan2(ry, rx);
    const int steps = std::max(4, static_cast<int>(std::fabs(sweep) / 5));
    const bool down = penDown_;
    penDown_ = true;
    for (int i = 1; i <= steps; ++i) {
      const double angle = start + sweep * M_PI / 180 * i / steps;
      lineTo({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    penDown_ = down;
  }

  // A circle or its arc around the pen, radius in user units (through the current scale).
  std::vector<VectorPoint> circle(double radius, double startDegrees, double sweep, bool whole) {
    std::vector<VectorPoint> points;
    const int steps = 90;
    for (int i = 0; i <= steps; ++i) {
      const double angle = (startDegrees + (whole ? 360.0 : sweep) * i / steps) * M_PI / 180;
      points.push_back({pen_.x + radius * std::cos(angle) * scaleFactorX_, pen_.y + radius * std::sin(angle) * scaleFactorY_});
    }
    return points;
  }

  void userPattern(const std::vector<double>& a) {
    if (a.size() < 3) return;
    const int w = static_cast<int>(a[1]);
    const int h = static_cast<int>(a[2]);
    if (w <= 0 || h <= 0 || a.size() < 3 + static_cast<std::size_t>(w) * h) {
      result_.errors.push_back("vector RF: pattern values missing");
      return;
    }
    patternWidth_ = w;
    patternHeight_ = h;
    pattern_.assign(a.begin() + 3, a.begin() + 3 + static_cast<long>(w) * h);
  }

  // The colour the fill gives a dot, or nothing (a transparent dot).
  std::optional<bool> fillDot(int px, int py) const {
    switch (fillType_) {
      case 10: return fillLevel_ >= 50;
      case 11: {
        if (patternWidth_ == 0) return true;
        const int value = static_cast<int>(pattern_[static_cast<std::size_t>(py % patternHeight_) * patternWidth_ +
                                                     static_cast<std::size_t>(px % patternWidth_)]);
        return value != 0;
      }
      default: return penNumber_ != 0;
    }
  }

  // Even-odd scan conversion of a closed polygon, sampled at dot centres.
  void fillPolygon(const std::vector<VectorPoint>& points) {
    if (points.size() < 3) return;
    std::vector<std::pair<double, double>> dots;
    for (const auto& p : points) {
      double x, y;
      plotterToDot(p, x, y);
      dots.emplace_back(x, y);
    }
    double top = dots[0].second, bottom = dots[0].second;
    for (const auto& d : dots) {
      top = std::min(top, d.second);
      bottom = std::max(bottom, d.second);
    }
    for (int py = static_cast<int>(std::floor(top)); py <= static_cast<int>(std::ceil(bottom)); ++py) {
      const double sy = py + 0.5;
      std::vector<double> crossings;
      for (std::size_t i = 0; i < dots.size(); ++i) {
        const auto& p = dots[i];
        const auto& q = dots[(i + 1) % dots.size()];
        if ((p.second <= sy) == (q.second <= sy)) continue;
        crossings.push_back(p.first + (sy - p.second) * (q.first - p.first) / (q.second - p.second));
      }
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        for (int px = static_cast<int>(std::ceil(crossings[i] - 0.5)); px <= static_cast<int>(std::floor(crossings[i + 1] - 0.5)); ++px) {
          if (auto colour = fillDot(px, py)) setVectorDot(px, py, *colour);
        }
      }
    }
  }

  // A stroke of the pen's width along the path: each segment a band of that width with butt ends, and
  // a square of the pen's width at every joint (the ends of a closed path are joints too).
  void strokePath(const std::vector<VectorPoint>& path, bool closedPath = false) {
    const double width = std::max(1.0, penWidthMm_ * kDpi / 25.4);
    const bool black = penNumber_ != 0;
    std::vector<std::pair<double, double>> dots;
    for (const auto& p : path) {
      double x, y;
      plotterToDot(p, x, y);
      dots.emplace_back(x, y);
    }
    for (std::size_t i = 0; i + 1 < dots.size(); ++i) {
      const auto [x1, y1] = dots[i];
      const auto [x2, y2] = dots[i + 1];
      const double length = std::hypot(x2 - x1, y2 - y1);
      if (length == 0) continue;
      const double nx = -(y2 - y1) / length * width / 2;
      const double ny = (x2 - x1) / length * width / 2;
      fillDots({{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}}, black);
    }
    for (std::size_t i = 0; i < dots.size(); ++i) {
      const bool joint = closedPath || (i > 0 && i + 1 < dots.size());
      if (!joint) continue;
      const auto [x, y] = dots[i];
      const double h = width / 2;
      fillDots({{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}}, black);
    }
  }

  // Fills a convex outline given in dots with one colour, sampled at dot centres.
  void fillDots(const std::vector<std::pair<double, double>>& corners, bool black) {
    double top = corners[0].second, bottom = top;
    for (const auto& c : corners) {
      top = std::min(top, c.second);
      bottom = std::max(bottom, c.second);
    }
    for (int py = static_cast<int>(std::floor(top)); py <= static_cast<int>(std::ceil(bottom)); ++py) {
      const double sy = py + 0.5;
      double left = 1e9, right = -1e9;
      for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& p = corners[i];
        const auto& q = corners[(i + 1) % corners.size()];
        if ((p.second <= sy) == (q.second <= sy)) continue;
        const double x = p.first + (sy - p.second) * (q.first - p.first) / (q.second - p.second);
        left = std::min(left, x);
        right = std::max(right, x);
      }
      for (int px = static_cast<int>(std::ceil(left - 0.5)); px <= static_cast<int>(std::floor(right - 0.5)); ++px) {
        setVectorDot(px, py, black);
      }
    }
  }

  const std::string& in_;
  std::size_t pos_ = 0;
  DecodeResult result_;
  PageImage page_;
  std::vector<PrintedChar> text_;
  bool marked_ = false;

  bool landscape_ = false;
  bool legal_ = false;
  double frameHeight_ = -1;  // the picture frame's height in dots; -1 the default
  double p1x_ = 0, p1y_ = 0;  // P1 in plotter units from the frame's lower-left corner
  int copies_ = 1;
  int cursorX_ = 0;
  int cursorY_ = 0;

  int rasterResolution_ = 75;
  int compression_ = 0;
  bool rasterOn_ = false;
  int rasterLeft_ = 0;  // physical
  int rasterTop_ = 0;
  bool transparent_ = true;
  int ruleWidth_ = 0;
  int ruleHeight_ = 0;

  std::map<int, SoftFont> fonts_;
  int fontId_ = 0;
  int charCode_ = 0;
  int selectedFont_ = -1;
  double residentPitch_ = 10;
  double residentHeight_ = 12;
  bool residentProportional_ = false;

  bool vectorMode_ = false;
  VectorPoint pen_{0, 0};
  bool penDown_ = false;
  int penNumber_ = 1;
  double penWidthMm_ = 0.35;
  double scaleX0_ = 0, scaleY0_ = 0, scaleFactorX_ = 1, scaleFactorY_ = 1;
  int fillType_ = 1;
  double fillLevel_ = 0;
  int patternWidth_ = 0, patternHeight_ = 0;
  std::vector<double> pattern_;
  bool polygonMode_ = false;
  std::vector<std::vector<VectorPoint>> polygon_;
};

}  // namespace

DecodeResult decodePcl(const std::string& stream) { return Decoder(stream).run(); }

}  // namespace pcltest
