// The menu tables, the root handlers and page stepping.
#include "editor/shell/menus.h"

#include <cstdio>

#include "document/file/working_copy.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/objects/flip_rotate.h"
#include "editor/commands/objects/object_details.h"
#include "editor/commands/objects/pixel_editor.h"
#include "editor/commands/objects/scale_object.h"
#include "editor/commands/document/document_commands.h"
#include "editor/commands/document/new_document.h"
#include "editor/commands/document/save_picture.h"
#include "editor/commands/duplicate/duplicate_many.h"
#include "editor/commands/duplicate/show_clipboard.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/commands/paragraph/paragraph_dialogs.h"
#include "editor/commands/search/search_replace.h"
#include "editor/commands/styles/style_commands.h"
#include "editor/commands/tabs/tab_ruler.h"
#include "editor/commands/type/font_dialog.h"
#include "editor/commands/type/spacing_dialogs.h"
#include "editor/commands/pages/headers_footers.h"
#include "editor/commands/pages/page_commands.h"
#include "editor/commands/preferences/preferences.h"
#include "editor/commands/import_command/import_command.h"
#include "editor/commands/print/handoff.h"
#include "editor/commands/printer_setup/choose_printer.h"
#include "editor/objects/page_objects_view.h"
#include "editor/shell/editor_shell.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/commands/split/split_frame.h"
#include "editor/shell/screen_frame.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/critical/critical_error.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/help/help_viewer.h"
#include "foundation/input/cursors.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "foundation/video/video_binding.h"

namespace {

// The program-disk bracket: a command module needs the program disk while it runs; the file commands
// that work with data disks release it during the command instead.
template <int (*command)()>
int withProgramDisk() {
  // The command is a template argument, so withProgramDisk<runKerningDialog> is itself a function
  // without parameters and can stand in a handler table. The result is kept until the disk is
  // released and then handed on unchanged.
  requireProgramDisk();
  const int result = command();
  releaseProgramDisk();
  return result;
}

// The mirror image of withProgramDisk: it ends by requiring the program disk again, so it suits
// commands that are started while that disk is held.
template <int (*command)()>
int withDataDisk() {
  releaseProgramDisk();
  const int result = command();
  requireProgramDisk();
  return result;
}

// Search/Replace moves the cursor to its matches: a text selection ends first.
int searchReplaceCommand() {
  endTextSelection();
  // The bracket is applied here, so the Edit table lists this function without a wrapper; wrapping
  // it there as well would require the disk twice.
  return withProgramDisk<runSearchReplaceDialog>();
}

// File menu.
int newCommand() {
  // 27 is the result of a box left with Esc, so nothing is created and the present document stays.
  // The cancel is reported as a plain 0 here, while the two open commands pass 27 on.
  if (askSaveIfModified() == 27) return 0;
  // Mode 1 goes with a new document; newPageCommand calls the same dialog with 2 to add a page.
  return runNewPageDialog(1);
}

int openCommand() {
  // The question comes before the file dialog, while the changed document is still the current
  // one.
  const int answer = askSaveIfModified();
  if (answer == 27) return 27;
  // The ? stands for one character, so templates are matched here too; openTemplateCommand narrows
  // the list to *.IKT.
  return runOpenDocumentDialog("*.IK?");
}

int openTemplateCommand() {
  const int answer = askSaveIfModified();
  if (answer == 27) return 27;
  return runOpenDocumentDialog("*.IKT");
}

// These three bring their own release and require, so the File table holds them without a wrapper.
int saveCommand() { return withDataDisk<saveCurrentDocument>(); }
int saveAsCommand() { return withDataDisk<runSaveAsDialog>(); }
int closeCommand() { return withDataDisk<closeCurrentDocument>(); }

// Returns 0 whether the dialog ran into a missing selection or not at all; only with an object
// selected does the dialog's own result go back.
int splitFrameCommand() {
  if (editorState().selectedObject == 0) {
    reportNoSelection();
    return 0;
  }
  // Row 4 on a 25-row screen, row 7 when there are more text rows.
  return runSplitFrameDialog(adjustDialogRow(4));
}

// Gives the menu the int result that a handler returns; any outcome of scaleObjectCommand itself
// is not passed on.
int scaleObject() {
  scaleObjectCommand();
  return 0;
}

// objectSpecsCommand is reached only with an object selected; otherwise a message is shown. Both
// ways return 0, so the caller cannot tell them apart.
int objectSpecs() {
  if (editorState().selectedObject == 0) {
    reportNoSelection();
    return 0;
  }
  objectSpecsCommand();
  return 0;
}

// Help menu.
template <int topic>
int helpTopic() {
  // The topic is fixed at compile time because a menu handler takes no arguments: each topic
  // number yields its own function. The clip is reset before the help is shown, so that a clipping
  // area left by earlier drawing does not cut it off.
  requireProgramDisk();
  videoResetClip();
  showHelp(topic);
  releaseProgramDisk();
  return 0;
}

// The tables: row of each item (a row no item uses is a separator), hot letters, texts, help lines,
// handlers.
constexpr std::uint16_t kFileRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13};
// The key names are typed into the labels and padded with spaces; they do not define the shortcut.
// A changed key must be edited both here and in kShortcuts. kFileRows skips 9 and 12, which puts
// the separators after Save As Picture and after Print.
constexpr const char* kFileTexts[] = {"New...", "Open...", "Open Template...", "Import Text...", "Import Picture...",
                                      "Close", "Save              F10", "Save As...", "Save As Picture...",
                                      "Choose Printer...", "Print...", "Exit"};
