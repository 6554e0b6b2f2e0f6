// The filters whose styles come from property pages of 128 bytes: Word for DOS and the word-processor
// text of type 129. Both collect a table of style changes by text position before they read the text.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/printer/printer_driver.h"
#include "editor/commands/import/story_builder.h"
#include "editor/commands/import/text_filters.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/services/program_services.h"

namespace {

constexpr std::uint32_t kPageSize = 128;
constexpr int kMaxRunEntries = 100;
constexpr std::uint16_t kHiddenMark = 0x8000;  // a flag of the run table only, taken off when applied

int (*messageBox)(const char*) = nullptr;

struct RunEntry {
  std::uint16_t flags, font, size;
  std::uint32_t position;
};

// The run table: an entry is added only when it differs from the previous one; false when it is full.
bool addEntry(std::vector<RunEntry>& table, RunEntry entry) {
  if (!table.empty()) {
    const RunEntry& last = table.back();
    if (last.flags == entry.flags && last.font == entry.font && last.size == entry.size) return true;
  }
  if (table.size() >= kMaxRunEntries) return false;
  table.push_back(entry);
  return true;
}

bool readPage(ImportFile& file, std::uint32_t page, std::uint8_t* bytes) {
  const std::uint64_t at = std::uint64_t{page} * kPageSize;
  return at + kPageSize <= file.size() && file.seek(static_cast<std::uint32_t>(at)) &&
         file.readExact({bytes, kPageSize});
}

std::uint32_t u32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

// Reads the text from `start` to `end`, applying the table's entries as the file position reaches them.
template <typename Convert>
void readText(FilterInput& in, StoryBuilder& story, const std::vector<RunEntry>& table, std::uint32_t end,
              Convert convert) {
  std::size_t next = 0;
  bool hidden = false;
  for (std::uint32_t position = in.file.position(); position < end; ++position) {
    const int c = in.next();
    if (c < 0) return;
    for (; next < table.size() && table[next].position <= position; ++next) {
      hidden = (table[next].flags & kHiddenMark) != 0;
      story.setStyle(static_cast<std::uint16_t>(table[next].flags & ~kHiddenMark), table[next].font, table[next].size);
    }
    story.put(convert(static_cast<std::uint8_t>(c), hidden));
  }
}

}  // namespace

void setTextFilterMessageBox(int (*box)(const char* text)) { messageBox = box; }

int importWordDos(std::string_view path, Handle handle) {
  operationStatus = kStatusNone;
  FilterInput in{{}, 8192};
  if (!in.file.open(path)) return failImport(kWordDosReadError);
  std::uint8_t header[kPageSize];
  if (!in.file.readExact(header)) return failImport(kWordDosReadError);
  const std::uint32_t textEnd = u32(header + 14);
  const std::uint32_t paragraphPage = header[18] | header[19] << 8;
  if (textEnd <= kPageSize || textEnd - kPageSize > 65536) {
    beep();
    if (messageBox)
      messageBox(kWordDosErrorText);
    else
      showErrorBox(kWordDosErrorText);
    return failImport(kWordDosBadLength);
  }
  StoryBuilder story;
  const RunEntry defaults{story.flags, story.font, story.size, kPageSize};
  std::vector<RunEntry> table;
  std::uint8_t page[kPageSize];
  for (std::uint32_t n = (textEnd + 127) / kPageSize; n < paragraphPage && readPage(in.file, n, page); ++n) {
    std::uint32_t start = u32(page);
    const int count = std::min(page[127], std::uint8_t{20});  // the 6-byte entries that fit the page
    for (int e = 0; e < count; ++e) {
      const std::uint8_t* entry = page + 4 + 6 * e;
      RunEntry run = defaults;
      run.position = start;
      const int offset = entry[4];
      const std::uint8_t* property = page + offset + 4;
      const int length = offset == 0xFF || offset + 4 >= static_cast<int>(kPageSize) ? 0 : property[0];
      if (length >= 2 && offset + 4 + length < static_cast<int>(kPageSize)) {
        run.flags = static_cast<std::uint16_t>((property[2] & 1 ? kStyleFlagBold : 0) | (property[2] & 2 ? kStyleFlagItalic : 0));
        if (length >= 3 && property[3] / 2 != 0) run.size = property[3] / 2;
        if (length >= 4) {
          if (property[4] & 1) run.flags |= kStyleFlagUnderline;
          if ((property[4] & 0x30) == 0x30) run.flags |= kStyleFlagSmallCaps;
        }
        if (length >= 6 && property[6] != 0) run.flags |= (property[6] & 0x80) ? kStyleFlagSubscript : kStyleFlagSuperscript;
      }
      addEntry(table, run);  // changes beyond the table's room are passed over; the text is kept
      start = u32(entry);
    }
  }
  if (!in.file.seek(kPageSize)) return failImport(kWordDosReadError);
  readText(in, story, table, textEnd, [](std::uint8_t c, bool) -> std::uint8_t {
    // Tabs are kept, as in every other filter.
    if ((c >= 0x01 && c <= 0x03) || c == 0x05 || c == 0x07 || c == 0x08 || c == 0x0A || c == 0x0C) return 0;
    if (c == 0x0B) return 13;
    if (c == 0x1F || c == 0xC4) return '-';
    if (c == 0xFF) return ' ';
    return c;
  });
  if (in.file.failed()) return failImport(kWordDosReadError);
  in.file.close();
  return story.finish(handle, path, textEnd - kPageSize, false, kWordDosBadLength);
}

