#include "tools/ikdoc/description.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>

#include "document/composition/frame_records.h"
#include "document/model/doc_header.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"

namespace ikdoc {

namespace {

// ---- Fields of records -------------------------------------------------------------------------

enum class Kind { U8, U16, I16, U32, Text, Hex, Box, Letter, Tabs };

struct Field {
  std::string_view name;
  std::size_t offset;
  Kind kind;
  std::size_t size = 0;  // Text and Hex only
};

std::size_t widthOf(const Field& f) {
  switch (f.kind) {
    case Kind::U8:
    case Kind::Letter: return 1;
    case Kind::U16:
    case Kind::I16: return 2;
    case Kind::U32: return 4;
    case Kind::Box: return 8;
    case Kind::Tabs: return 48;
    default: return f.size;
  }
}

// A byte range the writer derives (positions, lengths, handles): never printed.
struct Range {
  std::size_t from, to;  // [from, to)
};

[[noreturn]] void fail(const std::string& message) { throw DescriptionError(message); }

long long parseNumber(std::string_view v) {
  bool negative = !v.empty() && v.front() == '-';
  if (negative) v.remove_prefix(1);
  int base = 10;
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  long long n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n, base);
  if (ec != std::errc() || end != v.data() + v.size() || v.empty()) fail("not a number: " + std::string(v));
  return negative ? -n : n;
}

long long checkedNumber(std::string_view v, long long low, long long high) {
  const long long n = parseNumber(v);
  if (n < low || n > high) fail("value out of range: " + std::string(v));
  return n;
}

std::vector<std::string_view> splitList(std::string_view v) {
  std::vector<std::string_view> items;
  while (!v.empty()) {
    const std::size_t comma = v.find(',');
    items.push_back(v.substr(0, comma));
    if (comma == std::string_view::npos) break;
    v.remove_prefix(comma + 1);
  }
  return items;
}

Bytes parseHex(std::string_view v) {
  if (v.size() % 2 != 0) fail("odd number of hexadecimal digits");
  Bytes out;
  for (std::size_t i = 0; i < v.size(); i += 2) {
    unsigned byte = 0;
    const auto [end, ec] = std::from_chars(v.data() + i, v.data() + i + 2, byte, 16);
    if (ec != std::errc() || end != v.data() + i + 2) fail("not hexadecimal: " + std::string(v.substr(i, 2)));
    out.push_back(static_cast<std::uint8_t>(byte));
  }
  return out;
}

std::string hexOf(const std::uint8_t* p, std::size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

std::string quote(const std::uint8_t* p, std::size_t n) {
  std::string out = "\"";
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t c = p[i];
    if (c == '"' || c == '\\') out += {'\\', static_cast<char>(c)};
    else if (c == 13) out += "\\r";
    else if (c == 9) out += "\\t";
    else if (c == 31) out += "\\-";
    else if (c >= 32 && c < 127) out += static_cast<char>(c);
    else out += "\\x" + hexOf(&c, 1);
  }
  return out + "\"";
}

// A text field's shown part: up to its first zero byte.
std::size_t textLength(const std::uint8_t* p, std::size_t size) {
  std::size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return n;
}

void setField(Bytes& r, const Field& f, std::string_view v) {
  if (f.offset + widthOf(f) > r.size()) fail("field " + std::string(f.name) + " lies outside the record");
  std::uint8_t* p = r.data() + f.offset;
  switch (f.kind) {
    case Kind::U8: *p = static_cast<std::uint8_t>(checkedNumber(v, -128, 255)); return;
    case Kind::U16:
    case Kind::I16: doc::putU16(p, 0, static_cast<std::uint16_t>(checkedNumber(v, -32768, 65535))); return;
    case Kind::U32: doc::putU32(p, 0, static_cast<std::uint32_t>(checkedNumber(v, -2147483648LL, 4294967295LL))); return;
    case Kind::Letter:
      if (v.size() == 3 && v[0] == '\'' && v[2] == '\'') *p = static_cast<std::uint8_t>(v[1]);
      else *p = static_cast<std::uint8_t>(checkedNumber(v, 0, 255));
      return;
    case Kind::Text:
      if (v.size() > f.size) fail("text too long for " + std::string(f.name));
      std::memset(p, 0, f.size);
      std::memcpy(p, v.data(), v.size());
      return;
    case Kind::Hex: {
      const Bytes bytes = parseHex(v);
      if (bytes.size() != f.size) fail(std::string(f.name) + " takes " + std::to_string(f.size) + " bytes");
      std::memcpy(p, bytes.data(), bytes.size());
      return;
    }
    case Kind::Box: {
      const auto items = splitList(v);
      if (items.size() != 4) fail("a box is left,top,right,bottom");
      for (int i = 0; i < 4; ++i)
        doc::putU16(p, 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(checkedNumber(items[i], -32768, 32767)));
      return;
    }
    case Kind::Tabs: {
      const auto items = splitList(v);
      if (items.size() > 16) fail("at most 16 tab stops");
      std::memset(p, 0, 48);
      for (std::size_t i = 0; i < items.size(); ++i) {
        std::string_view item = items[i];
        std::uint8_t type = 'L';
        if (!item.empty() && (item.back() < '0' || item.back() > '9')) {
          type = static_cast<std::uint8_t>(item.back());
          item.remove_suffix(1);
        }
        doc::putU16(p, 2 * i, static_cast<std::uint16_t>(checkedNumber(item, -32768, 65535)));
        p[32 + i] = type;
      }
      return;
    }
  }
}

std::string fieldValue(const Bytes& r, const Field& f) {
  const std::uint8_t* p = r.data() + f.offset;
  switch (f.kind) {
    case Kind::U8: return std::to_string(*p);
    case Kind::U16: return std::to_string(doc::u16At(p, 0));
    case Kind::I16: return std::to_string(doc::i16At(p, 0));
    case Kind::U32: return std::to_string(doc::u32At(p, 0));
    case Kind::Letter:
      // Shown as 'c' where the statement reads it back so: not a quote, nor the '=' that ends a word.
      if (*p > 32 && *p < 127 && *p != '\'' && *p != '=') return std::string{'\'', static_cast<char>(*p), '\''};
      return std::to_string(*p);
    case Kind::Text: return quote(p, textLength(p, f.size));
    case Kind::Hex: return hexOf(p, f.size);
    case Kind::Box:
      return std::to_string(doc::i16At(p, 0)) + "," + std::to_string(doc::i16At(p, 2)) + "," +
             std::to_string(doc::i16At(p, 4)) + "," + std::to_string(doc::i16At(p, 6));
    case Kind::Tabs: {
      std::string out;
      for (int i = 0; i < 16; ++i) {
        if (i) out += ',';
        out += std::to_string(doc::u16At(p, 2 * static_cast<std::size_t>(i)));
        // A type is shown as its letter; any other byte (a digit, a separator, a control code) is not
        // shown here and comes back through the raw bytes that follow the fields.
        const std::uint8_t type = p[32 + i];
        if (type != 'L' && ((type >= 'A' && type <= 'Z') || (type >= 'a' && type <= 'z'))) out += static_cast<char>(type);
      }
      return out;
    }
  }
  return {};
}

// The bytes of a quoted text, escapes resolved.
std::string unquote(std::string_view q) {
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') fail("not a quoted text: " + std::string(q));
  q = q.substr(1, q.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < q.size(); ++i) {
    if (q[i] != '\\') {
      out += q[i];
      continue;
    }
    if (++i == q.size()) fail("a text ends in a backslash");
    switch (q[i]) {
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '-': out += static_cast<char>(31); break;
      case 'x': {
        if (i + 2 >= q.size()) fail("\\x takes two hexadecimal digits");
        const Bytes b = parseHex(q.substr(i + 1, 2));
        out += static_cast<char>(b[0]);
        i += 2;
        break;
      }
      default: out += q[i];
    }
  }
  return out;
}

// Prints the fields of `r` whose value differs from that of `base`, then every byte that those fields do
// not give back, outside the derived ranges, as @OFFSET=HEX (applied after the fields when parsed).
std::string printFields(const Bytes& r, const Bytes& base, const std::vector<Field>& fields,
                        const std::vector<Range>& derived = {}) {
  std::string out;
  Bytes rebuilt = base;
  rebuilt.resize(r.size(), 0);
  for (const Field& f : fields) {
    if (f.offset + widthOf(f) > r.size()) continue;
    const std::string value = fieldValue(r, f);
    if (value == fieldValue(rebuilt, f)) continue;
    out += " " + std::string(f.name) + "=" + value;
    setField(rebuilt, f, value.front() == '"' ? unquote(value) : value);
  }
  std::vector<bool> skip(r.size(), false);
  for (const Range& d : derived)
    for (std::size_t i = d.from; i < d.to && i < r.size(); ++i) skip[i] = true;
  for (std::size_t i = 0; i < r.size();) {
    if (skip[i] || r[i] == rebuilt[i]) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < r.size() && !skip[j] && r[j] != rebuilt[j]) ++j;
    out += " @" + std::to_string(i) + "=" + hexOf(r.data() + i, j - i);
    i = j;
  }
  return out;
}


