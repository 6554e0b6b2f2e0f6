// The text-art editor's command line and its path helpers.
//
//   IK.QVP [/xres=N] [/yres=N] [/xspot=N] [/yspot=N] [/width=N] [/height=N] [/owidth=N] [/oheight=N] [IMAGE]
//
// Options begin with "/" or "-" and are matched by prefix, ignoring case; an option with any other text is
// ignored. The last argument that is not an option is the start-up image. A value outside its range keeps
// the option's default (the layout editor passes sane values; a hand-typed 0 would divide by zero later),
// except that a height above 760 becomes 760.
#pragma once

#include <cstdint>
#include <string>

struct QvpSettings {
  std::int16_t xres = 300;  // export resolution, dots per inch
  std::int16_t yres = 300;
  std::int16_t width = 680;  // page, view pixels
  std::int16_t height = 760;
  std::int16_t objectWidth = 0;  // handed object, twips
  std::int16_t objectHeight = 0;
  std::string image;         // upper-cased; empty: none
  std::string imageAsTyped;  // the same argument unchanged (a host path keeps its letters)
};

// Ranges of the options.
inline constexpr int kMinResolution = 10;
inline constexpr int kMaxResolution = 2400;
inline constexpr int kMinPageSize = 16;
inline constexpr int kMaxPageWidth = 4000;
inline constexpr int kMaxHandedObjectSize = 31000;  // the box's right edge stays a 16-bit twips value

QvpSettings parseCommandLine(int argc, const char* const* argv);

// Splits a path at its last backslash that is not its first character: the name gets what follows, the
// folder what precedes (no backslash). Without such a backslash the name is the whole path and the folder
// stays as it is.
void lfStartupHelper(const std::string& path, std::string& name, std::string& folder);
// The file name's extension becomes ".IKI" (added when it has none); the folders are left alone.
std::string setIkiExtension(const std::string& path);
// True when the file-name part of the path holds a ".".
bool nameHasExtension(const std::string& path);
