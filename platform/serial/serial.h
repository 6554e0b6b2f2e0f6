// The serial ports COM1 to COM4 over termios: what the print manager's byte sink asks of a serial kit
// (open with line settings, put one character, the DSR line, the transmit buffer, close).
//
// Port n (0 = COM1) is the host device named by IK_COM1 .. IK_COM4, by default /dev/ttyS0 .. /dev/ttyS3.
// The device is put in raw mode with the job's speed, parity, data and stop bits, DTR and RTS raised,
// and XON/XOFF flow control when asked. Devices without modem lines (a pseudo-terminal) report DSR on.
#pragma once

#include <cstdint>
#include <string>

namespace serial {

inline constexpr int kPortCount = 4;

// Parity codes of the kit.
enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };

struct LineSettings {
  int speed = 9600;       // bits per second; 0 leaves the device's speed as it is
  Parity parity = Parity::None;
  int dataBits = 8;       // 5..8; anything else is taken as 8
  int stopBits = 1;       // 2 gives two stop bits
  bool xonXoff = false;   // XON 11h, XOFF 13h
};

// Results of putChar.
inline constexpr int kPutOk = 0;
inline constexpr int kPutBufferFull = -9;
inline constexpr int kPutFailed = -1;

// The host device of a port.
std::string devicePath(int port);

// Opens and sets up the port: 0, or an errno value when the device cannot be opened or set up.
int openPort(int port, const LineSettings& settings);
bool isOpen(int port);
// Hands one byte to the device: kPutOk, kPutBufferFull (the device takes nothing now; try again) or
// kPutFailed.
int putChar(int port, std::uint8_t byte);
// The DSR modem line.
bool dsrOn(int port);
// True when the device has sent every byte handed to it.
bool transmitEmpty(int port);
void closePort(int port);

}  // namespace serial
