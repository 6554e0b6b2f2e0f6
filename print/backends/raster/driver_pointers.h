// The records of the loaded printer driver that the raster and PCL back ends read while a document
// prints: views into the locked driver image, chosen by the document's resolution index and mode
// number. They stay valid while the image stays locked (from setDriverPointers to the end of the
// document): code that needs the image meanwhile takes it with DriverImageUse, which leaves this lock in
// place, since one unlockDriver would end it.
#pragma once

#include "document/printer/printer_driver.h"

struct DriverPointers {
  PrinterDriver driver;
  DriverControlCodes codes;
  DriverResolution resolution;  // empty when the index names no record
  DriverMode mode;              // empty when the number names no mode
};

const DriverPointers& driverPointers();

// Locks the driver image and sets the pointers from the open document's header (+212 resolution
// index, +214 mode number): 1 when there is no document header (or no driver can be locked), else 0.
int setDriverPointers();
// The same for a given resolution index and mode number.
int setDriverPointersFor(int resolutionIndex, int modeNumber);
