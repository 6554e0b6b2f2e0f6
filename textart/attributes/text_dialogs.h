// The Text menu's dialogs: each takes the current values, runs its QV.RES template and, unless the user
// cancels (27), hands back the new values; storing them is the commands' work (attribute_commands.h).
#pragma once

#include <cstdint>

#include "foundation/resources/resource_use.h"

namespace attrres {
inline constexpr ResourceUse kChooseFont = dialogResource(401, 2);
inline constexpr ResourceUse kJustify = dialogResource(501, 7);
inline constexpr ResourceUse kKerning = dialogResource(601, 3);
inline constexpr ResourceUse kCharSpacing = dialogResource(701, 6);
}  // namespace attrres

// 13, 27, or 1 when the lists cannot be built (after the memory layer's report).
int lfRunChooseFontDialog(int& font, int& size, std::uint16_t& style);
// The letter L, R, C or F.
int lfRunJustifyDialog(char& letter);
int lfRunKerningDialog(int& value, bool& on);
// Points, -18..36.
int lfRunCharSpacingDialog(int& spacing);

// The justification icons' draw procedure, for the custom items of 501.
void drawJustifyIcon();
