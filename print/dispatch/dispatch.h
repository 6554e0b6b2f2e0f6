// The object dispatch table: the page loop's only way to a printer language. One handler per object
// type and six hooks around the document, the pages and the bands, filled per job record from the
// PrintBackend that the printer type chooses.
//
// Every object slot starts as stubFunction, which fails the record; a type byte beyond the table is
// sent to stubFunction as well.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/memory/memory_manager.h"

// Printer types.
inline constexpr int kPrinterPostScript = 0;
inline constexpr int kPrinterPcl = 1;
inline constexpr int kPrinterRaster = 2;
inline constexpr int kPrinterDcx = 3;
inline constexpr int kPrinterPclGl2 = 4;

int printerType();
void setPrinterType(int type);

using ObjectOperation = int (*)(Handle object);
using HookOperation = int (*)();

// The 14 operations of one back end, in this order.
struct PrintBackend {
  ObjectOperation textObject, line, rectangle, roundedRectangle, ellipse, arc, bitmap, picture;
  HookOperation beginDocument, endDocument, beginPage, pageEnd, afterBand, bandStart;
};

inline constexpr int kDispatchSlots = 20;
struct ObjectDispatchTable {
  std::array<ObjectOperation, kDispatchSlots> objects;
  HookOperation beginDocument, endDocument, beginPage, pageEnd, afterBand, bandStart;
};
ObjectDispatchTable& objectDispatchTable();

// The back ends by family: PostScript (type 0), PCL (1 and 4), raster (2 and 3). A family without a
// back end leaves every slot at stubFunction and the hooks answering 1.
enum class BackendFamily { PostScript, Pcl, Raster };
void registerPrintBackend(BackendFamily family, const PrintBackend* backend);

// Fills the table for the current printer type: 0, or 1 when the user settings are not loaded.
int initObdisp();
int dispatchObject(Handle object);
int callEndDocument();
int stubFunction(Handle object);

// The print manager's own "done" marks of the current page's objects (the stored flags are left alone).
void clearObjectMarks();
void markObjectDone(Handle object);
bool isObjectDone(Handle object);

// The remembered picture folders of the missing-picture search: five entries and the next index.
inline constexpr int kPictureFolders = 5;
inline constexpr int kFolderTextSize = 80;
struct PictureFolders {
  std::array<std::array<char, kFolderTextSize>, kPictureFolders> entries{};
  int next = 0;
};
PictureFolders& pictureFolders();
