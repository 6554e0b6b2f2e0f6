// Every resource of every program's resource table is in the compiled file of the program folder, as the
// kind its caller asks for. The tables are the ones the code itself uses, so an id the code asks for
// cannot be missing from the check.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "editor/resources/lyt_resources.h"
#include "foundation/resources/dialog_template.h"
#include "foundation/resources/resource_format.h"
#include "foundation/resources/resource_use.h"
#include "print/resources/prt_resources.h"
#include "textart/resources/qvp_resources.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The dialogs the dialog engine's and the list dialog's tests run.
constexpr ResourceUse kDialogTestResources[] = {dialogResource(1, 4)};
constexpr ResourceUse kListTestResources[] = {dialogResource(1, 3)};
constexpr ResourceGroup kDialogTestGroups[] = {kDialogTestResources};
constexpr ResourceGroup kListTestGroups[] = {kListTestResources};
constexpr ProgramResourceFile kTestResourceFiles[] = {{"dialog tests", "DLGTEST.RES", kDialogTestGroups},
                                                      {"list dialog tests", "LISTTEST.RES", kListTestGroups}};

// Every program's table. A new program adds its table here.
constexpr std::span<const ProgramResourceFile> kPrograms[] = {
    kLayoutEditorResourceFiles, kPrintManagerResourceFiles, kTextArtEditorResourceFiles, kTestResourceFiles};

Bytes readWhole(const std::string& path) {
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

// What is wrong with one use against the compiled file, or "".
std::string checkUse(const ResourceUse& use, const Bytes& file) {
  const auto index = readResourceIndex(file);
  if (!index) return "the file is missing or has no index";
  const ResourceIndexEntry* entry = findResource(*index, use.id);
  if (!entry) return "not in the file";
  const auto body = resourceBody(file, *entry);
  if (!body) return "its body runs past the end of the file";
  switch (use.kind) {
    case ResourceKind::String: {
      const auto text = stringResourceText(*body);
      if (!text) return "not a string";
      if (use.format == nullptr) return "";
      const std::string got = conversionsOf(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
      if (got != use.format) return "format conversions \"" + got + "\", not \"" + use.format + "\"";
      return "";
    }
    case ResourceKind::Dialog: {
      const std::string fault = checkDialogBody(*body, entry->elementCount);
      if (!fault.empty()) return "not a sound dialog: " + fault;
      if (use.focus == 0) return "";
      const auto items = walkPackedDialog(*body, entry->elementCount).items;
      if (use.focus > items.size() || !isFocusableDialogItem(items[use.focus - 1].type)) {
        return "item " + std::to_string(use.focus) + " cannot take the focus";
      }
      return "";
    }
    case ResourceKind::Raw:
      if (use.bytes != 0 && body->size() != use.bytes) {
        return std::to_string(body->size()) + " bytes, not " + std::to_string(use.bytes);
      }
      return "";
  }
  return "unknown kind";
}

TEST(ResourceTable, EveryResourceAProgramAsksForIsShipped) {
  std::map<std::string, Bytes> files;
  for (const auto program : kPrograms) {
    for (const ProgramResourceFile& table : program) {
      auto [at, added] = files.try_emplace(table.file);
      if (added) at->second = readWhole(std::string(IK_PROGRAM_DIR) + "/" + table.file);
      for (const ResourceGroup group : table.groups) {
        for (const ResourceUse& use : group) {
          EXPECT_EQ(checkUse(use, at->second), "") << table.program << " asks " << table.file << " for " << use.id;
        }
      }
    }
  }
}

// Two callers that take one id of one file as different kinds (or a dialog with different focus items)
// cannot both be right.
TEST(ResourceTable, NoIdIsAskedForAsTwoThings) {
  std::map<std::pair<std::string, std::uint16_t>, ResourceUse> seen;
  for (const auto program : kPrograms) {
    for (const ProgramResourceFile& table : program) {
      for (const ResourceGroup group : table.groups) {
        for (const ResourceUse& use : group) {
          const auto [at, added] = seen.try_emplace({table.file, use.id}, use);
          if (added) continue;
          EXPECT_TRUE(at->second.kind == use.kind && at->second.focus == use.focus && at->second.bytes == use.bytes)
              << table.file << " " << use.id << " (" << table.program << ")";
        }
      }
    }
  }
}

TEST(ResourceTable, FormatConversions) {
  EXPECT_EQ(conversionsOf("File '%s' at %-3d%%, %ld"), "sdd");
  EXPECT_EQ(conversionsOf("100%% plain"), "");
}

}  // namespace
