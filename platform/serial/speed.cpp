// The kernel's second termios record carries a speed as a number; it cannot share a translation unit
// with <termios.h>.
#include "platform/serial/speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace serial {

int setLineSpeed(int fd, int bitsPerSecond) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return -1;
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = static_cast<speed_t>(bitsPerSecond);
  tio.c_ospeed = static_cast<speed_t>(bitsPerSecond);
  return ioctl(fd, TCSETS2, &tio) == 0 ? 0 : -1;
}

int lineSpeed(int fd) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
  return static_cast<int>(tio.c_ospeed);
}

}  // namespace serial
