// The search engine: matching, replacing and the walk over one story's range.
#include <cstring>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/commands/search/search_replace.h"

namespace {

// Folds a to z only, so codes from 128 up match just themselves even when case is ignored.
std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

// Moves the runs after a replacement of `oldLength` characters at `at` by `newLength` ones: a run that
// began after the match moves with the text; one that began inside the cut part of the match starts
// where the replacement ends. The run at the match itself keeps styling the replacement.
void moveRuns(std::uint8_t* story, std::uint32_t at, std::uint32_t oldLength, std::uint32_t newLength) {
  // Example with `at` 10, 5 characters replaced by 2: a run at 20 goes to 17, one at 13 is pulled
  // back to 12, and one at 11 stays, as it still lies inside the replacement.
  const int count = doc::u16At(story, kStoryRunCount);
  for (int n = 0; n < count; ++n) {
    std::uint8_t* run = story + storyRunOffset(n);
    const std::uint32_t start = doc::u32At(run, kRunStart);
    if (start <= at) continue;
    if (start >= at + oldLength) {
      doc::putU32(run, kRunStart, start - oldLength + newLength);
    } else if (start > at + newLength) {
      doc::putU32(run, kRunStart, at + newLength);
    }
  }
}

}  // namespace

// Only codes 65 to 127 count as inside a word, which takes in marks such as '[' and '_' as well as
// the letters.
bool isWordBoundary(std::uint8_t c) { return static_cast<std::int8_t>(c) <= 64; }

std::uint32_t findText(const std::uint8_t* text, std::uint32_t length, std::uint32_t from, const SearchRequest& r) {
  const std::size_t n = std::strlen(r.search);
  // r.end is inclusive: with 100 characters and an end of 49 the limit is 50, so a match of 5 can
  // start at 45 at the latest.
  const std::uint32_t limit = r.end < length ? r.end + 1 : length;  // one past the last offset a match may use
  // An empty search text would match at every offset, so it is reported as not found.
  if (n == 0) return length + 1;
  for (std::uint32_t at = from; at + n <= limit; ++at) {
    std::size_t i = 0;
    for (; i < n; ++i) {
      const auto a = text[at + i], b = static_cast<std::uint8_t>(r.search[i]);
      if (r.matchCase ? a != b : upper(a) != upper(b)) break;
    }
    if (i < n) continue;
    // The neighbours are looked up in the whole text, not just the range, so a word that runs on
    // past the range end is no whole word. The start and end of the text count as boundaries.
    if (r.wholeWords) {
      if (at + n < length && !isWordBoundary(text[at + n])) continue;
      if (at > 0 && !isWordBoundary(text[at - 1])) continue;
    }
    return at;
  }
  return length + 1;
}

int replaceText(std::uint8_t* story, std::uint32_t at, SearchRequest& r) {
  const auto lenS = static_cast<std::uint32_t>(std::strlen(r.search));
  const auto lenR = static_cast<std::uint32_t>(std::strlen(r.replace));
  const std::uint32_t length = doc::u32At(story, kStoryLength);
  const Handle textHandle = doc::u16At(story, kStoryText);
  // One step of 256 is enough while the length fits the capacity, since a replacement adds at most
  // 19 characters. Length 990, capacity 1000 and 5 more characters need 1015 with the 20 spare, so
  // the capacity becomes 1256.
  if (lenR > lenS && length + (lenR - lenS) + 20 > doc::u32At(story, kStoryCapacity)) {
    const std::uint32_t capacity = doc::u32At(story, kStoryCapacity) + 256;
    // Growing comes before any change to text, length or runs, so a failure leaves the story as it
    // was.
    if (globalReAlloc(textHandle, capacity) != 1) return -1;
    doc::putU32(story, kStoryCapacity, capacity);
  }
  auto* text = static_cast<std::uint8_t*>(globalLock(textHandle));
  if (text == nullptr) return -1;
  markModified();
  // The tail moves first, because a longer replacement would otherwise overwrite its beginning;
  // the two areas may overlap, hence memmove.
  std::memmove(text + at + lenR, text + at + lenS, length - at - lenS);
  std::memcpy(text + at, r.replace, lenR);
  globalUnlock(textHandle);
  doc::putU32(story, kStoryLength, length - lenS + lenR);
  r.end = r.end - lenS + lenR;
  moveRuns(story, at, lenS, lenR);
  return 1;
}

