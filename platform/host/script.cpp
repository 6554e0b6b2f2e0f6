/*
 * Parses an input script into steps made of small parts, and plays them to the programs one poll
 * at a time. startScript puts the script's path and a cursor (line and part) into the machine
 * segment; each process parses the file for itself and goes on from that shared cursor. scriptPull
 * gives at most one input a poll and runs screenshots and checks on the way. The host calls
 * scriptCheckExit after each program and scriptFinish at the end of the chain; a failure kept in
 * the segment reaches both.
 */
#include "platform/host/script.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/bios/bios.h"
#include "platform/bios/keys.h"
#include "platform/charset/cp437.h"
#include "platform/dos/user_files.h"
#include "platform/host/exit_codes.h"
#include "platform/host/machine.h"
#include "platform/host/screen_image.h"
#include "platform/mouse/mouse.h"

namespace host {
namespace {

constexpr int kPointerLeadTicks = 12;   // a pause before each click, double click and drag
constexpr int kDoubleClickGapTicks = 2; // between the release and the second press of a double click
constexpr int kDragMoves = 10;
// Small enough that the products in the drag steps, at most 32767 * 10, fit an int.
constexpr int kMaxCoordinate = 32767;
// Fits the 32-bit idle poll counter that scriptPull fills from it.
constexpr std::int64_t kMaxCount = 1000000000;

// ---- Parsing ----

struct Token {
  std::string text;
  // Keeps `5` and `"5"` apart: numbers, keys, modifiers and verbs must be bare words, while the
  // texts of type and expect-text must be quoted.
  bool quoted;
};

// Splits a line into blank-separated words and "quoted strings" (\" and \\ inside quotes); a `#` that
// begins a word starts a comment.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    // A quote counts only at the start of a word, so ab"c is one bare word with the quote in it;
    // in the same way a#b holds no comment.
    if (c != '"') {
      std::size_t end = line.find_first_of(" \t", i);
      if (end == std::string_view::npos) end = line.size();
      tokens.push_back({std::string(line.substr(i, end - i)), false});
      i = end;
      continue;
    }
    std::string text;
    for (++i;; ++i) {
      if (i >= line.size()) {
        error = "unterminated quoted text";
        return false;
      }
      if (line[i] == '"') break;
      if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
      text += line[i];
    }
    ++i;
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      error = "a quoted text must be followed by a blank";
      return false;
    }
    tokens.push_back({text, true});
  }
  return true;
}

// Takes a whole decimal number, with "-" but not "+" in front. value may be overwritten even when
// the range test fails, so callers use it only after true.
bool parseNumber(const Token& token, std::int64_t low, std::int64_t high, std::int64_t& value) {
  if (token.quoted || token.text.empty()) return false;
  const char* first = token.text.data();
  const char* last = first + token.text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && value >= low && value <= high;
}

struct VerbSpec {
  const char* name;
  ScriptVerb verb;
  const char* usage;  // the arguments, for messages
};

// Names match exactly, in lower case. A new verb needs a row here and a case in buildStep; without
// the case it is refused with its own usage line.
constexpr VerbSpec kVerbs[] = {
    {"key", ScriptVerb::Key, "key NAME"},
    {"alt", ScriptVerb::Alt, "alt"},
    {"type", ScriptVerb::Type, "type \"TEXT\""},
    {"move", ScriptVerb::Move, "move X Y"},
    {"down", ScriptVerb::Down, "down"},
    {"up", ScriptVerb::Up, "up"},
    {"click", ScriptVerb::Click, "click X Y"},
    {"dblclick", ScriptVerb::DblClick, "dblclick X Y"},
    {"drag", ScriptVerb::Drag, "drag X1 Y1 X2 Y2"},
    {"ticks", ScriptVerb::Ticks, "ticks N"},
    {"idle", ScriptVerb::Idle, "idle N"},
    {"shot", ScriptVerb::Shot, "shot FILE.png"},
    {"textdump", ScriptVerb::TextDump, "textdump FILE"},
    {"expect-exit", ScriptVerb::ExpectExit, "expect-exit CODE"},
    {"expect-text", ScriptVerb::ExpectText, "expect-text ROW \"TEXT\""},
    {"beeps", ScriptVerb::Beeps, "beeps N"},
    {"hold", ScriptVerb::Hold, "hold Shift|Ctrl|Alt"},
    {"release", ScriptVerb::Release, "release Shift|Ctrl|Alt"},
    {"wheel", ScriptVerb::Wheel, "wheel N"},
};