constexpr const char* kFileHelp[] = {
    "Creates new Inkstead document.", "Opens an Inkstead document.", "Opens an Inkstead Template from disk.",
    "Imports a text/word processing file.", "Imports a graphic file/picture.",
    "Closes an Inkstead document without saving to disk.", "Save the Inkstead document to disk.",
    "Save the Inkstead document to disk with a new name.", "Save the selected object as a graphic picture.",
    "Specifies printer and print quality.", "Prints the active Inkstead document.",
    "Exits Inkstead and returns to DOS."};
// Disk handling is chosen per entry. The imports and Save As Picture release the program disk
// while they run, the two printer items hold it, and Close, Save and Save As have the bracket
// inside their own functions.
constexpr MenuHandler kFileHandlers[] = {newCommand,      openCommand,     openTemplateCommand, withDataDisk<runImportTextDialog>,
                                         withDataDisk<importPictureCommand>, closeCommand,    saveCommand,         saveAsCommand,
                                         withDataDisk<saveAsPictureCommand>, withProgramDisk<choosePrinterCommand>,
                                         withProgramDisk<printCommand>, exitCommand};

// Row 8 is left out, so Clear Clipboard, the ninth item, stands on row 9 below a separator. Item
// numbers count the entries of this array, not the rows.
constexpr std::uint16_t kEditRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
constexpr const char* kEditTexts[] = {"Undo Move", "Cut", "Copy", "Paste", "Duplicate", "Duplicate Many...",
                                      "Select Entire Story", "Search/Replace      F7", "Clear Clipboard",
                                      "Show Clipboard"};
constexpr const char* kEditHelp[] = {"Reverse the last drawing action.", "Moves selection to the clipboard.",
                                     "Copies selection to the clipboard.",
                                     "Copies the contents of the clipboard to selection.", "Duplicate the selection.",
                                     "Duplicate the selection many times.", "Select text of an entire story.",
                                     "Search and Replace Text in a story.", "Removes contents from the clipboard.",
                                     "Display the contents of the clipboard."};
constexpr MenuHandler kEditHandlers[] = {undoCommand,        cutCommand,      copyCommand,     pasteCommand,
                                         duplicateSelection, runDuplicateManyDialog, selectEntireStoryCommand,
                                         searchReplaceCommand, clearClipboardCommand, runShowClipboardDialog};

// Rows 4 and 9 are the separators. They divide the font and style items from the paragraph and
// frame items, and those from the spacing items.
constexpr std::uint16_t kTextRows[] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13};
constexpr const char* kTextTexts[] = {"Choose Font...",   "Choose Style...",  "Create Style...",
                                      "Delete Style...",  "Justify Text...",  "Set Tabs...",
                                      "Hyphenation...",   "Text Frame Margins...", "Kerning...",
                                      "Character Spacing...", "Line Spacing...", "Paragraph Spacing..."};