// ---- Statements --------------------------------------------------------------------------------

struct Token {
  std::string key;    // empty for a positional word
  std::string value;  // quoted texts keep their quotes
};

std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto word = [&]() {
    std::string w;
    if (i < line.size() && line[i] == '"') {
      w += line[i++];
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) w += line[i++];
        w += line[i++];
      }
      if (i == line.size()) fail("a text is not closed");
      w += line[i++];
      return w;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '=') w += line[i++];
    return w;
  };
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || line[i] == '#') break;
    Token t;
    t.value = word();
    if (i < line.size() && line[i] == '=') {
      ++i;
      t.key = t.value;
      t.value = word();
    }
    tokens.push_back(t);
  }
  return tokens;
}

std::string plain(const Token& t) { return !t.value.empty() && t.value.front() == '"' ? unquote(t.value) : t.value; }

// Applies key=value tokens (from `first` on) to a record: named fields, then @OFFSET=HEX.
void applyFields(Bytes& r, const std::vector<Field>& fields, const std::vector<Token>& tokens, std::size_t first,
                 const std::vector<std::string_view>& handled = {}) {
  std::vector<const Token*> raw;
  for (std::size_t k = first; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.key.empty()) fail("unexpected word: " + t.value);
    if (std::find(handled.begin(), handled.end(), t.key) != handled.end()) continue;
    if (t.key.front() == '@') {
      raw.push_back(&t);
      continue;
    }
    const auto f = std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return x.name == t.key; });
    if (f == fields.end()) fail("unknown field: " + t.key);
    setField(r, *f, plain(t));
  }
  for (const Token* t : raw) {
    const long long at = checkedNumber(std::string_view(t->key).substr(1), 0, 0xFFFFFF);
    const Bytes bytes = parseHex(t->value);
    if (static_cast<std::size_t>(at) + bytes.size() > r.size()) fail("raw bytes outside the record: " + t->key);
    std::copy(bytes.begin(), bytes.end(), r.begin() + at);
  }
}

