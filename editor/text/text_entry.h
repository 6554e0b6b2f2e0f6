// The text editor: typing in the text frame open for editing. It keeps the editing state (the edited
// frame, its story, the edit and insert modes, the pending typing attributes, the selection) and the
// text cursor, a vertical bar drawn by exclusive-or that blinks while the editor idles; it routes every
// key pressed while a frame is edited, maps story offsets to places on screen and back by walking the
// composed lines as drawing places their glyphs, changes the story at the cursor, recomposes the frame
// from the changed line and redraws what changed at once, with text flowing on through linked frames.
//
// Memory: the frame record, story record and text are locked (EditContext) only between calls that may
// move memory; composition, redrawing and dialogs run with them unlocked.
//
// What the editor keeps true:
//  1. The story text always ends with a CR; the cursor stands on a character of the edited frame, never
//     past the story's final CR.
//  2. After every step the screen shows what a full redraw of the page would show: the changed lines
//     (and the frames the change reached) are erased and drawn again by the page's own drawing code.
//  3. The document is marked modified only when the text, its runs or a chain change, never for a
//     movement of the cursor.
//  4. Editing ends (editFrame 0) whenever the edited frame leaves the page view.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"

inline constexpr int kModeCursor = 0;
inline constexpr int kModeSelection = 1;
inline constexpr int kModeExtending = 2;
inline constexpr int kModeWholeStory = 129;

struct EditState {
  int editMode = kModeCursor;
  int selStartLine = 0, selEndLine = 0;
  std::int32_t selStart = 0, selEnd = 0;
  int selStartX = 0, selEndX = 0;
  std::int32_t selAnchor = 0;
  std::uint16_t editStory = 0;
  int pendingFont = 0, pendingSize = 0;
  std::uint16_t pendingFlags = 0;
  int lastMouseEvent = 4;
  int defaultFont = 0, defaultSize = 12;
  std::uint16_t defaultFlags = 0;
  int insertMode = 1;
  int realFontTyping = 1;
  int highBitNext = 0;
};

struct TextCursor {
  int x = 0;        // view units from the frame's left edge to the character's left edge, plus 1
  int lineTop = 0;  // view units from the frame's top edge
  int screenX = 0, screenY = 0;
  int line = 0;  // 1-based line of the edited frame
  std::int32_t offset = 0;
  int lineHeight = 0;
  int charWidth = 0;
  bool visible = false;
  std::uint32_t blinkTick = 0;
  char align = 'L';
  int xTwips = 0;
};

// Where an offset lies in a frame (locateTextOffset).
struct TextPlace {
  int line = 0;  // 1-based; the line count + 1 when the offset lies past the frame's last line
  int x = 0, lineTop = 0, lineHeight = 0, charWidth = 0;
  char align = 'L';
  int xTwips = 0;
};

// What the editor asks of the program around it; each empty slot does nothing (beep: the speaker).
struct TextEditorHooks {
  void (*beep)() = nullptr;
  void (*errorMessage)(int id) = nullptr;   // IK.RES string id in the error box
  void (*statusMessage)(int id) = nullptr;  // IK.RES string id on the status line
  void (*refuseFrame)() = nullptr;          // the box of a frame that no text reaches
  void (*reportNoMemory)() = nullptr;
  int (*askDeleteStory)() = nullptr;        // "Delete Entire Story?": 13 yes, 27 no (default 13)
  void (*switchPage)(int page) = nullptr;   // shows page `page` (1-based)
  void (*commandKey)(const EventRecord& event) = nullptr;  // keys the page view handles
  void (*endTool)() = nullptr;              // back to the pointer tool with its prompt
  int (*askDeleteOnlyFrame)() = nullptr;    // "Story has only this text frame...": 13 or 27
  // The selection's marks drawn again within a band of the page view just drawn anew.
  void (*restoreMarks)(const PageViewRect& band) = nullptr;
};
void setTextEditorHooks(const TextEditorHooks& hooks);

// Message ids the editor shows.
inline constexpr int kMsgNoMoreStories = 667;
inline constexpr int kMsgNoTextFrame = 953;
inline constexpr int kMsgOvertype = 954;  // + insertMode: 955 insert
inline constexpr int kMsgFrameFull = 1801;
inline constexpr int kMsgLineLost = 1802;

EditState& editState();
TextCursor& textCursor();

// Starting and ending.
// Opens the text frame of page object `object` for typing, the cursor at the character under screen
// point (event.x, event.y), or continues editing it: a second click 2 to 9 ticks after the last on the
// same character selects its word, a Shift+click extends the selection, and a button-down event while
// the button is still held (lastMouseEvent 2, kept by the main loop) drags it. false when the object is
// no rectangle or editing was refused.
bool startTextEntry(Handle object, const EventRecord& event);
// The same with the cursor at page point (x, y) in view units.
bool startTextEntry(Handle object, int x, int y);
void closeFrameEdit();
void endTextEditing();
bool isEditingText();
std::uint16_t editedFrameId();

