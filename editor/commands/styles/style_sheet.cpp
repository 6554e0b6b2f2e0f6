// The style table and the style markers of the stories.
#include "editor/commands/styles/style_sheet.h"

#include <algorithm>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/commands/search/search_replace.h"
#include "editor/stories/story_edit.h"
#include "foundation/tables/id_table.h"

namespace {

// Keeps paragraph styles consistent across three places: the name-sorted table of fixed-size
// records, the start and end markers mixed with character runs in each story's run table, and the
// style byte of each frame. A change to a story's runs works on a copy: readStoryRuns fills a
// vector, the run functions edit it, and writeStoryRuns stores it whole, so a copy is stale once
// text is inserted or other code writes the table. Markers hold the 0-based record index, while
// frames hold the index plus one, with 0 for no style. Adding or deleting a record therefore also
// renumbers markers and frames through shiftStyleNumbers.
constexpr std::uint16_t kMarker = 0xFFFF;

std::uint8_t fold(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

// Stops at the field's size, so a name that fills its field without a zero byte is not read beyond
// it. A shorter name sorts before a longer one that begins with it: "Body" against "Body Text"
// gives 0 - 32, which is negative.
int compareNames(const std::uint8_t* a, const std::uint8_t* b) {
  for (std::size_t n = 0; n < kStyleNameSize; ++n) {
    const int x = fold(a[n]), y = fold(b[n]);
    if (x != y) return x - y;
    if (x == 0) return 0;
  }
  return 0;
}

template <typename Fn>
bool withStyleTable(Fn fn) {
  // The pointer is valid only inside fn, because the table is unlocked afterwards. Without a table
  // fn does not run, so callers set their result to the "nothing found" value beforehand.
  const Handle h = documentState().styleTable;
  auto* t = h != kNoHandle ? static_cast<std::uint8_t*>(globalLock(h)) : nullptr;
  if (t == nullptr) return false;
  // The table stores no count here; it follows from the block's size, so resizing the block is
  // what adds or drops a record. The division discards a remainder shorter than one record.
  const int count = static_cast<int>((globalSize(h) - kStyleTableHead) / kStyleRecordSize);
  fn(t, count);
  globalUnlock(h);
  return true;
}

// Every frame record, for a change of its paragraph style byte: fn(frame) returns true when it changed.
template <typename Fn>
void forEachFrame(Fn fn) {
  const Handle table = documentState().frameTable;
  if (table == kNoHandle) return;
  // nextIdEntry takes only the table, so the position of the walk is kept outside this function.
  // Collecting the handles first ends the walk before any frame is locked or fn runs.
  std::vector<Handle> frames;
  for (Handle h = firstIdEntry(table); h != kNoHandle; h = nextIdEntry(table)) frames.push_back(h);
  for (Handle h : frames) {
    auto* f = static_cast<std::uint8_t*>(globalLock(h));
    if (f == nullptr) continue;
    // Clearing kFrameComposed is what marks the frame for composition, so fn should return true
    // only when the look of the frame can change.
    if (fn(f)) doc::putU16(f, kFrameFlags, doc::u16At(f, kFrameFlags) & ~kFrameComposed);
    globalUnlock(h);
  }
}

struct StoryText {
  std::vector<std::uint8_t> bytes;
  // Tells a story without a text block from one whose text is empty; `bytes` is empty in both
  // cases.
  bool hasText = false;
};

StoryText storyText(std::uint16_t storyId) {
  StoryText out;
  const Handle sh = getStoryRecord(storyId);
  const auto* s = sh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(sh)) : nullptr;
  if (s == nullptr) return out;
  const Handle th = doc::u16At(s, kStoryText);
  const auto* t = th != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(th)) : nullptr;
  if (t != nullptr) {
    // The length comes from the story record, not from the block's size, since reserveStoryText
    // can leave spare room behind the text. Working on a copy also leaves callers free to resize
    // the text with no lock held.
    out.bytes.assign(t, t + doc::u32At(s, kStoryLength));
    out.hasText = true;
    globalUnlock(th);
  }
  globalUnlock(sh);
  return out;
}

