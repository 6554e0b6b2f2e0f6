// The font library index: which face of which installed font file each scaler font id stands for.
//
// The index is a text file, one line per font id:
//
//   font id | regular id | carried style | family | style | metrics file
//   92501   | 92500      | italic        | Nimbus Roman | Italic | NimbusRoman-Italic.afm
//
// "regular id" names the line of the typeface's regular face (a regular line names itself and carries
// "-"); "carried style" is "-", "italic", "bold" or "bold italic", the style the kit makes up on the
// regular face when this face is not installed. Family and style are matched exactly against the
// installed fonts through fontconfig; the metrics file (an AFM, "-" for none) lies beside the font file
// and supplies the pair kerning of faces that carry none themselves. Blank lines and lines starting
// with '#' are ignored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scaler {

struct LibraryEntry {
  std::uint32_t fontId = 0;
  std::uint32_t regularId = 0;
  bool italic = false;  // the style this face carries
  bool bold = false;
  std::string family;
  std::string style;
  std::string metricsName;  // "" when the line gives none
};

struct LibraryText {
  std::vector<LibraryEntry> entries;
  std::string error;  // "" when the text is sound, else "line N: what is wrong"
};

// Reads an index text. A line with the wrong number of fields, a bad number or style, a repeated id,
// or a regular id that names no regular line makes the whole text unusable.
LibraryText parseFontLibrary(std::string_view text);

// The files one entry resolves to on this machine; fontFile is "" when no installed font has that
// family and style.
struct FaceFiles {
  std::string fontFile;
  std::string metricsFile;  // "" when the entry names none or no candidate file has it beside it
};

// Resolves every entry through fontconfig, in order. Among the files of a family and style it takes
// the first (by path) with the metrics file beside it, else the first. Returns false when fontconfig
// cannot be started.
bool resolveFaces(std::span<const LibraryEntry> entries, std::vector<FaceFiles>& out);

}  // namespace scaler
