// IF.LST: loading the typeface list and the queries on it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "document/fonts/font_layer.h"
#include "document/fonts/if_list_record.h"
#include "document/fonts/scalable_fonts.h"
#include "foundation/paths/program_paths.h"
#include "foundation/services/program_services.h"
#include "document/printer/printer_driver.h"
#include "foundation/debug/debug.h"
#include "foundation/tables/block_access.h"

namespace {

Handle fontList = kNoHandle;

// The entries of the loaded list for one query.
struct ListAccess {
  tables::BlockAccess block{fontList};
  int count() const { return block ? static_cast<int>(block.bytes().size() / kIfEntrySize) : 0; }
  const std::uint8_t* entry(int i) const { return block.bytes().data() + kIfEntrySize * static_cast<std::size_t>(i); }
  std::uint32_t id(int i, IfFace face) const { return ifEntryFontId(entry(i), face); }
};

std::uint32_t fontIdOf(int typeface) { return kIfFontIdBase + static_cast<std::uint32_t>(typeface); }
int typefaceOf(std::uint32_t fontId) { return fontId == 0 ? 0 : static_cast<int>(fontId - kIfFontIdBase); }

[[noreturn]] void missingList() {
  programServices().showErrorMessage(kMessageNoFontList.id, nullptr);
  programServices().exitProgram(4);
  std::exit(4);
}

// Writes `text` (at most `width` characters) into row `row` of `buffer`, inside the buffer.
void putRow(std::span<char> buffer, int width, int row, const char* text, std::size_t length) {
  if (width <= 0) return;
  const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
  if (at >= buffer.size()) return;
  length = std::min({length, static_cast<std::size_t>(width), buffer.size() - at});
  std::memcpy(buffer.data() + at, text, length);
}

}  // namespace

Handle ifLoadFontList() {
  if (fontList) globalFree(fontList);
  fontList = kNoHandle;
  const std::vector<std::uint8_t> bytes = readProgramFile(kIfListName, std::numeric_limits<std::uint32_t>::max());
  const std::size_t entries = bytes.size() / kIfEntrySize;
  if (entries == 0) missingList();
  fontList = globalAlloc(0, static_cast<std::uint32_t>(entries * kIfEntrySize));
  if (!fontList) programServices().fatalOutOfMemory();
  auto* list = static_cast<std::uint8_t*>(globalLock(fontList));
  if (!list) programServices().fatalOutOfMemory();
  std::memcpy(list, bytes.data(), entries * kIfEntrySize);
  // A name filled to the end of its field still ends inside it.
  for (std::size_t i = 0; i < entries; ++i) list[i * kIfEntrySize + kIfNameSize - 1] = 0;
  globalUnlock(fontList);
  return fontList;
}

const char* ifFontName(int typeface) {
  static char name[kIfNameSize];
  std::strcpy(name, "IF FONT PROBLEM");
  ListAccess list;
  for (int i = 0; i < list.count(); ++i) {
    for (IfFace face : {IfFace::Regular, IfFace::Italic, IfFace::Bold, IfFace::BoldItalic}) {
      if (list.id(i, face) == fontIdOf(typeface)) {
        std::memcpy(name, list.entry(i), kIfNameSize);
        return name;
      }
    }
  }
  return name;
}

int ifFindTypeface(int typeface) {
  ListAccess list;
  for (int i = 0; i < list.count(); ++i) {
    if (list.id(i, IfFace::Regular) == fontIdOf(typeface)) return i;
  }
  return -1;
}

int ifFontList(std::span<char> buffer, int n, int byType) {
  // The text-art editor sets its text in the scalable typefaces whatever the printer driver offers.
  if (noScalableFonts() && !fontTextArtBuild()) return 0;
  ListAccess list;
  if (buffer.empty()) {
    if (byType == 0) return n == 0 ? list.count() : 0;
    return n >= 0 && n < list.count() ? typefaceOf(list.id(n, IfFace::Regular)) : 0;
  }
  if (byType != 0) {
    for (int i = 0; i < list.count(); ++i) {
      if (list.id(i, IfFace::Regular) == fontIdOf(n)) return i;
    }
    return 0;
  }
  for (int i = 0; i < list.count(); ++i) {
    const char* name = reinterpret_cast<const char*>(list.entry(i));
    putRow(buffer, n, i, name, std::strlen(name));
  }
  return list.count();
}

int ifSizeList(std::span<char> buffer, int n) {
  if (buffer.empty()) return n + 5;
  int row = 0;
  for (int size = 6; size <= 144; ++size, ++row) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", size);
    putRow(buffer, n, row, text, 3);
  }
  return row;
}

int ifFontRemap(int action, int& id, int& size, std::uint16_t& flags) {
  if (action == 1) {
    if (id >= kFirstScalableId) {
      ListAccess list;
      if (list.count() > 0) id = typefaceOf(list.id(0, IfFace::Regular));
      return 1;
    }
    // A printer font the printer lacks: the fixed-pitch font 1 stays fixed-pitch.
    id = id > 15 ? kDefaultTypeface : id == kPrinterFixedFont ? kAltTypeface : kSansTypeface;
    if (size < 6) size = 6;
    return 1;
  }
  if (action != 2) {
    debugPrintf("ifFontRemap: EXCEPTION -- unknown action sent down");
    return 0;
  }
  const int index = ifFindTypeface(id);
  if (index < 0) {
    debugPrintf("ifFontRemap: EXCEPTION -- Exhausted IF.LST entries");
    return 0;
  }
  ListAccess list;
  const auto take = [&](IfFace face, std::uint16_t cleared) {
    const std::uint32_t fontId = list.id(index, face);
    if (fontId == 0) return false;
    id = typefaceOf(fontId);
    flags = static_cast<std::uint16_t>(flags & ~cleared);
    return true;
  };
  const bool italic = flags & kStyleItalicFace;
  const bool bold = flags & kStyleBoldFace;
  if (italic && bold) {
    if (take(IfFace::BoldItalic, kStyleItalicFace | kStyleBoldFace)) return 1;
    if (take(IfFace::Italic, kStyleItalicFace)) return 1;
    return take(IfFace::Bold, kStyleBoldFace) ? 1 : 0;
  }
  if (italic) return take(IfFace::Italic, kStyleItalicFace) ? 1 : 0;
  if (bold) return take(IfFace::Bold, kStyleBoldFace) ? 1 : 0;
  return 0;
}
