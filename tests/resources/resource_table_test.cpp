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

// The cells a dialog item's text covers on its row, for the layout check below.
struct TextSpan {
  int row, first, last;  // offsets from the dialog's origin, last included
  std::string text;
};

// Every shipped dialog keeps its texts apart and whole: no two texts on a row touch or overlap, no line
// runs through a text, and every text ends inside the dialog's frame.
TEST(ResourceTable, ShippedDialogsKeepTheirTextsApart) {
  std::map<std::pair<std::string, std::uint16_t>, bool> checked;
  for (const auto program : kPrograms) {
    for (const ProgramResourceFile& table : program) {
      const Bytes file = readWhole(std::string(IK_PROGRAM_DIR) + "/" + table.file);
      const auto index = readResourceIndex(file);
      ASSERT_TRUE(index) << table.file;
      for (const ResourceGroup group : table.groups) {
        for (const ResourceUse& use : group) {
          if (use.kind != ResourceKind::Dialog || !checked.try_emplace({table.file, use.id}, true).second) continue;
          const ResourceIndexEntry* entry = findResource(*index, use.id);
          if (entry == nullptr) continue;  // reported by the check above
          const auto body = *resourceBody(file, *entry);
          const auto items = walkPackedDialog(body, entry->elementCount).items;
          const auto byteAt = [&](const PackedDialogItem& item, int at) { return static_cast<std::int8_t>(body[item.offset + at]); };
          const auto text = [&](const PackedDialogItem& item) {
            return std::string(reinterpret_cast<const char*>(body.data() + item.textOffset), item.textLength);
          };
          std::vector<TextSpan> spans;
          int right = 255;
          for (const PackedDialogItem& item : items) {
            const int column = byteAt(item, 1), row = byteAt(item, 2);
            switch (static_cast<DialogItemType>(item.type)) {
              case DialogItemType::Box:
              case DialogItemType::ResourceBox:
                if (&item == &items.front()) right = byteAt(item, 3);
                break;
              case DialogItemType::StaticText:
              case DialogItemType::PushButton:
                if (item.textLength > 0) spans.push_back({row, column, column + static_cast<int>(item.textLength) - 1, text(item)});
                break;
              case DialogItemType::RadioButton:
              case DialogItemType::LabelledCheckBox:
                spans.push_back({row, column, column + 3 + static_cast<int>(item.textLength), text(item)});
                break;
              case DialogItemType::TextField: {
                const int fieldRow = body[item.offset + 1] | body[item.offset + 2] << 8;
                const int fieldColumn = body[item.offset + 3] | body[item.offset + 4] << 8;
                spans.push_back({fieldRow, fieldColumn, fieldColumn + static_cast<int>(item.textLength) - 1, text(item)});
                break;
              }
              default: break;
            }
          }
          const std::string where = std::string(table.file) + " dialog " + std::to_string(use.id) + ": ";
          for (std::size_t a = 0; a < spans.size(); ++a) {
            const TextSpan& s = spans[a];
            EXPECT_LT(s.last, right) << where << "\"" << s.text << "\" runs into the frame";
            for (std::size_t b = a + 1; b < spans.size(); ++b) {
              const TextSpan& t = spans[b];
              if (s.row != t.row || s.text.find_first_not_of(' ') == std::string::npos ||
                  t.text.find_first_not_of(' ') == std::string::npos)
                continue;
              EXPECT_TRUE(s.last + 1 < t.first || t.last + 1 < s.first)
                  << where << "\"" << s.text << "\" and \"" << t.text << "\" run together";
            }
            for (const PackedDialogItem& item : items) {
              if (item.type != static_cast<std::uint8_t>(DialogItemType::Line)) continue;
              const int c1 = byteAt(item, 1), r1 = byteAt(item, 2), c2 = byteAt(item, 3), r2 = byteAt(item, 4);
              const bool through = c1 == c2 ? s.row >= std::min(r1, r2) && s.row <= std::max(r1, r2) && s.first <= c1 && c1 <= s.last
                                            : s.row == r1 && s.first <= std::max(c1, c2) && s.last >= std::min(c1, c2);
              EXPECT_FALSE(through) << where << "a line runs through \"" << s.text << "\"";
            }
          }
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