constexpr const char* kTextHelp[] = {"Select font style, size, and attributes.", "Select a style to apply to text.",
                                     "Create a new style for this document.", "Remove a style from this document.",
                                     "Justify the selected text.", "Sets and removes tab stops in selected text frame.",
                                     "Control hyphenation parameters.", "Set text frame margins.",
                                     "Control kerning of characters for text frame.",
                                     "Control spacing between characters.", "Control spacing between lines of text.",
                                     "Control spacing between paragraphs."};
// The whole Text menu runs in the program disk bracket, so an entry added here will normally want
// withProgramDisk too.
constexpr MenuHandler kTextHandlers[] = {withProgramDisk<chooseFontCommand>, withProgramDisk<runChooseStyleDialog>,
                                         withProgramDisk<runCreateStyleDialog>, withProgramDisk<runDeleteStyleDialog>,       withProgramDisk<runJustifyDialog>,      withProgramDisk<setTabsCommand>,
                                         withProgramDisk<runHyphenationDialog>,  withProgramDisk<runFrameMarginsDialog>,
                                         withProgramDisk<runKerningDialog>,
                                         withProgramDisk<runCharSpacingDialog>, withProgramDisk<runLineSpacingDialog>,
                                         withProgramDisk<runParaSpacingDialog>};

// buildMenus marks item 2 of this menu and kShortcuts points at items 7 to 9. Inserting an item
// before them means changing those numbers as well.
constexpr std::uint16_t kPageRows[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 11, 12};
constexpr const char* kPageTexts[] = {"Zoom In",       "Actual Size",   "Zoom Out",
                                      "Show Page",     "New Page...",   "Delete Page...",
                                      "Previous Page         F3", "Next Page             F4",
                                      "Go to Page...         F5", "Headers and Footers...", "Insert Header or Footer"};
constexpr const char* kPageHelp[] = {"Work in enlarged mode.", "Work in normal mode.", "Work in condensed mode.",
                                     "Display entire page on the screen.", "Create a new page in the document.",
                                     "Remove the entire page and its contents from the document.",
                                     "Selects previous page.", "Selects next page.", "Selects specified page.",
                                     "Define Headers and Footers to be used in document.",
                                     "Insert a Header or Footer in the page."};
constexpr MenuHandler kPageHandlers[] = {zoomInCommand,       actualSizeCommand,   zoomOutCommand,  showPageCommand,
                                         newPageCommand,      runDeletePageDialog, previousPageCommand,
                                         nextPageCommand,     runGoToPageDialog,   runHeadersFootersDialog,
                                         runInsertHeaderFooterDialog};

// Scale Object is item 11 for kShortcuts although it stands on row 12, because rows 4 and 9 are
// separators.
constexpr std::uint16_t kObjectsRows[] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13};
constexpr const char* kObjectsTexts[] = {"Bring to Front     CTRL+F", "Send to Back       CTRL+E", "Shuffle Up",
                                         "Shuffle Down", "Reverse Colors", "Edit Bit Image", "Crop Image",
                                         "Split Text Frame...", "Rotate Object...", "Flip Object...",
                                         "Scale Object...    F9", "Object Specs..."};
constexpr const char* kObjectsHelp[] = {"Bring selection to the front.", "Send selection to the back.",
                                        "Shuffle object up a level.", "Shuffle object down a level.",
                                        "Reverse the colors of an object.", "Edit a bit image.", "Crop a graphic image.",
                                        "Split a text frame to make room for a picture.",
                                        "Rotate the object 90, 180, or 270 degrees.",
                                        "Flip the object Right to Left, Top to Bottom.", "Reduces or enlarges an object.",
                                        "Control object size, alignment."};
// splitFrameCommand, scaleObject and objectSpecs are the functions above that put a check or a
// fixed result around the real command; the other entries are called directly.
constexpr MenuHandler kObjectsHandlers[] = {bringToFront,       sendToBack,      shuffleUp,       shuffleDown,
                                            reverseColorsCommand, editBitImageCommand, cropImageCommand, splitFrameCommand,
                                            rotateObjectCommand, flipObjectCommand, scaleObject,  objectSpecs};

