// Every resource of IK.RES that the layout editor's shell and document commands ask for, with its kind
// and, for a dialog, the item its caller gives the focus. The code asks only through lytResource, and a
// test checks every entry against the shipped IK.RES, so a missing id fails the build's tests instead of
// a user's session.
#pragma once

#include <cstdint>

enum class LytResourceKind : std::uint8_t { String, Dialog, Raw };

struct LytResource {
  std::uint16_t id;
  LytResourceKind kind;
  std::uint8_t focus;        // dialogs: the item that takes the focus (0: none given)
  const char* conversions;   // strings: the printf conversions the text must hold, in order
};

inline constexpr LytResource kLytResources[] = {
    {1, LytResourceKind::Raw, 0, nullptr},         // the composer's kerning pairs
    {100, LytResourceKind::Dialog, 3, nullptr},    // the save question
    {151, LytResourceKind::String, 0, ""},         // the swap file's disk is full
    {200, LytResourceKind::String, 0, ""},         // the start document cannot be opened
    {251, LytResourceKind::Dialog, 5, nullptr},    // no expanded, extended or swap memory
    {252, LytResourceKind::Dialog, 5, nullptr},    // little conventional memory
    {456, LytResourceKind::String, 0, ""},         // no object selected
    {457, LytResourceKind::String, 0, ""},         // Reverse Colors: a picture without a bitmap
    {462, LytResourceKind::String, 0, ""},         // link: the frame is the source or in its story
    {463, LytResourceKind::String, 0, ""},         // link: the frame holds text of another story
    {465, LytResourceKind::String, 0, ""},         // several objects selected
    {651, LytResourceKind::String, 0, ""},         // not enough memory to read the page or the import
    {652, LytResourceKind::String, 0, ""},         // save: lock failure
    {653, LytResourceKind::String, 0, "s"},        // save: write failure, the path and code
    {654, LytResourceKind::String, 0, "s"},        // the file exists: replace it?
    {655, LytResourceKind::String, 0, ""},         // document version too old
    {656, LytResourceKind::String, 0, ""},         // not a document or template
    {657, LytResourceKind::String, 0, ""},         // the document cannot be read
    {658, LytResourceKind::String, 0, ""},         // the working copy cannot be made
    {659, LytResourceKind::String, 0, ""},         // the page cannot be read
    {661, LytResourceKind::String, 0, "s"},        // the document's printer driver is missing
    {663, LytResourceKind::String, 0, "s"},        // the IK.INI printer driver is missing (fatal)
    {664, LytResourceKind::String, 0, ""},         // saving (status line)
    {665, LytResourceKind::String, 0, ""},         // a new document cannot be made
    {669, LytResourceKind::String, 0, ""},         // a new document cannot be made: no working file
    {670, LytResourceKind::String, 0, ""},         // save: the new working copy failed (fatal)
    {672, LytResourceKind::String, 0, ""},         // save: the file cannot be replaced
    {673, LytResourceKind::String, 0, ""},         // save: the disk is full
    {674, LytResourceKind::String, 0, ""},         // the page cannot be written
    {677, LytResourceKind::String, 0, ""},         // a Motorola-order TIFF picture: go on?
    {953, LytResourceKind::String, 0, ""},         // no text frame selected
    {1151, LytResourceKind::String, 0, ""},        // Link Frames: click the first frame
    {1152, LytResourceKind::String, 0, ""},        // Link Frames: click the next frame
    {1153, LytResourceKind::String, 0, ""},        // Link Frames: not a frame
    {1154, LytResourceKind::String, 0, ""},        // Unlink Frame prompt
    {1155, LytResourceKind::String, 0, ""},        // Crop prompt
    {1156, LytResourceKind::String, 0, ""},        // Edit Bit Image: not a picture
    {1157, LytResourceKind::String, 0, ""},        // Align / Match Size prompt
    {1160, LytResourceKind::String, 0, ""},        // Run-around prompt
    {1161, LytResourceKind::String, 0, ""},        // Text tool prompt
    {1162, LytResourceKind::String, 0, ""},        // Line style prompt
    {1164, LytResourceKind::String, 0, ""},        // Edit Bit Image: a picture file
    {1165, LytResourceKind::String, 0, ""},        // text art: not enough memory
    {1201, LytResourceKind::Dialog, 17, nullptr},  // File New
    {1202, LytResourceKind::Dialog, 15, nullptr},  // Page New Page
    {1203, LytResourceKind::Dialog, 14, nullptr},  // the custom page
    {1251, LytResourceKind::String, 0, ""},        // a number out of range
    {1252, LytResourceKind::String, 0, ""},        // the layout sample is shown
    {1253, LytResourceKind::String, 0, ""},        // the custom page is too large
    {1254, LytResourceKind::String, 0, ""},        // landscape: height above width
    {1701, LytResourceKind::String, 0, ""},        // creation: drag out the object
    {2201, LytResourceKind::String, 0, ""},        // nothing to undo
    {3001, LytResourceKind::String, 0, ""},        // delete the story's only frame?
    {3051, LytResourceKind::String, 0, ""},        // delete a selection holding frames?
};

// `id`, which must be in the table (a debug check; the test checks the table against IK.RES).
int lytResource(int id);
