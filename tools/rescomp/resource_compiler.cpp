#include "tools/rescomp/resource_compiler.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "foundation/resources/dialog_template.h"
#include "tools/textsource/source_text.h"

using textsource::Line;
using textsource::SourceError;
using textsource::Token;

namespace {

// ---- dialog items ----------------------------------------------------------------------------------

enum class Width : std::uint8_t { SignedByte, Byte, Word };

struct FieldSpec {
  const char* key;
  std::uint8_t offset;
  Width width;
  bool required;
  long long defaultValue;
};

enum class TextRule : std::uint8_t { None, Optional, Required };

struct ItemSpec {
  const char* name;
  std::uint8_t type;
  TextRule text;
  std::vector<FieldSpec> fields;
};

const std::vector<ItemSpec>& itemSpecs() {
  using W = Width;
  static const std::vector<FieldSpec> corners = {
      {"col1", 1, W::SignedByte, true, 0}, {"row1", 2, W::SignedByte, true, 0},
      {"col2", 3, W::SignedByte, true, 0}, {"row2", 4, W::SignedByte, true, 0}};
  static const std::vector<FieldSpec> boxFields = {
      corners[0], corners[1], corners[2], corners[3], {"fill", 5, W::Byte, false, 0}};
  static const std::vector<ItemSpec> specs = {
      {"line", 1, TextRule::None, corners},
      {"box", 2, TextRule::Optional, boxFields},
      {"box22", 22, TextRule::Optional, boxFields},
      {"text", 3, TextRule::Required,
       {{"col", 1, W::SignedByte, true, 0}, {"row", 2, W::SignedByte, true, 0}, {"mode", 3, W::Byte, false, 0}}},
      {"field", 4, TextRule::Required,
       {{"row", 1, W::Word, true, 0}, {"col", 3, W::Word, true, 0}, {"width", 5, W::Word, true, 0},
        {"first", 7, W::Word, true, 0}, {"last", 9, W::Word, true, 0}, {"caret", 11, W::Word, false, -1},
        {"kind", 13, W::Word, false, 0}}},
      {"radio", 5, TextRule::Required,
       {{"col", 1, W::SignedByte, true, 0}, {"row", 2, W::SignedByte, true, 0}, {"selected", 3, W::Byte, false, 0}}},
      {"button", 6, TextRule::Optional,
       {{"col", 1, W::SignedByte, true, 0}, {"row", 2, W::SignedByte, true, 0}, {"reserved", 3, W::Byte, false, 1},
        {"result", 4, W::Word, true, 0}}},
      {"check", 7, TextRule::None,
       {{"col", 1, W::SignedByte, true, 0}, {"row", 2, W::SignedByte, true, 0}, {"checked", 3, W::Byte, false, 0}}},
      {"custom", 10, TextRule::None,
       {{"b1", 1, W::Byte, false, 0}, {"b2", 2, W::Byte, false, 0}, {"b3", 3, W::Byte, false, 0}}},
      {"labelcheck", 11, TextRule::Required,
       {{"col", 1, W::SignedByte, true, 0}, {"row", 2, W::SignedByte, true, 0}, {"checked", 3, W::Byte, false, 0}}},
  };
  return specs;
}

const ItemSpec* specByName(std::string_view name) {
  for (const ItemSpec& spec : itemSpecs()) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

const ItemSpec* specByType(std::uint8_t type) {
  for (const ItemSpec& spec : itemSpecs()) {
    if (spec.type == type) return &spec;
  }
  return nullptr;
}

void putBytes(std::vector<std::uint8_t>& out, std::size_t at, long long value, int count) {
  for (int i = 0; i < count; ++i) out[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

int byteCount(Width width) { return width == Width::Word ? 2 : 1; }

std::pair<long long, long long> rangeOf(Width width) {
  switch (width) {
    case Width::SignedByte: return {-128, 127};
    case Width::Byte: return {0, 255};
    case Width::Word: return {-32768, 65535};
  }
  return {0, 0};
}

void compileItem(const Line& line, std::vector<std::uint8_t>& body) {
  const ItemSpec* spec = specByName(line.tokens[0].value);
  if (!spec) throw SourceError(line.number, "unknown dialog item \"" + line.tokens[0].value + "\"");
  const DialogItemLayout layout = *dialogItemLayout(spec->type);
  std::map<std::string, long long> given;
  std::optional<std::string> text;
  for (std::size_t i = 1; i < line.tokens.size(); ++i) {
    const Token& token = line.tokens[i];
    if (token.key.empty()) {
      if (!token.quoted) throw SourceError(line.number, "\"" + token.value + "\" is neither name=value nor a quoted text");
      if (spec->text == TextRule::None) throw SourceError(line.number, std::string(spec->name) + " takes no text");
      if (text) throw SourceError(line.number, "an item takes one text");
      text = token.value;
      continue;
    }
    const auto field = std::find_if(spec->fields.begin(), spec->fields.end(),
                                    [&](const FieldSpec& f) { return token.key == f.key; });
    if (field == spec->fields.end()) throw SourceError(line.number, std::string(spec->name) + " has no field " + token.key);
    if (given.count(token.key)) throw SourceError(line.number, token.key + " is given twice");
    const auto [low, high] = rangeOf(field->width);
    given[token.key] = textsource::numberOf(token, line.number, low, high, token.key);
  }
  if (spec->text == TextRule::Required && (!text || text->empty())) {
    throw SourceError(line.number, std::string(spec->name) + " needs a text");
  }
  if (text && text->find('\0') != std::string::npos) throw SourceError(line.number, "a text cannot hold NUL");

  const std::size_t at = body.size();
  body.resize(at + layout.fixedSize);
  body[at] = spec->type;
  for (const FieldSpec& field : spec->fields) {
    long long value = field.defaultValue;
    if (const auto it = given.find(field.key); it != given.end()) {
      value = it->second;
    } else if (field.required) {
      throw SourceError(line.number, std::string(spec->name) + " needs " + field.key + "=");
    } else if (std::string_view(field.key) == "caret") {
      value = given.at("first");
    }
    putBytes(body, at + field.offset, value, byteCount(field.width));
  }
  if (layout.textPointer != 0) {
    const std::string& t = text ? *text : std::string();
    body.insert(body.end(), t.begin(), t.end());
    body.push_back(0);
  }
}

// ---- raw blocks ------------------------------------------------------------------------------------

struct NumberKind {
  const char* name;
  int bytes;
  long long low;
  long long high;
};

constexpr std::array<NumberKind, 6> kNumberKinds = {{
    {"u8", 1, 0, 0xFF},
    {"i8", 1, -0x80, 0x7F},
    {"u16", 2, 0, 0xFFFF},
    {"i16", 2, -0x8000, 0x7FFF},
    {"u32", 4, 0, 0xFFFFFFFFLL},
    {"i32", 4, -0x80000000LL, 0x7FFFFFFF},
}};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void compileRawLine(const Line& line, std::vector<std::uint8_t>& body) {
  const std::string& kind = line.tokens[0].value;
  if (line.tokens.size() < 2) throw SourceError(line.number, kind + " needs values");
  for (std::size_t i = 1; i < line.tokens.size(); ++i) {
    if (!line.tokens[i].key.empty()) throw SourceError(line.number, "a raw block takes no name=value");
  }
  if (kind == "chars") {
    for (std::size_t i = 1; i < line.tokens.size(); ++i) {
      if (!line.tokens[i].quoted) throw SourceError(line.number, "chars takes quoted texts");
      body.insert(body.end(), line.tokens[i].value.begin(), line.tokens[i].value.end());
    }
    return;
  }
  if (kind == "hex") {
    for (std::size_t i = 1; i < line.tokens.size(); ++i) {
      const std::string& digits = line.tokens[i].value;
      if (line.tokens[i].quoted || digits.size() % 2 != 0) throw SourceError(line.number, "hex takes pairs of digits");
      for (std::size_t d = 0; d < digits.size(); d += 2) {
        const int high = hexValue(digits[d]);
        const int low = hexValue(digits[d + 1]);
        if (high < 0 || low < 0) throw SourceError(line.number, "\"" + digits + "\" is not hexadecimal");
        body.push_back(static_cast<std::uint8_t>(high * 16 + low));
      }
    }
    return;
  }
  for (const NumberKind& number : kNumberKinds) {
    if (kind != number.name) continue;
    for (std::size_t i = 1; i < line.tokens.size(); ++i) {
      const long long value = textsource::numberOf(line.tokens[i], line.number, number.low, number.high, kind);
      const std::size_t at = body.size();
      body.resize(at + number.bytes);
      putBytes(body, at, value, number.bytes);
    }
    return;
  }
  throw SourceError(line.number, "unknown raw line \"" + kind + "\" (u8 i8 u16 i16 u32 i32 chars hex)");
}

// ---- resources -------------------------------------------------------------------------------------

std::uint16_t idOf(const Line& line) {
  if (line.tokens.size() < 2) throw SourceError(line.number, line.tokens[0].value + " needs an id");
  return static_cast<std::uint16_t>(textsource::numberOf(line.tokens[1], line.number, 1, 0xFFFF, "id"));
}

bool opensBlock(const Line& line) {
  const Token& last = line.tokens.back();
  return line.tokens.size() >= 3 && !last.quoted && last.key.empty() && last.value == "{";
}

// The element count a raw block may carry in its index entry: raw ID elements=N {
std::uint16_t rawElementCount(const Line& head) {
  if (head.tokens.size() == 3) return 0;
  const Token& count = head.tokens[2];
  if (head.tokens.size() != 4 || count.key != "elements") throw SourceError(head.number, "raw takes an id, elements=N and \"{\"");
  return static_cast<std::uint16_t>(textsource::numberOf(count, head.number, 0, 0xFFFF, "elements"));
}

bool closesBlock(const Line& line) {
  return line.tokens.size() == 1 && !line.tokens[0].quoted && line.tokens[0].value == "}";
}

void checkLength(const Line& line, const std::vector<std::uint8_t>& body) {
  if (body.size() > 0xFFFF) throw SourceError(line.number, "a resource body holds at most 65535 bytes");
}

}  // namespace

std::vector<ResourceBody> compileResourceSource(std::string_view text) {
  const std::vector<Line> lines = textsource::tokenize(text);
  std::vector<ResourceBody> bodies;
  std::map<std::uint16_t, int> seen;  // id -> line
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& head = lines[i];
    const std::string& kind = head.tokens[0].value;
    if (head.tokens[0].quoted || !head.tokens[0].key.empty()) throw SourceError(head.number, "a resource kind is needed");
    ResourceBody resource;
    resource.id = idOf(head);
    if (const auto it = seen.find(resource.id); it != seen.end()) {
      throw SourceError(head.number, "id " + std::to_string(resource.id) + " is given twice (first at line " +
                                         std::to_string(it->second) + ")");
    }
    seen[resource.id] = head.number;
    if (kind == "string") {
      std::string joined;
      if (head.tokens.size() < 3) throw SourceError(head.number, "string needs a quoted text");
      for (std::size_t t = 2; t < head.tokens.size(); ++t) {
        if (!head.tokens[t].quoted || !head.tokens[t].key.empty()) throw SourceError(head.number, "string takes quoted texts");
        joined += head.tokens[t].value;
      }
      if (joined.find('\0') != std::string::npos) throw SourceError(head.number, "a string cannot hold NUL");
      resource.bytes = stringResourceBody(std::span(reinterpret_cast<const std::uint8_t*>(joined.data()), joined.size()));
      checkLength(head, resource.bytes);
      bodies.push_back(std::move(resource));
      continue;
    }
    if (kind != "raw" && kind != "dialog") throw SourceError(head.number, "unknown resource kind \"" + kind + "\"");
    if (!opensBlock(head)) throw SourceError(head.number, kind + " " + std::to_string(resource.id) + " needs \"{\" after its id");
    if (kind == "raw") {
      resource.elementCount = rawElementCount(head);
    } else if (head.tokens.size() != 3) {
      throw SourceError(head.number, "dialog takes an id and \"{\"");
    }
    std::size_t count = 0;
    for (++i;; ++i) {
      if (i >= lines.size()) throw SourceError(head.number, kind + " " + std::to_string(resource.id) + " has no closing \"}\"");
      const Line& line = lines[i];
      if (closesBlock(line)) break;
      if (line.tokens[0].quoted || !line.tokens[0].key.empty()) throw SourceError(line.number, "a line starts with its kind");
      if (kind == "raw") {
        compileRawLine(line, resource.bytes);
      } else {
        compileItem(line, resource.bytes);
        ++count;
      }
      checkLength(line, resource.bytes);
    }
    if (kind == "dialog") {
      resource.elementCount = static_cast<std::uint16_t>(count);
      const std::string fault = checkDialogBody(resource.bytes, count);
      if (!fault.empty()) throw SourceError(head.number, "dialog " + std::to_string(resource.id) + ": " + fault);
    }
    bodies.push_back(std::move(resource));
  }
  return bodies;
}

// ---- dump ------------------------------------------------------------------------------------------

namespace {

long long fieldValue(std::span<const std::uint8_t> item, const FieldSpec& field) {
  switch (field.width) {
    case Width::SignedByte: return static_cast<std::int8_t>(item[field.offset]);
    case Width::Byte: return item[field.offset];
    case Width::Word: return item[field.offset] | item[field.offset + 1] << 8;
  }
  return 0;
}

std::optional<std::string> dialogText(std::span<const std::uint8_t> body, std::size_t count) {
  if (!checkDialogBody(body, count).empty()) return std::nullopt;
  std::string out;
  for (const PackedDialogItem& item : walkPackedDialog(body, count).items) {
    const ItemSpec* spec = specByType(item.type);
    const auto bytes = body.subspan(item.offset, item.size);
    out += "  ";
    out += spec->name;
    for (const FieldSpec& field : spec->fields) out += " " + std::string(field.key) + "=" + std::to_string(fieldValue(bytes, field));
    if (item.textOffset != 0) {
      out += " " + textsource::quote(std::string_view(reinterpret_cast<const char*>(body.data() + item.textOffset), item.textLength));
    }
    out += "\n";
  }
  return out;
}

std::string hexLines(std::span<const std::uint8_t> body) {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += 16) {
    out += "  hex";
    for (std::size_t i = at; i < body.size() && i < at + 16; ++i) {
      char digits[4];
      std::snprintf(digits, sizeof digits, " %02X", unsigned(body[i]));
      out += digits;
    }
    out += "\n";
  }
  return out;
}

// The source of one body, checked: it must compile back to the same bytes and count.
std::optional<std::string> exactly(std::string source, const ResourceIndexEntry& entry, std::span<const std::uint8_t> body) {
  try {
    const auto back = compileResourceSource(source);
    if (back.size() == 1 && back[0].elementCount == entry.elementCount &&
        std::equal(back[0].bytes.begin(), back[0].bytes.end(), body.begin(), body.end())) {
      return source;
    }
  } catch (const SourceError&) {
  }
  return std::nullopt;
}

std::string resourceText(const ResourceIndexEntry& entry, std::span<const std::uint8_t> body) {
  const std::string id = std::to_string(entry.id);
  if (entry.elementCount != 0) {
    if (const auto items = dialogText(body, entry.elementCount)) {
      if (auto s = exactly("dialog " + id + " {\n" + *items + "}\n", entry, body)) return *s;
    }
  }
  if (const auto text = stringResourceText(body); text && text->size() + 3 == body.size()) {
    const std::string_view chars(reinterpret_cast<const char*>(text->data()), text->size());
    if (auto s = exactly("string " + id + " " + textsource::quote(chars) + "\n", entry, body)) return *s;
  }
  const std::string count = entry.elementCount != 0 ? " elements=" + std::to_string(entry.elementCount) : "";
  return "raw " + id + count + " {\n" + hexLines(body) + "}\n";
}

}  // namespace

std::string dumpResourceFile(std::span<const std::uint8_t> file) {
  const auto index = readResourceIndex(file);
  if (!index) throw SourceError(0, "the file is shorter than its index");
  std::string out = "# " + std::to_string(index->size()) + " resources\n";
  std::map<std::uint16_t, bool> seen;
  for (const ResourceIndexEntry& entry : *index) {
    char line[96];
    std::snprintf(line, sizeof line, "\n# value %d, filePos %ld, length %d, elements %d\n", entry.id,
                  static_cast<long>(entry.filePos), entry.length, entry.elementCount);
    out += line;
    const auto body = resourceBody(file, entry);
    if (!body) {
      out += "# the body runs past the end of the file\n";
      continue;
    }
    if (seen[entry.id]) out += "# a later entry with an id seen before: never found\n";
    seen[entry.id] = true;
    out += resourceText(entry, *body);
  }
  return out;
}
