#include "tools/prdcomp/driver_source.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

#include "document/printer/printer_driver.h"
#include "tools/textsource/source_text.h"

using textsource::Line;
using textsource::SourceError;
using textsource::Token;

namespace {

// ---- The description in memory -------------------------------------------------------------------------

struct Code {
  std::string bytes;
  std::uint8_t mod = 0;
};

struct Variant {
  std::string table;      // a width table's name, or
  std::uint16_t fixed = 0;  // a resident fixed pitch (1..254); neither = no such variant
  Code begin;
  Code end;
  int line = 0;
};

struct Size {
  std::uint16_t halfPoints = 0;
  std::uint8_t reported = 0;
  std::array<Variant, 4> variants;
};

struct Font {
  std::uint16_t id = 0;
  std::string name;
  std::vector<Size> sizes;
};

struct Table {
  std::string name;
  std::uint16_t base = 0;
  std::uint8_t first = 0;
  std::uint8_t last = 0;
  std::vector<std::uint16_t> widths;
  int line = 0;
  std::uint32_t afm = 0;  // scaler font id of the face whose metrics fill the table, 0 = listed
};

struct Mode {
  std::string name;
  int kind = 0;
  std::uint16_t defaultFont = 0;
  std::uint16_t verticalOffset = 0;
  std::uint16_t horizontalOffset = 0;
  std::uint16_t resolutionMask = 0;
  std::array<std::uint8_t, 14> fontMask{};
};

struct Resolution {
  std::string name;
  std::map<std::string, std::uint16_t> numbers;
  std::array<std::string, 4> strings;  // before-count, after-count, after-data, prepare
};

struct Driver {
  std::uint16_t type = 0;
  std::uint16_t units = 0;
  std::uint16_t lineUnit = 0;
  bool scaled = false;
  std::uint16_t flags = 0;
  std::map<std::size_t, Code> codes;
  std::uint8_t bias = 0;
  std::vector<Mode> modes;
  std::vector<Resolution> resolutions;
  std::vector<Font> fonts;
  std::vector<Table> tables;
};

struct CodeName {
  std::string_view name;
  std::size_t offset;
};
constexpr CodeName kCodeNames[] = {
    {"prepare", kCodePrepare},          {"end-document", kCodeEndDocument},
    {"line-spacing", kCodeLineSpacing}, {"after-line-spacing", kCodeAfterLineSpacing},
    {"before-move", kCodeBeforeMove},   {"after-move", kCodeAfterMove},
    {"bold-begin", kCodeBoldBegin},     {"bold-end", kCodeBoldEnd},
    {"italic-begin", kCodeItalicBegin}, {"italic-end", kCodeItalicEnd},
    {"scalable-prefix", kCodeScalablePrefix}, {"scalable-suffix", kCodeScalableSuffix}};

constexpr std::string_view kVariantNames[] = {"plain", "italic", "bold", "bold-italic"};
constexpr std::string_view kKindNames[] = {"portrait", "landscape", "either"};

// Resolution record fields: name, offset, byte width.
struct NumberField {
  std::string_view name;
  std::size_t offset;
  int width;
};
constexpr NumberField kResolutionNumbers[] = {
    {"y-divisor", 6, 2},        {"x-divisor", 8, 2},         {"y-multiplier", 10, 2},
    {"x-multiplier", 12, 2},    {"x-spot", 14, 2},           {"y-spot", 16, 2},
    {"pass-flags", 42, 2},      {"pins", 44, 1},             {"count-format", 45, 1},
    {"doubled-byte", 46, 1},    {"right-shift", 47, 1},      {"added-value", 49, 1},
    {"interleave-numerator", 52, 1}, {"interleave-denominator", 53, 1}};
constexpr std::string_view kResolutionStrings[] = {"before-count", "after-count", "after-data", "prepare"};
constexpr std::size_t kResolutionStringOffsets[] = {58, 60, 72, 74};

// ---- Parsing --------------------------------------------------------------------------------------------

long long number(const Token& token, int line, long long low, long long high, std::string_view what) {
  return textsource::numberOf(token, line, low, high, what);
}

std::vector<int> numberList(const Token& token, int line, int high, std::string_view what) {
  std::vector<int> values;
  std::size_t start = 0;
  while (start <= token.value.size()) {
    const std::size_t comma = std::min(token.value.find(',', start), token.value.size());
    values.push_back(static_cast<int>(number({"", token.value.substr(start, comma - start), false}, line, 0, high, what)));
    start = comma + 1;
  }
  return values;
}

const Token* findKey(const Line& line, std::string_view key) {
  for (const Token& token : line.tokens) {
    if (token.key == key) return &token;
  }
  return nullptr;
}

void checkKeys(const Line& line, std::initializer_list<std::string_view> allowed) {
  for (const Token& token : line.tokens) {
    if (token.key.empty()) continue;
    if (std::find(allowed.begin(), allowed.end(), token.key) == allowed.end()) {
      throw SourceError(line.number, "unknown field " + token.key);
    }
  }
}

std::uint16_t wordKey(const Line& line, std::string_view key, long long low = 0, long long high = 65535) {
  const Token* token = findKey(line, key);
  return token == nullptr ? 0 : static_cast<std::uint16_t>(number(*token, line.number, low, high, key));
}

std::string quotedKey(const Line& line, std::string_view key) {
  const Token* token = findKey(line, key);
  if (token == nullptr) return {};
  if (!token->quoted) throw SourceError(line.number, std::string(key) + " takes a quoted text");
  return token->value;
}

const Token& positional(const Line& line, std::size_t index, std::string_view what, bool quoted) {
  if (line.tokens.size() <= index || !line.tokens[index].key.empty() || line.tokens[index].quoted != quoted) {
    throw SourceError(line.number, std::string(line.tokens[0].value) + " needs " + std::string(what));
  }
  return line.tokens[index];
}

void parseDriverLine(const Line& line, Driver& driver) {
  checkKeys(line, {"type", "units", "line-unit", "scaled-widths", "flags"});
  driver.type = wordKey(line, "type");
  driver.units = wordKey(line, "units");
  driver.lineUnit = wordKey(line, "line-unit");
  driver.scaled = wordKey(line, "scaled-widths", 0, 1) != 0;
  driver.flags = wordKey(line, "flags");
}

void parseCode(const Line& line, Driver& driver) {
  checkKeys(line, {"mod"});
  const std::string& name = positional(line, 1, "a code name", false).value;
  const auto found = std::find_if(std::begin(kCodeNames), std::end(kCodeNames),
                                  [&](const CodeName& code) { return code.name == name; });
  if (found == std::end(kCodeNames)) throw SourceError(line.number, "unknown code " + name);
  Code code{positional(line, 2, "a quoted command", true).value,
            static_cast<std::uint8_t>(wordKey(line, "mod", 0, 255))};
  if (code.bytes.size() > 255) throw SourceError(line.number, "a command is longer than 255 bytes");
  if (!driver.codes.emplace(found->offset, code).second) throw SourceError(line.number, "code " + name + " given twice");
}

void parseMode(const Line& line, Driver& driver) {
  checkKeys(line, {"kind", "default-font", "vertical-offset", "horizontal-offset", "exclude-resolutions",
                   "exclude-fonts"});
  Mode mode;
  mode.name = positional(line, 1, "a quoted name", true).value;
  if (mode.name.size() > 255) throw SourceError(line.number, "a mode name is longer than 255 bytes");
  const Token* kind = findKey(line, "kind");
  const auto* kindName = kind == nullptr ? std::end(kKindNames) : std::find(std::begin(kKindNames), std::end(kKindNames), kind->value);
  if (kindName == std::end(kKindNames)) throw SourceError(line.number, "kind is portrait, landscape or either");
  mode.kind = static_cast<int>(kindName - std::begin(kKindNames));
  mode.defaultFont = wordKey(line, "default-font", 0, 63);
  mode.verticalOffset = wordKey(line, "vertical-offset");
  mode.horizontalOffset = wordKey(line, "horizontal-offset");
  if (const Token* list = findKey(line, "exclude-resolutions")) {
    for (int index : numberList(*list, line.number, 15, "resolution")) mode.resolutionMask |= 1 << index;
  }
  if (const Token* list = findKey(line, "exclude-fonts")) {
    for (int font : numberList(*list, line.number, 111, "font")) mode.fontMask[font / 8] |= 1 << font % 8;
  }
  driver.modes.push_back(mode);
}

void parseResolution(const Line& line, Driver& driver) {
  Resolution resolution;
  resolution.name = positional(line, 1, "a quoted name", true).value;
  if (resolution.name.size() > 255) throw SourceError(line.number, "a resolution name is longer than 255 bytes");
  for (const Token& token : line.tokens) {
    if (token.key.empty()) continue;
    const auto field = std::find_if(std::begin(kResolutionNumbers), std::end(kResolutionNumbers),
                                    [&](const NumberField& f) { return f.name == token.key; });
    if (field != std::end(kResolutionNumbers)) {
      resolution.numbers[token.key] = static_cast<std::uint16_t>(
          number(token, line.number, 0, field->width == 1 ? 255 : 65535, token.key));
      continue;
    }
    const auto text = std::find(std::begin(kResolutionStrings), std::end(kResolutionStrings), token.key);
    if (text == std::end(kResolutionStrings)) throw SourceError(line.number, "unknown field " + token.key);
    if (!token.quoted || token.value.size() > 255) {
      throw SourceError(line.number, token.key + " takes a quoted text of at most 255 bytes");
    }
    resolution.strings[text - std::begin(kResolutionStrings)] = token.value;
  }
  driver.resolutions.push_back(resolution);
}

void parseFont(const Line& line, Driver& driver) {
  checkKeys(line, {});
  Font font;
  font.id = static_cast<std::uint16_t>(number(positional(line, 1, "a font id", false), line.number, 0, 255, "font id"));
  font.name = positional(line, 2, "a quoted name", true).value;
  for (const Font& other : driver.fonts) {
    if (other.id == font.id) throw SourceError(line.number, "font " + std::to_string(font.id) + " given twice");
  }
  if (driver.fonts.size() == kDriverMaxFonts) throw SourceError(line.number, "more than 64 fonts");
  driver.fonts.push_back(font);
}

void parseSize(const Line& line, Driver& driver) {
  checkKeys(line, {"reported"});
  if (driver.fonts.empty()) throw SourceError(line.number, "a size before any font");
  Size size;
  size.halfPoints = static_cast<std::uint16_t>(number(positional(line, 1, "a size in half points", false),
                                                      line.number, 0, 288, "size"));
  size.reported = static_cast<std::uint8_t>(wordKey(line, "reported", 0, 255));
  driver.fonts.back().sizes.push_back(size);
}

void parseVariant(const Line& line, Driver& driver, int variant) {
  checkKeys(line, {"widths", "fixed", "begin", "end", "begin-mod", "end-mod"});
  if (driver.fonts.empty() || driver.fonts.back().sizes.empty()) throw SourceError(line.number, "a variant before any size");
  Variant& target = driver.fonts.back().sizes.back().variants[variant];
  target.line = line.number;
  if (const Token* table = findKey(line, "widths")) target.table = table->value;
  target.fixed = wordKey(line, "fixed", 1, 255);
  if (!target.table.empty() && target.fixed != 0) throw SourceError(line.number, "widths and fixed together");
  target.begin = {quotedKey(line, "begin"), static_cast<std::uint8_t>(wordKey(line, "begin-mod", 0, 255))};
  target.end = {quotedKey(line, "end"), static_cast<std::uint8_t>(wordKey(line, "end-mod", 0, 255))};
  if (target.begin.bytes.size() > 255 || target.end.bytes.size() > 255) {
    throw SourceError(line.number, "a command is longer than 255 bytes");
  }
}

void parseTable(const Line& line, Driver& driver) {
  checkKeys(line, {"base", "first", "last", "afm"});
  Table table;
  table.name = positional(line, 1, "a table name", false).value;
  table.line = line.number;
  table.base = wordKey(line, "base");
  table.first = static_cast<std::uint8_t>(wordKey(line, "first", 0, 255));
  table.last = static_cast<std::uint8_t>(wordKey(line, "last", 0, 255));
  if (findKey(line, "last") == nullptr) table.last = 255;
  if (table.last < table.first) throw SourceError(line.number, "last comes before first");
  if (const Token* afm = findKey(line, "afm")) {
    table.afm = static_cast<std::uint32_t>(number(*afm, line.number, 1, 0xFFFFFFFF, "afm"));
  }
  for (const Table& other : driver.tables) {
    if (other.name == table.name) throw SourceError(line.number, "table " + table.name + " given twice");
  }
  driver.tables.push_back(table);
}

Driver parseDriver(std::string_view source) {
  Driver driver;
  bool seenDriver = false;
  for (const Line& line : textsource::tokenize(source)) {
    const Token& head = line.tokens[0];
    if (head.quoted || !head.key.empty()) throw SourceError(line.number, "a line starts with a keyword");
    if (!head.value.empty() && (std::isdigit(static_cast<unsigned char>(head.value[0])) != 0)) {
      if (driver.tables.empty() || driver.tables.back().afm != 0) throw SourceError(line.number, "widths outside a table");
      for (const Token& token : line.tokens) {
        driver.tables.back().widths.push_back(static_cast<std::uint16_t>(number(token, line.number, 0, 65535, "width")));
      }
      continue;
    }
    const std::string& word = head.value;
    if (word == "driver") {
      parseDriverLine(line, driver);
      seenDriver = true;
    } else if (word == "code") {
      parseCode(line, driver);
    } else if (word == "line-spacing-bias") {
      driver.bias = static_cast<std::uint8_t>(number(positional(line, 1, "a byte", false), line.number, 0, 255, "bias"));
    } else if (word == "mode") {
      parseMode(line, driver);
    } else if (word == "resolution") {
      parseResolution(line, driver);
    } else if (word == "font") {
      parseFont(line, driver);
    } else if (word == "size") {
      parseSize(line, driver);
    } else if (word == "widths") {
      parseTable(line, driver);
    } else if (const auto* variant = std::find(std::begin(kVariantNames), std::end(kVariantNames), word);
               variant != std::end(kVariantNames)) {
      parseVariant(line, driver, static_cast<int>(variant - std::begin(kVariantNames)));
    } else {
      throw SourceError(line.number, "unknown keyword " + word);
    }
  }
  if (!seenDriver) throw SourceError(0, "no driver line");
  if (driver.modes.size() > 255) throw SourceError(0, "more than 255 modes");
  return driver;
}

// ---- Layout ---------------------------------------------------------------------------------------------

class Image {
 public:
  std::size_t size() const { return bytes_.size(); }
  void word(std::size_t offset, std::uint16_t value) {
    grow(offset + 2);
    bytes_[offset] = static_cast<std::uint8_t>(value);
    bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  void byte(std::size_t offset, std::uint8_t value) {
    grow(offset + 1);
    bytes_[offset] = value;
  }
  void text(std::size_t offset, std::string_view value) {
    grow(offset + value.size());
    std::copy(value.begin(), value.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  void align(std::size_t alignment) { grow((size() + alignment - 1) / alignment * alignment); }
  void grow(std::size_t length) {
    if (length > kDriverMaxSize) throw SourceError(0, "the driver would be longer than 65535 bytes");
    if (length > bytes_.size()) bytes_.resize(length, 0);
  }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Distinct byte strings in order of first use, at offsets from the area's start.
class Pool {
 public:
  std::uint16_t place(const std::string& bytes) {
    if (const auto found = offsets_.find(bytes); found != offsets_.end()) return found->second;
    const auto offset = static_cast<std::uint16_t>(data_.size());
    offsets_.emplace(bytes, offset);
    data_ += bytes;
    return offset;
  }
  const std::string& data() const { return data_; }

 private:
  std::map<std::string, std::uint16_t> offsets_;
  std::string data_;
};

void fillTable(Table& table, const Driver& driver, const FaceMetricsSource& metrics) {
  const std::size_t count = table.last - table.first + 1u;
  if (table.afm == 0) {
    if (table.widths.size() != count) {
      throw SourceError(table.line, "table " + table.name + " has " + std::to_string(table.widths.size()) +
                                        " widths for " + std::to_string(count) + " characters");
    }
    return;
  }
  FaceMetrics face;
  try {
    face = metrics(table.afm);
  } catch (const std::runtime_error& error) {
    throw SourceError(table.line, error.what());
  }
  // Widths at the base size: twips, or device dots for the drivers whose widths are dots.
  const bool dots = driver.type == 3 || driver.type == 5;
  for (std::size_t i = 0; i < count; ++i) {
    const long long em = std::max(face.widths[table.first + i], 0);
    // em/1000 of an em at base/2 points: twips = em × base / 100, dots = em × base × dpi / 144000.
    const long long value = dots ? (em * table.base * driver.units + 72000) / 144000 : (em * table.base + 50) / 100;
    if (value > 65535) throw SourceError(table.line, "a width of table " + table.name + " exceeds 65535");
    table.widths.push_back(static_cast<std::uint16_t>(value));
  }
}

std::vector<std::uint8_t> layOut(Driver& driver, const FaceMetricsSource& metrics) {
  for (Table& table : driver.tables) fillTable(table, driver, metrics);
  Image image;
  Pool pool;
  image.grow(kDriverModes + kDriverModeSize * driver.modes.size());
  image.word(kDriverFontCount, static_cast<std::uint16_t>(driver.fonts.size()));
  image.word(kDriverResolutionOrMultiplier, driver.units);
  image.word(kDriverLineSpacingUnit, driver.lineUnit);
  image.word(kDriverType, driver.type);
  image.byte(kDriverWidthScaling, driver.scaled ? 0x10 : 0);
  image.word(kDriverFlags, driver.flags);
  image.byte(kDriverModeCount, static_cast<std::uint8_t>(driver.modes.size()));

  // The code pool fills in a fixed order: control codes, mode names, then the fonts' commands.
  std::map<std::size_t, DriverCodeRef> controlRefs;
  for (const auto& [offset, code] : driver.codes) {
    controlRefs[offset] = {pool.place(code.bytes), code.mod, static_cast<std::uint8_t>(code.bytes.size())};
    if (code.bytes.empty()) controlRefs[offset].offset = 0;
  }
  for (std::size_t m = 0; m < driver.modes.size(); ++m) {
    const Mode& mode = driver.modes[m];
    const std::size_t at = kDriverModes + kDriverModeSize * m;
    image.word(at, mode.defaultFont);
    image.word(at + 4, static_cast<std::uint16_t>(mode.kind << 1));
    image.word(at + 6, mode.verticalOffset);
    image.word(at + 8, mode.horizontalOffset);
    image.word(at + 12, mode.resolutionMask);
    for (std::size_t i = 0; i < mode.fontMask.size(); ++i) image.byte(at + 14 + i, mode.fontMask[i]);
    image.word(at + 28, mode.name.empty() ? 0 : pool.place(mode.name));
    image.byte(at + 31, static_cast<std::uint8_t>(mode.name.size()));
  }

  // Font records one after another in directory order, then the width tables they use.
  image.align(16);
  const std::size_t fontArea = image.size();
  image.word(kDriverFontArea, static_cast<std::uint16_t>(fontArea));
  std::vector<std::size_t> recordStarts;
  for (const Font& font : driver.fonts) {
    recordStarts.push_back(image.size());
    image.grow(image.size() + 4 + kDriverFontSizeSize * font.sizes.size() + font.name.size() + 1);
  }
  std::map<std::string, std::uint16_t> tableWords;
  auto tableWord = [&](const std::string& name, int line) {
    if (const auto found = tableWords.find(name); found != tableWords.end()) return found->second;
    const auto table = std::find_if(driver.tables.begin(), driver.tables.end(),
                                    [&](const Table& t) { return t.name == name; });
    if (table == driver.tables.end()) throw SourceError(line, "no width table named " + name);
    image.align(16);
    const std::size_t at = image.size();
    if ((at - fontArea) / 16 >= kWidthNone) throw SourceError(table->line, "width table " + name + " lies too far");
    image.word(at, table->base);
    image.byte(at + 2, table->first);
    image.byte(at + 4, table->last);
    for (std::size_t i = 0; i < table->widths.size(); ++i) image.word(at + 6 + 2 * i, table->widths[i]);
    const auto word = static_cast<std::uint16_t>((at - fontArea) / 16);
    tableWords.emplace(name, word);
    return word;
  };
  auto codeRef = [&](const Code& code) {
    if (code.bytes.empty()) return DriverCodeRef{0, code.mod, 0};
    return DriverCodeRef{pool.place(code.bytes), code.mod, static_cast<std::uint8_t>(code.bytes.size())};
  };
  auto putRef = [&](std::size_t at, DriverCodeRef ref) {
    image.word(at, ref.offset);
    image.byte(at + 2, ref.mod);
    image.byte(at + 3, ref.length);
  };
  for (std::size_t f = 0; f < driver.fonts.size(); ++f) {
    const Font& font = driver.fonts[f];
    const std::size_t at = recordStarts[f];
    image.word(kDriverDirectory + 4 * f, font.id);
    image.word(kDriverDirectory + 4 * f + 2, static_cast<std::uint16_t>(at - fontArea));
    image.word(at, kWidthNone);
    image.word(at + 2, static_cast<std::uint16_t>(font.sizes.size()));
    for (std::size_t s = 0; s < font.sizes.size(); ++s) {
      const Size& size = font.sizes[s];
      const std::size_t entry = at + 4 + kDriverFontSizeSize * s;
      image.word(entry, size.halfPoints);
      for (int v = 0; v < 4; ++v) {
        const Variant& variant = size.variants[v];
        const std::uint16_t word = !variant.table.empty() ? tableWord(variant.table, variant.line)
                                   : variant.fixed != 0   ? static_cast<std::uint16_t>(kWidthNone + variant.fixed)
                                                          : kWidthNone;
        image.word(entry + 2 + 2 * v, word);
        putRef(entry + 10 + 8 * v, codeRef(variant.begin));
        putRef(entry + 14 + 8 * v, codeRef(variant.end));
      }
      image.byte(entry + 43, size.reported);
    }
    image.text(at + 4 + kDriverFontSizeSize * font.sizes.size(), font.name);
  }

  image.align(16);
  const std::size_t controlCodes = image.size();
  image.grow(controlCodes + kDriverControlCodesSize);
  image.word(kDriverControlCodes, static_cast<std::uint16_t>(controlCodes));
  for (const auto& [offset, ref] : controlRefs) putRef(controlCodes + offset, ref);
  image.byte(controlCodes + kCodeLineSpacingBias, driver.bias);

  const std::size_t codePool = image.size();
  image.word(kDriverCodePool, static_cast<std::uint16_t>(codePool));
  image.text(codePool, pool.data());

  // The resolution list: offsets, FFFFh, the records, then their counted texts.
  const std::size_t list = image.size();
  image.word(kDriverResolutionList, static_cast<std::uint16_t>(list));
  const std::size_t records = 2 * (driver.resolutions.size() + 1);
  image.grow(list + records + kDriverResolutionSize * driver.resolutions.size());
  Pool texts;
  auto counted = [&](const std::string& text) {
    return static_cast<std::uint16_t>(records + kDriverResolutionSize * driver.resolutions.size() +
                                      texts.place(std::string(1, static_cast<char>(text.size())) + text));
  };
  for (std::size_t r = 0; r < driver.resolutions.size(); ++r) {
    const Resolution& resolution = driver.resolutions[r];
    const std::size_t at = list + records + kDriverResolutionSize * r;
    image.word(list + 2 * r, static_cast<std::uint16_t>(at - list));
    for (const NumberField& field : kResolutionNumbers) {
      const auto found = resolution.numbers.find(std::string(field.name));
      const std::uint16_t value = found == resolution.numbers.end() ? 0 : found->second;
      if (field.width == 1) image.byte(at + field.offset, static_cast<std::uint8_t>(value));
      else image.word(at + field.offset, value);
    }
    image.word(at + 34, counted(resolution.name));
    for (std::size_t i = 0; i < resolution.strings.size(); ++i) {
      image.word(at + kResolutionStringOffsets[i], counted(resolution.strings[i]));
    }
  }
  image.word(list + 2 * driver.resolutions.size(), kResolutionListEnd);
  image.text(image.size(), texts.data());

  const auto length = static_cast<std::uint16_t>(image.size());
  image.word(14, length);
  image.word(216, length);
  std::vector<std::uint8_t> bytes = image.take();
  if (const DriverError error = checkDriverImage(bytes); error != DriverError::None) {
    throw SourceError(0, "the compiled driver is refused: " + std::string(driverErrorText(error)));
  }
  return bytes;
}

// ---- Dumping --------------------------------------------------------------------------------------------

std::string quoted(std::span<const std::uint8_t> bytes) {
  return textsource::quote({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string quoted(std::string_view text) { return textsource::quote(text); }

std::string hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string joined(const std::vector<int>& values) {
  std::string text;
  for (int value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
  return text;
}

}  // namespace

std::vector<std::uint8_t> compileDriverSource(std::string_view source, const FaceMetricsSource& metrics) {
  Driver driver = parseDriver(source);
  return layOut(driver, metrics);
}

std::string dumpDriverFile(std::span<const std::uint8_t> file) {
  if (const DriverError error = checkDriverImage(file); error != DriverError::None) {
    throw SourceError(0, "not a sound driver file: " + std::string(driverErrorText(error)));
  }
  const PrinterDriver driver{file};
  std::string out;
  out += "driver type=" + std::to_string(driver.driverType()) + " units=" + std::to_string(driver.resolutionOrMultiplier()) +
         " line-unit=" + std::to_string(driver.lineSpacingUnit()) + " scaled-widths=" + (driver.widthsScale() ? "1" : "0") +
         " flags=" + hex(driver.flags()) + "\n\n";

  const DriverControlCodes codes = driver.controlCodes();
  for (const CodeName& name : kCodeNames) {
    const DriverCodeRef ref = codes.code(name.offset);
    if (ref.length == 0 && ref.mod == 0) continue;
    out += "code " + std::string(name.name) + " " + quoted(driver.codeBytes(ref));
    if (ref.mod != 0) out += " mod=" + std::to_string(ref.mod);
    out += "\n";
  }
  out += "line-spacing-bias " + std::to_string(driverByte(codes.bytes, kCodeLineSpacingBias)) + "\n\n";

  for (int m = 0; m < driver.modeCount(); ++m) {
    const DriverMode mode = driver.mode(m);
    out += "mode " + quoted(driver.modeName(m)) + " kind=" + std::string(kKindNames[std::min(mode.kind(), 2)]) +
           " default-font=" + std::to_string(mode.defaultTypeface());
    if (mode.verticalOffset() != 0) out += " vertical-offset=" + hex(mode.verticalOffset());
    if (mode.horizontalOffset() != 0) out += " horizontal-offset=" + hex(mode.horizontalOffset());
    std::vector<int> resolutions;
    for (int i = 0; i < 16; ++i) {
      if ((mode.resolutionMask() & (1 << i)) != 0) resolutions.push_back(i);
    }
    if (!resolutions.empty()) out += " exclude-resolutions=" + joined(resolutions);
    std::vector<int> fonts;
    for (int t = 0; t < 112; ++t) {
      if (mode.excludesTypeface(t)) fonts.push_back(t);
    }
    if (!fonts.empty()) out += " exclude-fonts=" + joined(fonts);
    out += "\n";
  }
  out += "\n";

  for (int r = 0; r < driver.resolutionCount(); ++r) {
    const DriverResolution record = driver.resolution(r);
    out += "resolution " + quoted(driver.resolutionName(r));
    for (const NumberField& field : kResolutionNumbers) {
      const unsigned value = field.width == 1 ? driverByte(record.bytes, field.offset) : driverWord(record.bytes, field.offset);
      if (value != 0) out += " " + std::string(field.name) + "=" + std::to_string(value);
    }
    for (std::size_t i = 0; i < std::size(kResolutionStrings); ++i) {
      const std::span<const std::uint8_t> text = driver.graphicsString(driverWord(record.bytes, kResolutionStringOffsets[i]));
      if (!text.empty()) out += " " + std::string(kResolutionStrings[i]) + "=" + quoted(text);
    }
    out += "\n";
  }

  // Width tables are named by their place in the font area.
  std::map<std::uint16_t, std::string> tables;
  auto tableName = [&](std::uint16_t word) {
    return tables.emplace(word, "w" + std::to_string(word)).first->second;
  };
  for (int f = 0; f < driver.fontCount(); ++f) {
    const DriverFontRecord record = driver.fontRecord(f);
    out += "\nfont " + std::to_string(driver.directoryTypeface(f)) + " " + quoted(record.name()) + "\n";
    for (int s = 0; s < record.sizeCount(); ++s) {
      const DriverFontSize size = record.size(s);
      out += "size " + std::to_string(size.halfPoints()) + " reported=" + std::to_string(size.reportedPoints()) + "\n";
      for (int v = 0; v < 4; ++v) {
        const auto variant = static_cast<DriverVariant>(v);
        const std::uint16_t word = size.widthWord(variant);
        const DriverCodeRef begin = size.beginCode(variant);
        const DriverCodeRef end = size.endCode(variant);
        if (word == kWidthNone && begin.length == 0 && end.length == 0 && begin.mod == 0 && end.mod == 0) continue;
        out += std::string(kVariantNames[v]);
        if (word < kWidthNone) out += " widths=" + tableName(word);
        if (word > kWidthNone) out += " fixed=" + std::to_string(word - kWidthNone);
        if (begin.length != 0) out += " begin=" + quoted(driver.codeBytes(begin));
        if (begin.mod != 0) out += " begin-mod=" + std::to_string(begin.mod);
        if (end.length != 0) out += " end=" + quoted(driver.codeBytes(end));
        if (end.mod != 0) out += " end-mod=" + std::to_string(end.mod);
        out += "\n";
      }
    }
  }
  for (const auto& [word, name] : tables) {
    const DriverWidthTable table = driver.widthTable(word);
    out += "\nwidths " + name + " base=" + std::to_string(table.baseHalfPoints()) + " first=" +
           std::to_string(table.first()) + " last=" + std::to_string(table.last()) + "\n";
    for (int c = table.first(), column = 0; c <= table.last(); ++c) {
      out += std::to_string(table.width(c));
      out += ++column % 16 == 0 || c == table.last() ? "\n" : " ";
    }
  }
  return out;
}
