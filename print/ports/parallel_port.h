// LPT1-4 on the host: a printer device, a FIFO or file, or a print queue reached through lp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Status bits as the BIOS printer service reports them.
inline constexpr std::uint8_t kPrinterTimeOut = 0x01;
inline constexpr std::uint8_t kPrinterIoError = 0x08;
inline constexpr std::uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr std::uint8_t kPrinterFailureBits = kPrinterTimeOut | kPrinterIoError | kPrinterOutOfPaper;

struct ParallelPort {
  std::string target;  // device path or "cups:QUEUE"
  int fd = -1;
  int child = -1;      // the lp process of a queue
  bool device = false; // a character device: its status can be read
};

// Opens the target: 0, or the failure bits to report (a target that cannot be opened times out). A file
// is appended to; one that does not exist yet is created (mode 0666 less the umask), except under /dev/.
std::uint8_t openParallel(ParallelPort& port);
// The failure bits of an open device (0 for files, FIFOs and queues).
std::uint8_t parallelStatus(const ParallelPort& port);
// Writes what it can of `data`; `written` tells how much went; the failure bits when not all went.
std::uint8_t writeParallel(ParallelPort& port, const std::uint8_t* data, std::size_t size, std::size_t& written);
// Closes the target; for a queue waits for lp: false when lp failed.
bool closeParallel(ParallelPort& port);
// True when a queue name may be handed to lp (letters, digits, '_', '-', '.', not starting with '-').
bool validQueueName(const std::string& name);
