#include "print/ports/byte_sink.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "foundation/debug/debug.h"
#include "platform/dos/files.h"
#include "platform/dos/user_files.h"
#include "platform/serial/serial.h"
#include "print/ports/parallel_port.h"

namespace {

// What the buffer holds before it goes to the device. A printer gets 4 KB at a time, so that one that
// does not respond is found (and the user asked) after a few KB; a file takes larger writes.
constexpr std::size_t kBufferSize = 4096;
constexpr std::size_t kFileBufferSize = 16384;
constexpr int kFilePort = 4;
constexpr int kFirstSerialPort = 8;
constexpr int kLastSerialPort = 11;
// How long a serial device may refuse bytes (held at XOFF, buffer full) before the user is asked.
constexpr int kSerialFullTries = 500;  // of about 20 ms each
constexpr int kDrainTries = 1500;      // about 30 s for the last bytes to leave

struct Sink {
  int port = -1;
  std::uint32_t byteCount = 0;
  bool abort = false;
  // Port 4.
  std::string fileName;
  dos::UserFile file;
  bool fileFailed = false;
  // Ports 0-3.
  ParallelPort parallel;
  std::vector<std::uint8_t> buffer;
};

Sink sink;
SinkPrompts prompts;

bool isSerial(int port) { return port >= kFirstSerialPort && port <= kLastSerialPort; }
bool isParallel(int port) { return port >= 0 && port <= 3; }
std::size_t bufferSize() { return sink.port == kFilePort ? kFileBufferSize : kBufferSize; }

int defaultAskRetry() { return 27; }
void defaultShowMessage(const char* text) { std::fprintf(stderr, "%s\n", text); }

void showMessage(const char* text) { (prompts.showMessage ? prompts.showMessage : defaultShowMessage)(text); }

// Port 4: the buffer to the file. A failure removes the partial file; an earlier output stays as it was.
int flushFile() {
  if (sink.fileFailed || sink.file.handle < 0) return 1;
  if (sink.buffer.empty()) return 0;
  std::size_t written = 0;
  const bool ok =
      dos::writeFile(sink.file.handle, sink.buffer, written) == dos::kNoError && written == sink.buffer.size();
  sink.buffer.clear();
  if (ok) return 0;
  showMessage("Disk full on output file");
  dos::abandonUserFile(sink.file);
  sink.fileFailed = true;
  return 1;
}

// Ports 0-3: the buffer to the device, asking the user while it does not respond.
int flushParallel() {
  std::size_t done = 0;
  while (done < sink.buffer.size()) {
    std::uint8_t bits = 0;
    if (sink.parallel.fd < 0) bits = openParallel(sink.parallel);
    if (bits == 0) bits = parallelStatus(sink.parallel);
    std::size_t written = 0;
    if (bits == 0) bits = writeParallel(sink.parallel, sink.buffer.data() + done, sink.buffer.size() - done, written);
    done += written;
    if (bits == 0) continue;
    debugPrintf("sendParallel: status = %x", bits);
    if (bits & (kPrinterIoError | kPrinterTimeOut)) closeParallel(sink.parallel);
    if (askPrinterRetry() != 0) {
      sink.buffer.clear();
      return 1;
    }
  }
  sink.buffer.clear();
  return 0;
}

int flushBuffer() {
  if (sink.port == kFilePort) return flushFile();
  if (isParallel(sink.port)) return flushParallel();
  sink.buffer.clear();
  return 0;
}

int sendSerial(std::uint8_t b) {
  const int kitPort = sink.port - kFirstSerialPort;
  for (;;) {
    int result = serial::putChar(kitPort, b);
    for (int tries = 0; result == serial::kPutBufferFull && tries < kSerialFullTries; ++tries)
      result = serial::putChar(kitPort, b);
    const bool dsr = serial::dsrOn(kitPort);
    if (dsr && result == serial::kPutOk) return 0;
    if (!dsr)
      debugPrintf("sendSerial: %ld - DSR is low", static_cast<long>(sink.byteCount));
    else
      debugPrintf("sendSerial: %ld - asiputc failed, rc = %d", static_cast<long>(sink.byteCount), result);
    if (askPrinterRetry() != 0) return 1;
    if (result == serial::kPutOk) return 0;
  }
}

void endSerialComm() {
  const int kitPort = sink.port - kFirstSerialPort;
  if (!serial::transmitEmpty(kitPort)) {
    debugPrintf("endSerialComm: waiting for txbuffer to empty");
    for (int tries = 0; tries < kDrainTries && !serial::transmitEmpty(kitPort); ++tries) usleep(20000);
  }
  debugPrintf("endSerialComm: txbuffer is empty.  Shutting down");
  serial::closePort(kitPort);
}

}  // namespace

void setSinkPrompts(const SinkPrompts& p) { prompts = p; }

int serialSpeedOfIndex(int speedIndex) {
  constexpr int kSpeeds[] = {300, 1200, 2400, 4800, 7200, 9600};
  return speedIndex >= 0 && speedIndex < 6 ? kSpeeds[speedIndex] : 0;
}

int serialParityOfIndex(int parityIndex) {
  switch (parityIndex) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 3;
    default: return 0;
  }
}

std::string parallelTarget(int port) {
  if (!isParallel(port)) return {};
  const std::string name = "IK_LPT" + std::to_string(port + 1);
  if (const char* value = std::getenv(name.c_str()); value != nullptr && *value != 0) return value;
  return "/dev/lp" + std::to_string(port);
}

