// The PCL back end's job and page framing, page offsets and text output.
//
// Positions reach the back end as twips from the page's top-left corner. Graphics are placed in dots at
// the printer resolution R; text always at 300 dots per inch, the unit of the cursor commands. The page
// offsets move the page onto the printer's logical page (which starts a quarter inch from the sheet's
// left edge in portrait) and centre a crop page on a Letter sheet.
//
// A page is walked twice: pass 0 draws the graphics and records the fonts and characters the text
// uses, the soft fonts are downloaded between the passes, and pass 1 writes the text.
#pragma once

#include <cstdint>

#include "document/printer/printer_driver.h"  // driver flags
#include "print/helpers/helpers.h"  // twipsToDots, dotsToTwips

// Printer types of the back end.
inline constexpr int kPclPrinter = 1;
inline constexpr int kPclGl2Printer = 4;

// What the back end takes from the document, the driver and the job record at job start.
struct PclJobSettings {
  int printerType = kPclPrinter;
  int resolution = 300;        // R, the driver resolution's x dots per inch
  bool landscape = false;
  int pageWidth = 12240;       // twips (DocHeader +84)
  int pageHeight = 15840;      // twips (DocHeader +86)
  bool cropMarks = false;      // DocHeader +105
  std::uint16_t driverFlags = 0;
};

struct PclJob {
  PclJobSettings settings;
  bool cropPage = false;
  int xOffsetDots = 0;   // at R
  int yOffsetDots = 0;
  int xOffsetTwips = 0;  // the same, converted back from dots
  int yOffsetTwips = 0;
  int xGrowth = 0;       // crop-page centring in dots at R (0 otherwise)
  int yGrowth = 0;
  int pass = 0;          // 0 collection, 1 output, 2 after
};
PclJob& pclJob();

// The offsets and, for HP-GL/2, the origin adjustments of a job with these settings.
void setPclPageOffsets(const PclJobSettings& settings);

// The job start's commands after the offsets are set: orientation, paper, top margin and, with
// HP-GL/2, its initialisation and raster compression mode 2.
int writeJobStartHP();
// Copies and form feed, then the deletion of the page's temporary soft fonts.
int writePageEndHP(int copies);
// Back to PCL mode and the printer reset.
int writeJobEndHP();