// The look (flags, font, size) in effect at `offset`.
StyleRun lookAtOffset(std::uint16_t storyId, std::uint16_t frameId, std::int32_t offset) {
  // This is the result when the story or the frame cannot be locked: no flags, font 0, size 12.
  StyleRun run{0, 0, 12, static_cast<std::uint32_t>(std::max(offset, 0))};
  const Handle sh = getStoryRecord(storyId), fh = getFrameRecord(frameId);
  const auto* s = sh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(sh)) : nullptr;
  const auto* f = fh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(fh)) : nullptr;
  if (s != nullptr && f != nullptr) {
    const RunLook look = lookAt(s, f, offset);
    run.word0 = look.flags;
    run.word1 = look.font;
    run.word2 = look.size;
  }
  if (f != nullptr) globalUnlock(fh);
  if (s != nullptr) globalUnlock(sh);
  return run;
}

void insertCharRun(std::vector<StyleRun>& runs, const StyleRun& look, std::uint32_t at) {
  insertRun(runs, {look.word0, look.word1, look.word2, at});
}

// The style's character attributes over the character runs inside s..e: removed when the style defines
// all three (it governs them), else the defined ones set (flags added).
void applyStyleCharAttrs(std::vector<StyleRun>& runs, const std::uint8_t* style, std::uint32_t s, std::uint32_t e) {
  // 0xFFFF in one of these fields means that the style leaves that attribute undefined.
  const std::uint16_t flags = doc::u16At(style, kAttrFlags), font = doc::u16At(style, kAttrFont),
                      size = doc::u16At(style, kAttrSize);
  const bool all = flags != 0xFFFF && font != 0xFFFF && size != 0xFFFF;
  // The loop has no increment of its own, because an erase moves the next run into position n.
  for (std::size_t n = 0; n < runs.size();) {
    StyleRun& r = runs[n];
    // The run at offset 0 is kept even when the range covers it, so the story does not lose the
    // look its text begins with. Both bounds are inclusive.
    if (r.isMarker() || r.start < s || r.start > e || r.start == 0) {
      ++n;
      continue;
    }
    if (all) {
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(n));
      continue;
    }
    if (font != 0xFFFF) r.word1 = font;
    if (size != 0xFFFF) r.word2 = size;
    // Flags are combined, so a style can switch flags on but not off: a run with 1 and a style
    // with 2 give 3.
    if (flags != 0xFFFF) r.word0 = static_cast<std::uint16_t>(r.word0 | flags);
    ++n;
  }
}

// Changes the story record itself. A caller's copies of the text and of the runs are out of date
// after this returns true, and the runs must be read again before they are written.
bool insertMarkerCharacter(std::uint16_t storyId, std::uint32_t at) {
  const Handle sh = getStoryRecord(storyId);
  auto* s = sh != kNoHandle ? static_cast<std::uint8_t*>(globalLock(sh)) : nullptr;
  if (s == nullptr) return false;
  bool done = false;
  if (reserveStoryText(s, 1, 128)) {
    // The handle is read only after the reservation, so it is the one the record holds once the
    // room exists.
    const Handle th = doc::u16At(s, kStoryText);
    auto* t = static_cast<std::uint8_t*>(globalLock(th));
    if (t != nullptr) {
      const std::uint32_t length = doc::u32At(s, kStoryLength);
      // The ranges overlap, hence memmove. With a length of 10 and `at` 4, bytes 4 to 9 move to 5
      // to 10.
      std::memmove(t + at + 1, t + at, length - at);
      t[at] = kCharDiscretionary;
      doc::putU32(s, kStoryLength, length + 1);
      globalUnlock(th);
      shiftRunOffsets(s, at, 1);
      done = true;
    }
  }
  globalUnlock(sh);
  return done;
}

}  // namespace

