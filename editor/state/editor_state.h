// The layout editor's core: the page view of the current page, the workspace around it (toolbox and
// ruler bands, rulers, grid), every page object drawn into the view, the composed text of the frames on
// screen, the icon and pattern files, and typing in frames (editor/text) with the story edits, frame
// attributes and chains beneath it (editor/stories, editor/chaining). The program IK.LYT
// (programs/ik_lyt) is built around it; its commands live in editor/commands.
//
// One record holds the editor's globals, named as the editor knows them. Page objects of the loaded
// page are kept in view units (screen pixels at the current view scale); files and frame records hold
// twips. Everything here is for one thread; nothing is re-entrant.
//
// What the record keeps true:
//  1. The visible area is the view rectangle moved by the scroll origin: visibleRight = scrollX +
//     viewRight - viewLeft and visibleBottom = scrollY + viewBottom - viewTop, after every change of
//     either (updateVisibleArea).
//  2. The scroll origin is never negative.
//  3. The grid steps are 0 or positive; a step of 0 draws no dots and snaps nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/scrollbars/view_scrolling.h"

// The page view: its rectangle on screen (pixels, inclusive) and the part of the page it shows. The
// visible area is the scroll module's record, shared in place: visible.left is scrollX, visible.top
// scrollY, visible.right visibleRight and visible.bottom visibleBottom (view units).
struct PageView {
  int viewTop = 0, viewLeft = 0, viewBottom = 0, viewRight = 0;
  ViewArea visible;
  int pageWidth = 0, pageHeight = 0;  // view units
};

// The view scales.
enum class ViewScale : std::int16_t { Normal = 0, Enlarged = 1, Condensed = 2 };

// Measurement units of the rulers and dialogs.
inline constexpr int kUnitInches = 1;
inline constexpr int kUnitPicas = 2;
inline constexpr int kUnitCentimetres = 3;

// gridFlags bits (a copy of the document header's grid flags word).
inline constexpr std::uint16_t kGridShown = 0x0001;
inline constexpr std::uint16_t kGridSnap = 0x8000;

struct WorkspaceSettings {
  int rulerHeight = 16;
  int rulerWidth = 16;
  int measureUnit = kUnitInches;
  int rulersShown = 1;
  std::uint16_t gridFlags = 0;
  int toolboxShown = 1;
  int toolboxHeight = 36;
  int gridStepX = 0, gridStepY = 0;  // view units
  Handle hRulerBitmap = 0, vRulerBitmap = 0;
  int hRulerUnit = 0, vRulerUnit = 0;
};

// What the next redraw of the page view covers: everything in the view (fullRedraw 1) or only what meets
// the redraw rectangle (screen pixels, inclusive).
struct RedrawState {
  PageViewRect redrawRect;
  int fullRedraw = 1;
};

// The interrupted drawing of frame text.
struct RenderState {
  int renderFlag = 0;     // 1: stop after a line when a key is pending
  int renderResume = 0;   // 1: a render was cut short and is owed
  int renderEndLine = 0;  // the last line the cut-short render still owes
};

struct EditorState {
  PageView pageView;
  ViewScale viewScale = ViewScale::Normal;
  WorkspaceSettings workspace;
  RedrawState redraw;
  RenderState render;
  Handle selectedObject = 0;   // the selected page object, 0 none
  Handle multiSelection = 0;   // else the multiple selection: up to 400 handles and a 0 word, 0 none
  int editedFrame = 0;         // the text frame open for editing, 0 none
  // Display values of the page view.
  const std::uint8_t* backgroundPattern = nullptr;  // the solid pattern unless set
  std::uint16_t textColor = 0;
  std::uint16_t pictureScaleOptions = 0x8001;  // the scaler's flags word for pictures on screen
  float reductionFactor = 1.0f;                // 1.0 except while a reduced page is shown
  Handle icons = 0;          // the icon file's icons (IK.ICO or IK.ICC)
  int iconColourMode = 0;    // 0 mono icons of 128 bytes, 3 colour icons of 512 bytes
  Handle patterns = 0;       // the 32 fill patterns of IK.PAT
  Handle handleRegions = 0;  // the 10 hit regions of the selection handles
  Handle workAreaRegions = 0;  // regions 1..6: the scroll-bar parts
};

EditorState& editorState();
// A 16-bit word of the open document's header (DocHeader offsets); `fallback` when no document is open.
int documentWord(std::size_t at, int fallback);
inline PageView& pageView() { return editorState().pageView; }

// The solid fill pattern, and the grey of alternate pixels (a set pixel first on the top row).
inline constexpr std::uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr std::uint8_t kGreyPattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