const Token* findKey(const std::vector<Token>& tokens, std::string_view key) {
  for (const Token& t : tokens)
    if (t.key == key) return &t;
  return nullptr;
}

// ---- The header --------------------------------------------------------------------------------

const std::vector<Field> kHeaderFields = {
    {"pages", kHdrPageCount, Kind::I16},
    {"current-page", kHdrCurrentPage, Kind::I16},
    {"first-page-number", kHdrFirstPageNumber, Kind::I16},
    {"number-style", kHdrPageNumberStyle, Kind::U16},
    {"number-prefix", kHdrPageNumberPrefix, Kind::Text, 20},
    {"number-suffix", kHdrPageNumberSuffix, Kind::Text, 20},
    {"number-font", kHdrPageNumberFont, Kind::U16},
    {"number-flags", kHdrPageNumberFlags, Kind::U16},
    {"number-size", kHdrPageNumberSize, Kind::I16},
    {"text-display", kHdrTextDisplay, Kind::U16},
    {"show-pictures", kHdrShowPictures, Kind::U16},
    {"keep-copies", kHdrKeepScaledCopies, Kind::U16},
    {"layers", kHdrLayerWord, Kind::U16},
    {"page-width", kHdrPageWidth, Kind::I16},
    {"page-height", kHdrPageHeight, Kind::I16},
    {"grid-flags", kHdrGridFlags, Kind::U16},
    {"grid-size", kHdrGridSize, Kind::I16},
    {"driver", kHdrDriverName, Kind::Text, kHdrDriverNameSize},
    {"crop-marks", kHdrCropMarks, Kind::U8},
    {"crop-text1", kHdrCropText1, Kind::Text, 48},
    {"crop-text2", kHdrCropText2, Kind::Text, 48},
    {"resolution", kHdrResolutionChoice, Kind::U16},
    {"printer-mode", kHdrPrinterMode, Kind::U16},
    {"orientation", kHdrOrientation, Kind::U16},
};
// The header/footer entries are their own statements; positions and the table size are the writer's.
const std::vector<Range> kHeaderDerived = {{kHdrStyleTableSize, kHdrStyleTableSize + 4},
                                           {kHdrHeaderFooter, kDocHeaderSize}};

const std::vector<Field> kEntryFields = {
    {"font", kEntryFont, Kind::U16},
    {"size", kEntryPointSize, Kind::U16},
    {"flags", kEntryFlags, Kind::U16},
    {"text", kEntryText, Kind::Text, kEntryTextSize},
};
constexpr std::string_view kPositions[] = {"left", "centre", "right"};

Bytes defaultHeader(std::size_t pages) {
  Bytes h(kDocHeaderSize, 0);
  initDocHeaderBytes(h.data());
  doc::putU16(h.data(), kHdrPageCount, static_cast<std::uint16_t>(pages < 1 ? 1 : pages));
  return h;
}

// ---- Page objects ------------------------------------------------------------------------------

struct ObjectKind {
  std::string_view keyword;
  std::uint8_t type;
  std::size_t size;
  std::string_view name;
  std::uint16_t lineStyle;
  std::uint8_t lineWidth;
  std::uint16_t flags;
};

constexpr ObjectKind kObjectKinds[] = {
    {"frame", 3, 48, "TEXT FRAME", 0xAAAA, 1, 0},
    {"rectangle", 3, 48, "RECTANGLE", 0xFFFF, 1, 0},
    {"rounded", 4, 46, "ROUNDED RECTANGLE", 0xFFFF, 1, 0},
    {"ellipse", 5, 46, "ELLIPSE", 0xFFFF, 1, 0},
    {"arc", 6, 46, "", 0xFFFF, 1, 0},
    {"line", 2, 36, "LINE", 0xFFFF, 1, 0},
    {"page-number", 0, 46, "", 0xFFFF, 1, 0},
    {"header", 17, 38, "HEADER", 0xAAAA, 1, 0x40},
    {"footer", 17, 38, "FOOTER", 0xAAAA, 1, 0x40},
    {"bitmap", 9, 46, "", 0xFFFF, 0, 0x8001},
    {"picture", 11, 144, "", 0xFFFF, 0, 0},
    {"object", 0, 46, "", 0, 0, 0},
};

const ObjectKind* objectKind(std::string_view keyword) {
  for (const ObjectKind& k : kObjectKinds)
    if (k.keyword == keyword) return &k;
  return nullptr;
}

