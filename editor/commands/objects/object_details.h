// Objects > Object Specifications: the selected object's position and size as numbers in the Preferences
// measurement unit, with its name, memory use and switches; OK applies what was typed. A sloped line is
// refused, and so is a negative number, a box under the minimum size or one off the page, with a message
// and no change. An accepted box is kept for Undo and set through setObjectBox.
#pragma once

// 13 when the object was changed, 27 when cancelled or refused; the menu handler.
int objectSpecsCommand();
