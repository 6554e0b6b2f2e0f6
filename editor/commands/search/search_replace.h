// Search/Replace: a text of up to 12 characters found in the selected frame's story, from the frame or
// the cursor to the frame's or the story's end, or in every story; each match shown in its context to
// be replaced, skipped or jumped to, or every match replaced at once.
//
// The engine (findText, replaceText, searchStory) works on one locked story record and its text block
// and knows nothing of the screen; the command around it asks through SearchHooks what to do at a match.
//
// What the engine keeps true:
//  1. A match lies wholly inside the story text and inside the range; the range end moves with every
//     replacement, so the whole range first chosen is searched.
//  2. After a replacement the runs after it keep styling the same characters; text that cannot grow
//     stops the replacing there, keeping what was replaced, and the story's frames are marked for
//     composition whenever anything was replaced.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr int kSearchTextMax = 12;

enum SearchMode : int { kSearchOnly = 1, kReplaceConfirm = 2, kReplaceAll = 3 };
enum SearchRange : int { kRangeFrame = 1, kRangeStory = 2, kRangeAllStories = 3 };

struct SearchRequest {
  char search[20] = {};
  char replace[20] = {};
  int mode = kSearchOnly;
  bool wholeWords = false;
  bool matchCase = false;
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // the last offset of the range
  std::uint16_t story = 0;
  int range = kRangeStory;
};

// A character that ends a word: its code as a signed byte is at most 64 (controls, space, digits, most
// punctuation, and every code from 128 up).
bool isWordBoundary(std::uint8_t c);
// The offset of the next match at or after `from`, or length + 1 when there is none.
std::uint32_t findText(const std::uint8_t* text, std::uint32_t length, std::uint32_t from, const SearchRequest& r);
// Replaces the match at `at` in the story of locked record `story` (its text unlocked): 1, or -1 when the
// text could not grow (nothing changed).
int replaceText(std::uint8_t* story, std::uint32_t at, SearchRequest& r);

// What happens at a match in modes 1 and 2: 27 stop, 13 go to it, 1 skip it, anything else replace it.
struct SearchHooks {
  int (*atMatch)(std::uint16_t story, std::uint32_t match, const SearchRequest& r) = nullptr;
  void (*notFound)() = nullptr;
  void (*goTo)(std::uint16_t story, std::uint32_t match) = nullptr;
};
struct SearchOutcome {
  int result = 13;  // 13 searched to the range's end, 27 stopped, jumped, or nothing to search
  int matches = 0;
  int replaced = 0;
};
// Searches story `storyId` from r.start to r.end.
SearchOutcome searchStory(std::uint16_t storyId, SearchRequest& r, const SearchHooks& hooks);

// Marks every frame of the story's chain uncomposed.
void invalidateStoryFrames(std::uint16_t storyId);

// The command (Edit menu, F7).
int runSearchReplaceDialog();
// The remembered search and replace texts (12 characters, space-padded), for tests.
const char* rememberedSearchText();
const char* rememberedReplaceText();
