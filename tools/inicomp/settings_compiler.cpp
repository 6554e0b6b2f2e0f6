#include "tools/inicomp/settings_compiler.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "foundation/settings/user_settings_record.h"
#include "tools/textsource/source_text.h"

using textsource::Line;
using textsource::SourceError;

namespace {

constexpr std::size_t kMaxFileLength = 65535;

const SettingsField* fieldNamed(std::string_view name) {
  for (const SettingsField& field : kUserSettingsFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

void setField(std::vector<std::uint8_t>& file, const SettingsField& field, const Line& line) {
  if (line.tokens.size() != 2 || !line.tokens[1].key.empty()) {
    throw SourceError(line.number, std::string(field.name) + " takes one value");
  }
  const textsource::Token& value = line.tokens[1];
  switch (field.kind) {
    case SettingsFieldKind::Word:
      setSettingsWord(file, field.offset,
                      static_cast<std::uint16_t>(textsource::numberOf(value, line.number, -32768, 65535, field.name)));
      return;
    case SettingsFieldKind::Byte:
      file[field.offset] = static_cast<std::uint8_t>(textsource::numberOf(value, line.number, 0, 255, field.name));
      return;
    case SettingsFieldKind::Text:
      if (!value.quoted) throw SourceError(line.number, std::string(field.name) + " takes a quoted text");
      if (value.value.find('\0') != std::string::npos) throw SourceError(line.number, "a text cannot hold NUL");
      if (value.value.size() + 1 > field.size) {
        throw SourceError(line.number, std::string(field.name) + " holds at most " + std::to_string(field.size - 1) +
                                           " characters");
      }
      setSettingsText(file, field.offset, field.size, value.value);
      return;
  }
}

struct ByteRun {
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
  int line;
};

ByteRun byteRun(const Line& line) {
  if (line.tokens.size() < 3) throw SourceError(line.number, "bytes needs an offset and hexadecimal bytes");
  ByteRun run{static_cast<std::size_t>(textsource::numberOf(line.tokens[1], line.number, 0, kMaxFileLength - 1, "offset")),
              {}, line.number};
  for (std::size_t i = 2; i < line.tokens.size(); ++i) {
    const textsource::Token hex{"", "0x" + line.tokens[i].value, line.tokens[i].quoted};
    if (line.tokens[i].value.size() != 2) throw SourceError(line.number, "bytes takes two-digit hexadecimal bytes");
    run.bytes.push_back(static_cast<std::uint8_t>(textsource::numberOf(hex, line.number, 0, 255, "byte")));
  }
  return run;
}

}  // namespace

std::vector<std::uint8_t> compileSettingsSource(std::string_view text) {
  std::size_t length = kUserSettingsSize;
  bool lengthGiven = false;
  std::map<std::string_view, int> given;  // field name -> line
  std::vector<std::pair<const SettingsField*, const Line*>> fields;
  std::vector<ByteRun> runs;
  const std::vector<Line> lines = textsource::tokenize(text);
  for (const Line& line : lines) {
    const textsource::Token& head = line.tokens[0];
    if (head.quoted || !head.key.empty()) throw SourceError(line.number, "a line starts with a field name");
    if (head.value == "length") {
      if (lengthGiven) throw SourceError(line.number, "length is given twice");
      if (line.tokens.size() != 2) throw SourceError(line.number, "length takes one value");
      length = static_cast<std::size_t>(
          textsource::numberOf(line.tokens[1], line.number, kUserSettingsSize, kMaxFileLength, "length"));
      lengthGiven = true;
      continue;
    }
    if (head.value == "bytes") {
      runs.push_back(byteRun(line));
      continue;
    }
    const SettingsField* field = fieldNamed(head.value);
    if (!field) throw SourceError(line.number, "unknown field \"" + head.value + "\"");
    if (const auto it = given.find(field->name); it != given.end()) {
      throw SourceError(line.number, std::string(field->name) + " is given twice (first at line " + std::to_string(it->second) + ")");
    }
    given[field->name] = line.number;
    fields.emplace_back(field, &line);
  }
  for (const SettingsField& field : kUserSettingsFields) {
    if (!given.count(field.name)) throw SourceError(0, "field " + std::string(field.name) + " is not given");
  }
  std::vector<std::uint8_t> file(length, 0);
  for (const auto& [field, line] : fields) setField(file, *field, *line);
  for (const ByteRun& run : runs) {
    if (run.offset + run.bytes.size() > file.size()) throw SourceError(run.line, "bytes run past the file's length");
    std::copy(run.bytes.begin(), run.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(run.offset));
  }
  return file;
}

std::string dumpSettingsFile(std::span<const std::uint8_t> file) {
  std::string out;
  std::vector<std::uint8_t> image(file.begin(), file.end());
  if (image.size() < kUserSettingsSize) {
    out += "# the file is " + std::to_string(image.size()) + " bytes, shorter than the record; shown padded with zeros\n";
    image.resize(kUserSettingsSize, 0);
  }
  out += "length " + std::to_string(image.size()) + "\n";
  std::string fieldsText;
  for (const SettingsField& field : kUserSettingsFields) {
    fieldsText += std::string(field.name) + " ";
    switch (field.kind) {
      case SettingsFieldKind::Word: fieldsText += std::to_string(static_cast<std::int16_t>(settingsWord(image, field.offset))); break;
      case SettingsFieldKind::Byte: fieldsText += std::to_string(image[field.offset]); break;
      case SettingsFieldKind::Text: fieldsText += textsource::quote(settingsText(image, field.offset, field.size - 1)); break;
    }
    fieldsText += "\n";
  }
  out += fieldsText;
  // Whatever the fields do not reproduce follows as bytes lines, in runs of at most 16.
  const std::vector<std::uint8_t> fromFields = compileSettingsSource("length " + std::to_string(image.size()) + "\n" + fieldsText);
  for (std::size_t at = 0; at < image.size();) {
    if (image[at] == fromFields[at]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < image.size() && end < at + 16 && image[end] != fromFields[end]) ++end;
    out += "bytes " + std::to_string(at);
    for (std::size_t i = at; i < end; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", unsigned(image[i]));
      out += hex;
    }
    out += "\n";
    at = end;
  }
  return out;
}
