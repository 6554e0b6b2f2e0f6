// The two automata of the hyphenator. A step maps (state, letter a..z) to a next state (1..70), to 0 (no
// transition), or to an action letter, returned as its negated character code.
#pragma once

#include <cstdint>

namespace hyphenation {

inline constexpr int kPrefixStateE = 69;
inline constexpr int kPrefixStateF = 70;

inline constexpr std::int16_t action(char letter) { return static_cast<std::int16_t>(-letter); }

// Read from right to left, start state 1.
std::int16_t suffixStep(int state, char letter);
// Read from left to right, start state 1.
std::int16_t prefixStep(int state, char letter);

}  // namespace hyphenation