Bytes defaultObject(const ObjectKind& k, std::size_t size, std::uint8_t type) {
  Bytes r(size, 0);
  r[kObjType] = type;
  if (k.keyword == "object") return r;
  doc::putU16(r.data(), kObjFlags, k.flags);
  doc::putText(r.data(), kObjName, kObjNameSize, k.name);
  doc::putU16(r.data(), kObjLineStyle, k.lineStyle);
  if (!hasAttachedData(type)) r[kObjLineWidth] = k.lineWidth;
  if (type == 17) r[kObjFill] = k.keyword == "header" ? 1 : 0;
  else if (!hasAttachedData(type) && size >= kObjPattern + 8) std::fill_n(r.begin() + kObjPattern, 8, 0xFF);
  return r;
}

std::vector<Field> objectFields(std::uint8_t type) {
  std::vector<Field> f = {{"mark", kObjFlagsByte, Kind::U8},  {"box", kObjBox, Kind::Box},
                          {"flags", kObjFlags, Kind::U16},    {"name", kObjName, Kind::Text, kObjNameSize},
                          {"line-style", kObjLineStyle, Kind::U16}};
  if (hasAttachedData(type)) {
    if (type == 11) {
      f.push_back({"kind", kObjPictureKind, Kind::U16});
      f.push_back({"path", kObjPicturePath, Kind::Text, 80});
      f.push_back({"sizes", kObjPictureWords, Kind::Hex, 16});
    }
    return f;
  }
  f.push_back({"colour", kObjColour, Kind::U8});
  f.push_back({"width", kObjLineWidth, Kind::U8});
  if (type == 17) {
    f.push_back({"position", kObjPattern, Kind::U8});
    return f;
  }
  f.push_back({"fill", kObjFill, Kind::U8});
  f.push_back({"pattern", kObjPattern, Kind::Hex, 8});
  if (type == 3) f.push_back({"frame", kObjFrameId, Kind::U16});
  return f;
}

// Data length, data handle, kept and cached words of types 9 and 11 are the writer's.
std::vector<Range> objectDerived(std::uint8_t type) {
  if (!hasAttachedData(type)) return {};
  return {{kObjDataLength, kObjDataLength + 4}, {kObjData, kObjData + 2}, {kObjKept40, kObjScreenCopy + 2}};
}

const ObjectKind& kindOf(const Bytes& r) {
  const std::uint8_t type = r[kObjType];
  auto named = [](std::string_view k) -> const ObjectKind& { return *objectKind(k); };
  switch (type) {
    case 0: return named("page-number");
    case 2: return named("line");
    case 3: {
      const std::uint16_t id = r.size() >= 48 ? doc::u16At(r.data(), kObjFrameId) : 0;
      return named(id >= 1 && id <= 4095 ? "frame" : "rectangle");
    }
    case 4: return named("rounded");
    case 5: return named("ellipse");
    case 6: return named("arc");
    case 9: return named("bitmap");
    case 11: return named("picture");
    case 17: return named(r.size() > kObjFill && r[kObjFill] == 1 ? "header" : "footer");
    default: return named("object");
  }
}

ObjectImage parseObject(const ObjectKind& k, const std::vector<Token>& tokens) {
  std::uint8_t type = k.type;
  if (const Token* t = findKey(tokens, "type")) type = static_cast<std::uint8_t>(checkedNumber(t->value, 0, 255));
  std::size_t size = hasAttachedData(type) ? objectRecordSize(type) : k.size;
  if (k.keyword == "object" || type != k.type) size = hasAttachedData(type) ? objectRecordSize(type) : objectRecordSize(type);
  if (const Token* t = findKey(tokens, "size")) {
    if (hasAttachedData(type)) fail("the record of a picture has its own size");
    size = static_cast<std::size_t>(checkedNumber(t->value, static_cast<long long>(objectRecordSize(type)), 65535));
  }
  ObjectImage object;
  object.record = defaultObject(k, size, type);
  std::size_t first = 1;
  if (k.keyword == "frame") {
    if (tokens.size() < 2 || !tokens[1].key.empty()) fail("frame takes its frame id: frame 1 box=...");
    doc::putU16(object.record.data(), kObjFrameId, static_cast<std::uint16_t>(checkedNumber(tokens[1].value, 1, 4095)));
    first = 2;
  }
  applyFields(object.record, objectFields(type), tokens, first, {"type", "size", "data"});
  if (const Token* t = findKey(tokens, "data")) {
    if (!hasAttachedData(type)) fail("only bitmaps and pictures carry data");
    object.data = parseHex(t->value);
    if (object.record.size() + object.data.size() > 65535) fail("attached data too long");
  }
  return object;
}

