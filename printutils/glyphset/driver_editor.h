// Extending a copy of a .PRD printer driver by one font record per soft font: the record with one size
// entry, the font's width table behind it, and a select/deselect command pair at the end of the code pool.
//
// The driver is one block of at most 65535 bytes. An insertion puts the new record behind the record of
// the last directory entry, moves the data behind the records up by D (a multiple of 16, so every width
// table stays on its 16-byte boundary) and the resolution list by 40 more to open room for the commands,
// then corrects the header, the directory and the old records' positions.
//
// What an insertion keeps true:
//  1. It changes the block only when it succeeds: every refusal is decided before the first byte moves.
//  2. It refuses a driver whose layout it cannot extend soundly (records out of directory order, data
//     between the records, areas out of order, a full directory, no free directory id, a result beyond
//     65535 bytes), so the copy it leaves is always one the driver reader accepts.
//  3. The original driver file is only ever read; saving writes a new file whole or not at all.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "printutils/glyphset/soft_font_reader.h"

inline constexpr std::size_t kCommandBlockBytes = 40;
inline constexpr std::size_t kMaxNewFontName = 48;

// Header fields as readDriverHeader takes them.
struct DriverHeaderInfo {
  int fontCount = 0;
  int fontArea = 0;      // F
  int codePool = 0;
  int resolutionList = 0;  // R
};
DriverHeaderInfo readDriverHeader(std::span<const std::uint8_t> driver);

// One font to insert.
struct NewDriverFont {
  std::string name;  // at most 48 characters
  int pointSize = 0;
  int pclId = 0;     // the PCL font id the select command names
  int typeface = 0;  // PCL typeface number, for the directory id
  WidthTable widths;
};

enum class InsertRefusal {
  None,
  TooLarge,       // the driver would grow beyond 65535 bytes
  DirectoryFull,  // 64 entries already
  NoFreeId,       // no directory id is free
  Layout,         // the driver is not laid out as an insertion needs
};

// The directory id for a font of PCL typeface `typeface`: the typeface map's id when it is free, else the
// smallest id below the directory count that no entry uses; -1 when there is none.
int chooseTypefaceId(std::span<const std::uint8_t> driver, int typeface);

// Inserts `font` into `driver`; on a refusal `driver` is left as it was. `directoryId` receives the new
// entry's id.
InsertRefusal insertFontRecord(std::vector<std::uint8_t>& driver, const NewDriverFont& font, int& directoryId);

// The font display items: "%s %d" with each record's name and each size in points, in directory and size
// order.
std::vector<std::string> driverFontItems(std::span<const std::uint8_t> driver);

// The command block of a new font: select by id at 0, the deselect command at 10.
std::array<std::uint8_t, kCommandBlockBytes> fontCommandBlock(int pclId);
