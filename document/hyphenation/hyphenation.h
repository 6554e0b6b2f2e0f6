// English hyphenation of one lower-case word: where composition may break a word that does not fit at the
// end of a line. The rules, in the order they are tried:
//  1. a discretionary hyphen (code 31) in the word is its one and only break;
//  2. words of 5 letters or fewer, and words holding anything but a..z, are never broken;
//  3. a word of the exception list (or that word followed by "s" or "es") breaks where the list says;
//  4. otherwise a suffix automaton reads the word from its end, a prefix automaton from its start, and
//     consonant rules break the stem left between them.
// Only the first 34 letters of a word are considered.
#pragma once

#include <cstdint>

namespace hyphenation {

inline constexpr int kMaxBreaks = 7;
inline constexpr int kMaxLetters = 34;
inline constexpr char kDiscretionaryHyphen = 31;

}  // namespace hyphenation

// Fills the 7 entries of `breaks` with the 1-based positions of the letters before which the
// zero-terminated `word` may be broken, in increasing order, zero-filled after the last; all zero when
// the word may not be broken. A break at position p leaves p - 1 letters before the hyphen.
void hyphenate(const char* word, std::uint16_t breaks[hyphenation::kMaxBreaks]);
