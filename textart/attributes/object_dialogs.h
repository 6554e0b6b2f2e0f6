// The object dialogs: Scale and Rotate (a number), the outline and fill style, the fill patterns, and
// the object's text and look with its preview letter.
#pragma once

#include <cstdint>

#include "foundation/resources/resource_use.h"
#include "textart/attributes/attribute_rules.h"

namespace attrres {
inline constexpr ResourceUse kScale = dialogResource(801, 3);
inline constexpr ResourceUse kLineStyle = dialogResource(901, 11);
inline constexpr ResourceUse kFillPattern = dialogResource(1001, 7);
inline constexpr ResourceUse kNotPatternFile = stringResource(1002);
inline constexpr ResourceUse kObjectText = dialogResource(1401, 2);
inline constexpr ResourceUse kRotate = dialogResource(1801, 3);
}  // namespace attrres

int lfRunScaleObjectDialog(int& percent);
int lfRunRotateDialog(int& angle);
int lfRunLineStyleDialog(LineStyle& style);
// `pattern`: eight bytes and a zero, in and out; `flags` out. The remembered pattern index lives for the
// whole run.
int lfRunFillPatternDialog(std::array<std::uint8_t, 9>& pattern, std::uint16_t& flags);
int rememberedPatternIndex();
void resetRememberedPattern();
// A pattern file's 32 patterns into the table; false, after its message, for a file that is not one.
bool loadPatternFile(const char* path);

// Font, style and the two patterns are the preview's; the text and the numbers in and out.
struct PreviewLook {
  std::int32_t font = 0;
  std::uint16_t style = 0;
  Pattern8 charPattern{}, shadowPattern{};
};
int objectTextDialog(ObjectTextValues& values, const PreviewLook& look);
