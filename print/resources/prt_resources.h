// Every resource the print manager IK.PRT asks for, by file: the ids of its own code (below) and the
// module tables of the shared code it runs. IK.RES is current at start-up only, for the kerning table and
// the default style table it keeps; IKM.RES for the rest of the run. See foundation/resources/resource_use.h for how the tables are kept.
#pragma once

#include "document/composition/kerning.h"
#include "document/fonts/scalable_fonts.h"
#include "document/model/document.h"
#include "document/pictures/tiff_reader.h"
#include "foundation/resources/resource_use.h"

namespace prtres {

// Checking the print job file; %s is its path.
inline constexpr ResourceUse kNoJobPath = stringResource(1);
inline constexpr ResourceUse kJobUnreadable = stringResource(2, "s");
inline constexpr ResourceUse kNotAJobFile = stringResource(3, "s");
inline constexpr ResourceUse kJobNotLocked = stringResource(4);
inline constexpr ResourceUse kJobNotPrintable = stringResource(5);
// A record's document or printer driver cannot be read; %s names it.
inline constexpr ResourceUse kDocumentUnreadable = stringResource(101, "s");
inline constexpr ResourceUse kDriverUnreadable = stringResource(102, "s");
// A record's document holds a story longer than conventional memory can take; %s is the KB free there.
inline constexpr ResourceUse kStoryTooLong = stringResource(106, "s");
// A listed page the document does not have; %s is its number.
inline constexpr ResourceUse kPageNotInDocument = stringResource(103, "s");
// A listed page whose records cannot be read; %s is its number.
inline constexpr ResourceUse kPageUnreadable = stringResource(104, "s");
// An output named by a DOS device name; %s is the name.
inline constexpr ResourceUse kOutputIsDevice = stringResource(105, "s");
// A raster driver that cannot print through graphics passes, %s naming it: one without them (a fax
// driver, which prints through the DCX writer only), or one whose pass settings are incomplete.
inline constexpr ResourceUse kDcxOnlyDriver = stringResource(110, "s");
inline constexpr ResourceUse kDriverPassesIncomplete = stringResource(111, "s");
// The second half of the PostScript prolog, sent as it is.
inline constexpr ResourceUse kPostScriptProlog = stringResource(201, nullptr);
// A missing picture: the question (%s its name), its title, and the path dialog whose field is item 2.
inline constexpr ResourceUse kPictureMissing = stringResource(301, "s");
inline constexpr ResourceUse kPictureMissingTitle = stringResource(302);
inline constexpr ResourceUse kPicturePathDialog = dialogResource(351, 2);
inline constexpr ResourceUse kManualFeed = stringResource(303);
// The printer does not respond: the laser printers' dialog (focus on OK, item 4) and the others'.
inline constexpr ResourceUse kLaserNotResponding = dialogResource(501, 4);
inline constexpr ResourceUse kPrinterNotResponding = dialogResource(502, 3);
// A PCL page in graphic mode uses more fonts than the printer holds: the question, focus on OK.
inline constexpr ResourceUse kTooManyFonts = dialogResource(601, 4);
// The fax board.
inline constexpr ResourceUse kFaxFailed = stringResource(701);
inline constexpr ResourceUse kNoFaxSoftware = stringResource(702);

inline constexpr ResourceUse kOwnResources[] = {
    kNoJobPath, kJobUnreadable, kNotAJobFile, kJobNotLocked, kJobNotPrintable,
    kDocumentUnreadable, kDriverUnreadable, kStoryTooLong, kPageNotInDocument, kPageUnreadable, kOutputIsDevice,
    kDcxOnlyDriver, kDriverPassesIncomplete,
    kPostScriptProlog,
    kPictureMissing, kPictureMissingTitle, kPicturePathDialog, kManualFeed,
    kLaserNotResponding, kPrinterNotResponding,
    kTooManyFonts,
    kFaxFailed, kNoFaxSoftware,
};

inline constexpr ResourceGroup kStartUpGroups[] = {kKerningResources, kDocumentResources};
inline constexpr ResourceGroup kRunGroups[] = {kOwnResources, kTiffReaderResources, kFontLayerResources};

}  // namespace prtres

inline constexpr ProgramResourceFile kPrintManagerResourceFiles[] = {
    {"IK.PRT", "IK.RES", prtres::kStartUpGroups},
    {"IK.PRT", "IKM.RES", prtres::kRunGroups},
};
