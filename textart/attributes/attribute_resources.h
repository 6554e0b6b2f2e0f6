// The resources of QV.RES that the attribute and object dialogs ask for.
#pragma once

#include "textart/attributes/object_dialogs.h"
#include "textart/attributes/text_dialogs.h"

namespace attrres {
inline constexpr ResourceUse kAlign = dialogResource(2701, 18);
inline constexpr ResourceUse kAttributeResources[] = {kChooseFont, kJustify,   kKerning,      kCharSpacing,
                                                      kScale,      kLineStyle, kFillPattern,  kNotPatternFile,
                                                      kObjectText, kRotate,    kAlign};
}  // namespace attrres
