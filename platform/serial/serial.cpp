#include "platform/serial/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/serial/speed.h"

namespace serial {
namespace {

std::array<int, kPortCount> descriptors = {-1, -1, -1, -1};

bool validPort(int port) { return port >= 0 && port < kPortCount; }

tcflag_t characterSize(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

}  // namespace

std::string devicePath(int port) {
  if (!validPort(port)) return {};
  const std::string name = "IK_COM" + std::to_string(port + 1);
  if (const char* value = std::getenv(name.c_str()); value != nullptr && *value != 0) return value;
  return "/dev/ttyS" + std::to_string(port);
}

int openPort(int port, const LineSettings& settings) {
  if (!validPort(port)) return EINVAL;
  closePort(port);
  const std::string path = devicePath(port);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  tio.c_cflag |= characterSize(settings.dataBits);
  if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
  switch (settings.parity) {
    case Parity::None: break;
    case Parity::Odd: tio.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: tio.c_cflag |= PARENB; break;
    case Parity::Mark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
  }
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (settings.xonXoff) {
    tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
  }
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  if (settings.speed > 0 && setLineSpeed(fd, settings.speed) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  // The two line controls on; a device without modem lines refuses, which is no failure.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &lines);
  descriptors[port] = fd;
  return 0;
}

bool isOpen(int port) { return validPort(port) && descriptors[port] >= 0; }

int putChar(int port, std::uint8_t byte) {
  if (!isOpen(port)) return kPutFailed;
  const int fd = descriptors[port];
  for (;;) {
    const ssize_t n = ::write(fd, &byte, 1);
    if (n == 1) return kPutOk;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Waits a little for room, so that a caller retrying at once does not spin.
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 20);
      return kPutBufferFull;
    }
    return kPutFailed;
  }
}

bool dsrOn(int port) {
  if (!isOpen(port)) return false;
  int lines = 0;
  if (ioctl(descriptors[port], TIOCMGET, &lines) != 0) return true;
  return (lines & TIOCM_DSR) != 0;
}

bool transmitEmpty(int port) {
  if (!isOpen(port)) return true;
  int queued = 0;
  if (ioctl(descriptors[port], TIOCOUTQ, &queued) != 0) return true;
  return queued == 0;
}

void closePort(int port) {
  if (!isOpen(port)) return;
  ::close(descriptors[port]);
  descriptors[port] = -1;
}

}  // namespace serial
