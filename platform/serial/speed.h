// Any line speed in bits per second (also those without a termios constant, such as 7200).
#pragma once

namespace serial {

// 0, or -1 with errno set.
int setLineSpeed(int fd, int bitsPerSecond);
// The device's output speed, 0 when it cannot be read.
int lineSpeed(int fd);

}  // namespace serial