std::string printObject(const ObjectImage& object) {
  const Bytes& r = object.record;
  const ObjectKind& k = kindOf(r);
  const std::uint8_t type = r[kObjType];
  std::string out = "  " + std::string(k.keyword);
  std::size_t base = hasAttachedData(type) ? objectRecordSize(type) : k.size;
  if (k.keyword == "object") {
    out += " type=" + std::to_string(type);
    base = objectRecordSize(type);
  }
  if (k.keyword == "frame") out += " " + std::to_string(doc::u16At(r.data(), kObjFrameId));
  if (r.size() != base) out += " size=" + std::to_string(r.size());
  Bytes def = defaultObject(k, r.size(), type);
  if (k.keyword == "frame") doc::putU16(def.data(), kObjFrameId, doc::u16At(r.data(), kObjFrameId));
  out += printFields(r, def, objectFields(type), objectDerived(type));
  if (!object.data.empty()) out += " data=" + hexOf(object.data.data(), object.data.size());
  return out + "\n";
}

// ---- Stories and frames ------------------------------------------------------------------------

const std::vector<Field> kStoryFields = {{"name", kStoryName, Kind::Text, kStoryNameSize}};
// Everything of the head but the id and name follows from the text, runs and frames.
const std::vector<Range> kStoryDerived = {{kStoryText, kStoryHeaderSize}};

const std::vector<Field> kFrameFields = {
    {"box", kFrameBox, Kind::Box},
    {"flags", kFrameFlags, Kind::U16},
    {"name", kFrameName, Kind::Text, kFrameNameSize},
    {"page", kFramePage, Kind::U16},
    {"top-inset", kFrameTopInset, Kind::I16},
    {"bottom-inset", kFrameBottomInset, Kind::I16},
    {"story", kFrameStory, Kind::U16},
    {"first", kFrameTextStart, Kind::U32},
    {"line-index", kFrameLineIndex, Kind::U16},
    {"render-start", kFrameRenderStart, Kind::U16},
    {"next", kFrameNext, Kind::U16},
    {"previous", kFramePrevious, Kind::U16},
    {"valign", kFrameVerticalAlign, Kind::Letter},
    {"paragraph-style", kFrameParagraphStyle, Kind::U8},
    {"font-flags", kFrameAttrs + kAttrFlags, Kind::U16},
    {"font", kFrameAttrs + kAttrFont, Kind::U16},
    {"size", kFrameAttrs + kAttrSize, Kind::U16},
    {"tabs", kFrameAttrs + kAttrTabPositions, Kind::Tabs},
    {"kerning", kFrameAttrs + kAttrKerning, Kind::U16},
    {"kern-above", kFrameAttrs + kAttrKernThreshold, Kind::U16},
    {"align", kFrameAttrs + kAttrAlignment, Kind::Letter},
    {"char-spacing", kFrameAttrs + kAttrCharSpacing, Kind::I16},
    {"line-spacing", kFrameAttrs + kAttrLineSpacing, Kind::I16},
    {"para-spacing", kFrameAttrs + kAttrParaSpacing, Kind::I16},
    {"left-margin", kFrameAttrs + kAttrLeftMargin, Kind::I16},
    {"right-margin", kFrameAttrs + kAttrRightMargin, Kind::I16},
    {"indent", kFrameAttrs + kAttrFirstIndent, Kind::I16},
    {"hyphenation", kFrameAttrs + kAttrHyphenation, Kind::U8},
};
const std::vector<Range> kFrameDerived = {{kFrameId, kFrameId + 2}, {kFrameLineCount, kFrameLineCapacity + 2}};

const std::vector<Field> kLineFields = {
    {"start", kLineStart, Kind::U32},      {"width", kLineWidth, Kind::I16},
    {"count", kLineCount, Kind::U8},       {"flags", kLineFlags, Kind::U8},
    {"left", kLineLeftIndent, Kind::I16},  {"right", kLineRightIndent, Kind::I16},
    {"x", kLineX, Kind::I16},              {"ascent", kLineAscent, Kind::I16},
    {"top", kLineTop, Kind::I16},          {"height", kLineHeight, Kind::I16},
};

// Where a frame is placed: the box and page of the first text-frame object that shows it.
struct Placement {
  Bytes box = Bytes(8, 0);
  std::uint16_t page = 1;
};

std::map<std::uint16_t, Placement> placements(const std::vector<PageImage>& pages) {
  std::map<std::uint16_t, Placement> found;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const ObjectImage& o : pages[p].objects) {
      const Bytes& r = o.record;
      if (r[kObjType] != 3 || r.size() < 48) continue;
      const std::uint16_t id = doc::u16At(r.data(), kObjFrameId);
      if (id == 0 || found.count(id)) continue;
      found[id] = {Bytes(r.begin() + kObjBox, r.begin() + kObjBox + 8), static_cast<std::uint16_t>(p + 1)};
    }
  }
  return found;
}