// A story that cannot be locked gives an empty list, the same result as a story without runs.
std::vector<StyleRun> readStoryRuns(std::uint16_t storyId) {
  std::vector<StyleRun> runs;
  const Handle h = getStoryRecord(storyId);
  const auto* s = h != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
  if (s == nullptr) return runs;
  for (int n = 0; n < doc::u16At(s, kStoryRunCount); ++n) {
    const std::uint8_t* r = s + storyRunOffset(n);
    runs.push_back({doc::u16At(r, kRunWord0), doc::u16At(r, kRunWord1), doc::u16At(r, kRunWord2), doc::u32At(r, kRunStart)});
  }
  globalUnlock(h);
  return runs;
}

bool writeStoryRuns(std::uint16_t storyId, const std::vector<StyleRun>& runs) {
  const Handle h = getStoryRecord(storyId);
  // Count and capacity are 16-bit fields. The limit leaves room for the 8 spare entries requested
  // below: 65520 + 8 still fits.
  if (h == kNoHandle || runs.size() > 0xFFF0) return false;
  auto* s = static_cast<std::uint8_t*>(globalLock(h));
  if (s == nullptr) return false;
  const std::size_t capacity = doc::u16At(s, kStoryRunCapacity);
  if (runs.size() > capacity) {
    // The record is unlocked for the growth and locked again afterwards, because growing may move
    // it and leave the old pointer invalid. The 8 extra entries let the next few insertions do
    // without another growth.
    globalUnlock(h);
    if (!growStoryRuns(h, static_cast<std::uint16_t>(runs.size() + 8))) return false;
    s = static_cast<std::uint8_t*>(globalLock(h));
    if (s == nullptr) return false;
  }
  for (std::size_t n = 0; n < runs.size(); ++n) {
    std::uint8_t* r = s + storyRunOffset(static_cast<int>(n));
    doc::putU16(r, kRunWord0, runs[n].word0);
    doc::putU16(r, kRunWord1, runs[n].word1);
    doc::putU16(r, kRunWord2, runs[n].word2);
    doc::putU32(r, kRunStart, runs[n].start);
  }
  doc::putU16(s, kStoryRunCount, static_cast<std::uint16_t>(runs.size()));
  globalUnlock(h);
  return true;
}

// Needs a list already in offset order, since the search ends at the first later run. With an end,
// a character run and a start all at offset 40, a new end goes in front of the three, a new
// character run replaces the second, and a new start goes behind the third.
void insertRun(std::vector<StyleRun>& runs, StyleRun run) {
  const bool charRun = !run.isMarker(), end = run.isEnd();
  std::size_t at = runs.size();
  for (std::size_t n = 0; n < runs.size(); ++n) {
    const StyleRun& r = runs[n];
    if (r.start > run.start) {
      at = n;
      break;
    }
    if (r.start < run.start) continue;
    // Ends have to precede starts at one offset: openStylesAt goes by the last marker it meets, so
    // a style that closes and opens again there counts as open.
    if (end || (charRun && r.isStart())) {
      at = n;
      break;
    }
    if (charRun && !r.isMarker()) {
      runs[n] = run;
      return;
    }
  }
  runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at), run);
}

// The offset may equal the text's length but not exceed it, as the byte before it is read. In
// "ab", CR, "cd", offset 4 gives 3 and offset 2, the CR itself, gives 0.
std::uint32_t paragraphStart(const std::uint8_t* text, std::uint32_t offset) {
  // An offset on a CR belongs to the paragraph that CR ends, an empty one included.
  while (offset > 0 && text[offset - 1] != kCharCR) --offset;
  return offset;
}

// Gives the offset of the CR, or `length` when the last paragraph has none, so the result may lie
// one past the last character. In "ab", CR, "cd", offset 0 gives 2 and offset 3 gives 5.
std::uint32_t paragraphEnd(const std::uint8_t* text, std::uint32_t length, std::uint32_t offset) {
  while (offset < length && text[offset] != kCharCR) ++offset;
  return offset;
}

