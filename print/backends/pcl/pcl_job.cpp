#include "print/backends/pcl/pcl_job.h"

#include "foundation/debug/debug.h"
#include "print/backends/hpgl/gl2_graphics.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/soft_fonts.h"

namespace {

constexpr int kLetterWidth = 12240;
constexpr int kLetterHeight = 15840;

PclJob gJob;

bool gl2Printer() { return gJob.settings.printerType == kPclGl2Printer; }

}  // namespace

PclJob& pclJob() { return gJob; }

void setPclPageOffsets(const PclJobSettings& settings) {
  gJob = PclJob{};
  gJob.settings = settings;
  const int r = settings.resolution;
  const int w = settings.pageWidth;
  const int h = settings.pageHeight;
  gJob.xOffsetDots = settings.landscape ? 0 : -twipsToDots(360, r);
  gJob.yOffsetDots = settings.landscape ? -twipsToDots(-270, r) : 0;
  gJob.cropPage = w < kLetterWidth && h < kLetterHeight && settings.cropMarks;
  if (gJob.cropPage) {
    const int across = settings.landscape ? h : w;
    gJob.xGrowth = twipsToDots(6120 - across / 2, r);
    gJob.yGrowth = settings.landscape ? twipsToDots(w / 2 - 7920, r) : twipsToDots(7920 - h / 2, r);
    gJob.xOffsetDots += gJob.xGrowth;
    gJob.yOffsetDots += gJob.yGrowth;
  }
  gJob.xOffsetTwips = dotsToTwips(gJob.xOffsetDots, r);
  gJob.yOffsetTwips = dotsToTwips(gJob.yOffsetDots, r);

  gl2SetLandscape(settings.landscape);
  gl2SetPageLength(h >= kLetterHeight + 1 ? h : kLetterHeight);
  int xAdjust = 0;
  int yAdjust = 0;
  if (gJob.cropPage && settings.landscape) {
    debugPrintf("initHP: xTemp = %d, yTemp = %d", gJob.xGrowth, gJob.yGrowth);
    xAdjust = -dotsToTwips(gJob.yGrowth, r);
    yAdjust = -dotsToTwips(gJob.xGrowth, r);
  } else if (gJob.cropPage) {
    xAdjust = dotsToTwips(gJob.xGrowth, r);
    yAdjust = -dotsToTwips(gJob.yGrowth, r);
  }
  gl2SetXAdjust(xAdjust);
  gl2SetYAdjust(yAdjust);
}

int writeJobStartHP() {
  if (int rc = writePclCommand("&l", gJob.settings.landscape ? 1 : 0, 'O')) return rc;
  if (gJob.settings.pageHeight >= kLetterHeight + 1) {
    if (int rc = writePclText("\033&l3A")) return rc;
  }
  if (int rc = writePclText("\033&l0E")) return rc;
  if (gl2Printer()) {
    if (int rc = initGl2()) return rc;
    if (int rc = enterPclMode()) return rc;
    if (int rc = writePclText("\033*b2M")) return rc;
  }
  clearSoftFontTable();
  return 0;
}

int writePageEndHP(int copies) {
  if (gl2Printer()) {
    if (int rc = enterPclMode()) return rc;
  }
  debugPrintf("pageendHP: dispNumCopies = %d", copies);
  if (int rc = writePclCommand("&l", copies, 'X')) return rc;
  if (int rc = writePclByte(12)) return rc;
  return deleteTemporaryFontsHP();
}

int writeJobEndHP() {
  if (gl2Printer()) {
    if (int rc = enterPclMode()) return rc;
  }
  return writePclText("\033E");
}
