// The keyword file of the converter: tokens, statements, error codes.
#include "cgmconv/converter/config.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cgmconv/converter/grey.h"
#include "platform/dos/stream.h"

namespace mfconv {

ConverterConfig gConfig;

void resetConfig() {
  gConfig = ConverterConfig{};
  for (int level = 0; level <= 64; ++level) gConfig.lightness[level] = static_cast<std::uint8_t>(level);
}

namespace {

constexpr std::size_t kMaxTokenLength = 256;

// Keyword codes, looked up in this order.
struct Keyword {
  std::string_view word;
  int code;
};
constexpr Keyword kKeywords[] = {
    {"FONTLIST", 1001},        {"BGCOLOR", 1002},          {"CHARSET", 1003},         {"IBM", 1004},
    {"ISO", 1005},             {"GEM", 1006},              {"DRAWCOLOR", 1007},       {"TRIPLEX", 2001},
    {"TRIPLEXSCRIPT", 2002},   {"SIMPLEX", 2003},          {"APPLAUSEFILL", 1008},    {"FORCEEXTENT", 1009},
    {"IMAGEWIDTH", 1010},      {"IMAGELENGTH", 1011},      {"XRESOLUTION", 1012},     {"YRESOLUTION", 1013},
    {"ENABLETRANSPARENCY", 1014}, {"IMAGEBUFFERSIZE", 1015}, {"DATABUFFERSIZE", 1016}, {"INPUTBUFFERSIZE", 1017},
    {"OUTPUTBUFFERSIZE", 1018}, {"SCANBUFFERSIZE", 1019},  {"MAPLINE", 1020},         {"MAPMARKER", 1021},
    {"MAPHATCH", 1022},        {"SKIPJUNK", 1023},         {"LIGHTEN", 1024},         {"SKIPPICTURE", 1025},
    {"MINLINESCALE", 1026},    {"LINEREPEAT", 1027},       {"RESOLUTIONUNIT", 1028},  {"ROTATE90", 1029},
};

// Error kinds.
constexpr int kSemicolonExpected = 2;
constexpr int kOpenExpected = 3;
constexpr int kCloseExpected = 4;
constexpr int kIntegerExpected = 5;
constexpr int kOutOfRange = 7;
constexpr int kFontNameExpected = 8;
constexpr int kCharsetExpected = 9;

struct Token {
  int kind = kTokenEnd;
  long long value = 0;  // integers, read wide so that no value wraps into range
  int line = 1;
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  Token next() {
    for (;;) {
      skipBlanks();
      if (at_ >= text_.size()) return {kTokenEnd, 0, line_};
      const char c = text_[at_];
      if (c == '/' && peek(1) == '*') {
        if (!skipComment(2, "*/")) return {kTokenOpenComment, 0, line_};
        continue;
      }
      if (c == '{') {
        if (!skipComment(1, "}")) return {kTokenOpenComment, 0, line_};
        continue;
      }
      break;
    }
    const int line = line_;
    const char c = text_[at_];
    if (std::isalpha(static_cast<unsigned char>(c))) return {word(), 0, line};
    if (c == '.' && !std::isdigit(static_cast<unsigned char>(peek(1)))) {
      ++at_;
      return {'.', 0, line};
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') return number(line);
    if (c == '"') return quoted(line);
    ++at_;
    return {static_cast<unsigned char>(c), 0, line};
  }

 private:
  char peek(std::size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

  void skipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
  }

  // Skips a comment whose opening is `openLength` characters long; false when the text ends inside it.
  bool skipComment(std::size_t openLength, std::string_view close) {
    at_ += openLength;
    while (at_ < text_.size()) {
      if (text_.substr(at_, close.size()) == close) {
        at_ += close.size();
        return true;
      }
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
    return false;
  }

  int word() {
    std::string spelling;
    while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_]))) {
      if (spelling.size() < kMaxTokenLength) spelling += static_cast<char>(std::toupper(static_cast<unsigned char>(text_[at_])));
      ++at_;
    }
    for (const Keyword& keyword : kKeywords)
      if (keyword.word == spelling) return keyword.code;
    return kTokenWord;
  }

  Token number(int line) {
    std::string spelling;
    bool real = text_[at_] == '.';
    spelling += text_[at_++];
    while (at_ < text_.size()) {
      const char c = text_[at_];
      const bool sign = c == '-' || c == '+' || c == 'e' || c == 'E' || c == '.';
      if (!sign && !std::isdigit(static_cast<unsigned char>(c))) break;
      real = real || sign;
      if (spelling.size() < kMaxTokenLength) spelling += c;
      ++at_;
    }
    if (real) return {kTokenReal, 0, line};
    return {kTokenInteger, std::strtoll(spelling.c_str(), nullptr, 10), line};
  }