std::vector<bool> openStylesAt(const std::vector<StyleRun>& runs, std::int64_t offset, int styleCount) {
  std::vector<bool> open(static_cast<std::size_t>(std::min(styleCount, kMaxStyles)), false);
  for (const StyleRun& r : runs) {
    // Stopping here depends on the offset order. Markers at `offset` itself still count: a style
    // from 10 to 20 is open at 19 and closed at 20.
    if (static_cast<std::int64_t>(r.start) > offset) break;
    if (r.isMarker() && r.word2 < open.size()) open[r.word2] = r.isStart();
  }
  return open;
}

// Clears s..e, both inclusive, of style markers in three steps: ends inside, starts inside, then
// styles that enclose the range. With keepOthers the last step is left out. The signed 64-bit
// bounds let s - 1 fall below zero and e + 1 pass the 32-bit limit.
void removeStyleRuns(std::vector<StyleRun>& runs, std::int64_t s, std::int64_t e, bool keepOthers, int styleCount) {
  const auto at = [](std::int64_t v) { return static_cast<std::uint32_t>(std::max<std::int64_t>(v, 0)); };
  // Ends inside the range: the style's start goes too when it lies inside, else the style ends before.
  for (bool changed = true; changed;) {
    changed = false;
    // The bound e + 1 also takes an end just behind the range. Otherwise the second loop would
    // move that style's start to e + 1, where it sorts after the end and leaves the style open.
    // Each change alters the indices, so the scan begins anew.
    for (std::size_t n = 0; n < runs.size() && static_cast<std::int64_t>(runs[n].start) <= e + 1; ++n) {
      if (!runs[n].isEnd() || static_cast<std::int64_t>(runs[n].start) < s) continue;
      const std::uint16_t style = runs[n].word2;
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(n));
      std::size_t k = n;
      while (k > 0 && !(runs[k - 1].isStart() && runs[k - 1].word2 == style)) --k;
      // A start at s - 1 goes as well, because an end placed at the same offset would sort in
      // front of it and not close it. For the range 20..39, a style from 25 to 30 vanishes, and
      // one from 10 to 30 now ends at 19.
      if (k > 0 && static_cast<std::int64_t>(runs[k - 1].start) >= s - 1) {
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k - 1));
      } else if (k > 0) {
        insertRun(runs, {0, kMarker, style, at(s - 1)});
      }
      changed = true;
      break;
    }
  }
  // Starts inside the range: the style starts again after it.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t n = 0; n < runs.size() && static_cast<std::int64_t>(runs[n].start) <= e; ++n) {
      if (!runs[n].isStart() || static_cast<std::int64_t>(runs[n].start) < s) continue;
      const std::uint16_t style = runs[n].word2;
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(n));
      // The new start lies past e, so the loop does not find it again and comes to an end. For the
      // range 20..39, a style from 30 to 60 now runs from 40 to 60.
      insertRun(runs, {1, kMarker, style, at(e + 1)});
      changed = true;
      break;
    }
  }
  if (keepOthers) return;
  const auto has = [&](bool start, std::uint16_t style, std::uint32_t offset) {
    return std::any_of(runs.begin(), runs.end(), [&](const StyleRun& r) {
      return r.isMarker() && r.isStart() == start && r.word2 == style && r.start == offset;
    });
  };
  // What is still open on either side encloses the range and has to be split. For the range
  // 20..39, a style from 10 to 50 gets an end at 19 and a start at 40. The `has` test avoids a
  // second marker where the loops above already placed one.
  const std::vector<bool> after = openStylesAt(runs, e + 1, styleCount);
  const std::vector<bool> before = s > 0 ? openStylesAt(runs, s - 1, styleCount) : std::vector<bool>{};
  for (std::size_t style = 0; style < after.size(); ++style) {
    const auto id = static_cast<std::uint16_t>(style);
    if (after[style] && !has(true, id, at(e + 1))) insertRun(runs, {1, kMarker, id, at(e + 1)});
  }
  for (std::size_t style = 0; style < before.size(); ++style) {
    const auto id = static_cast<std::uint16_t>(style);
    if (before[style] && !has(false, id, at(s - 1))) insertRun(runs, {0, kMarker, id, at(s - 1)});
  }
}

