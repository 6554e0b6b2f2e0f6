// Every resource the text-art editor IK.QVP asks of QV.RES: the ids of its own code (below) and the module
// tables of the engine and the shared code it runs. See foundation/resources/resource_use.h for how the
// tables are kept.
#pragma once

#include "document/fonts/scalable_fonts.h"
#include "foundation/resources/resource_use.h"
#include "textart/iki/iki_file.h"
#include "textart/layout/layout_hooks.h"
#include "textart/math/fixed_point.h"

namespace qvpres {

// The save question: Yes (item 3) has the focus.
inline constexpr ResourceUse kSaveChanges = dialogResource(1901, 3);

inline constexpr ResourceUse kOwnResources[] = {kSaveChanges};

inline constexpr ResourceGroup kGroups[] = {kOwnResources, kShapeTableResources, kIkiFileResources, kLayoutResources,
                                            kFontLayerResources};

}  // namespace qvpres

inline constexpr ProgramResourceFile kTextArtEditorResourceFiles[] = {{"IK.QVP", "QV.RES", qvpres::kGroups}};
