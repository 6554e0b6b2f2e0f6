// The output ports of a job record and the one byte sink every back end writes through.
//
//   port 0-3   LPT1-4: the host path of IK_LPT1 .. IK_LPT4 (default /dev/lp0 .. /dev/lp3); a value
//              "cups:QUEUE" hands the bytes raw to that print queue through lp, started without a shell
//   port 4     the file named in the record (a DOS path), written whole as a user file (platform/dos
//              user_files.h); a device or FIFO of that name is written directly
//   port 5-7   DCX file, fax board, story text: written by their own code; the sink drops the bytes
//   port 8-11  COM1-4 through platform/serial, with the record's line settings
//
// What the sink keeps true:
//  1. Bytes reach the port in the order they were sent; a byte the device did not take is offered
//     again after the user's Retry, never dropped.
//  2. Once the user cancels the printer prompt every later send of the run fails at once, until a later
//     prompt is answered OK.
//  3. The output file of port 4 takes its name only once it is whole: after a write failure, or when the
//     record fails, the partial file is removed and an earlier file of that name stays as it was.
// Output is gathered in a buffer and handed to the device when it is full and at endComm; a device
// failure found then is reported for the byte being sent.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The prompts the sink needs from its program. askRetry answers the printer prompt (13 OK, 27 Cancel);
// showMessage shows a fixed text. Defaults: Cancel, and the text on the standard error stream.
struct SinkPrompts {
  int (*askRetry)() = nullptr;
  void (*showMessage)(const char* text) = nullptr;
};
void setSinkPrompts(const SinkPrompts& prompts);

// Serial speed index and parity index of a job record as the line settings take them.
int serialSpeedOfIndex(int speedIndex);   // 300, 1200, 2400, 4800, 7200, 9600; 0 for others
int serialParityOfIndex(int parityIndex); // kit codes 1, 2, 4, 3; 0 for others

// Opens the record's port: 0, or 1 when the output file (port 4) cannot be created or the serial port
// cannot be opened (the record then fails; the message has been shown).
int initPort(int port, int speedIndex, int parityIndex, int handshake, int dataBits, int stopBits,
             const char* fileName);
// Hands the buffered bytes to the port and closes it: 0, or 1 when the last bytes could not be sent.
int endComm();
// The record failed before endComm: the port-4 output written so far is removed, so that an earlier file of
// that name stays as it was.
void abandonFileOutput();

int sendByte(std::uint8_t b);
int sendString(const char* text);
int sendBytes(std::size_t count, const std::uint8_t* data);
int sendPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 0 retry, 1 abort; sets or clears the abort flag.
int askPrinterRetry();

// Sink state, for the status screen, the back ends and the tests.
int currentPort();
std::uint32_t sinkByteCount();
bool sinkAborted();
void clearSinkAbort();

// The host target of LPT port n (0 = LPT1): a device path, or "cups:QUEUE".
std::string parallelTarget(int port);
