// Terminal bytes to BIOS key words: the forms tmux and xterm send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/textscreen/key_decoder.h"

namespace {

std::vector<std::uint16_t> decode(const std::string& bytes, bool pause = true) {
  textscreen::KeyDecoder decoder;
  std::vector<std::uint16_t> keys;
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), keys);
  if (pause) decoder.expire(keys);
  return keys;
}

TEST(KeyDecoder, SequencesAndBytesTable) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"letters and digits", "aZ5", {0x1E61, 0x2C5A, 0x0635}},
      {"Enter Tab Backspace", "\r\t\x7f\x08", {0x1C0D, 0x0F09, 0x0E08, 0x0E08}},
      {"lone Esc after a pause", "\x1b", {0x011B}},
      {"F1 (SS3)", "\x1bOP", {0x3B00}},
      {"F4 (SS3)", "\x1bOS", {0x3E00}},
      {"F1 (CSI 11~)", "\x1b[11~", {0x3B00}},
      {"F5", "\x1b[15~", {0x3F00}},
      {"F1 and F5 of the Linux console", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      {"F6 .. F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
      {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"application cursor keys", "\x1bOA\x1bOD", {0x4800, 0x4B00}},
      {"Home End, tmux", "\x1b[1~\x1b[4~", {0x4700, 0x4F00}},
      {"Home End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {0x4700, 0x4F00, 0x4700, 0x4F00}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"Shift-Tab", "\x1b[Z", {0x0F00}},
      {"Shift-F1 with a modifier", "\x1b[1;2P", {0x5400}},
      {"Ctrl-Left", "\x1b[1;5D", {0x7300}},
      {"Ctrl-F5", "\x1b[15;5~", {0x6200}},
      {"Alt+x", "\x1bx", {0x2D00}},
      {"Ctrl+A, Ctrl+C", "\x01\x03", {0x1E01, 0x2E03}},
      {"UTF-8 character in CP437", "\xc3\xa9", {0x0082}},
      {"UTF-8 box character", "\xe2\x94\x80", {0x00C4}},
      {"a character CP437 lacks is dropped", "\xe2\x82\xac" "a", {0x1E61}},
      {"an unknown sequence is dropped", "\x1b[99~b", {0x3062}},
      {"Esc Esc then F1", "\x1b\x1bOP", {0x011B, 0x3B00}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, AnEscapeWaitsForThePause) {
  textscreen::KeyDecoder decoder;
  std::vector<std::uint16_t> keys;
  decoder.feed(0x1B, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.feed('[', keys);
  decoder.feed('2', keys);
  EXPECT_TRUE(decoder.pending());
  decoder.feed('~', keys);
  EXPECT_EQ(keys, std::vector<std::uint16_t>{0x5200});
  EXPECT_FALSE(decoder.pending());
}

}  // namespace
