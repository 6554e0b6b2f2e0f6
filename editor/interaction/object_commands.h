// The commands that change the selected object without a module of their own: its place in the page's
// stacking order, its colours, its box (setObjectBox, through which every object whose contents depend
// on its size gets a new box), and Edit > Duplicate.
#pragma once

#include <cstdint>

#include "editor/objects/object_geometry.h"
#include "foundation/memory/memory_manager.h"

int bringToFront();
int sendToBack();
int shuffleUp();
int shuffleDown();
int reverseColorsCommand();
void invertPictureBits(Handle object);
void setObjectBox(const ObjectBox& box, Handle object);
// A tool that works against a reference object (Align, Match Size) gives the clicked object its new box:
// the page and document are marked changed, the clicked object's old and new areas redrawn, and the
// reference stays selected.
void giveBoxAgainstReference(Handle clicked, Handle reference, const ObjectBox& box, const ObjectBox& old);

int duplicateSelection();
// Makes a copy of a text frame's page object a frame and a story of its own holding the text the
// source frame shows; 0, or 4 when memory ran out (the copy then stays a plain rectangle).
int copyFrameText(Handle source, Handle copy);
// The bytes a copy of the object needs: its record and pictures, and for a text frame 20 a line, the text
// the frame shows (to the next frame's start or the story's end) and 10 a character run starting in it.
std::uint32_t copyBytes(Handle object);

// "Only 400 objects allowed per page!" in the error box.
void reportObjectLimit();
// Flag 0x40 keeps an object in its place: it is neither dragged nor moved by Align or Match Size.
inline constexpr std::uint16_t kNoDragFlag = 0x40;
std::uint16_t objectFlagsOf(Handle object);
void setObjectFlags(Handle object, std::uint16_t flags);
int objectTypeOf(Handle object);  // -1 for none
// The picture kind of a picture-file object's locked record `r`; 0 for any other object, or a record too
// short to hold one.
int pictureKind(const std::uint8_t* r, Handle object);