int countStyles() {
  int n = 0;
  withStyleTable([&](std::uint8_t*, int count) { n = count; });
  return n;
}

int findStyleByName(const char* name) {
  std::uint8_t key[kStyleNameSize] = {};
  // The last byte of the key stays zero, so a longer name is looked up by its first kStyleNameSize
  // - 1 characters.
  std::strncpy(reinterpret_cast<char*>(key), name, kStyleNameSize - 1);
  int found = 0;
  withStyleTable([&](std::uint8_t* t, int count) {
    for (int n = 0; n < count && found == 0; ++n)
      if (compareNames(t + kStyleTableHead + kStyleRecordSize * n + kStyleName, key) == 0) found = n + 1;
  });
  return found;
}

// `record` must have room for kStyleRecordSize bytes; it is left untouched when the result is
// false.
bool readStyle(int index, std::uint8_t* record) {
  bool ok = false;
  withStyleTable([&](std::uint8_t* t, int count) {
    if (index < 0 || index >= count) return;
    std::memcpy(record, t + kStyleTableHead + kStyleRecordSize * index, kStyleRecordSize);
    ok = true;
  });
  return ok;
}

bool addStyle(const std::uint8_t* record) {
  const Handle h = documentState().styleTable;
  const int count = countStyles();
  if (h == kNoHandle || count >= kMaxStyles) return false;
  // The place is in front of the first record whose name sorts later, so a record with an equal
  // name goes behind the existing one.
  int at = count;
  withStyleTable([&](std::uint8_t* t, int n) {
    for (int i = 0; i < n; ++i)
      if (compareNames(t + kStyleTableHead + kStyleRecordSize * i + kStyleName, record + kStyleName) > 0) {
        at = i;
        break;
      }
  });
  const std::uint32_t size = kStyleTableHead + kStyleRecordSize * static_cast<std::uint32_t>(count);
  // Growing comes first because it can fail, and at this point no marker or frame has been
  // renumbered yet.
  if (globalReAlloc(h, size + kStyleRecordSize) != 1) return false;
  // With 5 styles and `at` 2, markers 2 to 4 become 3 to 5, matching the records moved up below.
  if (at < count) shiftStyleNumbers(at, 1);
  withStyleTable([&](std::uint8_t* t, int) {
    std::uint8_t* place = t + kStyleTableHead + kStyleRecordSize * at;
    // Uses the count from before the growth; the one withStyleTable now passes already includes
    // the new slot.
    std::memmove(place + kStyleRecordSize, place, kStyleRecordSize * static_cast<std::size_t>(count - at));
    std::memcpy(place, record, kStyleRecordSize);
  });
  markModified();
  return true;
}

// The record keeps its index, so markers and frames need no renumbering; the table is not sorted
// again.
void replaceStyle(int index, const std::uint8_t* record) {
  withStyleTable([&](std::uint8_t* t, int count) {
    if (index >= 0 && index < count) std::memcpy(t + kStyleTableHead + kStyleRecordSize * index, record, kStyleRecordSize);
  });
  markModified();
}

void shiftStyleNumbers(int from, int delta) {
  for (std::uint16_t id : storyIds()) {
    std::vector<StyleRun> runs = readStoryRuns(id);
    bool changed = false;
    for (StyleRun& r : runs)
      if (r.isMarker() && r.word2 >= from) r.word2 = static_cast<std::uint16_t>(r.word2 + delta), changed = true;
    if (changed) writeStoryRuns(id, runs);
  }
  forEachFrame([&](std::uint8_t* f) {
    const int ps = f[kFrameParagraphStyle];
    // `from` is 0-based and the frame's byte 1-based: with `from` 2, bytes of 3 and above change.
    if (ps == 0 || ps - 1 < from) return false;
    f[kFrameParagraphStyle] = static_cast<std::uint8_t>(ps + delta);
    // Renumbering leaves the style's attributes as they were, so the frame need not be composed
    // again.
    return false;
  });
}