// The first three items are switches with check marks. The update functions below address them as
// items 1, 2 and 3, so their order must not change without those functions.
constexpr std::uint16_t kOptionsRows[] = {0, 1, 2, 4, 5, 6, 7};
constexpr const char* kOptionsTexts[] = {"Rulers", "Toolbox", "Snap to Grids", "Set Grids...", "Units...",
                                         "Display Settings...", "Colors..."};
constexpr const char* kOptionsHelp[] = {"Hide or display rulers.", "Hide or display Toolbox.",
                                        "Activate or Disable magnetic grids.", "Set grid size, grid display.",
                                        "Choose preferences for measurements.", "Set speed, memory, and display settings.",
                                        "Set color of menus, rulers, scroll bars."};
constexpr MenuHandler kOptionsHandlers[] = {toggleRulersCommand, toggleToolboxCommand, snapToGridCommand,
                                            runGridsDialog,      runUnitsDialog,       runDisplaySettingsDialog,
                                            runColorsDialog};

constexpr std::uint16_t kHelpRows[] = {0, 1, 2, 3};
constexpr const char* kHelpTexts[] = {"Using Help...", "Help Index...     F1", "Getting Started...", "Guided Tour..."};
constexpr const char* kHelpHelp[] = {"An introduction to the Help capabilities.", "The index of Help Topics",
                                     "How to get started with Inkstead.", "Information about a Guided Tour"};
// The topic numbers do not follow the item order: Help Index opens kHelpTopicList, while Getting
// Started and Guided Tour take topics 1 and 2.
constexpr MenuHandler kHelpHandlers[] = {helpTopic<0>, helpTopic<kHelpTopicList>, helpTopic<1>, helpTopic<2>};

// The index is the MenuNumber minus 1. kTables, kMenuAltCodes and the letters of kMenuHotLetters
// keep the same order.
constexpr const char* kTitles[kMenuCount] = {"File", "Edit", "Text", "Page", "Objects", "Options", "Help"};

// Ties the parallel arrays of one menu together: entry i of rows, hot, texts, help and handlers
// describes item i + 1. Their lengths are not compared by the compiler, so a new item must be
// added to all five and to count.
struct MenuTable {
  // count is the number of items, while height includes the separators: File has 12 items, its
  // last row is 13, so its height is 14.
  int width, height, count;
  const std::uint16_t* rows;
  const char* hot;
  const char* const* texts;
  const char* const* help;
  const MenuHandler* handlers;
};
// Must stay in the order of MenuNumber, since a menu is looked up as kTables[menu - 1].
constexpr MenuTable kTables[kMenuCount] = {
    {24, 14, 12, kFileRows, "NOeTICSAuhPx", kFileTexts, kFileHelp, kFileHandlers},
    {26, 11, 10, kEditRows, "UoPlDMErCS", kEditTexts, kEditHelp, kEditHandlers},
    {24, 14, 12, kTextRows, "FSCDJTeMKhLP", kTextTexts, kTextHelp, kTextHandlers},
    {28, 13, 11, kPageRows, "IAOSNDxPGHe", kPageTexts, kPageHelp, kPageHandlers},
    {28, 14, 12, kObjectsRows, "FBUDCEpTRlSO", kObjectsTexts, kObjectsHelp, kObjectsHandlers},
    {23, 8, 7, kOptionsRows, "RTGiUSC", kOptionsTexts, kOptionsHelp, kOptionsHandlers},
    {24, 4, 4, kHelpRows, "UHST", kHelpTexts, kHelpHelp, kHelpHandlers},
};

// Filled by buildMenus from the constant tables. The menu bar keeps a pointer to gMenuPointers, so
// these records have to live as long as the program.
MenuRecord gMenus[kMenuCount];
// The entries are written out one by one. If kMenuCount grew and this list did not, the remaining
// pointers would be null without a compiler error.
MenuRecord* const gMenuPointers[kMenuCount] = {&gMenus[0], &gMenus[1], &gMenus[2], &gMenus[3],
                                                &gMenus[4], &gMenus[5], &gMenus[6]};