void invalidateStoryFrames(std::uint16_t storyId) {
  const Handle sh = getStoryRecord(storyId);
  const auto* s = sh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(sh)) : nullptr;
  if (s == nullptr) return;
  std::uint16_t frame = doc::u16At(s, kStoryFirstFrame);
  globalUnlock(sh);
  // Remembers the frames already visited, so that a chain that loops back on itself ends the walk.
  std::vector<std::uint16_t> seen;
  while (frame != 0) {
    for (std::uint16_t v : seen)
      if (v == frame) return;
    seen.push_back(frame);
    const Handle fh = getFrameRecord(frame);
    auto* f = fh != kNoHandle ? static_cast<std::uint8_t*>(globalLock(fh)) : nullptr;
    if (f == nullptr) return;
    doc::putU16(f, kFrameFlags, doc::u16At(f, kFrameFlags) & ~kFrameComposed);
    frame = doc::u16At(f, kFrameNext);
    globalUnlock(fh);
  }
}

SearchOutcome searchStory(std::uint16_t storyId, SearchRequest& r, const SearchHooks& hooks) {
  SearchOutcome out;
  // A range with both ends at 0 means there is nothing to search, even if the story has a first
  // character.
  if (r.start == 0 && r.end == 0) {
    out.result = 27;
    return out;
  }
  const Handle sh = getStoryRecord(storyId);
  auto* story = sh != kNoHandle ? static_cast<std::uint8_t*>(globalLock(sh)) : nullptr;
  if (story == nullptr) return out;
  // When every story is searched, one that no frame shows is passed over.
  if (r.range == kRangeAllStories && doc::u16At(story, kStoryFirstFrame) == 0) {
    globalUnlock(sh);
    return out;
  }
  const auto lenS = static_cast<std::uint32_t>(std::strlen(r.search));
  const auto lenR = static_cast<std::uint32_t>(std::strlen(r.replace));
  std::uint32_t position = r.start;
  for (;;) {
    // Read again on each round, because a replacement changes the length in the record.
    const std::uint32_t length = doc::u32At(story, kStoryLength);
    const Handle textHandle = doc::u16At(story, kStoryText);
    const auto* text = textHandle != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(textHandle)) : nullptr;
    if (text == nullptr) break;
    const std::uint32_t m = findText(text, length, position, r);
    // The text is unlocked before the hook runs and before replaceText, which may have to
    // reallocate it.
    globalUnlock(textHandle);
    if (m >= length || m > r.end) {
      if (out.matches == 0 && r.range != kRangeAllStories && hooks.notFound != nullptr) hooks.notFound();
      break;
    }
    ++out.matches;
    if (r.mode != kReplaceAll) {
      // The record is unlocked while the hook runs, so the old pointer is not used afterwards; the
      // record is locked again for a new one.
      globalUnlock(sh);
      const int answer = hooks.atMatch != nullptr ? hooks.atMatch(storyId, m, r) : 27;
      story = static_cast<std::uint8_t*>(globalLock(sh));
      if (answer == 27) {
        out.result = 27;
        break;
      }
      if (answer == 13) {
        // This path returns directly because the record is already unlocked here; leaving by break
        // would unlock it twice. Replaced text has its frames marked before the jump.
        globalUnlock(sh);
        if (out.replaced > 0) invalidateStoryFrames(storyId);
        if (hooks.goTo != nullptr) hooks.goTo(storyId, m);
        out.result = 27;
        return out;
      }
      if (answer == 1) {
        // Goes on after the whole match, so overlapping ones are not offered: "aa" in "aaa" is
        // found at 0 but not at 1.
        position = m + lenS;
        continue;
      }
    }
    if (replaceText(story, m, r) < 0) {
      out.result = 27;
      break;
    }
    ++out.replaced;
    // Goes on after the new text, so replacing "a" by "aa" does not find its own result again and
    // again.
    position = m + lenR;
  }
  globalUnlock(sh);
  if (out.replaced > 0) invalidateStoryFrames(storyId);
  return out;
}