// Keys.
void handleEditKey(const EventRecord& event);

// The cursor.
int placeCursor(std::int32_t offset);  // 0 refused, 1 placed, 2 placed and the view scrolled
int moveCursorTo(std::int32_t offset);
TextPlace locateTextOffset(const std::uint8_t* story, const std::uint8_t* frame, const std::uint8_t* text,
                           std::int32_t offset);
// The story offset before which a click at screen point (x, y) places the cursor in the edited frame.
std::int32_t offsetFromPoint(int x, int y);
void updateCursorScreenPos();
// The cursor's screen position worked out again for the view as it is now; false when no frame is edited.
bool textCursorScreenPos(int* x, int* y);
void toggleTextCursor(int flag);
void blinkTextCursor(std::uint32_t now);
void hideTextCursor();
void showTextCursor();
void redrawTextCursor();
std::int32_t wordBoundary(const std::uint8_t* text, std::uint32_t length, std::int32_t offset, int step);
void setTypingDisplayMode(int value);

// Typing and deletion.
void insertCharacter(int key);
void backspaceKey(int key);
void deleteAtCursor(int key);
// Finishes a redraw of the edited frame that a key cut short.
void rerenderEditedFrame();
bool renderOwed();

// The selection and the text clipboard (its length is 32-bit: any stretch memory allows).
bool hasTextSelection();
// The view was drawn anew, so the highlight is off the screen: it is drawn again where the selection lies
// now (a command may have moved the selected text).
void redrawTextHighlight();
// The selection (and its highlight) ended; the cursor stays where it is.
void endTextSelection();
// Removes the selection (after copying it to the text clipboard with copyFirst): 0 done or nothing
// selected, 27 when the user kept a whole story.
int deleteSelection(bool copyFirst);
void copySelectedText();
// Inserts the clipboard's text before the cursor (the cursor stays in front of it); a beep while a
// selection is shown.
void pasteText();
// The Edit menu while a frame is edited: Cut and Copy of the selected text (a beep without one), Paste
// of the clipboard's text at the cursor, Select Entire Story (mode 129 on the story of the selected text
// frame, open for typing or not, the story's frames on the page highlighted; message 953 without one).
int cutTextCommand();
int copyTextCommand();
int pasteTextCommand();
int selectEntireStoryCommand();
// The whole-story highlight drawn again on a page view that was drawn afresh (no-op in other modes).
void redrawStoryHighlight();
// The selected text (in mode 129 the whole story, and the frames' own paragraph look) given a font,
// size and style; the paragraph end right after the selection is included. Called by Choose Font.
void applyRunToSelection(int font, int size, std::uint16_t flags);
// After an attribute change of the edited frame made elsewhere: the frame recomposed and redrawn from
// the cursor's line, the cursor at that line's start, the selection's offsets kept. 2 when placing the
// cursor scrolled and redrew the whole view, else 0.
int refreshCursorLine();
std::size_t textClipboardLength();
const std::uint8_t* textClipboardBytes();
void clearTextClipboard();

// Shows the frame of story `storyId` that holds `offset` (loading its page) and puts the cursor there.
// false when no frame of the chain holds it or its frame has no object on its page.
bool showStoryPosition(std::uint16_t storyId, std::int32_t offset);

// The page object of the current page that shows frame `frameId`; 0 none.
Handle findFrameObject(std::uint16_t frameId);

// For the editor's own files: the hooks, and a locked view of the edited frame, story and text.
const TextEditorHooks& textEditorHooks();
void editorBeep();
// The error box with string `id`, and the out-of-memory report, through the hooks (nothing without).
void editorErrorMessage(int id);
void editorNoMemory();
// A new story whose first frame is `frameId`, with room for 20 runs and `textCapacity` bytes of text
// (0: no text block); 0 when the table is full (message 667) or memory ran out (reported).
std::uint16_t newStoryForFrame(std::uint16_t frameId, std::uint32_t textCapacity);
struct EditContext {
  Handle frameHandle = 0, storyHandle = 0, textHandle = 0;
  std::uint8_t* frame = nullptr;
  std::uint8_t* story = nullptr;
  std::uint8_t* text = nullptr;
  bool lock();  // false when no frame is edited or a record is missing
  void unlock();
  std::uint32_t length() const;
  int lineCount() const;
  const std::uint8_t* line(int n) const;
};
