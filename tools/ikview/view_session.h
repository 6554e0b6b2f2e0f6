// A page of a document drawn the way the layout editor shows it, on a machine inside this process: the
// shared work of the ikview tool, the editor's drawing tests and the benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "editor/state/editor_state.h"

namespace ikview {

struct SessionOptions {
  bool mono = false;   // the monochrome display profile instead of 16 colours
  bool rulers = true;  // the rulers along the page view
};

// Starts the machine, the memory manager, the document engine with IK.RES and the fonts, the video
// driver and the page view (no toolbox band). False with a message.
bool startSession(const SessionOptions& options, std::string& error);
void endSession();

// Opens a document in place (DOS or host path) and loads page `page` (from 1) at `scale`. False with a
// message.
bool openPage(const std::string& path, int page, ViewScale scale, std::string& error);
// Loads another page of the open document at the scale in force.
bool loadPage(int page, std::string& error);

// The full redraw of the page view.
void drawPage();

// The screen, or the rectangle of the rulers and the page view, as a PNG.
bool writeViewPng(const std::string& path, std::string& error);
std::uint8_t screenPixel(int x, int y);

}  // namespace ikview
