// What the text-art engine asks of the program around it: drawing on the current target, redrawing the
// view, the selection marks and messages. IK.QVP fills the slots it has; an empty slot does nothing (or
// answers the default named beside it), so the engine also runs in tests and headless tools.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// A write mode for fillSpan that means "the binding's current write mode".
inline constexpr int kCurrentWriteMode = -1;
inline constexpr int kWriteModeReplace = 3;

struct TextArtHooks {
  // Drawing on the current target (screen or export band), in its pixels.
  void (*putPixel)(int x, int y) = nullptr;                   // current colour and write mode
  void (*fillSpan)(int x1, int y, int x2, int writeMode) = nullptr;  // colour and fill pattern
  void (*moveTo)(int x, int y) = nullptr;
  void (*lineTo)(int x, int y) = nullptr;
  void (*setClip)(int left, int top, int right, int bottom) = nullptr;
  // Moves the contents of the rectangle by `amount` pixels and fills the uncovered band; `direction` is
  // the video driver's scroll code as the view scrolling passes it (2 when the view scrolls down the
  // page, 1 up, 5 left, 4 right).
  void (*scrollRect)(int top, int left, int bottom, int right, int direction, int amount) = nullptr;
  void (*hidePointer)() = nullptr;
  void (*showPointer)() = nullptr;

  // The view.
  void (*redrawView)() = nullptr;        // whole view and rulers
  bool (*rulersShown)() = nullptr;       // default: false
  void (*drawRulers)() = nullptr;
  // XOR-draws the ruler marks for a rectangle in screen pixels.
  void (*xorRulerMarks)(int left, int top, int right, int bottom) = nullptr;
  // Clears the damage rectangle to the background and redraws the objects meeting it.
  void (*redrawDamage)() = nullptr;
  void (*hideSelectionMarks)() = nullptr;
  void (*showSelectionMarks)() = nullptr;
  void (*stepWaitCursor)() = nullptr;

  // Objects.
  void (*renderEffectObject)(Handle object) = nullptr;
  void (*applyShapeOption)(Handle object, int mode) = nullptr;
  void (*selectObject)(Handle object) = nullptr;  // selection handles of a new object
  void (*xorObjectOutline)(Handle object) = nullptr;

  // Messages: a numbered message of QV.RES, and a message box with a text of its own.
  void (*showMessage)(int id) = nullptr;
  void (*showMessageText)(const char* text) = nullptr;
};

// Installs the hooks; empty slots stay empty. Returns the record now in force.
const TextArtHooks& setTextArtHooks(const TextArtHooks& hooks);
const TextArtHooks& textArtHooks();
