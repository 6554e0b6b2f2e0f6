/*
 * Turns the program's arguments into a QvpSettings record and provides the path helpers used for
 * image names. Each argument is first classed as image path or option; an option is looked up in a
 * prefix table, and its number is range-checked before it is stored. The path helpers work on
 * strings alone and do not touch the disk.
 */
#include "textart/program/command_line.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "foundation/debug/debug.h"

namespace {

// Only the text is lowered, so prefix has to be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Leading decimal digits (with a sign), as the C runtime reads them; 0 when there are none. Values beyond
// 16 bits come out of range rather than wrapped.
long leadingNumber(std::string_view text) {
  // The copy supplies the terminating zero that strtol needs and a string_view does not promise.
  const std::string copy(text.substr(0, 12));
  return std::strtol(copy.c_str(), nullptr, 10);
}

void setChecked(std::int16_t& field, long value, long low, long high, std::string_view option) {
  // Checked while still a long: 40000 cast to 16 bits first would become -25536.
  if (value < low || value > high) {
    debugPrintf("parseCommandLine: %.*s%ld out of range, kept %d", static_cast<int>(option.size()), option.data(),
                value, field);
    return;
  }
  field = static_cast<std::int16_t>(value);
}

}  // namespace

QvpSettings parseCommandLine(int argc, const char* const* argv) {
  QvpSettings s;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    if (arg.empty()) continue;
    // Switches start with "/" or "-"; an absolute host path ("/home/.../LOGO.IKI") has a second "/".
    const bool hostPath = arg.find('/', 1) != std::string_view::npos;
    // "/xres=300" has no second slash and is an option; "/home/LOGO.IKI" has one and is taken as
    // the image.
    if ((arg[0] != '/' && arg[0] != '-') || hostPath) {
      s.image = s.imageAsTyped = std::string(arg);
      for (char& c : s.image) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    const std::string_view option = arg.substr(1);
    struct Prefix {
      std::string_view text;
      // Null for an option that is recognised but whose value is ignored.
      std::int16_t* field;
      long low, high;
    };
    const Prefix prefixes[] = {
        {"xres=", &s.xres, kMinResolution, kMaxResolution},
        {"yres=", &s.yres, kMinResolution, kMaxResolution},
        {"xspot=", nullptr, 0, 0},
        {"yspot=", nullptr, 0, 0},
        {"width=", &s.width, kMinPageSize, kMaxPageWidth},
        {"height=", &s.height, kMinPageSize, 32767},
        {"owidth=", &s.objectWidth, 0, kMaxHandedObjectSize},
        {"oheight=", &s.objectHeight, 0, kMaxHandedObjectSize},
    };
    for (const Prefix& p : prefixes) {
      if (!startsWithIgnoringCase(option, p.text)) continue;
      if (p.field != nullptr) setChecked(*p.field, leadingNumber(option.substr(p.text.size())), p.low, p.high, p.text);
      break;
    }
  }
  // The table admits heights up to 32767, so 900 is stored first and lowered here, whereas 40000
  // is refused and leaves the field alone.
  if (s.height > 760) s.height = 760;
  return s;
}

// "C:\ART\LOGO.IKI" gives the name "LOGO.IKI" and the folder "C:\ART"; "\LOGO.IKI" stays whole as
// the name.
void lfStartupHelper(const std::string& path, std::string& name, std::string& folder) {
  const std::size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos || cut == 0) {
    name = path;
    return;
  }
  name = path.substr(cut + 1);
  folder = path.substr(0, cut);
}

bool nameHasExtension(const std::string& path) {
  const std::size_t nameStart = path.find_last_of("\\:");
  // The search starts behind the last backslash or colon, so the dot in "C:\ART.OLD\LOGO" does not
  // count.
  const std::size_t dot = path.find('.', nameStart == std::string::npos ? 0 : nameStart + 1);
  return dot != std::string::npos;
}

std::string setIkiExtension(const std::string& path) {
  const std::size_t nameStart = path.find_last_of("\\:");
  const std::size_t from = nameStart == std::string::npos ? 0 : nameStart + 1;
  // Cuts at the first dot of the name, so "LOGO.A.B" becomes "LOGO.IKI".
  const std::size_t dot = path.find('.', from);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ".IKI";
}
