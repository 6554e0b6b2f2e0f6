// Terminal input bytes to BIOS key words (scan code << 8 | ASCII), as the PC keyboard would give them.
//
// Plain bytes: printable ASCII as typed on a US keyboard, CR Enter, LF Ctrl+Enter, Tab, DEL and BS
// Backspace, Ctrl+letter from the control codes, UTF-8 characters as their CP437 byte. Escape sequences:
// the VT and xterm forms of the cursor keys, Home, End, Ins, Del, PgUp, PgDn, F1..F10 and Shift+Tab, with
// the xterm modifier parameter (Shift, Alt, Ctrl), and the Linux console's F1..F5; ESC followed by a key
// is Alt with that key. A lone ESC is told from the start of a sequence by the pause after it: the reader
// calls expire() when no byte has followed for a short while. Sequences and characters with no BIOS key word are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace textscreen {

class KeyDecoder {
 public:
  // Takes one input byte; the keys it completes are appended to `keys`.
  void feed(std::uint8_t byte, std::vector<std::uint16_t>& keys);
  // True while a sequence or a UTF-8 character is incomplete.
  bool pending() const { return !held_.empty(); }
  // The pause after an incomplete sequence: ESC alone is Esc, ESC [ and ESC O are Alt+[ and Alt+O.
  void expire(std::vector<std::uint16_t>& keys);

 private:
  std::string held_;
};

}  // namespace textscreen