void deleteStyle(int index) {
  const int count = countStyles();
  if (index < 0 || index >= count) return;
  // Has to run first: it finds the users by their markers and frame bytes and reads the record,
  // all of which are removed below.
  refreshStyleUsers(index);
  for (std::uint16_t id : storyIds()) {
    std::vector<StyleRun> runs = readStoryRuns(id);
    const std::size_t before = runs.size();
    std::erase_if(runs, [&](const StyleRun& r) { return r.isMarker() && r.word2 == index; });
    if (runs.size() == before) continue;
    // A story whose runs were all markers of this style would be left without a look, so it gets a
    // character run with the default font at offset 0.
    if (runs.empty()) {
      int font = 0, size = 12;
      std::uint16_t flags = 0;
      getDefaultFont(font, size, flags);
      runs.push_back({flags, static_cast<std::uint16_t>(font), static_cast<std::uint16_t>(size), 0});
    }
    writeStoryRuns(id, runs);
    invalidateStoryFrames(id);
  }
  forEachFrame([&](std::uint8_t* f) {
    if (f[kFrameParagraphStyle] != index + 1) return false;
    f[kFrameParagraphStyle] = 0;
    return true;
  });
  // By now nothing names the deleted index, so the later numbers can drop without two styles
  // sharing one. Deleting index 2 of 5 turns markers 3 and 4 into 2 and 3.
  shiftStyleNumbers(index + 1, -1);
  const Handle h = documentState().styleTable;
  withStyleTable([&](std::uint8_t* t, int n) {
    std::uint8_t* place = t + kStyleTableHead + kStyleRecordSize * index;
    std::memmove(place, place + kStyleRecordSize, kStyleRecordSize * static_cast<std::size_t>(n - index - 1));
  });
  // Shrinks only after the later records have moved down, as the cut takes the last slot. The
  // smaller block is also what lowers the count.
  globalReAlloc(h, kStyleTableHead + kStyleRecordSize * static_cast<std::uint32_t>(count - 1));
  markModified();
}

bool refreshStyleUsers(int index) {
  bool used = false;
  for (std::uint16_t id : storyIds()) {
    const std::vector<StyleRun> runs = readStoryRuns(id);
    if (std::any_of(runs.begin(), runs.end(), [&](const StyleRun& r) { return r.isMarker() && r.word2 == index; })) {
      invalidateStoryFrames(id);
      used = true;
    }
  }
  std::uint8_t style[kStyleRecordSize];
  if (!readStyle(index, style)) return used;
  // Run tables are changed after the walk, when no frame is locked. A story may be listed once for
  // each of its frames; applying the same attributes again gives the same runs.
  std::vector<std::uint16_t> stories;
  forEachFrame([&](std::uint8_t* f) {
    if (f[kFrameParagraphStyle] != index + 1) return false;
    stories.push_back(doc::u16At(f, kFrameStory));
    used = true;
    return true;
  });
  for (std::uint16_t id : stories) {
    std::vector<StyleRun> runs = readStoryRuns(id);
    applyStyleCharAttrs(runs, style, 0, 0xFFFFFFFF);
    writeStoryRuns(id, runs);
  }
  return used;
}