int initPort(int port, int speedIndex, int parityIndex, int handshake, int dataBits, int stopBits,
             const char* fileName) {
  debugPrintf("initPort: port is %d", port);
  sink.port = port;
  sink.byteCount = 0;
  sink.buffer.clear();
  sink.buffer.reserve(bufferSize());
  if (isSerial(port)) {
    debugPrintf("initPort: port is serial");
    serial::LineSettings settings;
    settings.speed = serialSpeedOfIndex(speedIndex);
    settings.parity = static_cast<serial::Parity>(serialParityOfIndex(parityIndex));
    settings.dataBits = dataBits;
    settings.stopBits = stopBits;
    settings.xonXoff = handshake == 1 || handshake == 2;
    if (settings.speed == 0) debugPrintf("initPort: speed index %d, the line keeps its speed", speedIndex);
    const int error = serial::openPort(port - kFirstSerialPort, settings);
    if (error == 0) return 0;
    debugPrintf("initPort: EXCEPTION - %s cannot be opened (errno %d)",
                serial::devicePath(port - kFirstSerialPort).c_str(), error);
    showMessage("The serial port cannot be opened.");
    return 1;
  }
  if (isParallel(port)) {
    sink.parallel = ParallelPort{};
    sink.parallel.target = parallelTarget(port);
    return 0;
  }
  if (port == kFilePort) {
    sink.fileName = fileName != nullptr ? fileName : "";
    debugPrintf("initPort: filename = \"%s\"", sink.fileName.c_str());
    sink.fileFailed = false;
    // Written beside the output name and put in its place at endComm; a device or FIFO is written directly.
    if (dos::createUserFile(sink.fileName, sink.file, dos::kUserFileDevice) != dos::kNoError) {
      sink.fileFailed = true;
      showMessage(("Unable to create output file " + sink.fileName).c_str());
      return 1;
    }
  }
  return 0;
}

int endComm() {
  int result = flushBuffer();
  if (isSerial(sink.port)) {
    debugPrintf("endComm: going to endSerialComm");
    endSerialComm();
  }
  if (isParallel(sink.port) && !closeParallel(sink.parallel)) result = 1;
  if (sink.port == kFilePort && sink.file.handle >= 0) {
    if (result != 0) {
      dos::abandonUserFile(sink.file);
    } else if (dos::finishUserFile(sink.file) != dos::kNoError) {
      showMessage(("Unable to create output file " + sink.fileName).c_str());
      result = 1;
    }
  }
  sink.port = -1;
  return result;
}

void abandonFileOutput() {
  if (sink.port != kFilePort || sink.file.handle < 0) return;
  sink.buffer.clear();
  dos::abandonUserFile(sink.file);
}

int sendByte(std::uint8_t b) {
  if (sink.abort) return 1;
  ++sink.byteCount;
  if (isSerial(sink.port)) return sendSerial(b);
  if (sink.port == kFilePort) {
    if (sink.fileFailed) return 1;
  } else if (!isParallel(sink.port)) {
    return 0;
  }
  sink.buffer.push_back(b);
  return sink.buffer.size() >= bufferSize() ? flushBuffer() : 0;
}

int sendString(const char* text) {
  for (; *text != 0; ++text)
    if (const int rc = sendByte(static_cast<std::uint8_t>(*text)); rc != 0) return rc;
  return 0;
}

int sendBytes(std::size_t count, const std::uint8_t* data) {
  if (sink.port != kFilePort && !isParallel(sink.port)) {
    for (std::size_t i = 0; i < count; ++i)
      if (const int rc = sendByte(data[i]); rc != 0) return rc;
    return 0;
  }
  // The file and the printer take whole runs into the buffer, as sendByte would one at a time; a run
  // that leaves the buffer short of full goes straight in.
  if (!sink.abort && !(sink.port == kFilePort && sink.fileFailed) && sink.buffer.size() + count < bufferSize()) {
    if (count <= 16)
      for (std::size_t i = 0; i < count; ++i) sink.buffer.push_back(data[i]);
    else
      sink.buffer.insert(sink.buffer.end(), data, data + count);
    sink.byteCount += static_cast<std::uint32_t>(count);
    return 0;
  }
  for (std::size_t i = 0; i < count;) {
    if (sink.abort || (sink.port == kFilePort && sink.fileFailed)) return 1;
    const std::size_t size = bufferSize();
    const std::size_t room = size > sink.buffer.size() ? size - sink.buffer.size() : 1;
    const std::size_t n = std::min(count - i, room);
    sink.buffer.insert(sink.buffer.end(), data + i, data + i + n);
    sink.byteCount += static_cast<std::uint32_t>(n);
    i += n;
    if (sink.buffer.size() >= size)
      if (const int rc = flushBuffer(); rc != 0) return rc;
  }
  return 0;
}

int sendPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return sendBytes(text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
}

int askPrinterRetry() {
  const int answer = (prompts.askRetry ? prompts.askRetry : defaultAskRetry)();
  sink.abort = answer != 13;
  return sink.abort ? 1 : 0;
}

int currentPort() { return sink.port; }
std::uint32_t sinkByteCount() { return sink.byteCount; }
bool sinkAborted() { return sink.abort; }
void clearSinkAbort() { sink.abort = false; }
