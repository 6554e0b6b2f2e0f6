// Named paragraph styles: the document's style table (records sorted by name, compared without regard to
// the case of ASCII letters) and the style markers in the stories' run tables. Applying a style puts a
// start marker at the first character of the paragraphs concerned and an end marker at the CR that ends
// the last; the composer then gives the text between them the style's attributes.
//
// What the style sheet keeps true:
//  1. No style spans a range a style was just applied to or removed from: older styles are split around
//     it, ending just before it and starting again after it.
//  2. The text after the paragraphs keeps the look it had.
//  3. Style numbers in markers and in frames' paragraph styles keep naming the same records when a
//     record is added before them or one before them is deleted.
//  4. At most 256 styles: marker indices and the flags of open styles stay within bounds, and a marker
//     whose index lies outside the table is ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory/memory_manager.h"

inline constexpr int kMaxStyles = 256;
inline constexpr std::uint32_t kNoTextStyleEnd = 131072;  // a story without text: the style ends here

struct StyleRun {
  std::uint16_t word0, word1, word2;
  std::uint32_t start;
  bool isMarker() const { return word1 == 0xFFFF; }
  bool isStart() const { return isMarker() && word0 != 0; }
  bool isEnd() const { return isMarker() && word0 == 0; }
};

// The run table of a story as a list, and back; false when the record could not grow.
std::vector<StyleRun> readStoryRuns(std::uint16_t storyId);
bool writeStoryRuns(std::uint16_t storyId, const std::vector<StyleRun>& runs);
// Inserts in offset order: at one offset a style end first, then the one character run (replacing one
// there), then the style starts.
void insertRun(std::vector<StyleRun>& runs, StyleRun run);

// Paragraph bounds in a text of `length` characters.
std::uint32_t paragraphStart(const std::uint8_t* text, std::uint32_t offset);
std::uint32_t paragraphEnd(const std::uint8_t* text, std::uint32_t length, std::uint32_t offset);

// The styles whose last marker up to `offset` is a start.
std::vector<bool> openStylesAt(const std::vector<StyleRun>& runs, std::int64_t offset, int styleCount);
void removeStyleRuns(std::vector<StyleRun>& runs, std::int64_t s, std::int64_t e, bool keepOthers, int styleCount);

int countStyles();
// 1-based number of the named style (case folded), 0 none.
int findStyleByName(const char* name);
// The record of style `index` (0-based), copied; false when out of range.
bool readStyle(int index, std::uint8_t* record);
// Inserts a 135-byte record in name order, renumbering the later styles; false when the table is full or
// cannot grow.
bool addStyle(const std::uint8_t* record);
void replaceStyle(int index, const std::uint8_t* record);
// Removes style `index` from the table, every story and every frame; later numbers drop by one.
void deleteStyle(int index);
// Adds delta to every marker's index and frame paragraph style (1-based) at or above `from` (0-based).
void shiftStyleNumbers(int from, int delta);
// Marks for composition everything that uses the style and re-applies its character attributes where a
// frame has it as its paragraph style; whether anything uses it.
bool refreshStyleUsers(int index);

// The paragraph styling of a story, without the screen. `frameId` is the frame whose attributes are in
// force (the selected frame). Each returns false when it changed nothing; apply gives the paragraphs'
// bounds through first/last.
struct ParagraphRange {
  std::uint32_t first = 0, last = 0;
  bool insertedMarker = false;  // an empty paragraph received character 31
};
bool applyParagraphStyle(std::uint16_t storyId, std::uint16_t frameId, int index, std::uint32_t start,
                         std::uint32_t end, ParagraphRange* range);
bool removeParagraphStyle(std::uint16_t storyId, std::uint16_t frameId, std::uint32_t start, std::uint32_t end,
                          ParagraphRange* range);