bool applyParagraphStyle(std::uint16_t storyId, std::uint16_t frameId, int index, std::uint32_t start,
                         std::uint32_t end, ParagraphRange* range) {
  std::uint8_t style[kStyleRecordSize];
  if (!readStyle(index, style)) return false;
  const auto id = static_cast<std::uint16_t>(index);
  StoryText text = storyText(storyId);
  std::vector<StyleRun> runs = readStoryRuns(storyId);
  // There are no paragraphs to look for, so the markers go at the given start and at
  // kNoTextStyleEnd.
  if (!text.hasText) {
    insertRun(runs, {1, kMarker, id, start});
    insertRun(runs, {0, kMarker, id, kNoTextStyleEnd});
    *range = {start, kNoTextStyleEnd, false};
    return writeStoryRuns(storyId, runs);
  }
  const auto length = static_cast<std::uint32_t>(text.bytes.size());
  // Both offsets are held to the last character, and an end before the start is raised to it: in a
  // text of 50 characters, 60 becomes 49.
  start = std::min(start, length > 0 ? length - 1 : 0);
  end = std::min(std::max(end, start), length > 0 ? length - 1 : 0);
  std::uint32_t p = length > 0 ? paragraphStart(text.bytes.data(), start) : 0;
  std::uint32_t q = paragraphEnd(text.bytes.data(), length, end);
  // Read before any run changes, because the run that gives the following text its look may lie
  // inside the paragraphs and be removed.
  const StyleRun after = lookAtOffset(storyId, frameId, static_cast<std::int32_t>(q + 1));
  if (q < p) return false;
  range->insertedMarker = false;
  // In an empty paragraph both markers would share one offset, where the end sorts first and the
  // style would stay open. The inserted character separates them: with the CR at 7, the start
  // stays at 7 and the end goes to 8 with the CR.
  if (q == p) {
    if (!insertMarkerCharacter(storyId, q)) return false;
    runs = readStoryRuns(storyId);
    ++q;
    range->insertedMarker = true;
  }
  applyStyleCharAttrs(runs, style, p, q);
  // Older markers go before the new ones are inserted, since this call would remove those too.
  // With CRs at 19 and 39 and the cursor at 25, the style starts at 20 and ends at 39, and the old
  // look resumes at 40.
  removeStyleRuns(runs, p, q, false, countStyles());
  insertCharRun(runs, after, q + 1);
  insertRun(runs, {1, kMarker, id, p});
  insertRun(runs, {0, kMarker, id, q});
  range->first = p;
  range->last = q;
  if (!writeStoryRuns(storyId, runs)) return false;
  invalidateStoryFrames(storyId);
  markModified();
  return true;
}

bool removeParagraphStyle(std::uint16_t storyId, std::uint16_t frameId, std::uint32_t start, std::uint32_t end,
                          ParagraphRange* range) {
  StoryText text = storyText(storyId);
  if (!text.hasText || text.bytes.empty()) return false;
  const auto length = static_cast<std::uint32_t>(text.bytes.size());
  start = std::min(start, length - 1);
  end = std::min(std::max(end, start), length - 1);
  const std::uint32_t p = paragraphStart(text.bytes.data(), start);
  const std::uint32_t q = paragraphEnd(text.bytes.data(), length, end);
  // True when text follows the closing CR; only then is there a look to restore at q + 1.
  const bool before = q + 1 < length;
  const StyleRun after = lookAtOffset(storyId, frameId, static_cast<std::int32_t>(q + 1));
  std::vector<StyleRun> runs = readStoryRuns(storyId);
  const std::size_t count = runs.size();
  removeStyleRuns(runs, p, q, false, countStyles());
  if (runs.size() == count) return false;
  std::erase_if(runs, [&](const StyleRun& r) { return !r.isMarker() && r.start >= p && r.start <= q && r.start != 0; });
  int font = 0, size = 12;
  std::uint16_t flags = 0;
  getDefaultFont(font, size, flags);
  // Gives the paragraphs the default font from their first character. When p is 0, insertRun
  // replaces the run that the line above kept.
  insertRun(runs, {flags, static_cast<std::uint16_t>(font), static_cast<std::uint16_t>(size), p});
  if (before) insertCharRun(runs, after, q + 1);
  *range = {p, q, false};
  if (!writeStoryRuns(storyId, runs)) return false;
  invalidateStoryFrames(storyId);
  markModified();
  return true;
}
