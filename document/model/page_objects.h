// Page objects: one record per object, each in its own handle, in the order of the page object list
// (list order is drawing order). Field offsets of the records and the list operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/memory/memory_manager.h"

enum class ObjectType : std::uint8_t {
  PageNumber = 0,
  Line = 2,
  Rectangle = 3,  // a plain box, or a text frame when +46 is not 0
  RoundedRectangle = 4,
  Ellipse = 5,
  Arc = 6,
  Bitmap = 9,
  PictureFile = 11,
  HeaderFooter = 17,
};

inline constexpr int kMaxPageObjects = 400;

// The common head.
inline constexpr std::size_t kObjType = 0;
inline constexpr std::size_t kObjFlagsByte = 1;   // 0x02 run-around obstacle, 0x40 cropped, 0x80 placeholder
inline constexpr std::size_t kObjBox = 2;         // left, top, right, bottom, signed 16-bit, inclusive
inline constexpr std::size_t kObjFlags = 10;
inline constexpr std::uint16_t kObjFlagObstacle = 0x02;  // in the flags word: a run-around obstacle
inline constexpr std::size_t kObjName = 12;       // 20 bytes
inline constexpr std::size_t kObjNameSize = 20;
inline constexpr std::size_t kObjLineStyle = 32;
inline constexpr std::size_t kObjColour = 34;     // types 9 and 11: 32-bit data length at +34
inline constexpr std::size_t kObjLineWidth = 35;
inline constexpr std::size_t kObjFill = 36;
inline constexpr std::size_t kObjPattern = 37;    // 8 rows
inline constexpr std::size_t kObjHeadSize = 46;
// Type-specific fields.
inline constexpr std::size_t kObjFrameId = 46;         // type 3
inline constexpr std::size_t kObjDataLength = 34;      // types 9 and 11
inline constexpr std::size_t kObjScaledFlag = 32;      // types 9 and 11: 1 while shown at another size than the bitmap's
inline constexpr std::size_t kObjData = 38;            // types 9 and 11: handle of the attached data
inline constexpr std::size_t kObjKept40 = 40;          // types 9 and 11: 32 bits, zero on load
inline constexpr std::size_t kObjScreenCopy = 44;      // types 9 and 11: cached screen bitmap, not stored
inline constexpr std::size_t kObjPictureKind = 46;     // type 11
inline constexpr std::size_t kObjPicturePath = 48;     // type 11, 80 bytes
inline constexpr std::size_t kObjPictureWords = 128;   // type 11, eight signed 16-bit values

// The record size of a type (its fixed part for types 9 and 11); the head size for others.
std::size_t objectRecordSize(std::uint8_t type);
bool hasAttachedData(std::uint8_t type);  // types 9 and 11

// The list of the current page.
int readKARDOPage(int n, int mode);  // mode 1: boxes to view units; 2: kept in twips
void freePageObjects();
// Frees object n's record and blocks; its list entry stays, so that a walk over the list keeps its indexes.
void freePageObject(int n);
// Takes entry n out of the list (the later ones move up) and marks the document modified; the object
// itself is not freed.
void removePageObjectEntry(int n);
int countofKARDOObject();
Handle getPageObject(int n);
int findPageObject(Handle object);
int addPageObject(Handle object);
// Frees object n and puts `object` in its place in the list.
void replacePageObject(int n, Handle object);
std::uint32_t objectSize(Handle object);
// The text-frame id of a rectangle object; 0 for any other object and for a rectangle without a frame.
std::uint16_t textFrameIdOf(Handle object);
Handle duplicateObject(Handle object);
// Frees a record and the attached blocks it names; nothing for 0.
void freeObjectRecord(Handle object);

// Box conversion of one record in place.
void objectToTwips(std::uint8_t* record);
void objectToView(std::uint8_t* record);

// Reads one object block at the file's current position and appends the record: 0 read, 2 the end of
// the page, 1 read error (also a block too short for its type or too long to be a record), 3 no memory,
// 4 lock failure.
int readObjectRecord(int file, int mode);
