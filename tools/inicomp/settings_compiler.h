// The settings compiler: the text form of IK.INI and its binary form, both ways.
//
// Text form (line syntax of tools/textsource/source_text.h), one field a line by its name in
// foundation/settings/user_settings_record.h, every field given once:
//
//   length 460                    the file's length (at least the record's 460 bytes; default 460)
//   menuBarColour -1              a word: -32768..65535
//   resolutionChoice 0            a byte: 0..255
//   printProgram "IK.PRT"         a text: at most the field's size - 1 characters
//   bytes 16 00 00                bytes from an offset, written last (for bytes outside the fields)
//
// Bytes that no line sets are 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The file image of a source text. Throws textsource::SourceError.
std::vector<std::uint8_t> compileSettingsSource(std::string_view text);

// A settings file as source text that compiles back to the same bytes. A file shorter than the record is
// shown as if padded with zeros, with a comment saying so.
std::string dumpSettingsFile(std::span<const std::uint8_t> file);
