// Set Tabs: the selected frame's 16 tab stops on a ruler drawn to scale, one pixel per 18 twips. A click
// in the marker band adds a stop of the chosen kind, a drag moves one or takes it off the ruler; OK asks
// whether the stops go to the frame, its story or every story.
#pragma once

#include <cstdint>

struct TabStops;

int setTabsCommand();
int runTabRulerDialog(std::uint16_t frameId);
// The dialog on a copy of the stops: 13 (OK, the stops written back sorted) or 27.
int tabRulerDialog(TabStops& stops);
