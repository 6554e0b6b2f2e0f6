// The converter's three stroked fonts, built into the program (generated at build time from the Hershey
// font data by tools/strokefont).
#pragma once

#include <cstdint>
#include <span>

namespace mfconv {

std::span<const std::uint8_t> strokeFontTriplex();
std::span<const std::uint8_t> strokeFontTriplexScript();
std::span<const std::uint8_t> strokeFontSimplex();

}  // namespace mfconv