ScriptPart part(PartKind kind) {
  ScriptPart p;
  p.kind = kind;
  return p;
}

ScriptPart movePart(int x, int y) {
  ScriptPart p = part(PartKind::Move);
  p.x = x;
  p.y = y;
  return p;
}

ScriptPart valuePart(PartKind kind, std::int64_t value, std::string text = {}) {
  ScriptPart p = part(kind);
  p.value = value;
  p.text = std::move(text);
  return p;
}

// A key press, and the release of its modifiers as a part of its own so the program sees them go.
void addKey(std::vector<ScriptPart>& parts, const bios::KeyStroke& key) {
  ScriptPart press = part(PartKind::PressKey);
  press.key = key.word;
  press.shift = key.shift;
  parts.push_back(press);
  // scriptPull hands out one part a poll, so the release comes at a later poll than the key. A key
  // without modifiers needs no such part.
  if (key.shift) parts.push_back(part(PartKind::SetShift));
}

// Returns 0 for an unknown name, which the caller takes as a wrong argument. The names are
// case-sensitive.
std::uint8_t modifierFlag(const std::string& name) {
  if (name == "Shift") return bios::kLeftShift;
  if (name == "Ctrl") return bios::kCtrl;
  if (name == "Alt") return bios::kAlt;
  return 0;
}

