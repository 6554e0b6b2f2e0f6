// The PCL back end as the page loop sees it: the 14 operations of printer types 1 (PCL) and 4 (PCL with
// HP-GL/2 vector graphics).
//
// Shapes and pictures are drawn in the collection pass (pass 0), band by band into the 30720-byte work
// bitmap and sent as raster blocks; with HP-GL/2 the shapes are vectors instead. Text is written in the
// output pass (pass 1), after the soft fonts have been downloaded at the end of pass 0. A rectangle that
// carries a text frame is drawn with its text in pass 1.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"
#include "print/backends/pcl/pcl_job.h"
#include "print/dispatch/dispatch.h"

int drawPageTextHP(Handle object);
int drawLineHP(Handle object);
int drawRectHP(Handle object);
int drawRRectHP(Handle object);
int drawEllipseHP(Handle object);
int drawArcHP(Handle object);
int drawBitmapHP(Handle object);
int drawPictureHP(Handle object);
int initHP();
int endHP();
int pagebeginHP();
int pageendHP();
int bandendHP();
int bandstartHP();

const PrintBackend& pclBackend();

// Makes this the back end of printer types 1 and 4, with the status box and the stop request of the
// print manager for its progress.
void registerPclBackend();
