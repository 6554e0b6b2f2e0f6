// The front end's message file mfconv.msg and the pop-ups drawn from it.
//
// Layout (little-endian): four 16-bit block sizes, then the blocks in that order: msg_data (4-byte
// entries: line count, inner width, 16-bit index of the first line in offsetBuffer), the text block (the
// lines, each NUL-terminated), offsetBuffer (a 16-bit text offset per line) and the message table (a
// signed byte per message number: the index of its msg_data entry, negative for none).
//
// What the loader keeps true: every entry the table names exists, every line of an entry has an offset,
// and every offset starts a NUL-terminated line inside the text block; a file that breaks any of this is
// refused as a whole, so no look-up ever reads outside a block.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int kMessageTableLimit = 128;  // message numbers 0-127 are reachable
inline constexpr int kPopUpSlots = 100;         // pop-ups use message numbers 0-99

struct ConverterMessageFile {
  std::vector<std::uint8_t> msgData;
  std::vector<std::uint8_t> text;
  std::vector<std::uint8_t> offsetBuffer;
  std::vector<std::uint8_t> table;
};

// The blocks of a whole file image after the checks above; the loader's message for a fault, or "".
std::string parseMessageFile(std::span<const std::uint8_t> file, ConverterMessageFile& messages);

// Look-ups in a loaded file; a message that is not there has no lines and width 0, a line that is not
// there is "".
int messageLineCount(const ConverterMessageFile& messages, int number);
int messageWidth(const ConverterMessageFile& messages, int number);
const char* messageLine(const ConverterMessageFile& messages, int number, int line);

// The same in the front end's loaded file.
int messageLineCount(int number);
int messageWidth(int number);
const char* messageLine(int number, int line);

// Reads "mfconv.msg" from `folder` ("" = the current folder) into the front end's state; on a failure
// prints its message and ends the program with exit code 1.
void loadMessageFile(const std::string& folder);
// Gives the message buffers back (before the converter runs).
void releaseMessageFile();
// Copies the data lines into the front end's state: menu items, unit and decimal-comma flags, the default
// sizes.
void loadMessageDefaults();
// Prints "\n\t%s\n" with `text` on standard output and ends the program with exit code 1.
[[noreturn]] void messageFileError(const char* text);

// Opens (show != 0) or closes (show == 0) the pop-up of message `number` with its top edge at `row`; a
// non-empty `extra` is joined between lines 0 and 1 on the first inner row.
void showMessage(int number, int row, const char* extra, int show);
// Shows message `number` at row 6, reads one key, closes it; the key in readTextKey form.
std::uint16_t showMessageAndWait(int number, const char* extra);
// Opens or closes the two-line status box; the caller passes the same texts to close it.
void showStatusBox(const char* first, const char* second, int show);

// Keyboard helpers: reads and drops every waiting key; waits 16 x n ticks or until a key is waiting.
void drainKeys();
void waitTicksOrKey(int n);