// The parts of one step; false with a message when its arguments do not fit. `held` is the modifiers
// that hold and release steps keep down.
bool buildStep(const VerbSpec& spec, const std::vector<Token>& args, ScriptStep& step, std::string& error,
               std::uint8_t& held) {
  auto& parts = step.parts;
  auto wrongArguments = [&] {
    error = std::string("expected: ") + spec.usage;
    return false;
  };
  auto argumentCount = [&](std::size_t count) { return args.size() == count; };
  std::int64_t n[4] = {};
  // Demands exactly count arguments, all within the same range, and leaves them in n; n has room
  // for the four of drag.
  auto numbers = [&](std::size_t count, std::int64_t low, std::int64_t high) {
    if (!argumentCount(count)) return false;
    for (std::size_t i = 0; i < count; ++i)
      if (!parseNumber(args[i], low, high, n[i])) return false;
    return true;
  };
  auto x = [&](int i) { return static_cast<int>(n[i]); };

  switch (spec.verb) {
    case ScriptVerb::Key: {
      if (!argumentCount(1) || args[0].quoted) return wrongArguments();
      std::optional<bios::KeyStroke> key = bios::keyFromName(args[0].text);
      if (!key) {
        error = "unknown key '" + args[0].text + "'";
        return false;
      }
      addKey(parts, *key);
      return true;
    }
    case ScriptVerb::Alt: {
      if (!argumentCount(0)) return wrongArguments();
      // Alt goes down and up in two separate parts, so the program can poll in between and see it
      // held.
      ScriptPart hold = part(PartKind::SetShift);
      hold.shift = bios::kAlt;
      parts.push_back(hold);
      parts.push_back(part(PartKind::SetShift));
      return true;
    }
    case ScriptVerb::Type: {
      if (!argumentCount(1) || !args[0].quoted) return wrongArguments();
      std::string text;
      // The script is UTF-8 while keys are looked up by PC character byte, so the text is
      // converted first and an accented letter becomes one key, not two.
      if (!charset::utf8ToCp437(args[0].text, text)) {
        error = "the text has a character outside the PC character set";
        return false;
      }
      if (text.empty()) {
        error = "nothing to type";
        return false;
      }
      for (char c : text) {
        std::optional<bios::KeyStroke> key = bios::keyFromChar(static_cast<std::uint8_t>(c));
        if (!key) {
          error = "the text has a character no key gives";
          return false;
        }
        addKey(parts, *key);
      }
      return true;
    }
    case ScriptVerb::Move:
      if (!numbers(2, 0, kMaxCoordinate)) return wrongArguments();
      parts.push_back(movePart(x(0), x(1)));
      return true;
    case ScriptVerb::Down:
    case ScriptVerb::Up:
      if (!argumentCount(0)) return wrongArguments();
      parts.push_back(part(spec.verb == ScriptVerb::Down ? PartKind::ButtonDown : PartKind::ButtonUp));
      return true;
    case ScriptVerb::Click:
    case ScriptVerb::DblClick:
      if (!numbers(2, 0, kMaxCoordinate)) return wrongArguments();
      // Two click steps in a row are thus at least 12 ticks apart, far more than the presses of
      // one dblclick.
      parts.push_back(valuePart(PartKind::Time, kPointerLeadTicks));
      parts.push_back(movePart(x(0), x(1)));
      parts.push_back(part(PartKind::ButtonDown));
      parts.push_back(part(PartKind::ButtonUp));
      if (spec.verb == ScriptVerb::DblClick) {
        // scriptPull adds a tick of its own before every input, so the second press comes 2 + 1 =
        // 3 ticks after the release.
        parts.push_back(valuePart(PartKind::Time, kDoubleClickGapTicks));
        parts.push_back(part(PartKind::ButtonDown));
        parts.push_back(part(PartKind::ButtonUp));
      }
      return true;
    case ScriptVerb::Drag:
      if (!numbers(4, 0, kMaxCoordinate)) return wrongArguments();
      parts.push_back(valuePart(PartKind::Time, kPointerLeadTicks));
      parts.push_back(movePart(x(0), x(1)));
      parts.push_back(part(PartKind::ButtonDown));
      // Multiplying before dividing spreads the rounding over the way and makes the last move land
      // exactly on the target. From x 100 to 200 the moves go 110, 120 and on to 200; from 0 to 5
      // they go 0, 1, 1, 2, 2, 3, 3, 4, 4, 5.
      for (int i = 1; i <= kDragMoves; ++i)
        parts.push_back(movePart(x(0) + (x(2) - x(0)) * i / kDragMoves, x(1) + (x(3) - x(1)) * i / kDragMoves));
      parts.push_back(part(PartKind::ButtonUp));
      return true;
    case ScriptVerb::Ticks:
    case ScriptVerb::Idle:
    case ScriptVerb::Beeps:
      // Zero is allowed: "beeps 0" checks that there was no beep, and "idle 0" uses up no poll.
      if (!numbers(1, 0, kMaxCount)) return wrongArguments();
      parts.push_back(valuePart(spec.verb == ScriptVerb::Ticks  ? PartKind::Time
                                : spec.verb == ScriptVerb::Idle ? PartKind::Idle
                                                                : PartKind::Beeps,
                                n[0]));
      return true;
    case ScriptVerb::Shot:
    case ScriptVerb::TextDump:
      // The file name may be quoted or bare, but not empty, since outputPath looks at its first
      // character.
      if (!argumentCount(1) || args[0].text.empty()) return wrongArguments();
      parts.push_back(valuePart(spec.verb == ScriptVerb::Shot ? PartKind::Shot : PartKind::TextDump, 0,
                                args[0].text));
      return true;
    case ScriptVerb::ExpectExit:
      if (!numbers(1, 0, 255)) return wrongArguments();
      parts.push_back(valuePart(PartKind::ExpectExit, n[0]));
      return true;
    case ScriptVerb::Wheel:
      if (!numbers(1, -100, 100)) return wrongArguments();
      parts.push_back(valuePart(PartKind::Wheel, n[0]));
      return true;
    case ScriptVerb::Hold:
    case ScriptVerb::Release: {
      const std::uint8_t flag = argumentCount(1) && !args[0].quoted ? modifierFlag(args[0].text) : 0;
      if (flag == 0) return wrongArguments();
      // The part carries the full set of held modifiers, not the change: after "hold Shift" and
      // "hold Ctrl", "release Shift" sends Ctrl alone.
      held = static_cast<std::uint8_t>(spec.verb == ScriptVerb::Hold ? held | flag : held & ~flag);
      ScriptPart p = part(PartKind::SetShift);
      p.shift = held;
      parts.push_back(p);
      return true;
    }
    case ScriptVerb::ExpectText: {
      if (!argumentCount(2) || !parseNumber(args[0], 1, kMaxCellRows, n[0]) || !args[1].quoted)
        return wrongArguments();
      std::string text;
      // The conversion only checks that the screen could show the text. The UTF-8 form is the one
      // stored, because textDump gives UTF-8 and the two are compared.
      if (!charset::utf8ToCp437(args[1].text, text)) {
        error = "the text has a character outside the PC character set";
        return false;
      }
      parts.push_back(valuePart(PartKind::ExpectText, n[0], args[1].text));
      return true;
    }
  }
  return wrongArguments();
}

