// Every resource the layout editor IK.LYT asks of IK.RES: the ids of its own code (below) and the module
// tables of the shared code it runs. See foundation/resources/resource_use.h for how the tables are kept.
#pragma once

#include "document/composition/kerning.h"
#include "document/fonts/scalable_fonts.h"
#include "document/model/document.h"
#include "document/pictures/tiff_reader.h"
#include "editor/commands/import/clip_art.h"
#include "editor/commands/import/raster_readers.h"
#include "foundation/resources/resource_use.h"

namespace lytres {

// The save question: Yes (item 3) has the focus.
inline constexpr ResourceUse kSaveChanges = dialogResource(100, 3);
// The disk of the swap file is full; the program ends.
inline constexpr ResourceUse kSwapDiskFull = stringResource(151);
// Start-up: the document of the command line cannot be opened; a program file is missing (%s).
inline constexpr ResourceUse kStartDocumentUnreadable = stringResource(200);
inline constexpr ResourceUse kProgramFileMissing = stringResource(201, "s");
// Start-up memory warnings, with the focus on OK (item 5).
inline constexpr ResourceUse kNoExtraMemory = dialogResource(251, 5);
inline constexpr ResourceUse kLittleMemory = dialogResource(252, 5);
// A command that adds an object to a page that holds 400.
inline constexpr ResourceUse kPageFull = stringResource(1363);

inline constexpr ResourceUse kOwnResources[] = {kSaveChanges,   kSwapDiskFull,  kStartDocumentUnreadable,
                                                kProgramFileMissing, kNoExtraMemory, kLittleMemory, kPageFull};

inline constexpr ResourceGroup kGroups[] = {kOwnResources,        kKerningResources,      kDocumentResources,
                                            kTiffReaderResources, kFontLayerResources,    kRasterReaderResources,
                                            kClipArtResources};

}  // namespace lytres

inline constexpr ProgramResourceFile kLayoutEditorResourceFiles[] = {{"IK.LYT", "IK.RES", lytres::kGroups}};
