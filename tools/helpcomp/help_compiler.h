// The help compiler: help files (IK.HLP, QV.HLP) from their readable sources, and dumps back.
//
// Source, one statement a line (tools/textsource syntax):
//   topic "Name" [number=N]   starts a topic; number= pins the topic number callers pass (checked)
//   text "words"              a line of text (at most 60 characters); "* word" shows a bullet
//   head "words"              a highlighted line
//   picture                   a 1-bit picture, followed by its rows:
//   row "..##.."              '#' ink, '.' paper; every row of a picture as long as the first
// Topics are numbered in alphabetical order of their names (compared in upper case); the file's index is
// written in the reverse order, as the viewer reads it. Blank lines follow a picture until its height
// is covered at 14 pixels a line, so that text never runs into it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace helpcomp {

struct Picture {
  int width = 0;
  std::vector<std::string> rows;  // '#' ink, '.' paper
};

struct HelpLine {
  enum Kind { Text, Head, Image } kind = Text;
  std::string text;  // CP437
  Picture picture;
};

struct HelpTopic {
  std::string name;
  int number = -1;  // -1: not pinned
  std::vector<HelpLine> lines;
  bool noText = false;  // written with text position 0 (for fixtures of the viewer)
};

// Throws textsource::SourceError.
std::vector<HelpTopic> parseHelpSource(std::string_view source);
// Sorts the topics, checks pinned numbers and line lengths, and writes the file. `version` goes into
// the header as it is (fixtures write other versions). Throws textsource::SourceError (line 0).
std::vector<std::uint8_t> buildHelpFile(std::vector<HelpTopic> topics, std::uint16_t version = 2);
// The file as source text, topics in number order. Throws textsource::SourceError (line 0) for a file that is not sound.
std::string dumpHelpFile(std::span<const std::uint8_t> file);

// The bytes of one topic's text.
std::vector<std::uint8_t> encodeTopicText(const HelpTopic& topic);

}  // namespace helpcomp