// Kept apart from the constant tables because the marks change at run time. buildMenus does not
// clear them, so marks set earlier survive a rebuild.
std::uint8_t gMarks[kMenuCount][kMaxMenuItems] = {};

struct Shortcut {
  // Function keys have their code in the high byte and a zero low byte (F10 is 0x4400), while
  // control keys are plain character codes (Ctrl+F is 0x06). The whole value is compared, so the
  // two kinds cannot be confused.
  int code;
  // Both count from 1, unlike the array indexes they lead to.
  int menu, item;
};
constexpr Shortcut kShortcuts[] = {
    {0x4400, kFileMenu, 7},    // F10 Save
    {0x5600, kFileMenu, 4},    // Shift+F3 Import Text
    {0x5700, kFileMenu, 5},    // Shift+F4 Import Picture
    {0x5800, kFileMenu, 11},   // Shift+F5 Print
    {0x4100, kEditMenu, 8},    // F7 Search/Replace
    {0x5B00, kTextMenu, 1},    // Shift+F8 Choose Font
    {0x5C00, kTextMenu, 2},    // Shift+F9 Choose Style
    {0x5D00, kTextMenu, 3},    // Shift+F10 Create Style
    {0x3D00, kPageMenu, 7},    // F3 Previous Page
    {0x3E00, kPageMenu, 8},    // F4 Next Page
    {0x3F00, kPageMenu, 9},    // F5 Go to Page
    {0x06, kObjectsMenu, 1},   // Ctrl+F Bring to Front
    {0x05, kObjectsMenu, 2},   // Ctrl+E Send to Back
    {0x4300, kObjectsMenu, 11},  // F9 Scale Object
    {0x3B00, kHelpMenu, 2},    // F1 Help Index
};

}  // namespace

// The Alt codes in menu order, for the letters of kMenuHotLetters: 0x2100 is Alt+F for File, and
// 0x3100 is Alt+N for Options, because Objects already has the O.
const std::uint16_t kMenuAltCodes[kMenuCount] = {0x2100, 0x1200, 0x1400, 0x1900, 0x1800, 0x3100, 0x2300};

// A reference into the shell state, so what buildMenus sets through it is seen by the rest of the
// shell.
MenuBar& menuBar() { return shellState().menuBar; }

// Runs when the screen is first drawn and again when the colours change, so it must bear
// repetition: the records are overwritten in place and the region list is reused.
void buildMenus() {
  for (int m = 0; m < kMenuCount; ++m) {
    const MenuTable& t = kTables[m];
    setMenuRecord(&gMenus[m], t.width, t.height, t.count, t.rows, t.hot, t.texts, t.help, t.handlers, gMarks[m]);
  }
  MenuBar& bar = menuBar();
  bar.menuCount = kMenuCount;
  bar.menus = gMenuPointers;
  // Created once, because a new list on a later call would lose the handle of the earlier one. The
  // second test can therefore only succeed when the creation has just failed.
  if (bar.titleRegions == kNoHandle) bar.titleRegions = createRegionList(kMenuCount);
  if (bar.titleRegions == kNoHandle) fatalOutOfMemory();
  drawMenuBar(kTitles, bar.titleRegions, kMenuCount, kMenuHotLetters);
  setMenuItemMark(kPageMenu, 2, 1);
}

// Menu and item count from 1, and numbers outside the tables are silently ignored. The menu is
// tested first because the item limit is read from kTables[menu - 1].
void setMenuItemMark(int menu, int item, int flag) {
  if (menu < 1 || menu > kMenuCount || item < 1 || item > kTables[menu - 1].count) return;
  // A non-zero flag of whatever value is stored as 1, so callers may pass a raw flag.
  gMarks[menu - 1][item - 1] = flag != 0 ? 1 : 0;
}

void updateToolboxCheck() { setMenuItemMark(kOptionsMenu, 2, editorState().workspace.toolboxShown); }
void updateRulersCheck() { setMenuItemMark(kOptionsMenu, 1, editorState().workspace.rulersShown); }
void updateSnapCheck() {
  setMenuItemMark(kOptionsMenu, 3, (editorState().workspace.gridFlags & kGridSnap) != 0);
}