// ---- Running ----

// The script as this process read it; the cursor itself lives in the segment.
struct LoadedScript {
  bool loaded = false;
  std::string path;
  Script script;
};

// One copy a process, filled by startScript in the host and by scriptOf wherever the script is
// first needed.
LoadedScript& loadedScript() {
  static LoadedScript loaded;
  return loaded;
}

[[noreturn]] void endProgram(ScriptArea& a, int code, const std::string& message) {
  // The code goes into the segment before the process ends, so the host can return it whatever the
  // exit looks like from outside. The message is cut to fit its field.
  a.failure = code;
  std::snprintf(a.failureText, sizeof a.failureText, "%s", message.c_str());
  // _exit runs no exit handlers and flushes no stdio buffers, so the program's pending output is
  // written here.
  std::fflush(nullptr);
  std::fprintf(stderr, "inkstead: script: %s\n", message.c_str());
  _exit(code);
}

const Script* scriptOf(ScriptArea& a) {
  LoadedScript& loaded = loadedScript();
  // The path decides whether the parsed copy still serves. As the cursor is a line number and each
  // process reads the file anew, the script must not change while the chain runs.
  if (loaded.loaded && loaded.path == a.scriptPath) return &loaded.script;
  std::string error;
  Script script;
  if (!loadScript(a.scriptPath, script, error)) endProgram(a, kExitScriptError, error);
  loaded = {true, a.scriptPath, std::move(script)};
  return &loaded.script;
}

// The step at the cursor, or null at the end of the script.
const ScriptStep* currentStep(const Script& script, const ScriptArea& a) {
  auto it = std::lower_bound(script.steps.begin(), script.steps.end(), a.nextLine,
                             [](const ScriptStep& step, std::uint32_t line) { return step.line < static_cast<int>(line); });
  return it == script.steps.end() ? nullptr : &*it;
}

// The part at the cursor, moving over finished steps; null at the end of the script.
const ScriptPart* currentPart(const Script& script, ScriptArea& a, const ScriptStep** stepOut = nullptr) {
  for (;;) {
    const ScriptStep* step = currentStep(script, a);
    if (stepOut) *stepOut = step;
    if (!step) return nullptr;
    if (a.nextPart < step->parts.size()) return &step->parts[a.nextPart];
    // A step is finished when the part index reaches its part count, as 4 does for a click. The
    // cursor then goes to the line after it, and the loop finds the next step from there.
    a.nextLine = static_cast<std::uint32_t>(step->line + 1);
    a.nextPart = 0;
  }
}

// May leave the cursor one past the last part of a step; currentPart does the crossing to the next
// one.
void advancePart(ScriptArea& a) { ++a.nextPart; }

std::string outputPath(const ScriptArea& a, const std::string& name) {
  // An absolute name is used as it stands; others go below the output folder.
  if (name.front() == '/' || !a.outputDir[0]) return name;
  return std::string(a.outputDir) + "/" + name;
}

// A poll that found nothing the script could give: the watchdog counts it.
void countEmptyPoll(const Script& script, ScriptArea& a, const ScriptStep* step) {
  // scriptPull sets the count back to 0 at each input, idle or time part, so only an unbroken run
  // of empty polls reaches the limit.
  if (++a.emptyPolls < kWatchdogPolls) return;
  // A step comes here only when it waits at expect-exit, whose single part holds the expected
  // code.
  std::string where = step ? "line " + std::to_string(step->line) + ": the program did not end (expect-exit " +
                                 std::to_string(step->parts.front().value) + ")"
                    : script.steps.empty()
                        ? "the script is empty"
                        : "the script has ended after line " + std::to_string(script.steps.back().line);
  endProgram(a, kExitWatchdog,
             "watchdog: " + where + " and the program kept polling for input " + std::to_string(kWatchdogPolls) +
                 " times");
}

