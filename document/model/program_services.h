// The services that each program supplies to the shared document and font code: its exit, its error
// reports, the page-view geometry and redraw, and its 1-bit image output. One record of function
// pointers; every slot has a default, so the shared code never tests for a missing one. A program
// installs its own record at start-up (the layout editor, the print manager and the text-art editor
// each fill it differently); a slot left null keeps its default.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

struct ProgramServices {
  // Ends the program with `code`; does not return.
  void (*exitProgram)(int code) = nullptr;
  void (*fatalOutOfMemory)() = nullptr;
  void (*reportInsufficientMemory)() = nullptr;
  // Shows numbered message `id` of the resource file (with `argument` for a %s when not null).
  void (*showErrorMessage)(int id, const char* argument) = nullptr;
  // 13 save, 78 do not save, 27 cancel.
  int (*askSaveChanges)() = nullptr;
  int (*getPageWidth)() = nullptr;   // twips
  int (*getPageHeight)() = nullptr;
  void (*redrawView)() = nullptr;
  void (*updateVisibleArea)() = nullptr;
  void (*drawRulers)() = nullptr;
  int (*pageToScreenX)(int x) = nullptr;
  int (*pageToScreenY)(int y) = nullptr;
  void (*clipToView)() = nullptr;
  // Puts a 1-bit image (width word, height word, rows) at (x, y) in device pixels with `mode`.
  void (*putMonoImage)(int x, int y, const void* image, std::uint16_t mode, std::uint16_t colour) = nullptr;

  // Page objects that are not the document's own (the text-art editor's effect objects): when set,
  // these replace the document's freeing, sizing and modified marking of list entries, and
  // getDocHeader reports no document.
  void (*freeObject)(Handle object) = nullptr;
  std::uint32_t (*objectSize)(Handle object) = nullptr;
  void (*markModified)() = nullptr;
  void (*closeImage)() = nullptr;
  bool noDocument = false;
  int pageObjectLimit = 400;  // the text-art editor keeps at most 200
};

// Installs `services`; null slots take the defaults. Returns the record now in force.
const ProgramServices& setProgramServices(const ProgramServices& services);
// The record in force (the defaults until a program installs its own).
const ProgramServices& programServices();
