/*
 * Turns the command line into a HostOptions record, or into an error message and false.
 * parseOptions walks the arguments once from left to right; the small parsers check one value each
 * and write their result only when it is good. The check that ties two options together comes
 * after the walk, so the order of the options does not matter to it.
 */
#include "platform/host/options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace host {
namespace {

// from_chars stops at the first character that does not fit, so the end must be reached too:
// "12x", " 5" and "+5" are refused. value stays as it was on failure.
bool parseNumber(std::string_view text, int low, int high, int& value) {
  int parsed = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (status != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool parseDisplay(std::string_view name, DisplayProfile& profile) {
  struct Named { std::string_view name; DisplayProfile profile; };
  static constexpr Named kProfiles[] = {{"vga16", kProfileVga16}, {"ega16", kProfileEga16}, {"mono", kProfileMono}};
  for (const Named& p : kProfiles) {
    if (p.name != name) continue;
    profile = p.profile;
    return true;
  }
  return false;
}

// "X=FOLDER" with a drive letter A..Z (either case) and a non-empty folder.
bool parseDrive(std::string_view text, std::pair<char, std::string>& drive) {
  // Three characters is the shortest good text, as in "d=." which gives {'D', "."}; "D=" has no
  // folder and is refused.
  if (text.size() < 3 || text[1] != '=') return false;
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  drive = {letter, std::string(text.substr(2))};
  return true;
}

}  // namespace

const char* usageText() {
  return "usage: inkstead [--headless] [--script FILE] [--output DIR] [--program NAME]\n"
         "                [--display vga16|ega16|mono] [--scale N] [--timeout SECONDS]\n"
         "                [--no-mouse] [--no-video-driver] [--no-launcher] [--drive X=FOLDER]...\n"
         "                [-- PROGRAM ARGUMENTS]\n";
}

bool parseOptions(int argc, char** argv, HostOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--") {
      // Everything after "--" belongs to the first program, even words that look like host
      // options.
      options.programArguments.assign(argv + i + 1, argv + argc);
      break;
    }
    if (option == "--help" || option == "-h") {
      // Help ends the parse at once: later arguments are not looked at, and --headless needs no
      // script here.
      options.help = true;
      return true;
    }
    if (option == "--headless") { options.headless = true; continue; }
    if (option == "--no-mouse") { options.machine.mouse = false; continue; }
    if (option == "--no-video-driver") { options.machine.videoDriver = false; continue; }
    if (option == "--no-launcher") { options.machine.launcher = false; continue; }

    static constexpr std::string_view kWithValue[] = {"--script", "--output", "--program", "--display",
                                                     "--scale", "--timeout", "--drive"};
    bool known = false;
    // An unknown option is reported as such even when it comes last, because this test precedes
    // the one for a missing value.
    for (std::string_view name : kWithValue) known = known || name == option;
    if (!known) {
      error = "unknown option " + std::string(option);
      return false;
    }
    if (i + 1 >= argc) {
      error = std::string(option) + " needs a value";
      return false;
    }
    // The next argument is taken as it stands, so "--script --headless" names a script called
    // "--headless". When an option is repeated the last value holds, except for --drive, which
    // collects them.
    std::string_view value = argv[++i];
    bool good = !value.empty();
    if (option == "--script") options.scriptPath = value;
    else if (option == "--output") options.outputDir = value;
    else if (option == "--program") {
      // A file of the program folder: a bare name, never a path.
      good = good && value.find('/') == value.npos && value != "." && value != "..";
      options.program = value;
    } else if (option == "--display") good = parseDisplay(value, options.machine.profile);
    else if (option == "--scale") good = parseNumber(value, 1, 16, options.scale);
    else if (option == "--timeout") good = parseNumber(value, 1, 24 * 3600, options.timeoutSeconds);
    else if (option == "--drive") {
      std::pair<char, std::string> drive;
      good = parseDrive(value, drive);
      if (good) options.drives.push_back(std::move(drive));
    }
    if (!good) {
      error = "bad value for " + std::string(option) + ": " + std::string(value);
      return false;
    }
  }
  if (options.headless && options.scriptPath.empty()) {
    error = "--headless needs --script FILE";
    return false;
  }
  return true;
}

}  // namespace host
