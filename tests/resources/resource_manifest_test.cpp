// Every resource that the code asks for (data/resources/manifest.txt) is in the compiled file of the
// program folder, with the kind it is asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/resources/dialog_template.h"
#include "foundation/resources/resource_format.h"
#include "tools/textsource/source_text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The conversion letters of a printf format, in order ("%-3d and %s" gives "ds"; "%%" is none).
std::string conversionsOf(std::string_view text) {
  std::string letters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    ++i;
    while (i < text.size() && std::string_view("-+ #0123456789.lh").find(text[i]) != std::string_view::npos) ++i;
    if (i < text.size() && text[i] != '%') letters += text[i];
  }
  return letters;
}

// What is wrong with one manifest line against its file, or "".
std::string checkLine(const textsource::Line& line, std::map<std::string, Bytes>& files) {
  if (line.tokens.size() < 3) return "a line needs file, id and kind";
  const std::string& fileName = line.tokens[0].value;
  const auto id = static_cast<std::uint16_t>(textsource::numberOf(line.tokens[1], line.number, 1, 0xFFFF, "id"));
  const std::string& kind = line.tokens[2].value;
  if (!files.count(fileName)) {
    const std::string text = readWhole(std::string(IK_PROGRAM_DIR) + "/" + fileName);
    files[fileName] = Bytes(text.begin(), text.end());
  }
  const Bytes& file = files[fileName];
  const auto index = readResourceIndex(file);
  if (!index) return fileName + " is missing or has no index";
  const ResourceIndexEntry* entry = findResource(*index, id);
  if (!entry) return "not in " + fileName;
  const auto body = resourceBody(file, *entry);
  if (!body) return "its body runs past the end of " + fileName;
  std::map<std::string, std::string> checks;
  for (std::size_t i = 3; i < line.tokens.size(); ++i) checks[line.tokens[i].key] = line.tokens[i].value;

  if (kind == "string") {
    const auto text = stringResourceText(*body);
    if (!text) return "not a string";
    if (checks.count("format")) {
      const std::string got = conversionsOf(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
      if (got != checks["format"]) return "format conversions \"" + got + "\", not \"" + checks["format"] + "\"";
    }
    return "";
  }
  if (kind == "dialog") {
    const std::string fault = checkDialogBody(*body, entry->elementCount);
    if (!fault.empty()) return "not a sound dialog: " + fault;
    if (checks.count("focus")) {
      const auto focus = static_cast<std::size_t>(std::stoul(checks["focus"]));
      const auto items = walkPackedDialog(*body, entry->elementCount).items;
      if (focus < 1 || focus > items.size() || !isFocusableDialogItem(items[focus - 1].type)) {
        return "item " + checks["focus"] + " cannot take the focus";
      }
    }
    return "";
  }
  if (kind == "raw") {
    if (checks.count("bytes") && body->size() != std::stoul(checks["bytes"])) {
      return std::to_string(body->size()) + " bytes, not " + checks["bytes"];
    }
    return "";
  }
  return "unknown kind " + kind;
}

TEST(ResourceManifest, EveryResourceAskedForIsShipped) {
  const std::string manifest = readWhole(std::string(IK_SOURCE_DIR) + "/data/resources/manifest.txt");
  const auto lines = textsource::tokenize(manifest);
  ASSERT_FALSE(lines.empty());
  std::map<std::string, Bytes> files;
  for (const textsource::Line& line : lines) {
    const std::string fault = checkLine(line, files);
    EXPECT_EQ(fault, "") << "manifest.txt line " << line.number << ": " << line.tokens[0].value << " "
                         << (line.tokens.size() > 1 ? line.tokens[1].value : "");
  }
}

TEST(ResourceManifest, FormatConversions) {
  EXPECT_EQ(conversionsOf("File '%s' at %-3d%%, %ld"), "sdd");
  EXPECT_EQ(conversionsOf("100%% plain"), "");
}

}  // namespace
