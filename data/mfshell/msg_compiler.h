// The message file compiler: mfconv.msg from its text form, and back.
//
//   message NUMBER [width=N] {
//     "a line"
//     "another line"
//   }
//
// Numbers 0-127, each once; the width (the inner width of the message's window) is the longest line plus
// one unless given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace msgcomp {

std::vector<std::uint8_t> compileMessages(std::string_view source);
std::string dumpMessages(std::span<const std::uint8_t> file);

}  // namespace msgcomp