Bytes defaultFrame(std::uint16_t id, std::uint16_t storyId, std::uint16_t previous, std::uint16_t next,
                   std::size_t lines, const std::map<std::uint16_t, Placement>& placed) {
  Bytes f(frameRecordSize(static_cast<int>(lines)), 0);
  std::uint8_t* r = f.data();
  doc::putU16(r, kFrameId, id);
  const auto at = placed.find(id);
  const Placement place = at != placed.end() ? at->second : Placement{};
  std::copy(place.box.begin(), place.box.end(), f.begin() + kFrameBox);
  doc::putText(r, kFrameName, kFrameNameSize, "TEXT FRAME");
  doc::putU16(r, kFramePage, place.page);
  doc::putU16(r, kFrameTopInset, 72);
  doc::putU16(r, kFrameBottomInset, 72);
  doc::putU16(r, kFrameStory, storyId);
  doc::putU16(r, kFrameLineCount, static_cast<std::uint16_t>(lines));
  doc::putU16(r, kFrameLineCapacity, static_cast<std::uint16_t>(lines));
  doc::putU16(r, kFrameNext, next);
  doc::putU16(r, kFramePrevious, previous);
  r[kFrameVerticalAlign] = 'T';
  std::uint8_t* a = r + kFrameAttrs;
  doc::putU16(a, kAttrSize, 12);
  for (int i = 0; i < kTabStops; ++i) {
    doc::putU16(a, kAttrTabPositions + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(720 * (i + 1)));
    a[kAttrTabTypes + static_cast<std::size_t>(i)] = 'L';
  }
  doc::putU16(a, kAttrKernThreshold, 12);
  a[kAttrAlignment] = 'L';
  doc::putU16(a, kAttrLeftMargin, 72);
  doc::putU16(a, kAttrRightMargin, 72);
  doc::putU16(a, kAttrParaSettings + 2, 0xFFFF);
  doc::putU16(a, kAttrHyphenSettings, 6);
  doc::putU16(a, kAttrHyphenSettings + 2, 3);
  doc::putU16(a, kAttrHyphenSettings + 4, 3);
  return f;
}

struct FrameSpec {
  std::uint16_t id = 0;
  std::vector<Token> fields;
  std::vector<std::vector<Token>> lines;
};

struct StorySpec {
  std::uint16_t id = 0;
  std::vector<Token> fields;
  Bytes text;
  std::vector<Bytes> runs;
  std::vector<FrameSpec> frames;
};

StoryImage buildStory(const StorySpec& s, const std::map<std::uint16_t, Placement>& placed) {
  StoryImage story;
  story.head.assign(storyRecordSize(static_cast<int>(s.runs.size())), 0);
  std::uint8_t* h = story.head.data();
  doc::putU16(h, kStoryId, s.id);
  doc::putU32(h, kStoryLength, static_cast<std::uint32_t>(s.text.size()));
  doc::putU32(h, kStoryCapacity, static_cast<std::uint32_t>(s.text.size()));
  doc::putU16(h, kStoryRunCount, static_cast<std::uint16_t>(s.runs.size()));
  doc::putU16(h, kStoryRunCapacity, static_cast<std::uint16_t>(s.runs.size()));
  doc::putU16(h, kStoryFirstFrame, s.frames.empty() ? 0 : s.frames.front().id);
  for (std::size_t n = 0; n < s.runs.size(); ++n)
    std::copy(s.runs[n].begin(), s.runs[n].end(), story.head.begin() + static_cast<std::ptrdiff_t>(storyRunOffset(static_cast<int>(n))));
  applyFields(story.head, kStoryFields, s.fields, 0);
  story.text = s.text;
  for (std::size_t i = 0; i < s.frames.size(); ++i) {
    const FrameSpec& f = s.frames[i];
    const std::uint16_t previous = i > 0 ? s.frames[i - 1].id : 0;
    const std::uint16_t next = i + 1 < s.frames.size() ? s.frames[i + 1].id : 0;
    Bytes frame = defaultFrame(f.id, s.id, previous, next, f.lines.size(), placed);
    applyFields(frame, kFrameFields, f.fields, 0);
    for (std::size_t n = 0; n < f.lines.size(); ++n) {
      Bytes line(kFrameLineSize, 0);
      applyFields(line, kLineFields, f.lines[n], 1);
      std::copy(line.begin(), line.end(), frame.begin() + static_cast<std::ptrdiff_t>(frameLineOffset(static_cast<int>(n) + 1)));
    }
    story.frames.push_back(std::move(frame));
  }
  return story;
}

Bytes parseRun(const std::vector<Token>& t, std::string_view keyword) {
  Bytes run(kRunSize, 0);
  std::uint32_t at = 0;
  std::uint16_t w0 = 0, w1 = 0, w2 = 12;
  for (std::size_t k = 1; k < t.size(); ++k) {
    const std::string& key = t[k].key;
    if (key == "at") at = static_cast<std::uint32_t>(checkedNumber(t[k].value, 0, 0xFFFFFFFF));
    else if (keyword == "run" && key == "flags") w0 = static_cast<std::uint16_t>(checkedNumber(t[k].value, 0, 65535));
    else if (keyword == "run" && key == "font") w1 = static_cast<std::uint16_t>(checkedNumber(t[k].value, 0, 65534));
    else if (keyword == "run" && key == "size") w2 = static_cast<std::uint16_t>(checkedNumber(t[k].value, 0, 65535));
    else if (keyword != "run" && key == "style") w2 = static_cast<std::uint16_t>(checkedNumber(t[k].value, 0, 65535));
    else if (keyword == "style-start" && key == "value") w0 = static_cast<std::uint16_t>(checkedNumber(t[k].value, 1, 65535));
    else fail("unknown field of " + std::string(keyword) + ": " + (key.empty() ? t[k].value : key));
  }
  if (keyword != "run") {
    w1 = kRunStyleMarker;
    if (keyword == "style-start" && w0 == 0) w0 = 1;
  }
  doc::putU16(run.data(), kRunWord0, w0);
  doc::putU16(run.data(), kRunWord1, w1);
  doc::putU16(run.data(), kRunWord2, w2);
  doc::putU32(run.data(), kRunStart, at);
  return run;
}

