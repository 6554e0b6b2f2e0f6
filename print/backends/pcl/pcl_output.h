// Where the PCL and HP-GL/2 writers send their bytes.
//
// Every command of the PCL back end and of its HP-GL/2 graphics goes through writePcl*, which hands the
// bytes to one writer: the print manager's byte sink while a job prints, a buffer in the tests and the
// benchmark. A writer returns 0, or the non-zero code that ends the job record; the writers here pass
// that code up unchanged.
//
// Numbers are written the same way under every locale: integers as plain decimal digits, fractions
// with writePclFixed6, never through the C library's locale-dependent formatting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using PclWriter = int (*)(const std::uint8_t* data, std::size_t size);

// Installs the writer (null: every write fails with 1, so nothing is lost silently).
void setPclWriter(PclWriter writer);
PclWriter pclWriter();

int writePclBytes(const std::uint8_t* data, std::size_t size);
int writePclText(std::string_view text);
int writePclByte(std::uint8_t value);
// ESC, then `prefix` (e.g. "*p"), then the decimal value, then the terminator letter: "\033*p225X".
int writePclCommand(std::string_view prefix, long value, char terminator);
// Two values in one combined sequence: "\033*p225x100Y" from ("*p", 225, 'x', 100, 'Y').
int writePclCommand2(std::string_view prefix, long first, char firstParameter, long second, char terminator);

// Decimal text of an integer, and of a value with six decimals ("0.635000"), locale-independent.
std::string pclDecimal(long value);
std::string pclFixed6(double value);

// A writer that appends to one string: for the tests and the benchmark.
std::string& pclCaptureBuffer();
int capturePclBytes(const std::uint8_t* data, std::size_t size);