  Token quoted(int line) {
    ++at_;
    std::size_t length = 0;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] == '\n') ++line_;
      ++at_;
      ++length;
    }
    if (at_ < text_.size()) ++at_;
    return {length > kMaxTokenLength ? kTokenLongString : kTokenString, 0, line};
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// The statements. Each reads its values, checks them as they come and wants ";" last; a failure gives
// the error code with the line of the token where it was seen.
class StatementReader {
 public:
  explicit StatementReader(std::string_view text) : tokens_(text) {}

  std::uint32_t run() {
    for (;;) {
      const Token token = tokens_.next();
      if (token.kind == kTokenEnd || token.kind == kTokenOpenComment) return 0;
      line_ = token.line;
      if (!statement(token.kind)) return static_cast<std::uint32_t>(error_) << 16 | static_cast<std::uint16_t>(line_);
    }
  }

 private:
  Token take() {
    const Token token = tokens_.next();
    line_ = token.line;
    return token;
  }

  bool fail(int keyword, int kind) {
    error_ = keyword * 256 + kind;
    return false;
  }

  // One integer in [low, high], read after an optional "," when `comma` allows one.
  std::optional<int> integer(int keyword, long long low, long long high, bool comma = false) {
    Token token = take();
    if (comma && token.kind == ',') token = take();
    if (token.kind != kTokenInteger) {
      fail(keyword, kIntegerExpected);
      return std::nullopt;
    }
    if (token.value < low || token.value > high || token.value < -32768 || token.value > 32767) {
      fail(keyword, kOutOfRange);
      return std::nullopt;
    }
    return static_cast<int>(token.value);
  }

  bool semicolon(int keyword) { return take().kind == ';' || fail(keyword, kSemicolonExpected); }

  bool value(int keyword, long long low, long long high, int& setting) {
    const std::optional<int> v = integer(keyword, low, high);
    if (!v) return false;
    setting = *v;
    return semicolon(keyword);
  }

  bool flag(int keyword, bool& setting) {
    setting = true;
    return semicolon(keyword);
  }

  bool statement(int code) {
    ConverterConfig& c = gConfig;
    switch (code) {
      case 1001: return fontList();
      case 1002: return grey(6, c.backgroundGrey);
      case 1007: return grey(7, c.drawingGrey);
      case 1003: return charset();
      case 1008: return value(9, 0, 64, c.applauseFill);
      case 1010: return value(10, 16, 16383, c.imageWidth);
      case 1011: return value(11, 16, 16383, c.imageLength);
      case 1012: return value(12, 1, 32767, c.xResolution);
      case 1013: return value(13, 1, 32767, c.yResolution);
      case 1009: return forcedExtent();
      case 1014: return flag(15, c.enableTransparency);
      case 1015: return paragraphs(16, 1024, 4095, 16, c.imageBufferSize);
      case 1016: return paragraphs(17, 256, 4095, 8, c.dataBufferWords);
      case 1017: return paragraphs(18, 128, 2047, 16, c.inputBufferSize);
      case 1018: return paragraphs(19, 128, 2047, 16, c.outputBufferSize);
      case 1019: return paragraphs(20, 1024, 4095, 16, c.scanBufferSize);
      case 1020: return map(21, c.lineMap.data(), kLineMapSize, 0, 5, false);
      case 1021: return map(22, c.markerMap.data(), kMarkerMapSize, 0, 13, false);
      case 1022: return map(23, c.hatchMap.data(), kHatchMapSize, -65, 18, true);
      case 1023: return flag(24, c.skipJunk);
      case 1024: return lighten();
      case 1025: return flag(26, c.skipPicture);
      case 1026: return value(27, 0, 100, c.minLineScale);
      case 1027: return value(28, 10, 1000, c.lineRepeat);
      case 1028: return value(29, 1, 3, c.resolutionUnit);
      case 1029: return flag(30, c.rotate90);
      default: return fail(2, 0);
    }
  }

  bool grey(int keyword, int& setting) {
    int level = 0;
    if (!value(keyword, 0, 64, level)) return false;
    setting = gConfig.lightness[level];
    return true;
  }

  bool paragraphs(int keyword, int low, int high, int unit, int& setting) {
    int count = 0;
    if (!value(keyword, low, high, count)) return false;
    setting = count * unit;
    return true;
  }

