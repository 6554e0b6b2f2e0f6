// The run-time state of one conversion that every part of the converter shares: the warning bits and
// their count, the loop flags, the parse state and the band layout with its raster.
//
// What the converter keeps true:
//  1. Every warning sets its bit in statusWord and adds one to warningCount; the exit code is worked
//     out from them once, at the end.
//  2. Drawing never writes outside the band raster: every span is clipped to the band window first.
//  3. Every band starts from the same attribute defaults and reads the same picture body, so a picture
//     drawn in one band or in many gives the same pixels. A later band passes over only the polylines
//     the first band found out of its reach: they would paint nothing there.
#pragma once

#include <cstdint>
#include <vector>

namespace mfconv {

// StatusWord bits.
inline constexpr std::uint16_t kOutOfSequence = 0x0010;
inline constexpr std::uint16_t kShortParameters = 0x0020;
inline constexpr std::uint16_t kUnknownElement = 0x0040;
inline constexpr std::uint16_t kUnsupportedElement = 0x0080;
inline constexpr std::uint16_t kBadValue = 0x0100;
inline constexpr std::uint16_t kGeometryFailed = 0x0200;
inline constexpr std::uint16_t kOutOfMemory = 0x0400;

// ParseState values.
inline constexpr int kOutsideMetafile = 1;
inline constexpr int kInDescriptor = 2;
inline constexpr int kInPictureDescriptor = 3;
inline constexpr int kInPictureBody = 4;
inline constexpr int kAfterPicture = 5;

// An element that drew warnings in the first pass: its class and id, the bits of its warnings and how
// many there were.
struct WarnedElement {
  int elementClass = 0;
  int id = 0;
  std::uint16_t bits = 0;
  int count = 0;
};

struct RunStatus {
  std::uint16_t statusWord = 0;
  std::int16_t warningCount = 0;
  std::vector<WarnedElement> warnedElements;  // in the order first met; bands after the first add none
  bool fatal = false;
  bool done = false;
  int parseState = kOutsideMetafile;
  bool firstBody = true;           // the picture body has not been reached yet
  bool skipPictureTried = false;   // the look-ahead for a second picture ran
  bool pictureFinished = false;    // the last band was written and the TIFF finished
};

struct BandLayout {
  int bytesPerRow = 0;
  int rowsPerBand = 0;
  int bandCount = 0;
  int currentBand = 0;
  std::int32_t rowsWritten = 0;
  int xLimit = 0;  // band window: x in [0, xLimit), y in [0, yLimit)
  int yLimit = 0;
  std::int16_t savedWarnings = 0;
  bool rotated = false;
  int outputWidth = 0;   // the TIFF's image width and length (swapped when rotated)
  int outputLength = 0;
};

extern RunStatus gRun;
extern BandLayout gBand;
extern std::vector<std::uint8_t> gImage;  // the raster of one band, bytesPerRow * rows

void warn(std::uint16_t bit);

}  // namespace mfconv