// Runs a part that gives no input; ends the program when it fails.
void runOutputPart(MachineSegment& m, const ScriptStep& step, const ScriptPart& p) {
  ScriptArea& a = m.script;
  std::string error;
  std::string line = "line " + std::to_string(step.line) + ": ";
  switch (p.kind) {
    case PartKind::Shot:
      if (!writePng(outputPath(a, p.text), renderScreen(m), error)) endProgram(a, kExitScriptError, line + error);
      return;
    case PartKind::TextDump:
      if (!dos::writeHostFileWhole(outputPath(a, p.text), textDump(m), error))
        endProgram(a, kExitScriptError, line + error);
      return;
    case PartKind::ExpectText: {
      std::istringstream dump(textDump(m));
      std::string row;
      // Rows count from 1. If the dump has fewer rows, the failed read leaves row empty and the
      // check fails with an empty row in the message.
      for (std::int64_t i = 0; i < p.value && std::getline(dump, row);) ++i;
      // The text may stand anywhere in the row; the match is case-sensitive.
      if (row.find(p.text) == std::string::npos)
        endProgram(a, kExitExpectFailed,
                   line + "expected row " + std::to_string(p.value) + " to contain \"" + p.text + "\", it reads \"" +
                       row + "\"");
      return;
    }
    case PartKind::Beeps:
      if (bios::beepCount() != p.value)
        endProgram(a, kExitExpectFailed,
                   line + "expected " + std::to_string(p.value) + " beeps, there were " +
                       std::to_string(bios::beepCount()));
      return;
    default:
      return;
  }
}

void applyInput(const ScriptPart& p) {
  switch (p.kind) {
    case PartKind::PressKey:
      // The modifiers are set before the key goes in, so they are already down when the program
      // reads it.
      bios::setShiftFlags(p.shift);
      bios::stuffKey(p.key);
      return;
    case PartKind::SetShift:
      bios::setShiftFlags(p.shift);
      return;
    case PartKind::Move:
      mouse::movePointer(p.x, p.y);
      return;
    case PartKind::ButtonDown:
      mouse::pressButton(mouse::kLeftButton);
      return;
    case PartKind::ButtonUp:
      mouse::releaseButton(mouse::kLeftButton);
      return;
    case PartKind::Wheel:
      mouse::turnWheel(static_cast<int>(p.value));
      return;
    default:
      return;
  }
}

// Releases that a step still owes when its program has ended (a modifier held for the last key read).
void finishReleases(const Script& script, ScriptArea& a) {
  // A program may quit on a key before polling for its release, which would leave that part in
  // front of an expect-exit. Only parts that release everything are taken, across step borders if
  // need be; the first other part stops the loop.
  while (const ScriptPart* p = currentPart(script, a)) {
    if (p->kind != PartKind::SetShift || p->shift != 0) return;
    bios::setShiftFlags(0);
    advancePart(a);
  }
}

}  // namespace

