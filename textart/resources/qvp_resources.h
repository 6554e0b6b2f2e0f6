// Every resource the text-art editor IK.QVP asks of QV.RES: the ids of its own code (below) and the module
// tables of the engine and the shared code it runs. See foundation/resources/resource_use.h for how the
// tables are kept.
#pragma once

#include "document/fonts/scalable_fonts.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/resources/resource_use.h"
#include "textart/attributes/attribute_resources.h"
#include "textart/edit/edit_resources.h"
#include "textart/iki/iki_file.h"
#include "textart/layout/layout_hooks.h"
#include "textart/math/fixed_point.h"

namespace qvpres {

// The save question: Yes (item 3) has the focus.
inline constexpr ResourceUse kSaveChanges = dialogResource(1901, 3);
inline constexpr ResourceUse kNoSelection = stringResource(1501);
inline constexpr ResourceUse kClipboardEmpty = stringResource(1602);
inline constexpr ResourceUse kTooManyObjects = stringResource(1702);
inline constexpr ResourceUse kNoMemoryToDuplicate = stringResource(1703);
inline constexpr ResourceUse kImageNotRead = stringResource(2201);
inline constexpr ResourceUse kNotAnImage = stringResource(2202);
inline constexpr ResourceUse kImageNotSaved = stringResource(2203);
inline constexpr ResourceUse kSizeLimitQuestion = stringResource(2204, "d");
inline constexpr ResourceUse kNothingToSave = stringResource(2205);
inline constexpr ResourceUse kAlignWithItself = stringResource(2751);
inline constexpr ResourceUse kAlignLeavesPage = stringResource(2752);
inline constexpr ResourceUse kToolPrompt = stringResource(2901);
inline constexpr ResourceUse kNothingToUndo = stringResource(3001);
inline constexpr ResourceUse kReplaceQuestion = stringResource(3104, "s");

inline constexpr ResourceUse kOwnResources[] = {
    kSaveChanges,  kNoSelection,    kClipboardEmpty,    kTooManyObjects, kNoMemoryToDuplicate,
    kImageNotRead, kNotAnImage,     kImageNotSaved,     kSizeLimitQuestion, kNothingToSave,
    kAlignWithItself, kAlignLeavesPage, kToolPrompt, kNothingToUndo, kReplaceQuestion};

inline constexpr ResourceGroup kGroups[] = {kOwnResources, kEditResources, attrres::kAttributeResources,
                                            kShapeTableResources, kIkiFileResources, kLayoutResources,
                                            kFontLayerResources, kFileSelectorResources};

}  // namespace qvpres

inline constexpr ProgramResourceFile kTextArtEditorResourceFiles[] = {{"IK.QVP", "QV.RES", qvpres::kGroups}};
