// The search engine over a story chained through two frames: matching rules, replacing with longer and
// shorter texts, the runs after a replacement, the range end moving with the replacements.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/commands/search/search_replace.h"
#include "tests/composition/story_fixture.h"

namespace {

using comptest::StoryDocument;

SearchRequest request(const char* search, const char* replace, int mode, bool whole, bool matchCase) {
  SearchRequest r;
  std::snprintf(r.search, sizeof r.search, "%.12s", search);
  std::snprintf(r.replace, sizeof r.replace, "%.12s", replace);
  r.mode = mode;
  r.wholeWords = whole;
  r.matchCase = matchCase;
  return r;
}

TEST(SearchMatch, WordBoundariesAndCase) {
  const std::string text = "cat cats. Cat9cat xcat\xE9" "cat";
  const auto* t = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto n = static_cast<std::uint32_t>(text.size());
  struct Case {
    const char* what;
    bool whole, matchCase;
    std::uint32_t from;
    std::uint32_t found;
  } cases[] = {
      {"cat", false, false, 0, 0},   {"cat", true, false, 1, 10},   // "cats" is no whole word; "Cat" before a digit is
      {"cat", true, true, 1, 14},                                   // with case: the one after the digit
      {"CAT", false, true, 0, n + 1},                               // no upper-case match
      {"cat", true, false, 15, 23},                                 // "xcat" is no word; after code E9h is
      {"cats.", false, false, 0, 4},  {"dog", false, false, 0, n + 1},
  };
  for (const Case& c : cases) {
    SearchRequest r = request(c.what, "", kSearchOnly, c.whole, c.matchCase);
    r.end = n - 1;
    EXPECT_EQ(findText(t, n, c.from, r), c.found) << c.what << " from " << c.from;
  }
  SearchRequest r = request("cats", "", kSearchOnly, false, false);
  r.end = 6;  // the match must end inside the range
  EXPECT_EQ(findText(t, n, 0, r), n + 1);
  r.end = 7;
  EXPECT_EQ(findText(t, n, 0, r), 4u);
}

class SearchStory : public StoryDocument {
 protected:
  void SetUp() override {
    StoryDocument::SetUp();
    // Frame a takes the first lines; "cat" straddles nothing at first, the story runs on in frame b.
    story = makeStory("A cat and cats. Wildcat, cat!\rThe CAT sat on a cat mat by the catalogue cat");
    a = makeFrame(story, 1500, 500);
    b = makeFrame(story, 1500, 5000, a);
    composeThroughFrame(b);
    addRun(story, 0x80, 0, 12, 30);  // "The CAT..." in bold from offset 30
  }
  std::string text() {
    std::string out;
    withStory(story, [&](std::uint8_t* s, std::uint8_t* t) { out.assign(reinterpret_cast<char*>(t), doc::u32At(s, kStoryLength)); });
    return out;
  }
  std::uint32_t boldRunStart() {
    std::uint32_t v = 0;
    withStory(story, [&](std::uint8_t* s, std::uint8_t*) {
      for (int n = 0; n < doc::u16At(s, kStoryRunCount); ++n)
        if (doc::u16At(s + storyRunOffset(n), kRunWord0) == 0x80) v = doc::u32At(s + storyRunOffset(n), kRunStart);
    });
    return v;
  }
  SearchOutcome run(SearchRequest r, std::uint32_t start = 0) {
    r.start = start;
    r.end = static_cast<std::uint32_t>(text().size()) - 1;
    r.story = story;
    SearchHooks hooks;
    hooks.atMatch = [](std::uint16_t, std::uint32_t, const SearchRequest&) { return gAnswers[gAnswer++]; };
    hooks.notFound = [] { ++gNotFound; };
    return searchStory(story, r, hooks);
  }
  static inline int gAnswers[16] = {};
  static inline int gAnswer = 0;
  static inline int gNotFound = 0;
  std::uint16_t story = 0, a = 0, b = 0;
};

TEST_F(SearchStory, ReplaceAllTable) {
  struct Case {
    const char* search;
    const char* replace;
    bool whole, matchCase;
    int replaced;
    const char* after;
    std::uint32_t boldStart;
  } cases[] = {
      {"cat", "tiger", true, false, 5, "A tiger and cats. Wildcat, tiger!\rThe tiger sat on a tiger mat by the catalogue tiger\r", 34},
      {"cat", "ox", false, true, 7, "A ox and oxs. Wildox, ox!\rThe CAT sat on a ox mat by the oxalogue ox\r", 26},
      {"cat", "", false, false, 0, nullptr, 30},  // an empty replacement only searches (below)
      {"dog", "cow", false, false, 0, "A cat and cats. Wildcat, cat!\rThe CAT sat on a cat mat by the catalogue cat\r", 30},
      {"cat!\rThe", "end", false, false, 1, "A cat and cats. Wildcat, end CAT sat on a cat mat by the catalogue cat\r", 28},
  };
  for (const Case& c : cases) {
    if (c.after == nullptr) continue;
    TearDown();
    SetUp();
    gNotFound = 0;
    const SearchOutcome out = run(request(c.search, c.replace, kReplaceAll, c.whole, c.matchCase));
    EXPECT_EQ(out.replaced, c.replaced) << c.search;
    EXPECT_EQ(out.result, 13);
    EXPECT_EQ(text(), c.after) << c.search;
    EXPECT_EQ(boldRunStart(), c.boldStart) << c.search << ": the bold run stays on \"The\"";
    EXPECT_EQ(gNotFound, c.replaced == 0 ? 1 : 0);
    EXPECT_EQ(isFrameComposed(b) != 0, c.replaced == 0) << "replacing marks the chain for composition";
  }
}

TEST_F(SearchStory, ConfirmingSkipsReplacesStopsAndJumps) {
  gAnswer = 0;
  gAnswers[0] = 1;   // skip the first
  gAnswers[1] = 2;   // replace the second, the "cat" of "cats"
  gAnswers[2] = 27;  // stop
  SearchOutcome out = run(request("cat", "dog", kReplaceConfirm, false, false));
  EXPECT_EQ(out.result, 27);
  EXPECT_EQ(out.replaced, 1);
  EXPECT_EQ(text().substr(0, 16), "A cat and dogs. ");

  gAnswer = 0;
  gAnswers[0] = 13;  // go to the first match from offset 12 on: the one in "Wildcat"
  out = run(request("cat", "", kSearchOnly, false, false), 12);
  EXPECT_EQ(out.result, 27);
  EXPECT_EQ(out.matches, 1);
}

TEST_F(SearchStory, ALongerReplacementGrowsTheTextBlockAndTheRangeEndMovesWithIt) {
  // Many matches and a replacement 11 characters longer: the block grows by 256 at a time.
  SearchRequest r = request("cat", "hippopotamus", kReplaceAll, false, false);
  const std::uint32_t before = static_cast<std::uint32_t>(text().size());
  const SearchOutcome out = run(r);
  EXPECT_EQ(out.replaced, 8);
  EXPECT_EQ(text().size(), before + 8 * 9);
  EXPECT_EQ(text().substr(text().size() - 13), "hippopotamus\r") << "the last match, past the first range end, is replaced";
}

}  // namespace