bool parseScript(std::string_view text, Script& script, std::string& error) {
  // Lives for the whole parse, so a hold on one line affects the lines after it until its release.
  std::uint8_t held = 0;
  script.steps.clear();
  int lineNumber = 0;
  std::vector<Token> tokens;
  while (!text.empty()) {
    // Blank and comment lines count too, so a step's line matches what an editor shows and can
    // serve as the cursor.
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; then the rest of the text is taken and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string message;
    if (!tokenize(line, tokens, message)) {
      error = "line " + std::to_string(lineNumber) + ": " + message;
      return false;
    }
    if (tokens.empty()) continue;
    const VerbSpec* spec = nullptr;
    for (const VerbSpec& candidate : kVerbs)
      if (!tokens[0].quoted && tokens[0].text == candidate.name) spec = &candidate;
    if (!spec) {
      error = "line " + std::to_string(lineNumber) + ": unknown verb '" + tokens[0].text + "'";
      return false;
    }
    ScriptStep step{lineNumber, spec->verb, {}};
    std::vector<Token> args(tokens.begin() + 1, tokens.end());
    if (!buildStep(*spec, args, step, message, held)) {
      error = "line " + std::to_string(lineNumber) + ": " + spec->name + ": " + message;
      return false;
    }
    // A held modifier stays down through the keys of later steps and the release of their own.
    if (spec->verb != ScriptVerb::Hold && spec->verb != ScriptVerb::Release) {
      // With Shift held, a Ctrl key is pressed with Ctrl and Shift, and its release part goes back
      // to Shift instead of to none.
      for (ScriptPart& p : step.parts)
        if (p.kind == PartKind::PressKey || p.kind == PartKind::SetShift) p.shift |= held;
    }
    script.steps.push_back(std::move(step));
  }
  return true;
}

bool loadScript(const std::string& path, Script& script, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  // An empty file gives a script without steps, which is not an error here.
  text << in.rdbuf();
  if (!parseScript(text.str(), script, error)) {
    error = "script " + path + ", " + error;
    return false;
  }
  return true;
}

bool startScript(const std::string& scriptPath, const std::string& outputDir, std::string& error) {
  MachineSegment* m = machine();
  if (!m) {
    error = "no machine to run the script on";
    return false;
  }
  // The paths are made absolute and free of links, because other processes use them from the
  // segment and may have another current folder. realpath allocates the result, so it is freed
  // after the copy.
  char* resolved = realpath(scriptPath.c_str(), nullptr);
  if (!resolved) {
    error = "cannot read the script " + scriptPath + ": " + std::strerror(errno);
    return false;
  }
  std::string path = resolved;
  std::free(resolved);
  std::string folder = outputDir.empty() ? "." : outputDir;
  resolved = realpath(folder.c_str(), nullptr);
  if (!resolved) {
    error = "the output folder " + folder + " cannot be used: " + std::strerror(errno);
    return false;
  }
  folder = resolved;
  std::free(resolved);
  ScriptArea& a = m->script;
  // Equal length is refused too: the terminating zero needs the last byte.
  if (path.size() >= sizeof a.scriptPath || folder.size() >= sizeof a.outputDir) {
    error = "the path of the script or of the output folder is too long";
    return false;
  }

  Script script;
  // Parsed before the segment is touched, so a bad script leaves its script area as it was.
  if (!loadScript(path, script, error)) return false;
  // Clears the cursor, the counters and any earlier failure; it must come before the fields below
  // are filled.
  a = ScriptArea{};
  // This flag means that a script is active, and the script functions do nothing without it. It is
  // set even when the host also shows a window.
  a.headless = 1;
  std::memcpy(a.scriptPath, path.c_str(), path.size() + 1);
  std::memcpy(a.outputDir, folder.c_str(), folder.size() + 1);
  a.nextLine = 1;
  loadedScript() = {true, path, std::move(script)};
  return true;
}

