// The converter program: start-up, buffers, band layout, the element loop, the band cycle and the exit
// code.
//
// The picture is drawn band by band: each band is one TIFF strip, and for the next band the source is
// moved back to the start of the picture body and the body is read again with the device offsets moved
// by one band. The TIFF is written to a temporary file beside the output and takes the output's name only
// once the last band is written and the file is finished, so a failed conversion never leaves a broken
// TIFF in place of a good one.
#pragma once

namespace mfconv {

// Exit codes.
inline constexpr int kExitOutOfMemory = 3;
inline constexpr int kExitOutOfSequence = 9;
inline constexpr int kExitUnsupported = 10;
inline constexpr int kExitShortParameters = 11;
inline constexpr int kExitConfigMissing = 12;
inline constexpr int kExitConfigError = 64;  // + keyword number
inline constexpr int kExitFatal = 128;       // added to the code
inline constexpr int kExitUsage = 129;
inline constexpr int kExitNoSource = 130;
inline constexpr int kExitNoBuffer = 131;
inline constexpr int kExitNotCgm = 132;
inline constexpr int kExitNoOutput = 133;
inline constexpr int kExitNoFonts = 134;

// The whole program; argv as main receives it. Paths on the command line are host paths (or DOS paths
// with a drive) and are reached through the DOS drives.
int mfconvMain(int argc, char** argv);

// The first picture body: forced extent, picture scaling and, when rotated, the offset of the first
// (rightmost) slice.
void setupPictureGeometry();
// END PICTURE: writes the band as one strip and starts the next band, or finishes the TIFF.
void endPictureBand();

}  // namespace mfconv
