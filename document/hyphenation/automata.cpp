// Transition tables of the suffix and prefix automata, written as rules and expanded at compile time into
// one row of 26 entries per state.
#include "document/hyphenation/automata.h"

#include <array>
#include <cstddef>

namespace hyphenation {
namespace {

// letters: the letters the rule covers; "*" every letter no other rule of the state names; "^xy" every
// letter except x and y (and except those other rules name).
struct Rule {
  int state;
  const char* letters;
  std::int16_t target;
};

constexpr std::int16_t P = action('P'), Q = action('Q'), R = action('R'), S = action('S'), T = action('T'),
                       U = action('U'), V = action('V'), W = action('W'), X = action('X'), Y = action('Y'),
                       E = action('E'), F = action('F');

constexpr Rule kSuffixRules[] = {
    {0, "*", T}, {0, "des", 1},
    {1, "c", 2}, {1, "e", 7}, {1, "g", 21}, {1, "l", 23}, {1, "n", 30}, {1, "r", 33}, {1, "s", 38},
    {1, "t", 45}, {1, "y", 49},
    {2, "i", 3}, {3, "p", 4}, {4, "o", 5}, {5, "c", 6}, {6, "s", W},
    {7, "l", 8}, {7, "p", 4}, {7, "r", 10}, {7, "t", 16}, {7, "v", 15}, {7, "z", 19},
    {8, "b", 9}, {9, "a", 55}, {10, "e", 11}, {10, "u", 14}, {11, "h", 12}, {12, "p", 6},
    {13, "nr", Q}, {14, "t", W}, {15, "i", 14}, {16, "a", 17}, {17, "cl", 18}, {18, "aeiouy", X},
    {19, "i", 20}, {20, "l", P}, {21, "n", 22}, {22, "i", V}, {23, "a", 25}, {23, "u", 24}, {24, "f", S},
    {25, "ct", W}, {25, "i", 26}, {25, "n", 27}, {26, "ct", W}, {27, "o", 28}, {28, "i", 29}, {29, "t", Y},
    {30, "o", 31}, {31, "i", 32}, {32, "c", 6}, {32, "t", W}, {33, "e", 34}, {34, "h", 35}, {35, "p", 36},
    {36, "a", 37}, {37, "r", W}, {38, "s", 39}, {38, "u", 41}, {39, "e", 40}, {40, "ln", S}, {41, "o", 42},
    {42, "i", 43}, {43, "c", 44}, {44, "*", X}, {44, "s", W}, {45, "n", 46}, {46, "e", 47}, {47, "d", W},
    {47, "i", 48}, {47, "m", S}, {48, "c", W}, {49, "g", 50}, {49, "h", 35}, {49, "l", S}, {49, "r", 51},
    {50, "o", W}, {51, "a", 52}, {52, "n", 53}, {53, "*", X}, {53, "e", Q}, {53, "o", 54}, {54, "i", R},
    {55, "t", 13}, {55, "ehiklouvwxy", P},
};

constexpr Rule kPrefixRules[] = {
    {1, "b", 2}, {1, "c", 4}, {1, "d", 6}, {1, "e", 9}, {1, "h", 13}, {1, "i", 22}, {1, "l", 26},
    {1, "m", 29}, {1, "n", 39}, {1, "o", 41}, {1, "p", 45}, {1, "q", 50}, {1, "s", 53}, {1, "t", 57},
    {1, "u", 64},
    {2, "e", 3}, {3, "chsw", Q}, {4, "o", 5}, {5, "mn", W}, {6, "i", 7}, {7, "s", 8}, {8, "^hy", U},
    {9, "q", 10}, {9, "x", W}, {10, "u", 11}, {11, "i", 12}, {12, "^v", Q}, {13, "a", 14}, {13, "o", 16},
    {13, "y", 19}, {14, "n", 15}, {15, "d", W}, {16, "r", 17}, {17, "s", 18}, {18, "e", W}, {19, "p", 20},
    {20, "e", 21}, {21, "r", T}, {22, "m", V}, {22, "n", E}, {23, "afglm", Q}, {24, "e", 21}, {24, "r", 25},
    {25, "o", W}, {26, "e", 27}, {27, "x", 35}, {28, "i", W}, {29, "a", 30}, {29, "i", 36}, {29, "u", 37},
    {30, "c", 31}, {30, "t", 33}, {30, "x", 35}, {31, "r", 32}, {32, "o", S}, {33, "h", 34}, {34, "e", R},
    {35, "i", R}, {36, "n", 35}, {37, "l", 38}, {38, "t", 65}, {39, "o", 40}, {40, "n", V}, {41, "u", 42},
    {41, "v", 43}, {42, "t", W}, {43, "e", 44}, {44, "r", V}, {45, "s", 46}, {46, "e", 47}, {47, "u", 48},
    {48, "d", 49}, {49, "o", S}, {50, "u", 51}, {51, "a", 52}, {52, "d", W}, {53, "e", 54}, {53, "o", 55},
    {53, "u", 56}, {54, "m", 28}, {55, "m", 18}, {56, "b", W}, {56, "p", 20}, {57, "h", 58}, {57, "r", 61},
    {58, "e", 59}, {59, "r", 60}, {60, "e", W}, {61, "a", 62}, {61, "i", 68}, {62, "n", 63}, {63, "s", 23},
    {64, "n", 66}, {65, "i", S}, {66, "^i", U}, {66, "d", F}, {67, "r", W}, {68, "afu", Q},
    {kPrefixStateE, "*", U}, {kPrefixStateE, "t", 24}, {kPrefixStateF, "e", 67},
};

constexpr int kStates = 71;
using Table = std::array<std::array<std::int16_t, 26>, kStates>;

constexpr bool contains(const char* letters, char c) {
  for (; *letters; ++letters)
    if (*letters == c) return true;
  return false;
}

// Rules for "every other letter" fill the row first; rules naming letters then take their letters.
template <std::size_t N>
constexpr Table expand(const Rule (&rules)[N]) {
  Table table{};
  for (const Rule& rule : rules) {
    if (rule.letters[0] != '*' && rule.letters[0] != '^') continue;
    const char* except = rule.letters[0] == '^' ? rule.letters + 1 : "";
    for (char c = 'a'; c <= 'z'; ++c)
      if (!contains(except, c)) table[rule.state][c - 'a'] = rule.target;
  }
  for (const Rule& rule : rules) {
    if (rule.letters[0] == '*' || rule.letters[0] == '^') continue;
    for (const char* c = rule.letters; *c; ++c) table[rule.state][*c - 'a'] = rule.target;
  }
  return table;
}

constexpr Table kSuffix = expand(kSuffixRules);
constexpr Table kPrefix = expand(kPrefixRules);

std::int16_t step(const Table& table, int state, char letter) {
  if (state < 0 || state >= kStates || letter < 'a' || letter > 'z') return 0;
  return table[state][letter - 'a'];
}

}  // namespace

std::int16_t suffixStep(int state, char letter) { return step(kSuffix, state, letter); }
std::int16_t prefixStep(int state, char letter) { return step(kPrefix, state, letter); }

}  // namespace hyphenation