std::string printRun(const std::uint8_t* r) {
  const std::uint16_t w0 = doc::u16At(r, kRunWord0), w1 = doc::u16At(r, kRunWord1), w2 = doc::u16At(r, kRunWord2);
  const std::string at = " at=" + std::to_string(doc::u32At(r, kRunStart));
  if (w1 != kRunStyleMarker)
    return "  run" + at + (w0 ? " flags=" + std::to_string(w0) : "") + (w1 ? " font=" + std::to_string(w1) : "") +
           (w2 != 12 ? " size=" + std::to_string(w2) : "") + "\n";
  if (w0 == 0) return "  style-end" + at + " style=" + std::to_string(w2) + "\n";
  return "  style-start" + at + " style=" + std::to_string(w2) + (w0 != 1 ? " value=" + std::to_string(w0) : "") + "\n";
}

std::uint16_t idArgument(const std::vector<Token>& t, std::string_view what) {
  if (t.size() < 2 || !t[1].key.empty()) fail(std::string(what) + " takes its id");
  return static_cast<std::uint16_t>(checkedNumber(t[1].value, 1, 4095));
}

}  // namespace

DocumentImage parseDescription(std::string_view text, const Bytes& defaultStyleTable) {
  DocumentImage document;
  std::vector<Token> headerTokens;
  std::vector<std::pair<int, std::vector<Token>>> entries;  // entry index, fields
  std::vector<StorySpec> stories;
  bool haveStyleTable = false;
  enum class Where { Top, Page, Story } where = Where::Top;
  std::uint16_t currentFrame = 0;  // the frame that line statements belong to
  int lineNumber = 0;
  try {
    while (!text.empty()) {
      ++lineNumber;
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const std::vector<Token> t = tokenize(line);
      if (t.empty()) continue;
      if (!t[0].key.empty()) fail("a statement starts with its keyword");
      const std::string& keyword = t[0].value;
      if (keyword == "document" || keyword == "template") {
        headerTokens.insert(headerTokens.end(), t.begin() + 1, t.end());
      } else if (keyword == "header-field" || keyword == "footer-field") {
        if (t.size() < 2 || !t[1].key.empty()) fail(keyword + " takes left, centre or right");
        const auto p = std::find(std::begin(kPositions), std::end(kPositions), t[1].value);
        if (p == std::end(kPositions)) fail(keyword + " takes left, centre or right");
        const int index = (keyword == "footer-field" ? 3 : 0) + static_cast<int>(p - std::begin(kPositions));
        entries.emplace_back(index, std::vector<Token>(t.begin() + 2, t.end()));
      } else if (keyword == "style-table") {
        const Token* hex = findKey(t, "hex");
        if (!hex) fail("style-table takes hex=");
        document.styleTable = parseHex(hex->value);
        haveStyleTable = true;
      } else if (keyword == "page") {
        document.pages.emplace_back();
        if (const Token* s = findKey(t, "stored")) document.pages.back().stored = checkedNumber(s->value, 0, 1) != 0;
        where = Where::Page;
      } else if (keyword == "story") {
        StorySpec s;
        s.id = idArgument(t, "story");
        for (std::size_t k = 2; k < t.size(); ++k) {
          if (t[k].key == "frames") {
            for (std::string_view id : splitList(t[k].value))
              s.frames.push_back({static_cast<std::uint16_t>(checkedNumber(id, 1, 4095)), {}, {}});
          } else {
            s.fields.push_back(t[k]);
          }
        }
        stories.push_back(std::move(s));
        where = Where::Story;
        currentFrame = 0;
      } else if (where == Where::Story && (keyword == "paragraph" || keyword == "text")) {
        if (t.size() != 2 || !t[1].key.empty() || t[1].value.front() != '"') fail(keyword + " takes one quoted text");
        const std::string bytes = unquote(t[1].value);
        StorySpec& s = stories.back();
        s.text.insert(s.text.end(), bytes.begin(), bytes.end());
        if (keyword == "paragraph") s.text.push_back(kCharCR);
      } else if (where == Where::Story && (keyword == "run" || keyword == "style-start" || keyword == "style-end")) {
        stories.back().runs.push_back(parseRun(t, keyword));
      } else if (where == Where::Story && keyword == "frame") {
        const std::uint16_t id = idArgument(t, "frame");
        auto& frames = stories.back().frames;
        auto f = std::find_if(frames.begin(), frames.end(), [&](const FrameSpec& x) { return x.id == id; });
        if (f == frames.end()) f = frames.insert(frames.end(), FrameSpec{id, {}, {}});
        f->fields.insert(f->fields.end(), t.begin() + 2, t.end());
        currentFrame = id;
      } else if (where == Where::Story && keyword == "line") {
        auto& frames = stories.back().frames;
        if (frames.empty()) fail("line belongs to a frame");
        auto f = std::find_if(frames.begin(), frames.end(), [&](const FrameSpec& x) { return x.id == currentFrame; });
        (f == frames.end() ? frames.back() : *f).lines.push_back(t);
      } else if (where == Where::Page && objectKind(keyword)) {
        document.pages.back().objects.push_back(parseObject(*objectKind(keyword), t));
      } else {
        fail("unknown statement: " + keyword);
      }
    }
    document.header = defaultHeader(document.pages.size());
    applyFields(document.header, kHeaderFields, headerTokens, 0);
    for (const auto& [index, fields] : entries) {
      Bytes entry(document.header.begin() + kHdrHeaderFooter + kHdrEntrySize * index,
                  document.header.begin() + kHdrHeaderFooter + kHdrEntrySize * (index + 1));
      applyFields(entry, kEntryFields, fields, 0);
      std::copy(entry.begin(), entry.end(), document.header.begin() + kHdrHeaderFooter + kHdrEntrySize * index);
    }
  } catch (const DescriptionError& e) {
    throw DescriptionError("line " + std::to_string(lineNumber) + ": " + e.what());
  }
  if (!haveStyleTable) document.styleTable = defaultStyleTable;
  const auto placed = placements(document.pages);
  for (const StorySpec& s : stories) document.stories.push_back(buildStory(s, placed));
  return document;
}

