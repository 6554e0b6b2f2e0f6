// The hyphenator on a table of words, the exception list's form, and properties of every break list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/hyphenation/exception_list.h"
#include "document/hyphenation/hyphenation.h"

namespace {

std::vector<int> breaksOf(const std::string& word) {
  std::uint16_t breaks[hyphenation::kMaxBreaks];
  hyphenate(word.c_str(), breaks);
  std::vector<int> result;
  for (std::uint16_t b : breaks)
    if (b) result.push_back(b);
  return result;
}

struct WordCase {
  const char* word;
  std::vector<int> breaks;
};

TEST(Hyphenate, WordTable) {
  const WordCase cases[] = {
      {"table", {}},                   // five letters
      {"Tables", {}},                  // a capital
      {"tables2", {}},                 // a digit
      {"absorbents", {3, 7}},          // exception list, plural
      {"absorbent", {3, 7}},
      {"acceptable", {3, 7}},
      {"yearlings", {5}},
      {"yardages", {5}},               // "es"... entry yard-age followed by s
      {"strength", {}},                // listed without a hyphen: never broken
      {"strengths", {}},
      {"walking", {5}},                // -ing
      {"running", {4}},                // doubled consonant before -ing
      {"falling", {5}},                // ll is not split before -ing
      {"handling", {4}},               // consonant + l before -ing
      {"tickling", {5}},               // ck + l: before the l
      {"nation", {3}},                 // -tion
      {"nations", {3}},                // one final s passed over
      {"understanding", {3, 6, 11}},   // un-der-stand-ing
      {"precious", {4}},               // -cious
      {"conscious", {4}},              // -scious
      {"dictionary", {4, 8}},          // -ionary, and ct in the stem
      {"walked", {}},
      {"carpet", {4}},                 // two consonants between vowels
      {"happen", {4}},                 // a doubled consonant
      {"cobbler", {4}},                // bb splits; bl is a kept cluster
      {"bothered", {}},
  };
  for (const WordCase& c : cases) EXPECT_EQ(breaksOf(c.word), c.breaks) << c.word;
}

TEST(Hyphenate, DiscretionaryHyphenIsTheOnlyBreak) {
  EXPECT_EQ(breaksOf("wal\x1fking"), std::vector<int>({4}));
  EXPECT_EQ(breaksOf("ab\x1f"), std::vector<int>({3}));  // even in a short word
}

TEST(Hyphenate, OnlyTheFirst34LettersCount) {
  const std::string first34 = "abcdefghijklmnopqrstuvwxyzabcdefgh";
  EXPECT_EQ(breaksOf(first34 + "ijklmn"), breaksOf(first34));
  // A capital beyond the 34th letter does not make the word unhyphenatable.
  EXPECT_EQ(breaksOf(first34 + "X"), breaksOf(first34));
}

TEST(Hyphenate, BreakListsAreAscendingAndInsideTheWord) {
  const char* words[] = {"international", "unbelievable", "misunderstanding", "hyperventilation",
                         "semiconductor", "transatlantic", "disheartening", "counterproductive",
                         "photosynthesis", "responsibilities", "antidisestablishmentarianism",
                         "equivocation", "inexplicable", "mathematically", "reconsideration",
                         "extraordinarily", "psychotherapeutic", "questionnaire", "bookkeeping"};
  for (const char* word : words) {
    const std::vector<int> breaks = breaksOf(word);
    const int length = std::min<int>(std::strlen(word), hyphenation::kMaxLetters);
    EXPECT_LE(breaks.size(), 7u) << word;
    for (std::size_t i = 0; i < breaks.size(); ++i) {
      EXPECT_GE(breaks[i], 1) << word;
      EXPECT_LE(breaks[i], length) << word;
      if (i > 0) {
        EXPECT_LT(breaks[i - 1], breaks[i]) << word;
      }
    }
  }
}

TEST(ExceptionList, FormAndOrder) {
  using hyphenation::kExceptionList;
  ASSERT_EQ(kExceptionList.size(), 357u);
  EXPECT_STREQ(kExceptionList[0], "ab-sorb-ent");
  EXPECT_STREQ(kExceptionList[3], "ac-cord-ance");
  EXPECT_STREQ(kExceptionList[353], "whisk-er");
  EXPECT_STREQ(kExceptionList[356], "year-ling");
  int withoutHyphen = 0;
  std::string previous;
  for (const char* entry : kExceptionList) {
    std::string letters;
    for (const char* c = entry; *c; ++c)
      if (*c != '-') letters += *c;
    EXPECT_GE(letters.size(), 5u) << entry;
    EXPECT_LE(letters.size(), 14u) << entry;
    EXPECT_LT(previous, letters) << entry;
    withoutHyphen += std::strchr(entry, '-') == nullptr;
    previous = letters;
  }
  EXPECT_EQ(withoutHyphen, 14);
}

TEST(ExceptionList, EveryEntryBreaksWhereItsHyphensAre) {
  for (const char* entry : hyphenation::kExceptionList) {
    std::string letters;
    std::vector<int> expected;
    for (const char* c = entry; *c; ++c) {
      if (*c == '-')
        expected.push_back(static_cast<int>(letters.size()) + 1);
      else
        letters += *c;
    }
    if (letters.size() <= 5) continue;
    EXPECT_EQ(breaksOf(letters), expected) << entry;
  }
}

}  // namespace
