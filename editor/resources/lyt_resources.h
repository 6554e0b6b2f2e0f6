// Every resource the layout editor IK.LYT asks of IK.RES: the ids of its own code (below) and the module
// tables of the shared code it runs. See foundation/resources/resource_use.h for how the tables are kept.
#pragma once

#include "document/composition/kerning.h"
#include "document/fonts/scalable_fonts.h"
#include "document/model/document.h"
#include "document/pictures/tiff_reader.h"
#include "editor/commands/import/clip_art.h"
#include "editor/commands/import/file_type.h"
#include "editor/commands/import/object_readers.h"
#include "editor/commands/import/raster_readers.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/resources/resource_use.h"

namespace lytres {

// The save question: Yes (item 3) has the focus.
inline constexpr ResourceUse kSaveChanges = dialogResource(100, 3);
// The disk of the swap file is full; the program ends.
inline constexpr ResourceUse kSwapDiskFull = stringResource(151);
// Start-up: the document of the command line cannot be opened; a program file is missing (%s).
inline constexpr ResourceUse kStartDocumentUnreadable = stringResource(200);
// The second argument of stringResource describes what is filled into the text: "s" stands for one
// string, "d" for one whole number, and without it the text takes nothing. It has to agree both
// with the text in the resource file and with what the calling code passes, so a change to one of
// the three means checking the other two.
inline constexpr ResourceUse kProgramFileMissing = stringResource(201, "s");
// Start-up: a file of the program folder is there but cannot be used (%s).
inline constexpr ResourceUse kProgramFileDamaged = stringResource(202, "s");
// Start-up memory warnings, with the focus on OK (item 5).
inline constexpr ResourceUse kNoExtraMemory = dialogResource(251, 5);
inline constexpr ResourceUse kLittleMemory = dialogResource(252, 5);
// The ruler digits 0 to 9.
inline constexpr ResourceUse kRulerDigits = rawResource(301);
// A command that adds an object to a page that holds 400.
inline constexpr ResourceUse kPageFull = stringResource(1363);

// The shell, the toolbox and the document commands: selections, document file errors, tool prompts,
// File New and New Page.
inline constexpr ResourceUse kSplitFrameDialog = dialogResource(403, 5);
// The ids from 453 to 468 are spread over three tables: 456, 462, 463 and 465 are in
// kShellResources, 457 is in kObjectResources, and the others belong to kObjectCommandResources.
// Look through the whole header before giving out a number in this stretch; 461 is the only one of
// them it does not name.
inline constexpr ResourceUse kNoObjectSelected = stringResource(456);
inline constexpr ResourceUse kFrameInChain = stringResource(462);
inline constexpr ResourceUse kFrameHoldsOtherStory = stringResource(463);
inline constexpr ResourceUse kSeveralSelected = stringResource(465);
// The strings from 651 to 678 are divided too. Most are in kShellResources, but 660, 662, 666, 671
// and 676 belong to kHandoffResources. A number that seems free in this run may therefore be in
// use further down; 675 and 677 are the two this header does not name.
inline constexpr ResourceUse kNoMemoryToRead = stringResource(651);
inline constexpr ResourceUse kSaveLockFailed = stringResource(652);
// Four strings of this group take a text value: 653, 654, 661 and 663. The others are shown as
// they stand, so giving one of them a placeholder in the resource file also means adding the "s"
// here.
inline constexpr ResourceUse kSaveWriteFailed = stringResource(653, "s");
inline constexpr ResourceUse kFileExists = stringResource(654, "s");
inline constexpr ResourceUse kDocumentTooOld = stringResource(655);
inline constexpr ResourceUse kNotADocument = stringResource(656);
inline constexpr ResourceUse kDocumentUnreadable = stringResource(657);
inline constexpr ResourceUse kWorkingCopyFailed = stringResource(658);
// The constants are not sorted by id: 678 stands between 658 and 659, and holds the same place in
// kShellResources. A search by number has to cover the whole list instead of stopping at the first
// larger id.
inline constexpr ResourceUse kDocumentDamaged = stringResource(678);
inline constexpr ResourceUse kPageUnreadable = stringResource(659);
inline constexpr ResourceUse kDocumentDriverMissing = stringResource(661, "s");
inline constexpr ResourceUse kIniDriverMissing = stringResource(663, "s");
inline constexpr ResourceUse kSaving = stringResource(664);
inline constexpr ResourceUse kNewDocumentFailed = stringResource(665);
inline constexpr ResourceUse kNoMoreStories = stringResource(667);
inline constexpr ResourceUse kNoRoomForPicture = stringResource(668);
inline constexpr ResourceUse kNoWorkingFile = stringResource(669);
inline constexpr ResourceUse kNewWorkingCopyFailed = stringResource(670);
inline constexpr ResourceUse kFileAccessDenied = stringResource(672);
inline constexpr ResourceUse kDiskFull = stringResource(673);
inline constexpr ResourceUse kPageWriteFailed = stringResource(674);
inline constexpr ResourceUse kNotAnObstacle = stringResource(951);
inline constexpr ResourceUse kRunAroundObstaclePrompt = stringResource(952);
inline constexpr ResourceUse kNoTextFrame = stringResource(953);
inline constexpr ResourceUse kOvertypeMode = stringResource(954);
inline constexpr ResourceUse kInsertMode = stringResource(955);
// The strings from 1151 to 1165 are mostly in kShellResources. The exceptions are 1159 and 1163,
// which are defined with the fill pattern dialog and listed in kObjectCommandResources, and 1158,
// which this header does not name.
inline constexpr ResourceUse kLinkFirstPrompt = stringResource(1151);
inline constexpr ResourceUse kLinkNextPrompt = stringResource(1152);
inline constexpr ResourceUse kLinkNotAFrame = stringResource(1153);
inline constexpr ResourceUse kUnlinkPrompt = stringResource(1154);
inline constexpr ResourceUse kCropPrompt = stringResource(1155);
inline constexpr ResourceUse kNotABitImage = stringResource(1156);
inline constexpr ResourceUse kAlignPrompt = stringResource(1157);
inline constexpr ResourceUse kRunAroundPrompt = stringResource(1160);
inline constexpr ResourceUse kTextToolPrompt = stringResource(1161);
inline constexpr ResourceUse kLineStylePrompt = stringResource(1162);
inline constexpr ResourceUse kPictureFileNotEditable = stringResource(1164);
inline constexpr ResourceUse kTextArtNoMemory = stringResource(1165);
// The focus number refers to an item of this one dialog, so the three dialogs here carry different
// ones: 17, 15 and 14. When items are added to or removed from a dialog in the resource file, its
// number here has to be checked, or the focus may start on another item.
inline constexpr ResourceUse kNewDocumentDialog = dialogResource(1201, 17);
inline constexpr ResourceUse kNewPageDialog = dialogResource(1202, 15);
inline constexpr ResourceUse kCustomPageDialog = dialogResource(1203, 14);
inline constexpr ResourceUse kOutOfRange = stringResource(1251);
inline constexpr ResourceUse kLayoutSample = stringResource(1252);
inline constexpr ResourceUse kPageTooLarge = stringResource(1253);
inline constexpr ResourceUse kLandscapeTooHigh = stringResource(1254);
// Listed in kShellResources, although the dialogs 1402 and 1404 for searching and matching are in
// kTextCommandResources. A change to the search command's resources touches both tables.
inline constexpr ResourceUse kNoFrameToSearch = stringResource(1451);
inline constexpr ResourceUse kFrameFull = stringResource(1801);
inline constexpr ResourceUse kLineLost = stringResource(1802);
inline constexpr ResourceUse kNoTextReachesFrame = dialogResource(1851, 5);
// Repeats the constants from kSplitFrameDialog down to kNoTextReachesFrame in the order of their
// definitions, so the two lists can be compared side by side. A constant left out still compiles
// and can still be used by code, but it does not reach kGroups through this table.
inline constexpr ResourceUse kShellResources[] = {
    kSplitFrameDialog, kNoObjectSelected, kFrameInChain, kFrameHoldsOtherStory, kSeveralSelected,
    kNoMemoryToRead, kSaveLockFailed, kSaveWriteFailed, kFileExists,
    kDocumentTooOld, kNotADocument, kDocumentUnreadable, kWorkingCopyFailed, kDocumentDamaged,
    kPageUnreadable, kDocumentDriverMissing, kIniDriverMissing, kSaving,
    kNewDocumentFailed, kNoMoreStories, kNoRoomForPicture, kNoWorkingFile, kNewWorkingCopyFailed, kFileAccessDenied,
    kDiskFull, kPageWriteFailed, kNotAnObstacle, kRunAroundObstaclePrompt, kNoTextFrame, kOvertypeMode, kInsertMode,
    kLinkFirstPrompt, kLinkNextPrompt, kLinkNotAFrame, kUnlinkPrompt,
    kCropPrompt, kNotABitImage, kAlignPrompt, kRunAroundPrompt,
    kTextToolPrompt, kLineStylePrompt, kPictureFileNotEditable, kTextArtNoMemory,
    kNewDocumentDialog, kNewPageDialog, kCustomPageDialog, kOutOfRange,
    kLayoutSample, kPageTooLarge, kLandscapeTooHigh, kNoFrameToSearch,
    kFrameFull, kLineLost, kNoTextReachesFrame,
};

// Print and the hand-offs.
inline constexpr ResourceUse kPrintDialog = dialogResource(501, 22);
inline constexpr ResourceUse kFaxDialog = dialogResource(502, 3);
inline constexpr ResourceUse kBadPageList = stringResource(551);
inline constexpr ResourceUse kPrintProgramMissing = stringResource(552);
inline constexpr ResourceUse kPrintingFailed = stringResource(553);
inline constexpr ResourceUse kTextArtMissing = stringResource(554);
inline constexpr ResourceUse kTextArtFailed = stringResource(555);
inline constexpr ResourceUse kHandoffWriteFailed = stringResource(671);
inline constexpr ResourceUse kTextArtImageMissing = stringResource(676);
inline constexpr ResourceUse kUnknownPicture = stringResource(662);
// The import dialogs 600, 601 and 603 are kept with printing and the other hand-offs, so
// kHandoffResources is the table to extend for a further one. This header does not name 602.
inline constexpr ResourceUse kTextFormatDialog = dialogResource(600, 4);
inline constexpr ResourceUse kImportPlacementDialog = dialogResource(601, 4);
inline constexpr ResourceUse kTextTooLargeDialog = dialogResource(603, 5);
inline constexpr ResourceUse kDocumentNotText = stringResource(660);
inline constexpr ResourceUse kReplaceChained = stringResource(666);
inline constexpr ResourceUse kChoosePrinterDialog = dialogResource(500, 2);  // OK
inline constexpr ResourceUse kNoPrinterDrivers = stringResource(2301);
// Follows the order of the definitions above, not that of the ids, which run from 500 to 2301
// here. It has to stand below them, because a constant must be defined before the table can take
// its value.
inline constexpr ResourceUse kHandoffResources[] = {
    kPrintDialog, kFaxDialog, kBadPageList, kPrintProgramMissing, kPrintingFailed, kTextArtMissing, kTextArtFailed,
    kHandoffWriteFailed,
    kTextArtImageMissing, kUnknownPicture, kTextFormatDialog, kImportPlacementDialog, kTextTooLargeDialog,
    kDocumentNotText, kReplaceChained, kChoosePrinterDialog, kNoPrinterDrivers,
};

// Objects on the page: Reverse Colors of a picture without a bitmap, the creation prompt, Undo with nothing
// to undo, the deletion warnings.
inline constexpr ResourceUse kCannotReverse = stringResource(457);
inline constexpr ResourceUse kCreationPrompt = stringResource(1701);
// The cropping texts lie in two tables: kCropPrompt, 1155, is in kShellResources, while 1702 to
// 1704 are in kObjectResources. Someone rewording the crop command's messages has to look in both
// places.
inline constexpr ResourceUse kCropStart = stringResource(1702);
inline constexpr ResourceUse kCropBand = stringResource(1703);
inline constexpr ResourceUse kCannotCrop = stringResource(1704);
inline constexpr ResourceUse kImportRectanglePrompt = stringResource(1705);
inline constexpr ResourceUse kImportDropped = stringResource(1706);
// The strings 2101 to 2105 go with the dialogs 2151 and 2152 below. Strings and dialogs are
// declared by different functions, so turning a message into a dialog means changing the call and
// giving a focus item, not just the number. This header does not name 2104.
inline constexpr ResourceUse kNoRoomForCopies = stringResource(2101);
inline constexpr ResourceUse kClipboardEmpty = stringResource(2102);
inline constexpr ResourceUse kInvalidCopies = stringResource(2103);
inline constexpr ResourceUse kStoryLimit = stringResource(2105);
inline constexpr ResourceUse kFewerCopiesDialog = dialogResource(2151, 5);
inline constexpr ResourceUse kClipboardDialog = dialogResource(2152, 3);
inline constexpr ResourceUse kNothingToUndo = stringResource(2201);
// The four dialogs from 2601 to 2604 start on different items, 11, 7, 10 and 11, so a focus number
// cannot be copied from one to the next.
inline constexpr ResourceUse kDuplicateManyDialog = dialogResource(2601, 11);
inline constexpr ResourceUse kRowDialog = dialogResource(2602, 7);
inline constexpr ResourceUse kGridDialog = dialogResource(2603, 10);
inline constexpr ResourceUse kStepDialog = dialogResource(2604, 11);
inline constexpr ResourceUse kDeleteOnlyFrame = stringResource(3001);
inline constexpr ResourceUse kDeleteFrames = stringResource(3051);
// Holds the twenty constants defined since kCannotReverse. The number of elements comes from the
// list itself, so adding an entry needs no count to be changed elsewhere in this header.
inline constexpr ResourceUse kObjectResources[] = {
    kCannotReverse,     kCreationPrompt,  kCropStart, kCropBand,  kCannotCrop,      kImportRectanglePrompt,
    kImportDropped,     kNoRoomForCopies,
    kClipboardEmpty,    kInvalidCopies,   kStoryLimit, kFewerCopiesDialog, kClipboardDialog, kNothingToUndo,
    kDuplicateManyDialog, kRowDialog,     kGridDialog, kStepDialog, kDeleteOnlyFrame, kDeleteFrames,
};

// The object commands: Scale Object's percentage (focus on the field, item 3) and its refusals; Line
// Style (focus on OK, item 14); Fill Pattern (focus on OK, item 6), its prompt and refusal.
inline constexpr ResourceUse kScaleDialog = dialogResource(402, 3);
inline constexpr ResourceUse kScaleRefused = stringResource(458);
inline constexpr ResourceUse kCannotScaleLine = stringResource(459);
// Object Specifications (focus on the left edge, item 20): numbers out of range; a sloped line.
inline constexpr ResourceUse kObjectSpecsDialog = dialogResource(401, 20);
inline constexpr ResourceUse kObjectSpecsRefused = stringResource(460);
inline constexpr ResourceUse kSlopedLineSpecs = stringResource(468);
inline constexpr ResourceUse kLineStyleDialog = dialogResource(1101, 14);
inline constexpr ResourceUse kFillPatternDialog = dialogResource(1102, 6);
inline constexpr ResourceUse kFillPatternPrompt = stringResource(1159);
inline constexpr ResourceUse kLineCannotBeFilled = stringResource(1163);
// Flip (focus on OK, item 9) and Rotate (focus on OK, item 11), their refusals.
inline constexpr ResourceUse kFlipDialog = dialogResource(405, 9);
// The dialogs 401 to 406 are shared between two tables: 403 is kSplitFrameDialog in
// kShellResources, the others named here are in kObjectCommandResources, and 404 is not named in
// this header.
inline constexpr ResourceUse kRotateDialog = dialogResource(406, 11);
inline constexpr ResourceUse kOnlyPicturesFlip = stringResource(453);
inline constexpr ResourceUse kNothingToTurn = stringResource(454);
inline constexpr ResourceUse kTooWideToTurn = stringResource(455);
inline constexpr ResourceUse kTurnedOrFlipped = stringResource(467);
// Match Size: a line against a box or a size that does not fit; an object that cannot be moved.
inline constexpr ResourceUse kCannotMatchSize = stringResource(464);
inline constexpr ResourceUse kObjectFixed = stringResource(466);
// Align: the arrangements (focus on OK, item 18); the reference itself; off the page.
inline constexpr ResourceUse kAlignDialog = dialogResource(1001, 18);
inline constexpr ResourceUse kAlignWithItself = stringResource(1051);
inline constexpr ResourceUse kAlignedOffPage = stringResource(1052);
// The order differs from the definitions: the three entries of Object Specifications come last,
// although they are defined right after those for scaling. To see whether the table is complete,
// look up the names one by one instead of reading the two lists in parallel.
inline constexpr ResourceUse kObjectCommandResources[] = {
    kScaleDialog,       kScaleRefused, kCannotScaleLine, kLineStyleDialog, kFillPatternDialog, kFillPatternPrompt,
    kLineCannotBeFilled, kFlipDialog,  kRotateDialog,    kOnlyPicturesFlip, kNothingToTurn,    kTooWideToTurn,
    kTurnedOrFlipped,   kCannotMatchSize, kObjectFixed, kAlignDialog, kAlignWithItself, kAlignedOffPage,
    kObjectSpecsDialog, kObjectSpecsRefused, kSlopedLineSpecs,
};

// The Text menu's type, spacing, paragraph, style, tab and search commands.
inline constexpr ResourceUse kChooseFontDialog = dialogResource(701, 16);
inline constexpr ResourceUse kTooManyFonts = stringResource(2401);
// The only text of this group with a value to fill in, a whole number. The calling code has to
// pass an integer, not a text already formatted from one.
inline constexpr ResourceUse kTextTooLarge = stringResource(2402, "d");
inline constexpr ResourceUse kPageNumberTooWide = stringResource(2403);
inline constexpr ResourceUse kFrameTooSmall = stringResource(2404);
// Gives no focus item, as do 1502, 1601 and 1602 below, so these four dialogs get what
// dialogResource provides when the second argument is left out. The other dialogs in this header
// name their item.
inline constexpr ResourceUse kChooseStyleDialog = dialogResource(702);
inline constexpr ResourceUse kNoStyleTarget = stringResource(751);
inline constexpr ResourceUse kCreateStyleDialog = dialogResource(1501, 3);
inline constexpr ResourceUse kDeleteStyleDialog = dialogResource(1502);
inline constexpr ResourceUse kEmptyStyleName = stringResource(1552);
inline constexpr ResourceUse kNoStyleToRemove = stringResource(1553);
inline constexpr ResourceUse kLastStyle = stringResource(1554);
inline constexpr ResourceUse kCharSpacingDialog = dialogResource(703, 6);
inline constexpr ResourceUse kLineSpacingDialog = dialogResource(704, 7);
inline constexpr ResourceUse kScopeDialog = dialogResource(705, 6);
inline constexpr ResourceUse kParaSpacingDialog = dialogResource(706, 7);
inline constexpr ResourceUse kJustifyDialog = dialogResource(901, 13);
inline constexpr ResourceUse kKerningDialog = dialogResource(902, 6);
inline constexpr ResourceUse kMarginsDialog = dialogResource(903, 14);
inline constexpr ResourceUse kHyphenationDialog = dialogResource(904, 3);
inline constexpr ResourceUse kTabRulerDialog = dialogResource(1601);
// A resource of its own and not a variant of 1601, so a change to the layout of one in the
// resource file leaves the other as it was. Both need their entry in the table.
inline constexpr ResourceUse kTabRulerDialogMode6 = dialogResource(1602);
inline constexpr ResourceUse kSearchDialog = dialogResource(1402, 4);
inline constexpr ResourceUse kMatchDialog = dialogResource(1404, 4);
// Begins with the spacing dialogs and ends with the font and style entries, while the definitions
// run the other way round. The same 24 constants stand in both places, so a new command needs a
// definition above and an entry here.
inline constexpr ResourceUse kTextCommandResources[] = {
    kCharSpacingDialog, kLineSpacingDialog, kScopeDialog, kParaSpacingDialog, kJustifyDialog, kKerningDialog,
    kMarginsDialog, kHyphenationDialog, kSearchDialog, kMatchDialog, kTabRulerDialog, kTabRulerDialogMode6,
    kChooseFontDialog, kTooManyFonts, kTextTooLarge, kPageNumberTooWide, kFrameTooSmall, kChooseStyleDialog, kNoStyleTarget, kCreateStyleDialog, kDeleteStyleDialog, kEmptyStyleName, kNoStyleToRemove, kLastStyle,
};

// The page commands: Headers and Footers, Insert Header or Footer, Delete Page, Go to Page, Show Page's
// strips (one page, two pages), and their refusals; 1362 gets the displayed page number.
inline constexpr ResourceUse kHeadersFootersDialog = dialogResource(1301, 11);
inline constexpr ResourceUse kInsertHeaderFooterDialog = dialogResource(1302, 5);
inline constexpr ResourceUse kDeletePageDialog = dialogResource(1310, 6);
inline constexpr ResourceUse kGoToPageDialog = dialogResource(1311, 4);
inline constexpr ResourceUse kOnePageStrip = dialogResource(1312, 4);
inline constexpr ResourceUse kTwoPageStrip = dialogResource(1313, 4);
// The strings 1361 and 1362 are in kPageResources, but the next number, 1363, is already taken by
// kPageFull near the top of the namespace, which is listed in kOwnResources.
inline constexpr ResourceUse kOnlyOnePage = stringResource(1361);
inline constexpr ResourceUse kDeletePageQuestion = stringResource(1362, "d");
inline constexpr ResourceUse kPageResources[] = {
    kHeadersFootersDialog, kInsertHeaderFooterDialog, kDeletePageDialog, kGoToPageDialog,
    kOnePageStrip, kTwoPageStrip, kOnlyOnePage, kDeletePageQuestion,
};

// Preferences: Colors, Set Grids, Units, Display Settings and their messages.
inline constexpr ResourceUse kColorsDialog = dialogResource(801, 8);
inline constexpr ResourceUse kGridsDialog = dialogResource(802, 4);
inline constexpr ResourceUse kUnitsDialog = dialogResource(803, 5);
inline constexpr ResourceUse kDisplaySettingsDialog = dialogResource(804, 8);
inline constexpr ResourceUse kColorsNeedColourDisplay = stringResource(851);
inline constexpr ResourceUse kIniNotSaved = stringResource(852);
inline constexpr ResourceUse kGridOutOfRange = stringResource(853);
// Closes the preference group: four dialogs, 801 to 804, and three strings, 851 to 853. A message
// for a new preference belongs both in the definitions above and in this list.
inline constexpr ResourceUse kPreferenceResources[] = {
    kColorsDialog, kGridsDialog, kUnitsDialog, kDisplaySettingsDialog,
    kColorsNeedColourDisplay, kIniNotSaved, kGridOutOfRange,
};

// Collects the constants from the top of the namespace, down to kPageFull. Dialogs, strings and
// the raw ruler digits can share one table because the three functions that declare them give the
// same type, ResourceUse.
inline constexpr ResourceUse kOwnResources[] = {
    kSaveChanges, kSwapDiskFull, kStartDocumentUnreadable, kProgramFileMissing, kProgramFileDamaged, kNoExtraMemory, kLittleMemory,
    kPageFull, kRulerDigits,
};

// Joins the eight tables defined above with those that the modules declare in the headers included
// at the top. A new table has no effect on the program's list until it is named here, and a shared
// module that brings its own table needs both its header and its entry. When the editor stops
// using a module, the two go together.
inline constexpr ResourceGroup kGroups[] = {
    kOwnResources,        kShellResources,     kObjectResources,       kObjectCommandResources,       kTextCommandResources,
    kPageResources,       kPreferenceResources, kKerningResources,     kDocumentResources,  kTiffReaderResources,
    kFontLayerResources,  kRasterReaderResources, kClipArtResources,   kFileTypeResources, kHandoffResources,
    kFileSelectorResources,
    kGifReaderResources,
};

}  // namespace lytres

// Ties the program file to its resource file and to the groups it draws from it. It stands outside
// the namespace, so other code names it without lytres, while the tables need the prefix. As it is
// an array, a further resource file would become another row with its own groups.
inline constexpr ProgramResourceFile kLayoutEditorResourceFiles[] = {{"IK.LYT", "IK.RES", lytres::kGroups}};
