// Random editor sessions: a seed gives a session of the layout editor, walked the way a user walks it
// (menus by their letters, every tool with clicks and drags at random places, typing, deleting, the
// clipboard, undo, the object dialogs, imports of good and damaged files, page steps, zoom, printer
// changes, printing to files, the text-art hand-off, Save, Save As and reopening), and then checks
// what the machine did against what the session can know for sure.
//
// What the walk keeps true:
//  1. The same seed and options give the same session, step for step (a small PRNG of our own).
//  2. The generator keeps a conservative model: a typed word is expected in the saved document only
//     while no step could have touched it, and each page's object count only within bounds that every
//     possible outcome of the steps so far lies in. It never expects what it cannot know.
//  3. After each run of the editor (one segment, ended by Save and Exit) every document saved in it
//     holds what the model expected at that save (`ikdoc dump`), every print file is there and not
//     empty, no screen after a step shows a message that means lost work unless the step was meant to
//     fail, the machine ended cleanly and the sanitizers said nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace walk {

struct Options {
  bool moveBlocks = false;  // IK_MOVE_BLOCKS=1 for every program of the session
  int segments = 3;         // editor runs; each after the first reopens the document saved by the last
  int stepsPerSegment = 16;
  std::string keepFolder;   // where the session's folder is copied at its end (scripts, screens, files), or ""
};

// One run of the machine host: the editor's arguments and its script.
struct Segment {
  std::vector<std::string> arguments;
  std::string script;
  int steps = 0;
};

struct Outcome {
  bool passed = true;
  std::string finding;  // the first fault, with the segment and step where it showed
  int segmentsRun = 0;
  int stepsRun = 0;
  std::vector<Segment> segments;  // the whole session, for a replay
};

// The session of `seed`, as scripts, without running it.
std::vector<Segment> planSession(std::uint32_t seed, const Options& options);

// Generates the session of `seed`, runs it in a folder of its own and checks it.
Outcome runSession(std::uint32_t seed, const Options& options);

// The scripts of a session, one segment after another, for a person to replay.
std::string describe(const std::vector<Segment>& segments);

}  // namespace walk