  bool lighten() {
    int level = 0;
    if (!value(25, 0, 100, level)) return false;
    buildLightenTable(level);
    return true;
  }

  bool charset() {
    const Token token = take();
    if (token.kind == 1004) gConfig.charset = CharsetChoice::Ibm;
    else if (token.kind == 1005) gConfig.charset = CharsetChoice::Iso;
    else if (token.kind == 1006) gConfig.charset = CharsetChoice::Gem;
    else return fail(8, kCharsetExpected);
    return semicolon(8);
  }

  bool fontList() {
    constexpr int kKeyword = 5;
    int count = 0;
    for (; count < kMaxFontEntries; ++count) {
      Token token = take();
      if (token.kind == ',') token = take();
      if (token.kind == ';') return finishFontList(count);
      if (token.kind < 2001 || token.kind > 2003) return fail(kKeyword, kFontNameExpected);
      FontListEntry entry;
      entry.font = static_cast<StrokeFont>(token.kind - 2001);
      const auto weight = integer(kKeyword, 20, 1000, true);
      if (!weight) return false;
      const auto slant = integer(kKeyword, -450, 450, true);
      if (!slant) return false;
      const auto width = integer(kKeyword, 20, 500, true);
      if (!width) return false;
      const auto spacing = integer(kKeyword, -200, 200, true);
      if (!spacing) return false;
      const auto height = integer(kKeyword, 50, 200, true);
      if (!height) return false;
      entry.weight = static_cast<std::int16_t>(*weight);
      entry.slant = static_cast<std::int16_t>(*slant);
      entry.width = static_cast<std::int16_t>(*width);
      entry.spacing = static_cast<std::int16_t>(*spacing);
      entry.height = static_cast<std::int16_t>(*height);
      gConfig.fonts[count] = entry;
      gConfig.fontCount = count + 1;
    }
    if (!semicolon(kKeyword)) return false;
    return finishFontList(count);
  }

  // An empty list keeps the default entry, so that text always has a font to select.
  bool finishFontList(int count) {
    if (count == 0) {
      gConfig.fonts[0] = FontListEntry{};
      gConfig.fontCount = 1;
    } else {
      gConfig.fontCount = count;
    }
    return true;
  }

  bool map(int keyword, std::int16_t* entries, int size, int low, int high, bool hatch) {
    if (take().kind != '(') return fail(keyword, kOpenExpected);
    bool closed = false;
    for (int i = 0; i < size; ++i) {
      Token token = take();
      if (i > 0 && token.kind == ',') token = take();
      if (token.kind == ')') {
        closed = true;
        break;
      }
      if (token.kind != kTokenInteger) return fail(keyword, kIntegerExpected);
      if (token.value < low || token.value > high) return fail(keyword, kOutOfRange);
      int v = static_cast<int>(token.value);
      if (hatch && v < 0) v = -gConfig.lightness[-v - 1] - 1;
      entries[i] = static_cast<std::int16_t>(v);
    }
    if (!closed && take().kind != ')') return fail(keyword, kCloseExpected);
    return semicolon(keyword);
  }

  bool forcedExtent() {
    constexpr int kKeyword = 14;
    if (take().kind != '(') return fail(kKeyword, kOpenExpected);
    std::array<std::int16_t, 4> extent{};
    for (int i = 0; i < 4; ++i) {
      const auto v = integer(kKeyword, -32768, 32767, i > 0);
      if (!v) return false;
      extent[i] = static_cast<std::int16_t>(*v);
    }
    if (take().kind != ')') return fail(kKeyword, kCloseExpected);
    gConfig.forcedExtent = extent;
    gConfig.forceExtent = true;
    return semicolon(kKeyword);
  }

  Tokenizer tokens_;
  int line_ = 1;
  int error_ = 0;
};

// The whole file as text; nothing when it cannot be opened or read to its end.
std::optional<std::string> readWholeFile(std::string_view dosPath) {
  std::FILE* file = dos::openStream(dosPath, "r");
  if (!file) return std::nullopt;
  std::string text;
  char chunk[4096];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, count);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return text;
}

std::string_view fileNameOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::uint32_t readConfigText(std::string_view text) { return StatementReader(text).run(); }

std::uint32_t readConfigFile(std::string_view programFolder, std::string_view configPath) {
  std::optional<std::string> text = readWholeFile(configPath);
  if (!text) text = readWholeFile(std::string(programFolder) + std::string(fileNameOf(configPath)));
  if (!text) return kConfigNotFound;
  return readConfigText(*text);
}

}  // namespace mfconv
