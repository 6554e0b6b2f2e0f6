// File Choose Printer: the printer driver (.PRD of the driver folder), its mode and resolution that the
// document is composed for and printed with, chosen in dialog 500 from three lists.
//
// What the command keeps true:
//  1. OK without a change, and Cancel, change nothing: neither IK.INI, nor the document's header, nor
//     the composition.
//  2. A change is stored in IK.INI and in the document's header, and every text frame is composed
//     again with the widths of the new driver.
//  3. Whatever ends the dialog, the document's own driver is loaded again afterwards.
#pragma once

#include <string>
#include <vector>

// What the driver folder offers: at most 40 drivers, sorted as blank-padded 8-character names, with the
// names of their modes and of the resolutions each mode allows.
struct DriverChoice {
  std::string name;  // without ".PRD", upper case, at most 8 characters
  std::vector<std::string> modes;
  std::vector<std::vector<std::string>> resolutions;  // per mode
};
// 0, or 1 (no driver file: message 2301; a driver that cannot be loaded).
int buildDriverList(std::vector<DriverChoice>& drivers);
// Sorts as the list shows them: character by character over 8 blank-padded characters.
bool driverNameBefore(const std::string& a, const std::string& b);

// 0, or 1 when the dialog could not be built.
int runChoosePrinterDialog();
int choosePrinterCommand();
