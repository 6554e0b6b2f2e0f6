// The Options menu's preferences: Colors (the user's, kept in IK.INI), Set Grids and Display Settings
// (the document's, kept in its header) and Units (the running editor's measurement unit, never saved).
//
// What these commands keep true:
//  1. A grid is never smaller than 144 twips nor as large as the page: message 853 and the old size stays.
//  2. Colours change only on a colour display (message 851 elsewhere); a failed IK.INI write (852) keeps
//     the new colours for the run.
//  3. The page view is redrawn only when something it shows changed.
#pragma once

#include <cstdint>

int runColorsDialog();
int runGridsDialog();
int runUnitsDialog();
int runDisplaySettingsDialog();
void reportIniNotSaved();

// The measurement units: twips per unit and the name shown in dialogs.
struct MeasureUnit {
  double twips;
  const char* name;
};
MeasureUnit measureUnitOf(int unit);