bool scriptPull() {
  MachineSegment* m = machine();
  if (!m || !m->script.headless) return false;
  ScriptArea& a = m->script;
  const Script& script = *scriptOf(a);
  // The idle count is used up before settled is looked at. After an input, "idle 3" therefore
  // gives four empty polls: one to settle, then three of its own.
  if (a.idlePolls > 0) {
    --a.idlePolls;
    return false;
  }
  // The first poll after any input finds nothing: a program that drains its input (polling until a poll
  // comes back empty) stops there, as it would on a PC, instead of swallowing the steps that follow.
  if (!a.settled) {
    a.settled = 1;
    return false;
  }
  // Checks and screenshots use up no poll, so several can run before the next input. After an
  // input they run at the second poll at the earliest, when the program has already polled once in
  // vain.
  for (;;) {
    const ScriptStep* step = nullptr;
    const ScriptPart* p = currentPart(script, a, &step);
    if (!p) {
      countEmptyPoll(script, a, nullptr);
      return false;
    }
    switch (p->kind) {
      case PartKind::ExpectExit:
        // The cursor stays here, since only scriptCheckExit can satisfy this part once the program
        // has ended.
        countEmptyPoll(script, a, step);
        return false;
      case PartKind::Shot:
      case PartKind::TextDump:
      case PartKind::ExpectText:
      case PartKind::Beeps:
        runOutputPart(*m, *step, *p);
        advancePart(a);
        continue;
      case PartKind::Idle:
        advancePart(a);
        if (p->value == 0) continue;
        // The poll being answered is the first idle one, so "idle 3" leaves two to come.
        a.idlePolls = static_cast<std::uint32_t>(p->value - 1);
        a.emptyPolls = 0;
        return false;
      case PartKind::Time:
        // Widened to 64 bits before the multiplication, as the tick count may be as large as a
        // thousand million.
        bios::advanceVirtualClock(static_cast<std::uint64_t>(p->value) * bios::kClockUnitsPerTick);
        advancePart(a);
        a.emptyPolls = 0;
        a.settled = 0;
        return true;
      default:
        // Each input happens one tick after the last thing the script did, so no two inputs share
        // a time on the virtual clock.
        bios::advanceVirtualClock(bios::kClockUnitsPerTick);
        applyInput(*p);
        advancePart(a);
        a.emptyPolls = 0;
        a.settled = 0;
        ++a.events;
        return true;
    }
  }
}

int scriptCheckExit(int exitCode) {
  MachineSegment* m = machine();
  if (!m || !m->script.headless) return 0;
  ScriptArea& a = m->script;
  // A failure recorded by the program's own process wins over its exit code and over any
  // expect-exit.
  if (a.failure) return a.failure;
  const Script& script = *scriptOf(a);
  // Both counts belong to the program that has ended; the next one starts with neither.
  a.emptyPolls = 0;
  a.idlePolls = 0;
  finishReleases(script, a);
  const ScriptStep* step = nullptr;
  const ScriptPart* p = currentPart(script, a, &step);
  // Without an expect-exit at the cursor any exit code is accepted, and the script goes on in the
  // next program.
  if (!p || p->kind != PartKind::ExpectExit) return 0;
  if (p->value == exitCode) {
    // Only one is passed for each program, so two expect-exit steps in a row check two programs.
    advancePart(a);
    return 0;
  }
  std::string message = "line " + std::to_string(step->line) + ": expected exit code " + std::to_string(p->value) +
                        ", the program ended with " + std::to_string(exitCode);
  // Kept in the segment so that scriptFinish gives the same result.
  a.failure = kExitExpectFailed;
  std::snprintf(a.failureText, sizeof a.failureText, "%s", message.c_str());
  std::fprintf(stderr, "inkstead: script: %s\n", message.c_str());
  return kExitExpectFailed;
}

int scriptFinish() {
  MachineSegment* m = machine();
  if (!m || !m->script.headless) return 0;
  ScriptArea& a = m->script;
  if (a.failure) return a.failure;
  const Script& script = *scriptOf(a);
  finishReleases(script, a);
  const ScriptStep* step = nullptr;
  // Anything left is a failure, even a screenshot or a check, because those run only while a
  // program polls.
  if (!currentPart(script, a, &step)) return 0;
  long left = script.steps.end() - std::find_if(script.steps.begin(), script.steps.end(),
                                                [&](const ScriptStep& s) { return &s == step; });
  std::string message = "line " + std::to_string(step->line) + ": the programs ended with " + std::to_string(left) +
                        (left == 1 ? " step" : " steps") + " of the script left unrun";
  a.failure = kExitExpectFailed;
  std::snprintf(a.failureText, sizeof a.failureText, "%s", message.c_str());
  std::fprintf(stderr, "inkstead: script: %s\n", message.c_str());
  return kExitExpectFailed;
}

int scriptCurrentLine() {
  MachineSegment* m = machine();
  if (!m || !m->script.headless) return 0;
  const ScriptStep* step = nullptr;
  currentPart(*scriptOf(m->script), m->script, &step);
  // Gives the line of the next part to play, not of the last one played, and 0 once the script is
  // used up.
  return step ? step->line : 0;
}

}  // namespace host
