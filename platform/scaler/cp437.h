// The PC character set (code page 437) as Unicode, for the faces' character maps.
#pragma once

#include <cstdint>

namespace scaler {

// The Unicode code point of PC character `c`; 0 for codes 0..31, which running text uses as control
// characters (tab, line end, ...) and which therefore have no glyph.
char32_t unicodeOfPcChar(std::uint8_t c);

}  // namespace scaler
