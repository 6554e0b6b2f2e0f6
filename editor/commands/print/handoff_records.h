// The hand-offs to the print manager and the text-art editor, and the restart that follows them: the
// page list of the print dialog, the text-art editor's command line, and the check of a resume record.
//
// The editor never prints and never edits text art itself: it brings its working copy up to date,
// writes a job file (.T$$) and a resume record (.R$$) in the temporary folder, tells the launcher what to
// run and how to restart it ("@" and the record's path), and exits with 128. These records come back
// from files, so what is read of them is checked here.
//
// What this module keeps true:
//  1. A page list holds at most 32 entries, each a 1-based index inside the document; a token that
//     fails empties the whole list.
//  2. The text-art command line never exceeds the 127 characters of a command tail.
//  3. A resume record is accepted only at its full length with its signature, every path it gives is
//     cut at its slot's end, and its working path lies inside the temporary folder.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace handoff {

inline constexpr int kMaxPrintPages = 32;
using PageList = std::array<std::uint16_t, kMaxPrintPages>;

// The page list of the print dialog. A page is a displayed page number; the index stored is
// number - firstPageNumber + 1 and must lie in 1..pageCount.
struct PageListTarget {
  int firstPageNumber = 1;
  int pageCount = 1;
  PageList pages{};
};
bool addPrintPage(PageListTarget& target, int number);
// One token: a number, or two joined by "-" or "..", ascending or descending.
bool addPageRange(PageListTarget& target, std::string_view token);
// The field's text with its "[" and "]": cut at blanks and commas; the count of pages, 0 when a token
// failed (the list is then empty).
int parsePageList(std::string_view fieldText, PageListTarget& target);

// The number of a dialog field ("[12  ]"): the text between "[" and "]" read as a real number and
// truncated; false when it holds no number.
bool fieldNumber(std::string_view fieldText, long& value);

// The text-art editor's command line: the image path (or nothing), the printer's resolution and spot
// sizes, the page size in view units and, for a selected rectangle, the wanted size in twips.
struct TextArtRequest {
  std::string imagePath;
  int xres = 0, yres = 0, xspot = 0, yspot = 0;
  int pageWidth = 0, pageHeight = 0;  // view units at actual size
  int maxHeight = 0;                  // 31680 twips (22 inches) in view units
  int wantedWidth = 0, wantedHeight = 0;  // view units at actual size; 0 when nothing was selected
  int twipsPerUnitX = 1, twipsPerUnitY = 1;
};
// The tail, or "" when it would not fit 127 characters.
std::string textArtCommandTail(const TextArtRequest& request);

// Resume record fields read by the restart.
struct ResumeFields {
  std::string titlePath, workingPath, imagePath;
  int videoMode = 0, toolbox = 0, rulers = 0;
  int modified = 0, objectIndex = 0, mode = 0, result = 0;
};
enum class ResumeCheck { Ok, TooShort, BadSignature, WorkingPathOutside };
// `temporaryFolder` is the DOS folder the records are made in ("T:\"); the working path must name a file
// directly inside it (compared without regard to case).
ResumeCheck readResumeFields(std::span<const std::uint8_t> bytes, std::string_view temporaryFolder,
                             ResumeFields& fields);

}  // namespace handoff