// Finds the first entry with this code and calls its handler: 0x3D00 gives menu 4, item 7, thus
// kTables[3].handlers[6], which is previousPageCommand.
bool runMenuShortcut(int code) {
  for (const Shortcut& s : kShortcuts) {
    if (s.code != code) continue;
    // The handler's result is dropped and the key counts as used. Exit works only through its
    // result, so an entry for it in kShortcuts would have no effect.
    kTables[s.menu - 1].handlers[s.item - 1]();
    return true;
  }
  return false;
}

// Does nothing but return -1; leaving the editor is up to the code that reads a handler's result.
int exitCommand() { return -1; }

// Leaves the current page and moves currentPage by `step`, without loading anything. On true the
// old objects are freed and the caller must load the new page, as showCurrentPage does; on false
// the old page is still current. The target is not checked here: the callers keep it between 1 and
// pageCount.
bool stepPage(int step) {
  // A whole story stays selected across pages (its frames on the next page are highlighted there).
  const bool wholeStory = isEditingText() && editState().editMode == kModeWholeStory;
  // Whole-story editing goes on across the step, so only the cursor, the marks and the selection
  // of the old page are removed. In other cases text editing ends altogether, before the page's
  // objects are freed.
  if (wholeStory) {
    hideTextCursor();
    hideObjectMarks();
    clearSelection();
  } else {
    endTextEditing();
    deselectAll();
  }
  // An Undo kept from this page must never put its object onto another one.
  clearUndo();
  // An unchanged page is not written. A failed write has to stop the step before freePageObjects,
  // or the edits held in memory would be lost; the selection and the Undo are gone by then all the
  // same.
  if (isPageModified() && writeCurrentPage() != 0) {
    showErrorMessage(lytres::kPageWriteFailed);
    return false;
  }
  freePageObjects();
  documentState().currentPage = static_cast<std::int16_t>(documentState().currentPage + step);
  // After an ordinary step the text tool gives way to the pointer. A whole story keeps its tool,
  // because its editing continues on the next page.
  if (getToolMode() == kToolText && !wholeStory) restorePointerTool();
  return true;
}

// Expects currentPage to be set already. The highlight follows redrawPageView, which would
// otherwise draw over it.
void showCurrentPage() {
  scrollToPageTop();
  reloadCurrentPage();
  redrawPageView();
  redrawStoryHighlight();
  drawPageIndicator();
}

int previousPageCommand() {
  // Pages count from 1, so page 1 has no predecessor: there is a beep, and neither the page nor
  // the selection is touched.
  if (documentState().currentPage <= 1) {
    beep();
    return 0;
  }
  // After a failed step nothing is reloaded, because the old page is still in memory.
  if (stepPage(-1)) showCurrentPage();
  return 0;
}

int nextPageCommand() {
  // The last page is pageCount itself: on page 5 of 5 this beeps, on page 4 of 5 it goes on to 5.
  if (documentState().currentPage >= documentState().pageCount) {
    beep();
    return 0;
  }
  if (stepPage(1)) showCurrentPage();
  return 0;
}

int newPageCommand() {
  // The page is stored before the dialog runs, so adding a page cannot lose its changes. It stays
  // stored even if the command then stops at the page limit or with Esc.
  if (isPageModified() && writeCurrentPage() != 0) {
    showErrorMessage(lytres::kPageWriteFailed);
    return 0;
  }
  // Tested before the editing state is touched, so a full document keeps its selection and text
  // cursor.
  if (documentState().pageCount >= kMaxPages) {
    char text[48];
    // The fixed words take 33 characters, which leaves room for the number in 48; snprintf would
    // cut the text rather than overrun the buffer.
    std::snprintf(text, sizeof text, "Only %d pages allowed per document!", kMaxPages);
    showErrorText(text);
    return 0;
  }
  endTextEditing();
  editorState().selectedObject = 0;
  // After Esc the document is not marked modified, but text editing and the selection have already
  // ended.
  if (runNewPageDialog(2) == 27) return 0;
  markModified();
  // There is no reloadCurrentPage here, unlike in showCurrentPage: this relies on runNewPageDialog
  // having made the new page current.
  scrollToPageTop();
  redrawPageView();
  drawPageIndicator();
  return 0;
}
