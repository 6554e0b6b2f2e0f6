// Headless scripts: the input of a run without a window, one step a line.
//
//   key NAME            a key (bios::keyFromName), with its shift flags held while it is read
//   alt                 Alt alone: held for one poll, then released
//   type "TEXT"         each character a key (the script is UTF-8; every character must be in CP437)
//   move X Y            the pointer to screen pixel (X, Y)
//   down / up           the left button
//   click X Y           move, down, up
//   dblclick X Y        move, down, up, down, up, the second press 4 ticks after the first
//   drag X1 Y1 X2 Y2    move, down, ten moves along the line, up: the press is held for 11 ticks
//   ticks N             N ticks of time pass
//   idle N              the program polls N times and finds nothing
//   shot FILE.png       a screenshot (screen_image.h)
//   textdump FILE       the texts on screen, one line a row
//   expect-exit CODE    the program ends with CODE (checked by the host: scriptCheckExit)
//   expect-text ROW "TEXT"  row ROW (1-based) of the text dump contains TEXT
//   beeps N             the speaker has beeped N times since the machine started
//   hold MOD            Shift, Ctrl or Alt held from here on: for the pointer steps, and with every key
//   release MOD         the modifier let go
//
// `#` begins a comment (at the start of a line, or after a blank outside quotes). Relative file names are
// taken in the output folder of the segment's ScriptArea.
//
// The pull model: a program that polls the keyboard and finds nothing pending calls scriptPull, which runs
// steps from the cursor in the segment (ScriptArea.nextLine and the part within the step) until one gives
// input (a key, a shift change, a pointer move, a button) or time. Steps that give several inputs give them
// one per pull, so the program sees each state. Every input part lets one tick pass; click, dblclick and
// drag first let 12 ticks pass, so two pointer steps in a row are never taken for a double click.
//
// The watchdog: when the script has no input left to give (its end, or an expect-exit step the program
// does not reach) and the program keeps polling, the program is ended with kExitWatchdog after
// kWatchdogPolls empty polls, with a message naming the script line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class ScriptVerb {
  Key, Alt, Type, Move, Down, Up, Click, DblClick, Drag, Ticks, Idle, Shot, TextDump, ExpectExit,
  ExpectText, Beeps, Hold, Release, Wheel,
};

// One part of a step: what one pull does.
enum class PartKind {
  PressKey,      // shift flags := shift, then the key word into the ring
  SetShift,      // shift flags := shift (releasing a key's modifiers, or Alt alone)
  Move,          // pointer to (x, y)
  ButtonDown,    // left button
  ButtonUp,
  Wheel,         // `value` notches of the wheel, towards the user positive
  Time,          // `value` ticks pass
  Idle,          // `value` empty polls
  Shot,          // file name in `text`
  TextDump,
  ExpectExit,    // exit code in `value`
  ExpectText,    // row in `value`, CP437 text in `text`
  Beeps,         // count in `value`
};

struct ScriptPart {
  PartKind kind{};
  std::uint16_t key = 0;
  std::uint8_t shift = 0;
  int x = 0, y = 0;
  std::int64_t value = 0;
  std::string text;
};

struct ScriptStep {
  int line;                         // 1-based line of the script
  ScriptVerb verb;
  std::vector<ScriptPart> parts;
};

struct Script {
  std::vector<ScriptStep> steps;
};

inline constexpr std::uint64_t kWatchdogPolls = 300000;

// Parses a whole script. False with "line N: message" in `error` at the first bad line.
bool parseScript(std::string_view text, Script& script, std::string& error);

// Reads and parses a script file; the error names the file.
bool loadScript(const std::string& path, Script& script, std::string& error);

// Host: validates the script and points the segment's ScriptArea at it (headless, script path, output
// folder, cursor at the first line). False with a message when the file cannot be read or has a bad line
// (the host then ends with kExitScriptError).
bool startScript(const std::string& scriptPath, const std::string& outputDir, std::string& error);

// Program side (called by the BIOS layer): runs the script from its cursor until a part gives input or
// time. Returns true when it did; false when the script has nothing to give now (its end, an expect-exit
// step, an idle poll), which the caller counts as an empty poll. A failing step (a file that cannot be
// written, an expect-text or beeps mismatch) and the watchdog end this process, with a message on
// standard error and ScriptArea.failure set.
bool scriptPull();

// Host: a program has ended with `exitCode`. When the script waits at an expect-exit step, checks the
// code and moves past the step. Returns 0 to go on, or the exit code the host ends with: a failure the
// program recorded in ScriptArea (the watchdog, a failed expect step) or kExitExpectFailed for a wrong
// exit code, with the message on standard error.
int scriptCheckExit(int exitCode);

// Host: the chain has ended. Returns 0 when every step ran, else kExitExpectFailed with a message naming
// the first step left unrun.
int scriptFinish();

// The script line the cursor stands at (0 at the end), for messages.
int scriptCurrentLine();

}  // namespace host