std::string printDescription(const DocumentImage& d, const Bytes& defaultStyleTable) {
  std::string out;
  const std::string header = printFields(d.header, defaultHeader(d.pages.size()), kHeaderFields, kHeaderDerived);
  if (!header.empty()) out += "document" + header + "\n";
  for (int index = 0; index < 6; ++index) {
    const Bytes entry(d.header.begin() + kHdrHeaderFooter + kHdrEntrySize * index,
                      d.header.begin() + kHdrHeaderFooter + kHdrEntrySize * (index + 1));
    const std::string fields = printFields(entry, Bytes(kHdrEntrySize, 0), kEntryFields);
    if (fields.empty()) continue;
    out += std::string(index < 3 ? "header-field " : "footer-field ") + std::string(kPositions[index % 3]) + fields + "\n";
  }
  if (d.styleTable != defaultStyleTable) out += "style-table hex=" + hexOf(d.styleTable.data(), d.styleTable.size()) + "\n";
  for (const PageImage& page : d.pages) {
    out += page.stored ? "page\n" : "page stored=0\n";
    for (const ObjectImage& o : page.objects) out += printObject(o);
  }
  const auto placed = placements(d.pages);
  for (const StoryImage& s : d.stories) {
    const std::uint8_t* h = s.head.data();
    const std::uint16_t id = doc::u16At(h, kStoryId);
    out += "story " + std::to_string(id);
    std::string frameList;
    for (const Bytes& f : s.frames) frameList += (frameList.empty() ? "" : ",") + std::to_string(doc::u16At(f.data(), kFrameId));
    if (!frameList.empty()) out += " frames=" + frameList;
    Bytes base(s.head.size(), 0);
    doc::putU16(base.data(), kStoryId, id);
    out += printFields(Bytes(s.head.begin(), s.head.begin() + kStoryHeaderSize), Bytes(base.begin(), base.begin() + kStoryHeaderSize),
                       kStoryFields, kStoryDerived) + "\n";
    std::size_t from = 0;
    for (std::size_t i = 0; i < s.text.size(); ++i) {
      if (s.text[i] != kCharCR) continue;
      out += "  paragraph " + quote(s.text.data() + from, i - from) + "\n";
      from = i + 1;
    }
    if (from < s.text.size()) out += "  text " + quote(s.text.data() + from, s.text.size() - from) + "\n";
    const int runs = doc::u16At(h, kStoryRunCount);
    for (int n = 0; n < runs; ++n) out += printRun(h + storyRunOffset(n));
    for (std::size_t i = 0; i < s.frames.size(); ++i) {
      const Bytes& f = s.frames[i];
      const std::uint16_t fid = doc::u16At(f.data(), kFrameId);
      const std::uint16_t lines = doc::u16At(f.data(), kFrameLineCount);
      const std::uint16_t previous = i > 0 ? doc::u16At(s.frames[i - 1].data(), kFrameId) : 0;
      const std::uint16_t next = i + 1 < s.frames.size() ? doc::u16At(s.frames[i + 1].data(), kFrameId) : 0;
      const Bytes base = defaultFrame(fid, id, previous, next, lines, placed);
      const Bytes head(f.begin(), f.begin() + kFrameHeaderSize);
      const std::string fields = printFields(head, Bytes(base.begin(), base.begin() + kFrameHeaderSize), kFrameFields, kFrameDerived);
      if (fields.empty() && lines == 0) continue;
      out += "  frame " + std::to_string(fid) + fields + "\n";
      for (int n = 1; n <= lines; ++n) {
        const Bytes line(f.begin() + static_cast<std::ptrdiff_t>(frameLineOffset(n)),
                         f.begin() + static_cast<std::ptrdiff_t>(frameLineOffset(n) + kFrameLineSize));
        out += "    line" + printFields(line, Bytes(kFrameLineSize, 0), kLineFields) + "\n";
      }
    }
  }
  return out;
}

}  // namespace ikdoc
