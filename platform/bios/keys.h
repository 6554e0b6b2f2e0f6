// The PC/AT keyboard as the BIOS reports it: key words (scan code << 8 | ASCII) and the shift flags held.
//
// One table serves the headless scripts (key names such as "F1", "Shift+Tab", "Alt+F", "Ctrl+Left"),
// typed text (a CP437 character to the key that gives it) and the host's window (a PC scan code with the
// modifiers held). A combination the BIOS has no key word for (Ctrl+F with a digit, Alt+Tab, ...) gives
// no key, as the keyboard interrupt drops it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace bios {

// Shift flags, low four bits of the BIOS keyboard flag byte.
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;

struct KeyStroke {
  std::uint16_t word;   // scan code << 8 | ASCII (ASCII 0 for an extended key)
  std::uint8_t shift;   // shift flags held while the key is pressed
};

// A script key name: Enter, Esc, Tab, Backspace, Del, Ins, Home, End, PgUp, PgDn, Up, Down, Left, Right,
// Space, F1 to F10, or a single printable character (a letter, a digit, punctuation; "A" is Shift+a),
// with any of the prefixes Alt+, Ctrl+ and Shift+. Names and prefixes are not case-sensitive except a
// single character without a prefix.
std::optional<KeyStroke> keyFromName(std::string_view name);

// The key that types the CP437 character `ch`: printable ASCII as on a US keyboard (Shift held for
// capitals and shifted symbols), 8, 9, 13 and 27 as Backspace, Tab, Enter and Esc; every other character
// arrives with scan code 0, as Alt + numeric keypad entry gives it. Character 0 gives no key.
std::optional<KeyStroke> keyFromChar(std::uint8_t ch);

// The key word for PC scan code `scan` (set 1 make code, 01h..53h) with the shift flags `shift` held:
// Alt wins over Ctrl, Ctrl over Shift, as in the BIOS. Modifier keys and unknown codes give no key.
std::optional<std::uint16_t> keyFromScan(std::uint8_t scan, std::uint8_t shift);

}  // namespace bios