int importSignedText(std::string_view path, Handle handle) {
  operationStatus = kStatusNone;
  FilterInput in{{}, 8192};
  if (!in.file.open(path)) return failImport(kStatusImportUnreadable);
  std::uint8_t header[18];
  if (!in.file.seek(34) || !in.file.readExact(header)) return failImport(kStatusImportUnreadable);
  const std::uint32_t start = u32(header), end = u32(header + 4), table = u32(header + 12);
  const int tableSize = header[16] | header[17] << 8;
  if (end <= start || start >= in.file.size()) return failImport(kStatusImportUnreadable);

  StoryBuilder story;
  const bool driverFonts = (getDriverFlags() & kDriverOwnDefaults) != 0;
  const RunEntry defaults{story.flags, story.font, story.size, start};
  const int pages = tableSize >= 4 ? (tableSize - 4) / 6 : 0;
  std::vector<std::uint16_t> pageNumbers;
  if (pages > 0 && in.file.seek(table + 4 * static_cast<std::uint32_t>(pages + 1))) {
    for (int p = 0; p < pages; ++p) {
      const std::int32_t number = in.file.readU16();
      if (number < 0) break;
      pageNumbers.push_back(static_cast<std::uint16_t>(number));
    }
  }
  std::vector<RunEntry> runs;
  std::uint8_t page[kPageSize];
  for (std::uint16_t number : pageNumbers) {
    if (!readPage(in.file, number, page)) continue;
    const int count = std::min(page[127], std::uint8_t{24});  // 4 + 5 bytes each must fit the page
    for (int e = 0; e < count; ++e) {
      RunEntry run = defaults;
      run.position = u32(page + 4 * e);
      const int offset = page[4 * count + 4 + e];
      if (offset != 0 && offset + 1 + 5 <= static_cast<int>(kPageSize)) {
        const std::uint8_t* property = page + offset + 1;
        const int w = property[0] | property[1] << 8;
        run.flags = static_cast<std::uint16_t>((w & 1 ? kStyleFlagBold : 0) | (w & 2 ? kStyleFlagItalic : 0) |
                                               (w & 0x2000 ? kStyleFlagUnderline : 0) | (w & 0x200 ? kHiddenMark : 0));
        if ((w & 0x1000) && property[4] / 2 != 0) run.size = property[4] / 2;
        if (driverFonts) {
          run.font = property[2];
          if (run.font == 0 && (run.size == 12 || run.size == 24)) run.font = 16;
        }
      }
      if (!addEntry(runs, run)) return 1;
    }
  }
  if (!in.file.seek(start)) return failImport(kStatusImportUnreadable);
  readText(in, story, runs, end, [](std::uint8_t c, bool hidden) -> std::uint8_t {
    if ((c >= 0x01 && c <= 0x05) || c == 0x0A || c == 0x0C || c == 0x1F || (hidden && c == 0x06)) return 0;
    return c == 0x0B ? 13 : c;
  });
  if (in.file.failed()) return failImport(kStatusImportUnreadable);
  in.file.close();
  return story.finish(handle, path, end - start + 1024, false);
}
